// The engine menu: the items the forms see, and the Win32 menu showing exactly the visible ones
// in order, with their pictures.
#include <gtest/gtest.h>

#include <vector>

#include "FaceTestSupport.h"
#include "ui/win32/WinPopupMenu.h"

namespace quillet {
namespace {

// Fills the fields of one item. The defaults give a visible item with no picture (-1) and no hint,
// so a test names only what matters to it.
MenuItemFields Spec(const char* name, const char* caption, int image = -1, bool visible = true, const char* hint = "") {
    MenuItemFields fields;
    fields.name = name;
    fields.caption = caption;
    fields.imageIndex = image;
    fields.visible = visible;
    fields.hint = hint;
    return fields;
}

// One row of the Win32 menu, reduced to what the tests compare. The defaulted equality lets whole
// menus be compared as vectors.
struct Shown {
    UINT id;
    std::string caption; // "-" for a separator
    bool picture;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown;
// without it a failed comparison prints raw bytes.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << "{" << shown.id << ", '" << shown.caption << "', " << (shown.picture ? "picture" : "none") << "}";
}

// What the Win32 menu shows, top to bottom.
std::vector<Shown> ShownItems(HMENU menu) {
    std::vector<Shown> shown;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        char text[256] = {};
        MENUITEMINFOA info{};
        // Windows checks the structure's size before filling it, so it must be set before the
        // call.
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_BITMAP | MIIM_STRING;
        info.dwTypeData = text;
        // On input this is the room in the buffer, on output the length of the text. Both the
        // buffer and the structure are made anew for each position, so nothing carries over from
        // the item before.
        info.cch = sizeof text;
        // TRUE makes the second argument a position. With FALSE it would be taken for a command
        // id.
        GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        // The text of a separator is not looked at; "-" stands in for it, which is also the
        // caption the tests give to separators.
        shown.push_back(Shown{info.wID, separator ? "-" : text, info.hbmpItem != nullptr});
    }
    return shown;
}

TEST(WinPopupMenu, ShowsItsItemsInOrderWithTheirPictures) {
    WinPopupMenu menu(16);
    ASSERT_NE(menu.handle(), nullptr);
    const auto google = menu.Add(Spec("Google1", "Google", 0));
    const auto separator = menu.Add(Spec("N1", "-"));
    const auto help = menu.Add(Spec("Help1", "&Help"));
    // Items() is the model in order, while ShownItems() asks Windows. Comparing both catches a
    // change that reaches only one of them.
    EXPECT_EQ(menu.Items(), (std::vector<PopupMenu::Item>{google, separator, help}));
    EXPECT_EQ(ShownItems(menu.handle()),
              (std::vector<Shown>{{static_cast<UINT>(google), "Google", true},
                                  {static_cast<UINT>(separator), "-", false},
                                  {static_cast<UINT>(help), "&Help", false}}));
    EXPECT_EQ(menu.Caption(help), "&Help") << "the caption keeps its accelerator mark";
    EXPECT_EQ(menu.Name(google), "Google1");
    EXPECT_EQ(menu.ImageIndex(google), 0);
    EXPECT_EQ(menu.ImageIndex(help), -1);
}

TEST(WinPopupMenu, HiddenItemsStayInTheModelButNotInTheMenu) {
    WinPopupMenu menu(16);
    const auto google = menu.Add(Spec("Google1", "Google", 0));
    const auto desktop = menu.Add(Spec("GoogleDesktop1", "Google Desktop", 9, false));
    const auto yahoo = menu.Add(Spec("Yahoo1", "Yahoo", 1));
    EXPECT_EQ(menu.Items().size(), 3u);
    EXPECT_FALSE(menu.Visible(desktop));
    EXPECT_EQ(ShownItems(menu.handle()), (std::vector<Shown>{{static_cast<UINT>(google), "Google", true},
                                                             {static_cast<UINT>(yahoo), "Yahoo", true}}));

    // The item has to come back between its neighbours, not at the end: the model order decides
    // the place, counting only the visible items before it.
    menu.SetVisible(desktop, true);
    EXPECT_TRUE(menu.Visible(desktop));
    EXPECT_EQ(ShownItems(menu.handle()),
              (std::vector<Shown>{{static_cast<UINT>(google), "Google", true},
                                  {static_cast<UINT>(desktop), "Google Desktop", true},
                                  {static_cast<UINT>(yahoo), "Yahoo", true}}));

    menu.SetVisible(desktop, true); // no second copy
    EXPECT_EQ(GetMenuItemCount(menu.handle()), 3);
    menu.SetVisible(google, false);
    menu.SetVisible(yahoo, false);
    EXPECT_EQ(ShownItems(menu.handle()), (std::vector<Shown>{{static_cast<UINT>(desktop), "Google Desktop", true}}));
}

TEST(WinPopupMenu, InsertsBeforeAnItemAndDeletes) {
    WinPopupMenu menu(16);
    // Hidden and first, so model and menu positions differ from here on: MyEngine goes to index 1
    // of the model but to position 0 of the Win32 menu.
    const auto dum = menu.Add(Spec("dumCustom", "dumCustom", -1, false));
    const auto n1 = menu.Add(Spec("N1", "-"));
    const auto exit = menu.Add(Spec("Exit1", "E&xit"));
    const auto first = menu.InsertBefore(n1, Spec("MyEngine0", "MyEngine", 6, true, "https://example.org/?q=*"));
    // Both engines go before the same separator, so the later one lands after the earlier and they
    // keep the order of insertion.
    const auto second = menu.InsertBefore(n1, Spec("Other1", "Other", 6, true, "https://other.example/*"));
    EXPECT_EQ(menu.Items(), (std::vector<PopupMenu::Item>{dum, first, second, n1, exit}));
    EXPECT_EQ(menu.Hint(first), "https://example.org/?q=*");
    EXPECT_EQ(ShownItems(menu.handle()),
              (std::vector<Shown>{{static_cast<UINT>(first), "MyEngine", true},
                                  {static_cast<UINT>(second), "Other", true},
                                  {static_cast<UINT>(n1), "-", false},
                                  {static_cast<UINT>(exit), "E&xit", false}}));

    // Walking from the last to the first, as the form rebuilds the custom engines.
    menu.Delete(second);
    menu.Delete(first);
    // The model loses an item here while the Win32 menu has none to lose. The count of 2 below
    // shows that no visible neighbour was removed in its place.
    menu.Delete(dum); // a hidden one
    EXPECT_EQ(menu.Items(), (std::vector<PopupMenu::Item>{n1, exit}));
    EXPECT_EQ(GetMenuItemCount(menu.handle()), 2);
    EXPECT_FALSE(menu.Contains(first));
    EXPECT_EQ(menu.Caption(first), "") << "a deleted item has nothing left";

    // The handle is stale from here on, and both calls must accept it: the delete changes nothing
    // and the insertion falls back to the end.
    menu.Delete(first); // twice: nothing happens
    const auto again = menu.InsertBefore(first, Spec("Late1", "Late")); // before a gone item: at the end
    EXPECT_EQ(menu.Items().back(), again);
}

TEST(WinPopupMenu, HandsOutDistinctCommandIdsAcrossManyRebuilds) {
    WinPopupMenu menu(16);
    const auto n1 = menu.Add(Spec("N1", "-"));
    std::vector<PopupMenu::Item> seen;
    // 40 rounds of 2000 items ask for 80000 ids, more than the 65535 that fit in 16 bits without
    // zero. Ids of deleted items therefore have to be used again, while the id of n1, which lives
    // through all rounds, must be skipped.
    for (int round = 0; round < 40; ++round) {
        std::vector<PopupMenu::Item> items;
        for (int n = 0; n < 2000; ++n) items.push_back(menu.InsertBefore(n1, Spec("E", "E", 6)));
        for (const auto item : items) {
            ASSERT_GT(item, 0);
            ASSERT_LE(item, 0xFFFF) << "WM_COMMAND carries 16 bits";
            ASSERT_NE(item, n1);
        }
        seen = items;
        // Emptied from the back, so each round begins with only the separator in the menu.
        for (auto it = items.rbegin(); it != items.rend(); ++it) menu.Delete(*it);
    }
    EXPECT_EQ(GetMenuItemCount(menu.handle()), 1);
    EXPECT_EQ(menu.Items(), std::vector<PopupMenu::Item>{n1});
}

// Runs a real menu. TrackAt opens it, WM_INITMENUPOPUP reaches the owner's handler, which shows
// the hidden item and queues the keys, and the choice comes back to the same handler as
// WM_COMMAND.
TEST(WinPopupMenu, TrackedMenuReportsItsOpeningAndTheChosenItem) {
    test::HostWindow owner;
    ShowWindow(owner.get(), SW_SHOW);
    WinPopupMenu menu(16);
    const auto google = menu.Add(Spec("Google1", "Google", 0));
    menu.Add(Spec("GoogleDesktop1", "Google Desktop", 9, false));
    const auto yahoo = menu.Add(Spec("Yahoo1", "Yahoo", 1));

    std::vector<UINT> opened;
    std::vector<WORD> chosen;
    owner.onMessage = [&](UINT message, WPARAM wParam, LPARAM) {
        // wParam carries the handle of the menu about to open; comparing it leaves out any other
        // popup of this window.
        if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == menu.handle()) {
            opened.push_back(message);
            // What the form does as the menu opens: the result is what the user sees.
            menu.SetVisible(menu.Items()[1], true);
            // Down twice (the second item) and Enter, as keys to the menu's own loop.
            for (const WPARAM key : {WPARAM{VK_DOWN}, WPARAM{VK_DOWN}, WPARAM{VK_RETURN}})
                PostMessageA(owner.get(), WM_KEYDOWN, key, 0);
        } else if (message == WM_COMMAND) {
            // The low word of wParam is the command id, which is the item's own number cut to 16
            // bits.
            chosen.push_back(LOWORD(wParam));
        }
    };
    menu.TrackAt(POINT{120, 140}, owner.get());
    // The command may still be in the queue when TrackAt returns, so messages are pumped until the
    // handler has noted it or the wait runs out.
    test::PumpWith([](MSG& msg) { TranslateMessage(&msg); DispatchMessageA(&msg); }, [&] { return !chosen.empty(); }, 5000);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(chosen.size(), 1u) << "no item was chosen";
    // This depends on the change made during the opening. With the hidden item shown, the second
    // Down lands on Google Desktop; had it stayed hidden, the second item would be Yahoo.
    EXPECT_EQ(chosen[0], static_cast<WORD>(menu.Items()[1])) << "the item shown at the opening";
    EXPECT_NE(chosen[0], static_cast<WORD>(google));
    EXPECT_NE(chosen[0], static_cast<WORD>(yahoo));
}

} // namespace
} // namespace quillet
