/*
 * Keeps the full ordered list of menu items in entries_ and mirrors the visible ones into a Win32
 * menu. Changes go to both: the list gives the order and ShownPosition converts a list index to a
 * menu position, so the two must agree on what is visible. Item handles double as command ids,
 * with 0 meaning no item. Bitmaps are cached by image index and belong to this object, not to the
 * menu.
 */
#include "ui/win32/WinPopupMenu.h"

#include <algorithm>

#include "platform/win/Utf16.h"
#include "ui/win32/Pictures.h"

namespace quillet {
namespace {

// WM_COMMAND carries a 16-bit id.
constexpr PopupMenu::Item LastCommandId = 0xFFFF;

} // namespace

WinPopupMenu::WinPopupMenu(int pictureSize) : menu_(CreatePopupMenu()), pictureSize_(pictureSize) {}

// DestroyMenu does not free item bitmaps, so they are deleted separately, after the menu that
// refers to them is gone.
WinPopupMenu::~WinPopupMenu() {
    if (menu_) DestroyMenu(menu_);
    DropPictures();
}

std::vector<WinPopupMenu::Entry>::iterator WinPopupMenu::Find(Item item) {
    return std::find_if(entries_.begin(), entries_.end(), [item](const Entry& e) { return e.item == item; });
}

std::vector<WinPopupMenu::Entry>::const_iterator WinPopupMenu::Find(Item item) const {
    return std::find_if(entries_.begin(), entries_.end(), [item](const Entry& e) { return e.item == item; });
}

WinPopupMenu::Item WinPopupMenu::NextItem() {
    // Ids of deleted items come back round only after 65,535 others; one still in use is skipped.
    for (Item tries = 0; tries < LastCommandId; ++tries) {
        // After 65,535 the count goes back to 1, never to 0, which callers read as failure.
        lastItem_ = lastItem_ >= LastCommandId ? 1 : lastItem_ + 1;
        if (!Contains(lastItem_)) return lastItem_;
    }
    return 0;
}

bool WinPopupMenu::Contains(Item item) const {
    return Find(item) != entries_.end();
}

// Counts the visible entries before `index`; the entry's own flag plays no part. With entries
// shown, hidden, shown, index 2 gives position 1.
UINT WinPopupMenu::ShownPosition(std::size_t index) const {
    UINT position = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (entries_[i].fields.visible) ++position;
    }
    return position;
}

HBITMAP WinPopupMenu::Picture(int imageIndex) {
    const auto found = pictures_.find(imageIndex);
    if (found != pictures_.end()) return found->second;
    // One bitmap per picture, shared by every item showing it.
    HBITMAP bitmap = CreatePictureBitmap(EnginePictureName(imageIndex), pictureSize_);
    // A null bitmap is cached too, so a picture that could not be made is not tried again until
    // the size changes.
    pictures_.emplace(imageIndex, bitmap);
    return bitmap;
}

void WinPopupMenu::DropPictures() {
    for (const auto& [index, bitmap] : pictures_) {
        if (bitmap) DeleteObject(bitmap);
    }
    pictures_.clear();
}

// The entry must already be in entries_ and not yet in the menu, or it would appear twice. A
// caption of "-" makes a separator, which gets an id but no text or picture.
void WinPopupMenu::Show(std::size_t index) {
    const Entry& entry = entries_[index];
    std::wstring caption = Utf16FromUtf8(entry.fields.caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_FTYPE;
    info.wID = static_cast<UINT>(entry.item);
    if (entry.fields.caption == "-") {
        info.fType = MFT_SEPARATOR;
    } else {
        info.fMask |= MIIM_STRING | MIIM_BITMAP;
        info.fType = MFT_STRING;
        // Points into the local string, which has to live until InsertMenuItemW has copied it.
        info.dwTypeData = caption.data();
        info.hbmpItem = Picture(entry.fields.imageIndex);
    }
    InsertMenuItemW(menu_, ShownPosition(index), TRUE, &info);
}

// The entry must be in the menu at this moment; otherwise the item standing at that position would
// be removed. Its bitmap stays cached, as other items may share it.
void WinPopupMenu::Unshow(std::size_t index) {
    DeleteMenu(menu_, ShownPosition(index), MF_BYPOSITION);
}

// A hidden item is recorded without touching the menu. Returns 0, with nothing added, when no id
// is free.
PopupMenu::Item WinPopupMenu::Add(const MenuItemFields& fields) {
    const Item item = NextItem();
    if (item == 0) return 0;
    entries_.push_back(Entry{item, fields});
    if (fields.visible) Show(entries_.size() - 1);
    return item;
}

PopupMenu::Item WinPopupMenu::InsertBefore(Item before, const MenuItemFields& fields) {
    const auto place = Find(before);
    // An unknown `before` puts the item at the end.
    if (place == entries_.end()) return Add(fields);
    const Item item = NextItem();
    if (item == 0) return 0;
    // The index is taken before the insertion, which makes `place` invalid. The new entry then
    // stands at that index and `before` one further on.
    const auto index = static_cast<std::size_t>(place - entries_.begin());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), Entry{item, fields});
    if (fields.visible) Show(index);
    return item;
}

