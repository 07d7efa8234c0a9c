// The X11 hotkey against a real X server: keys are sent with xdotool (XTest), as a user would type.
#include "platform/SysHotKey.h"
#include "platform/linux/XcbHotKeyBackend.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillet {
namespace {

using test::RunProgram;
using test::ScopedEnv;

constexpr HotKeyModifiers None{};
constexpr HotKeyModifiers Win{false, false, false, true};
constexpr HotKeyModifiers CtrlAlt{true, true, false, false};
constexpr HotKeyModifiers Shift{false, false, true, false};
constexpr HotKeyModifiers All{true, true, true, true};

// Another program on the same display that holds a grab of its own.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) : conn_(xcb_connect(display.c_str(), nullptr)) {}
    ~OtherClient() { xcb_disconnect(conn_); }
    // The first keycode of `keysym`; 0 when it has none.
    xcb_keycode_t KeycodeOf(xcb_keysym_t keysym) {
        if (xcb_connection_has_error(conn_)) return 0;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes && codes[0] != XCB_NO_SYMBOL ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }
    bool GrabKeycode(xcb_keycode_t keycode, std::uint16_t modifiers) {
        if (keycode == 0 || xcb_connection_has_error(conn_)) return false;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        xcb_generic_error_t* error = xcb_request_check(
            conn_, xcb_grab_key_checked(conn_, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = error == nullptr;
        std::free(error);
        return granted;
    }
    bool Grab(xcb_keysym_t keysym, std::uint16_t modifiers) { return GrabKeycode(KeycodeOf(keysym), modifiers); }

private:
    xcb_connection_t* conn_;
};

class XcbHotKey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.display());
        auto backend = std::make_unique<XcbHotKeyBackend>();
        backend_ = backend.get();
        ASSERT_TRUE(backend_->Listening());
        hotkey_ = std::make_unique<SysHotKey>(std::move(backend));
        hotkey_->OnHotKey = [this](SysHotKey* sender, int index) {
            EXPECT_EQ(sender, hotkey_.get());
            presses_.push_back(index);
        };
    }
    void TearDown() override { hotkey_.reset(); }

    // Types `keys` (xdotool syntax) and returns the indexes reported for them. xdotool syncs with
    // the server before it exits; our own round trip then brings every event it caused.
    std::vector<int> Type(const std::vector<std::string>& keys) {
        presses_.clear();
        std::vector<std::string> args{"xdotool", "key"};
        args.insert(args.end(), keys.begin(), keys.end());
        EXPECT_EQ(RunProgram(args), 0);
        backend_->Sync();
        return presses_;
    }

    test::Xvfb server_;
    std::unique_ptr<ScopedEnv> display_;
    XcbHotKeyBackend* backend_ = nullptr;
    std::unique_ptr<SysHotKey> hotkey_;
    std::vector<int> presses_;
};

struct Combination {
    const char* name;
    int key;
    HotKeyModifiers modifiers;
    const char* typed;     // fires
    const char* nearMiss;  // the same letter with other modifiers: does not fire
};

class XcbHotKeyCombinations : public XcbHotKey, public ::testing::WithParamInterface<Combination> {};

TEST_P(XcbHotKeyCombinations, FiresForExactlyItsCombination) {
    const Combination& c = GetParam();
    hotkey_->Add('M', CtrlAlt); // an unrelated entry before it
    hotkey_->Add(c.key, c.modifiers);
    hotkey_->SetActive(true);
    ASSERT_TRUE(hotkey_->IsRegistered(1));
    EXPECT_EQ(Type({c.typed}), std::vector<int>{1});
    EXPECT_EQ(Type({c.nearMiss}), std::vector<int>{});
    EXPECT_EQ(Type({c.typed, c.typed}), (std::vector<int>{1, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    X11, XcbHotKeyCombinations,
    ::testing::Values(Combination{"WinS", 'S', Win, "super+s", "ctrl+s"},
                      Combination{"CtrlAltQ", 'Q', CtrlAlt, "ctrl+alt+q", "ctrl+q"},
                      Combination{"ShiftZ", 'Z', Shift, "shift+z", "ctrl+shift+z"},
                      Combination{"AllFourA", 'A', All, "ctrl+alt+shift+super+a", "ctrl+alt+super+a"},
                      Combination{"LetterAlone", 'K', None, "k", "shift+k"}),
    [](const auto& info) { return std::string(info.param.name); });

class XcbHotKeyLocks : public XcbHotKey, public ::testing::WithParamInterface<const char*> {};

TEST_P(XcbHotKeyLocks, FiresWithALockKeyOn) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    ASSERT_EQ(RunProgram({"xdotool", "key", GetParam()}), 0); // turns the lock on
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(X11, XcbHotKeyLocks, ::testing::Values("Num_Lock", "Caps_Lock"));

TEST_F(XcbHotKey, FiresWithNumLockAndCapsLockBothOn) {
    hotkey_->Add('Q', CtrlAlt);
    hotkey_->SetActive(true);
    ASSERT_EQ(RunProgram({"xdotool", "key", "Num_Lock", "Caps_Lock"}), 0);
    EXPECT_EQ(Type({"ctrl+alt+q"}), std::vector<int>{0});
}

TEST_F(XcbHotKey, ClearReleasesTheGrab) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    ASSERT_EQ(Type({"super+s"}), std::vector<int>{0});
    hotkey_->Clear();
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{});
    // Released at the server: another program can take the combination now.
    OtherClient other(server_.display());
    EXPECT_TRUE(other.Grab(0x73 /* s */, XCB_MOD_MASK_4));
}

TEST_F(XcbHotKey, InactiveDoesNotFireAndActiveAgainDoes) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    hotkey_->SetActive(false);
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{});
    {
        OtherClient other(server_.display());
        EXPECT_TRUE(other.Grab(0x73, XCB_MOD_MASK_4));
    }
    hotkey_->SetActive(true);
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{0});
}

