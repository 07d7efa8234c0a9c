#pragma once
// The engine menu: the items as the forms see them, and a Win32 pop-up menu that shows the
// visible ones. A Win32 menu has no hidden items, so hiding an item takes it out of the HMENU
// and showing it puts it back in its place.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "forms/Controls.h"

namespace quillet {

class WinPopupMenu final : public PopupMenu {
public:
    // `pictureSize`: the pictures' size in pixels (16 at 96 DPI).
    explicit WinPopupMenu(int pictureSize);
    ~WinPopupMenu() override;
    WinPopupMenu(const WinPopupMenu&) = delete;
    WinPopupMenu& operator=(const WinPopupMenu&) = delete;

    Item Add(const MenuItemFields& fields) override;
    Item InsertBefore(Item before, const MenuItemFields& fields) override;
    void Delete(Item item) override;
    std::vector<Item> Items() const override;
    void SetVisible(Item item, bool visible) override;
    bool Visible(Item item) const override;
    std::string Caption(Item item) const override;
    std::string Hint(Item item) const override;
    int ImageIndex(Item item) const override;
    std::string Name(Item item) const override;

    // The item's WM_COMMAND id is its handle.
    bool Contains(Item item) const;
    HMENU handle() const { return menu_; }
    // Shows the menu with its top-left corner at `screenPoint`; WM_INITMENUPOPUP and the chosen
    // item's WM_COMMAND go to `owner`. Returns when the menu has closed.
    void TrackAt(POINT screenPoint, HWND owner);
    // Pictures at a new size (the window moved to a screen of another DPI).
    void SetPictureSize(int pictureSize);

private:
    struct Entry {
        Item item;
        MenuItemFields fields;
    };
    std::vector<Entry>::iterator Find(Item item);
    std::vector<Entry>::const_iterator Find(Item item) const;
    Item NextItem();
    // Where the entry at `index` of the model stands among the shown items.
    UINT ShownPosition(std::size_t index) const;
    void Show(std::size_t index);
    void Unshow(std::size_t index);
    HBITMAP Picture(int imageIndex);
    void DropPictures();

    HMENU menu_;
    std::vector<Entry> entries_;
    std::map<int, HBITMAP> pictures_;
    int pictureSize_;
    Item lastItem_ = 0;
};

} // namespace quillet