void WinPopupMenu::Delete(Item item) {
    const auto found = Find(item);
    if (found == entries_.end()) return;
    const auto index = static_cast<std::size_t>(found - entries_.begin());
    if (found->fields.visible) Unshow(index);
    entries_.erase(found);
}

std::vector<PopupMenu::Item> WinPopupMenu::Items() const {
    std::vector<Item> items;
    items.reserve(entries_.size());
    for (const Entry& entry : entries_) items.push_back(entry.item);
    return items;
}

void WinPopupMenu::SetVisible(Item item, bool visible) {
    const auto found = Find(item);
    // An unchanged state must stop here: showing an item twice would insert a duplicate, and
    // hiding it twice would delete its neighbour.
    if (found == entries_.end() || found->fields.visible == visible) return;
    const auto index = static_cast<std::size_t>(found - entries_.begin());
    if (visible) {
        found->fields.visible = true;
        Show(index);
    } else {
        Unshow(index);
        found->fields.visible = false;
    }
}

bool WinPopupMenu::Visible(Item item) const {
    const auto found = Find(item);
    return found != entries_.end() && found->fields.visible;
}

std::string WinPopupMenu::Caption(Item item) const {
    const auto found = Find(item);
    return found == entries_.end() ? std::string() : found->fields.caption;
}

std::string WinPopupMenu::Hint(Item item) const {
    const auto found = Find(item);
    return found == entries_.end() ? std::string() : found->fields.hint;
}

int WinPopupMenu::ImageIndex(Item item) const {
    const auto found = Find(item);
    return found == entries_.end() ? -1 : found->fields.imageIndex;
}

std::string WinPopupMenu::Name(Item item) const {
    const auto found = Find(item);
    return found == entries_.end() ? std::string() : found->fields.name;
}

void WinPopupMenu::TrackAt(POINT screenPoint, HWND owner) {
    // The menu closes on a click elsewhere only while its owner is the foreground window.
    SetForegroundWindow(owner);
    TrackPopupMenuEx(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, screenPoint.x, screenPoint.y, owner,
                     nullptr);
    // The usual companion of SetForegroundWindow for pop-up menus: an empty message makes the
    // owner's thread return to its queue, so that the next menu does not close at once.
    PostMessageW(owner, WM_NULL, 0, 0);
}

void WinPopupMenu::SetPictureSize(int pictureSize) {
    if (pictureSize == pictureSize_) return;
    pictureSize_ = pictureSize;
    // Put every shown item back with the new pictures, then let the old ones go.
    std::map<int, HBITMAP> old;
    // Emptying the cache makes Picture build bitmaps at the new size. The old ones are kept until
    // the menu no longer refers to them.
    old.swap(pictures_);
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const Entry& entry = entries_[index];
        // Hidden items are not in the menu and get the new picture when shown again; separators
        // have none.
        if (!entry.fields.visible || entry.fields.caption == "-") continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = Picture(entry.fields.imageIndex);
        // FALSE means the item is found by its command id, so no position has to be worked out.
        SetMenuItemInfoW(menu_, static_cast<UINT>(entry.item), FALSE, &info);
    }
    for (const auto& [index, bitmap] : old) {
        if (bitmap) DeleteObject(bitmap);
    }
}

} // namespace quillet