TEST_F(XcbHotKey, CombinationHeldByAnotherClientFailsQuietly) {
    OtherClient other(server_.display());
    ASSERT_TRUE(other.Grab(0x73, XCB_MOD_MASK_4));
    hotkey_->Add('S', Win);
    hotkey_->Add('Q', CtrlAlt);
    hotkey_->SetActive(true);
    EXPECT_FALSE(hotkey_->IsRegistered(0));
    EXPECT_TRUE(hotkey_->IsRegistered(1));
    EXPECT_EQ(Type({"super+s", "ctrl+alt+q"}), std::vector<int>{1});
}

TEST_F(XcbHotKey, KeyHeldDownFiresOnce) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    presses_.clear();
    ASSERT_EQ(RunProgram({"xdotool", "keydown", "super+s", "sleep", "1.5", "keyup", "s", "keyup", "super"}), 0);
    backend_->Sync();
    EXPECT_EQ(presses_, std::vector<int>{0});
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{0}); // and the next press counts again
}

TEST_F(XcbHotKey, FollowsAKeyboardLayoutChange) {
    hotkey_->Add('Q', CtrlAlt);
    hotkey_->SetActive(true);
    ASSERT_EQ(Type({"ctrl+alt+q"}), std::vector<int>{0});
    // On the French layout Q and A trade places.
    ASSERT_EQ(RunProgram({"setxkbmap", "-layout", "fr"}), 0);
    backend_->Sync();
    backend_->Sync();
    EXPECT_EQ(Type({"ctrl+alt+q"}), std::vector<int>{0});
    EXPECT_EQ(Type({"ctrl+alt+a"}), std::vector<int>{});
}

// Gives one keycode nobody types other keysyms, flipping between two: every client is told the
// keyboard mapping changed, as when the first key of a synthetic keyboard arrives.
void RemapUnusedKeycode(const std::string& display, bool flip) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_keycode_t keycode = xcb_get_setup(c)->max_keycode;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, keycode, 1), nullptr);
    ASSERT_NE(map, nullptr);
    std::vector<xcb_keysym_t> syms(map->keysyms_per_keycode, XCB_NO_SYMBOL);
    syms[0] = flip ? 0xffe0 /* F35 */ : 0xffdf /* F34 */;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_keyboard_mapping_checked(c, 1, keycode, map->keysyms_per_keycode, syms.data()));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    std::free(map);
    xcb_disconnect(c);
}

TEST_F(XcbHotKey, KeepsItsGrabWhileFollowingAMappingChangeThatMovesNothingOfIt) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    // Another program asking for the same combination all along gets it only if we let go of it
    // for a moment; a key pressed in that moment would go to the focused window.
    std::atomic<bool> stop{false};
    std::atomic<bool> taken{false};
    std::thread rival([&] {
        OtherClient other(server_.display());
        const xcb_keycode_t s = other.KeycodeOf(0x73);
        while (s != 0 && !stop && !taken) taken = other.GrabKeycode(s, XCB_MOD_MASK_4);
    });
    for (int round = 0; round < 20 && !taken; ++round) {
        RemapUnusedKeycode(server_.display(), round % 2 == 0);
        backend_->Sync();
    }
    stop = true;
    rival.join();
    EXPECT_FALSE(taken) << "the grab was let go while the mapping change was followed";
    EXPECT_TRUE(hotkey_->IsRegistered(0));
    EXPECT_EQ(Type({"super+s"}), std::vector<int>{0});
}

TEST_F(XcbHotKey, ServerGoingAwayStopsListening) {
    hotkey_->Add('S', Win);
    hotkey_->SetActive(true);
    server_.Stop();
    // Used before the loss is noticed: writes go to a closed socket.
    hotkey_->SetActive(false);
    hotkey_->SetActive(true);
    EXPECT_TRUE(test::SpinUntil([&] { return !backend_->Listening(); }));
    // Nothing works any more, and nothing breaks.
    hotkey_->SetActive(false);
    hotkey_->Add('Q', CtrlAlt);
    hotkey_->SetActive(true);
    EXPECT_FALSE(hotkey_->IsRegistered(0));
    EXPECT_FALSE(hotkey_->IsRegistered(1));
    backend_->Sync();
    test::SpinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(presses_.empty());
}

TEST(XcbHotKeyWithoutServer, RefusesEverything) {
    test::TempFolder folder;
    ScopedEnv display("DISPLAY", ":" + std::to_string(900 + ::getpid() % 90)); // nobody there
    XcbHotKeyBackend backend;
    EXPECT_FALSE(backend.Listening());
    EXPECT_FALSE(backend.Register(0, 'S', Win));
    backend.Unregister(0);
    backend.Sync();
}

TEST(XcbHotKeyKeys, RefusesKeysOutsideTheLetters) {
    test::Xvfb server;
    ASSERT_TRUE(server.ok());
    XcbHotKeyBackend backend(server.display().c_str());
    ASSERT_TRUE(backend.Listening());
    EXPECT_FALSE(backend.Register(0, 'A' - 1, Win));
    EXPECT_FALSE(backend.Register(0, 'Z' + 1, Win));
    EXPECT_TRUE(backend.Register(0, 'Z', Win));
}

} // namespace
} // namespace quillet
