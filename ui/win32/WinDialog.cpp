/*
 * Builds a modal dialog from a design table, with a native control for each entry that is not
 * painted. Layout sets fonts, lets PlaceControls make room for the texts and FitContainers grow
 * the groups and the dialog; it runs again on a DPI change, while a resized label needs only
 * FitContainers. ShowModal disables the owner and runs its own loop, where ProcessMessage sees
 * keys first and Handle reports control notifications to the form by design name. Close only ends
 * that loop; the window lives until the destructor.
 */
#include "ui/win32/WinDialog.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <stdexcept>

#include "platform/win/Utf16.h"
#include "platform/win/WindowClass.h"
#include "ui/win32/AccessibleName.h"
#include "ui/win32/DialogFit.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/MonitorPlacement.h"
#include "ui/win32/Pictures.h"

namespace quillet {
namespace {

using layout::Kind;

constexpr const wchar_t* DialogClass = L"QuilletDialog";
// Starts well above IDOK and IDCANCEL, which the dialog manager can send as commands of its own.
constexpr int FirstControlId = 100;
constexpr int ComboListHeight = 200;
constexpr int LargePoints = 10;
constexpr int RowGap = 4;       // between a grown control and the next on its row, at 96 DPI
constexpr int GroupMargin = 8;  // inside a group's frame, right and bottom
constexpr int ClientMargin = 8; // between the outermost controls and the dialog's edge
const COLORREF PanelColour = RGB(103, 103, 103);

std::string_view PictureOf(Kind kind) {
    switch (kind) {
    case Kind::Image: return "quillet";
    case Kind::ImageButton: return "donate";
    default: return {};
    }
}

// These kinds get no window: CreateControls passes over them and Paint draws them on the dialog
// itself, so they send no notifications.
bool IsPainted(Kind kind) {
    return kind == Kind::Panel || kind == Kind::Image;
}

// `special` tells the caller whether the colour differs from ordinary button text; if not, the
// control can be left to the default handling. The tests run in order, so a link is blue whatever
// other colour flags it has.
COLORREF TextColour(unsigned style, Kind kind, bool* special) {
    *special = true;
    if (kind == Kind::LinkLabel || (style & layout::Blue)) return RGB(0, 0, 255);
    if (style & layout::DarkGrey) return RGB(103, 103, 103);
    if (style & layout::LightYellow) return RGB(255, 255, 128);
    *special = false;
    return GetSysColor(COLOR_BTNTEXT);
}

} // namespace

WinDialog::WinDialog(const layout::Form& form, std::span<const layout::Control> controls, HWND owner, bool closeBox)
    : form_(form), owner_(owner) {
    // Without WS_SYSMENU the caption has no close button. WS_CLIPCHILDREN keeps the painting of
    // panels and images off the controls that lie on them.
    style_ = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN | (closeBox ? WS_SYSMENU : 0);
    exStyle_ = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    panelBrush_ = CreateSolidBrush(PanelColour);

    // Positions inside a group or panel are the container's: flattened to the dialog's area.
    for (const layout::Control& design : controls) {
        // The entry points into the caller's table, which must therefore outlive the dialog.
        Entry entry{&design};
        entry.origin = POINT{design.x, design.y};
        if (!design.parent.empty()) {
            // Only entries already added are searched, so a container must stand before its
            // contents in the table. Its own origin is flattened by then, which makes nesting
            // work: a control at (8, 16) in a group at (10, 40) gets (18, 56).
            for (const Entry& container : entries_) {
                if (container.design->name == design.parent) {
                    entry.origin.x += container.origin.x;
                    entry.origin.y += container.origin.y;
                    break;
                }
            }
        }
        entries_.push_back(entry);
    }

    // If the class or the window cannot be made, window_ stays null and ShowModal answers Cancel
    // at once.
    if (!EnsureWindowClass(DialogClass, &WinDialog::WindowProc)) return;
    // Made on the bar's monitor, so that its first DPI is that monitor's.
    const std::optional<Monitor> monitor = OwnersMonitor();
    const POINT corner = monitor ? POINT{monitor->workArea.left, monitor->workArea.top} : POINT{form.left, form.top};
    window_ = CreateWindowExW(exStyle_, DialogClass, Utf16FromUtf8(form.caption).c_str(), style_, corner.x, corner.y, 100,
                              100, owner_, nullptr, ModuleInstance(), this);
    if (!window_) return;
    dpi_ = WindowDpi(window_);
    CreateControls();
    Layout(dpi_);
    if (monitor) PlaceInside(monitor->workArea);
}

WinDialog::~WinDialog() {
    // The control wrappers go while their windows still exist. With the user data cleared, the
    // messages DestroyWindow sends get the default handling and touch no member. Fonts, pictures
    // and the brush follow when no window is left to draw with them.
    checkBoxes_.clear();
    comboBoxes_.clear();
    labels_.clear();
    spinBoxes_.clear();
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DropFonts();
    for (const auto& [name, bitmap] : pictures_) {
        if (bitmap) DeleteObject(bitmap);
    }
    if (panelBrush_) DeleteObject(panelBrush_);
}

void WinDialog::CreateControls() {
    int nextId = FirstControlId;
    // The table's order becomes the tab order, and it also decides which control a label's
    // accelerator leads to: the next one after it. The windows are made with no size, as Layout
    // places them afterwards.
    for (Entry& entry : entries_) {
        const layout::Control& design = *entry.design;
        if (IsPainted(design.kind)) continue;
        const std::string caption(design.caption);
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (design.kind) {
        case Kind::Group:
            className = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case Kind::CheckBox:
            className = L"BUTTON";
            // WS_GROUP on each control that takes the focus makes it a group of its own, so the
            // arrow keys do not wander to its neighbours.
            style |= BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
            break;
        case Kind::Button:
            className = L"BUTTON";
            style |= ((design.style & layout::Default) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_GROUP;
            break;
        case Kind::ComboBox:
            className = L"COMBOBOX";
            style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
            break;
        case Kind::SpinBox:
        case Kind::Edit:
            className = L"EDIT";
            style |= ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
            exStyle |= WS_EX_CLIENTEDGE;
            break;
        case Kind::LinkLabel:
            // SS_NOTIFY makes a static control report its clicks. Without it the control lets the
            // mouse through to the dialog, and Handle would see neither STN_CLICKED nor the link
            // under the cursor.
            style |= SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX;
            break;
        case Kind::ImageButton:
            style |= SS_OWNERDRAW | SS_NOTIFY;
            break;
        case Kind::Label:
        default:
            style |= (design.style & layout::WordWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP;
            // Only a label with an accelerator ("&Key:") shows "&" as an underline.
            if (caption.find('&') == std::string::npos) style |= SS_NOPREFIX;
            break;
        }
        if (design.style & layout::Disabled) style |= WS_DISABLED;
        entry.id = nextId++;
        entry.window = CreateWindowExW(exStyle, className, Utf16FromUtf8(caption).c_str(), style, 0, 0, 0, 0, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), ModuleInstance(),
                                       nullptr);
        // The entry stays in the list without a window; layout and lookups by handle or id pass
        // over it, and the accessors by name throw for it.
        if (!entry.window) continue;
        const std::string name(design.name);
        // A spoken name from the design takes precedence. Without one, a link label is announced
        // by its caption as a link, since a static control would otherwise be read as plain text.
        if (const std::string_view spoken = layout::SpokenNameOf(design.name); !spoken.empty())
            SetAccessibleName(entry.window, Utf16FromUtf8(spoken), design.kind == Kind::ImageButton ? ROLE_SYSTEM_LINK : 0);
        else if (design.kind == Kind::LinkLabel)
            SetAccessibleName(entry.window, Utf16FromUtf8(design.caption), ROLE_SYSTEM_LINK);
        switch (design.kind) {
        case Kind::CheckBox: checkBoxes_.emplace(name, std::make_unique<WinCheckBox>(entry.window)); break;
        case Kind::ComboBox: comboBoxes_.emplace(name, std::make_unique<WinComboBox>(entry.window)); break;
        case Kind::SpinBox:
            spinBoxes_.emplace(name, std::make_unique<WinSpinBox>(entry.window, layout::SpinMin, layout::SpinMax));
            break;
        case Kind::Label:
        case Kind::LinkLabel:
            // When a label reports a new size, the groups and the dialog are fitted around it
            // without a whole new Layout.
            labels_.emplace(name, std::make_unique<WinLabel>(entry.window, (design.style & layout::AutoSize) != 0))
                .first->second->resized = [this] { FitContainers(); };
            break;
        case Kind::Group: PaintGroupInside(entry.window); break;
        case Kind::Button:
            // Enter presses this button, as Handle answers DM_GETDEFID with its id.
            if (design.style & layout::Default) defaultId_ = entry.id;
            break;
        default: break;
        }
    }
}

// Overwrites the handles without freeing the old fonts, so a caller that has fonts already must
// set them aside first, as Layout does.
void WinDialog::MakeFonts() {
    const std::string_view face = form_.fontFace;
    font_ = CreateUiFont(face, form_.fontPoints, dpi_);
    boldFont_ = CreateUiFont(face, form_.fontPoints, dpi_, true);
    largeBoldFont_ = CreateUiFont(face, LargePoints, dpi_, true);
    linkFont_ = CreateUiFont(face, form_.fontPoints, dpi_, false, true);
    boldLinkFont_ = CreateUiFont(face, form_.fontPoints, dpi_, true, true);
}

void WinDialog::DropFonts() {
    for (HFONT* font : {&font_, &boldFont_, &largeBoldFont_, &linkFont_, &boldLinkFont_}) {
        if (*font) DeleteObject(*font);
        *font = nullptr;
    }
}

// The link test comes first, so Large has no effect on a link; Large text is bold whether or not
// Bold is set.
HFONT WinDialog::FontFor(const layout::Control& design) const {
    const bool bold = (design.style & layout::Bold) != 0;
    if (design.kind == Kind::LinkLabel) return bold ? boldLinkFont_ : linkFont_;
    if (design.style & layout::Large) return largeBoldFont_;
    return bold ? boldFont_ : font_;
}

// The size is scaled by itself, not as the distance between scaled edges, so that rounding cannot
// make equal controls differ by where they stand. At 144 DPI, an origin of (10, 20) with 76 by 24
// becomes left 15, top 30, right 129, bottom 66.
RECT WinDialog::Scaled(const Entry& entry) const {
    const layout::Control& design = *entry.design;
    RECT bounds{Scale(entry.origin.x, dpi_), Scale(entry.origin.y, dpi_), 0, 0};
    bounds.right = bounds.left + Scale(design.width, dpi_);
    bounds.bottom = bounds.top + Scale(design.height, dpi_);
    return bounds;
}

// dpi_ is stored first because the fonts and each later step scale by it. The old fonts are set
// aside and deleted only after the controls have been given the new ones, as a control goes on
// using the handle it got.
void WinDialog::Layout(UINT dpi) {
    dpi_ = dpi;
    HFONT oldFonts[] = {font_, boldFont_, largeBoldFont_, linkFont_, boldLinkFont_};
    font_ = boldFont_ = largeBoldFont_ = linkFont_ = boldLinkFont_ = nullptr;
    MakeFonts();

    for (const Entry& entry : entries_) {
        if (entry.window) SendMessageW(entry.window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(*entry.design)), FALSE);
    }
    PlaceControls();
    for (const Entry& entry : entries_) {
        if (!entry.window) continue;
        RECT bounds = entry.placed;
        // A drop-down list's height includes its list.
        if (entry.design->kind == Kind::ComboBox) bounds.bottom += Scale(ComboListHeight, dpi_);
        MoveWindow(entry.window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    }
    for (const auto& [name, spin] : spinBoxes_) spin->AttachUpDown();
    // A label that changes its size here already runs FitContainers through `resized`; the call
    // after the loop is needed for the case where none does.
    for (const auto& [name, label] : labels_) label->FitToText();
    FitContainers();

    // The bitmaps have an exact pixel size, so a new DPI needs new ones. A picture that could not
    // be made stays in the map as null, which both the deleting and the drawing code accept.
    for (const auto& [name, bitmap] : pictures_) {
        if (bitmap) DeleteObject(bitmap);
    }
    pictures_.clear();
    for (const Entry& entry : entries_) {
        const std::string_view picture = PictureOf(entry.design->kind);
        if (picture.empty()) continue;
        pictures_.emplace(std::string(entry.design->name),
                          CreatePictureBitmap(picture, Scale(entry.design->width, dpi_), Scale(entry.design->height, dpi_)));
    }
    for (HFONT font : oldFonts) {
        if (font) DeleteObject(font);
    }
    InvalidateRect(window_, nullptr, TRUE);
}

// Each control starts at its scaled design bounds, grows to what its text needs and is then pushed
// right if a control before it on the same row has grown into it. It never gets smaller than
// designed.
void WinDialog::PlaceControls() {
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        Entry& entry = entries_[n];
        const layout::Control& design = *entry.design;
        entry.placed = Scaled(entry);
        if (!entry.window) continue;
        const bool wordWrap = (design.style & layout::WordWrap) != 0;
        const SIZE need = TextNeed(entry.window, design.kind, FontFor(design), wordWrap,
                                   entry.placed.right - entry.placed.left, dpi_);
        entry.placed.right = std::max(entry.placed.right, entry.placed.left + need.cx);
        entry.placed.bottom = std::max(entry.placed.bottom, entry.placed.top + need.cy);
        // Only earlier entries that are designed further left in the same container count, as
        // their places are settled by now. At 96 DPI, a label designed from 10 to 60 that needs 70
        // ends at 80, so an edit box at 70 on its row moves to 80 + 4 = 84 and keeps its width.
        for (std::size_t before = 0; before < n; ++before) {
            const Entry& other = entries_[before];
            if (!other.window || other.design->parent != design.parent || other.design->x >= design.x) continue;
            const bool sameRow = other.placed.top < entry.placed.bottom && entry.placed.top < other.placed.bottom;
            // An entry that was itself pushed also ends beyond its scaled right edge, so a push
            // carries on along the row. Where nothing has moved or grown, the design's own spacing
            // stands, even if it is less than RowGap.
            const bool grew = other.placed.right > Scaled(other).right;
            const LONG clear = other.placed.right + Scale(RowGap, dpi_);
            if (sameRow && grew && clear > entry.placed.left) OffsetRect(&entry.placed, clear - entry.placed.left, 0);
        }
    }
}

// Grows the groups around their contents first and then the dialog around the groups. Each run
// starts again from the placed bounds and the design's client size, so the dialog shrinks back
// when a text gets shorter, but not below its design.
void WinDialog::FitContainers() {
    if (!window_) return;
    // Labels resize themselves after PlaceControls, so a window is asked for its real bounds; a
    // painted entry has only `placed`. A drop-down list reports its closed height here, without
    // the room Layout added for the list.
    auto actual = [this](const Entry& entry) { return entry.window ? ControlBounds(entry.design->name) : entry.placed; };
    for (Entry& group : entries_) {
        if (group.design->kind != Kind::Group || !group.window) continue;
        RECT bounds = group.placed;
        for (const Entry& inner : entries_) {
            if (inner.design->parent != group.design->name) continue;
            const RECT r = actual(inner);
            bounds.right = std::max(bounds.right, r.right + Scale(GroupMargin, dpi_));
            bounds.bottom = std::max(bounds.bottom, r.bottom + Scale(GroupMargin, dpi_));
        }
        const RECT now = actual(group);
        if (!EqualRect(&now, &bounds))
            MoveWindow(group.window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    }
    LONG width = Scale(form_.clientWidth, dpi_);
    LONG height = Scale(form_.clientHeight, dpi_);
    for (const Entry& entry : entries_) {
        // A container stands for its contents, except for labels: a panel does not grow with what
        // is on it as a group does, so labels inside containers are measured directly.
        if (!entry.design->parent.empty() && entry.design->kind != Kind::Label && entry.design->kind != Kind::LinkLabel)
            continue;
        const RECT r = actual(entry);
        // A panel across the whole design follows the dialog's width instead.
        if (entry.design->kind == Kind::Panel && entry.design->width >= form_.clientWidth) continue;
        // The two margins for a label inside a container agree with those of its group. At 96 DPI
        // a label ending at 310 asks for 310 + 8 + 8 = 326, and its group, grown to 318, asks for
        // 318 + 8 = 326.
        width = std::max(width, r.right + Scale(entry.design->parent.empty() ? ClientMargin : GroupMargin + ClientMargin, dpi_));
        height = std::max(height, r.bottom + Scale(ClientMargin, dpi_));
    }
    // A full-width panel takes the final width here and is passed over above. If it were counted
    // there, its own width plus the margin would widen the dialog again on each run.
    for (Entry& entry : entries_) {
        if (entry.design->kind == Kind::Panel && entry.design->width >= form_.clientWidth) entry.placed.right = width;
    }
    const SIZE outer = WindowSizeForClientPixels(width, height, style_, exStyle_, dpi_);
    // Recorded even when the window is not resized here, because WM_DPICHANGED reads the size from
    // it after Layout.
    laidOut_ = outer;
    if (dpiChanging_) return; // the new size goes with the new place, in one step
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right == width && client.bottom == height) return;
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

// The owner's rectangle takes the part of the active window, whatever is in the foreground, so
// that the dialog follows the window it belongs to. When no monitor is found, the constructor uses
// the design's own corner and ShowModal leaves the dialog where it is.
std::optional<Monitor> WinDialog::OwnersMonitor() const {
    const std::vector<Monitor> monitors = DesktopMonitors();
    WorkingPlace place;
    RECT owner{};
    if (owner_ && GetWindowRect(owner_, &owner)) place.activeWindow = ToScreenRect(owner);
    POINT pointer{};
    if (GetCursorPos(&pointer)) place.pointer = ScreenPoint{pointer.x, pointer.y};
    const std::optional<std::size_t> index = MonitorBeingWorkedOn(monitors, place);
    if (!index) return std::nullopt;
    return monitors[*index];
}

// Reads the window's present size, so it has to run after Layout. At 144 DPI a design offset of
// (20, 40) is handed to DialogPlace as (30, 60).
void WinDialog::PlaceInside(const ScreenRect& workArea) {
    RECT bounds{};
    GetWindowRect(window_, &bounds);
    // The design's place is an offset from the work area in pixels at 96 DPI.
    const ScreenPoint offset{Scale(form_.left, dpi_), Scale(form_.top, dpi_)};
    const ScreenPoint place = DialogPlace(workArea, offset, bounds.right - bounds.left, bounds.bottom - bounds.top);
    SetWindowPos(window_, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const WinDialog::Entry* WinDialog::FindByName(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (entry.design->name == name) return &entry;
    }
    return nullptr;
}

const WinDialog::Entry* WinDialog::FindByWindow(HWND window) const {
    // Painted entries have a null window, so a null handle would otherwise match the first of
    // them.
    if (!window) return nullptr;
    for (const Entry& entry : entries_) {
        if (entry.window == window) return &entry;
    }
    return nullptr;
}

const WinDialog::Entry* WinDialog::FindById(int id) const {
    for (const Entry& entry : entries_) {
        // The window test keeps out painted entries, which were never given an id.
        if (entry.window && entry.id == id) return &entry;
    }
    return nullptr;
}

bool WinDialog::OnPanel(const Entry& entry) const {
    const Entry* parent = entry.design->parent.empty() ? nullptr : FindByName(entry.design->parent);
    return parent && parent->design->kind == Kind::Panel;
}

HWND WinDialog::Control(std::string_view name) const {
    const Entry* entry = FindByName(name);
    return entry ? entry->window : nullptr;
}

// The result is in the dialog's client coordinates. A window gives its real bounds, which may have
// changed since `placed` was set; a painted entry gives its scaled design bounds, so a stretched
// panel still answers with its design width. An unknown name gives an empty rectangle.
RECT WinDialog::ControlBounds(std::string_view name) const {
    const Entry* entry = FindByName(name);
    if (!entry) return RECT{};
    if (!entry->window) return Scaled(*entry);
    RECT bounds{};
    GetWindowRect(entry->window, &bounds);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// Throws when the map has no such name, be it misspelt, the name of another kind of control or one
// whose window could not be made, so the accessors below can return references.
template <typename Map>
static auto& Named(Map& map, std::string_view name) {
    const auto found = map.find(name);
    if (found == map.end()) throw std::out_of_range("no control named " + std::string(name));
    return *found->second;
}

WinCheckBox& WinDialog::CheckBoxNamed(std::string_view name) { return Named(checkBoxes_, name); }
WinComboBox& WinDialog::ComboBoxNamed(std::string_view name) { return Named(comboBoxes_, name); }
WinLabel& WinDialog::LabelNamed(std::string_view name) { return Named(labels_, name); }
WinSpinBox& WinDialog::SpinBoxNamed(std::string_view name) { return Named(spinBoxes_, name); }

// Only marks the end, so a handler may call it and still finish its work: ShowModal tests running_
// after the message in hand, then restores the owner and hides the window.
void WinDialog::Close(ModalResult result) {
    result_ = result;
    running_ = false;
}

ModalResult WinDialog::ShowModal(DialogEvents& events) {
    if (!window_) return ModalResult::Cancel;
    // Set only while the loop runs. What the controls report while the form fills them beforehand
    // is dropped in Handle, and `events` need not outlive this call.
    events_ = &events;
    result_ = ModalResult::None;
    running_ = true;
    // The form has set its texts by now and the dialog may have grown; the bar may have moved.
    if (const std::optional<Monitor> monitor = OwnersMonitor()) PlaceInside(monitor->workArea);
    // An owner that was disabled already, say by another dialog, is left disabled at the end too:
    // only what is disabled here is enabled again.
    const bool ownerWasEnabled = owner_ && IsWindowEnabled(owner_);
    if (ownerWasEnabled) EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);

    MSG message{};
    while (running_) {
        // Zero means WM_QUIT and -1 an error; both end the dialog as cancelled.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the outer loop gets its WM_QUIT back.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            result_ = ModalResult::Cancel;
            running_ = false;
            break;
        }
        ProcessMessage(message);
    }
    // The owner comes back first and takes the activation, before the dialog goes.
    if (ownerWasEnabled) {
        // If the active dialog were hidden while its owner was still disabled, Windows could
        // activate another program's window instead.
        EnableWindow(owner_, TRUE);
        if (GetForegroundWindow() == window_) SetForegroundWindow(owner_);
    }
    ShowWindow(window_, SW_HIDE);
    events_ = nullptr;
    // None is not an answer for the caller, so a Close with None counts as Cancel.
    return result_ == ModalResult::None ? ModalResult::Cancel : result_;
}

// The form previews characters first, Esc has a path of its own, and the dialog manager then
// handles Tab, Enter and accelerators. What none of them takes is translated and dispatched as
// usual.
void WinDialog::ProcessMessage(MSG& message) {
    if (window_ && (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
        if (message.message == WM_CHAR && events_) {
            // KeyPress may change the key: 0 swallows the character, and another value takes its
            // place in the message.
            int key = static_cast<int>(message.wParam);
            events_->KeyPress(key);
            if (key == 0) return;
            message.wParam = static_cast<WPARAM>(key);
        } else if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            // Esc types a character here like any other key, so the form sees it first; only
            // an open drop-down list keeps it for closing itself.
            const Entry* entry = FindByWindow(message.hwnd);
            const bool listOpen = entry && entry->design->kind == Kind::ComboBox &&
                                  SendMessageW(message.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
            if (!listOpen) {
                // Goes past IsDialogMessageW, which would turn Esc into an IDCANCEL command.
                // TranslateMessage queues a WM_CHAR with 27 instead, and that reaches KeyPress on
                // a later turn of the loop.
                TranslateMessage(&message);
                DispatchMessageW(&message);
                return;
            }
        }
        if (IsDialogMessageW(window_, &message)) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Drawn in table order, so an image listed after a panel lies on top of it. It uses `placed`,
// where FitContainers stores the stretched width of a panel.
void WinDialog::Paint(HDC dc) {
    for (const Entry& entry : entries_) {
        const RECT bounds = entry.placed;
        if (entry.design->kind == Kind::Panel) {
            FillRect(dc, &bounds, panelBrush_);
        } else if (entry.design->kind == Kind::Image) {
            const auto picture = pictures_.find(entry.design->name);
            if (picture != pictures_.end()) DrawPictureBitmap(dc, picture->second, bounds.left, bounds.top);
        }
    }
}

LRESULT CALLBACK WinDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<WinDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers both ends of the window's life: messages sent during creation, before window_ is
    // assigned, and those sent after the destructor has cleared the user data.
    if (!self || !self->window_) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT WinDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        // Ids that are not in the table, such as IDOK or IDCANCEL from the dialog manager, end
        // here, as does any command that comes while ShowModal is not running.
        const Entry* entry = FindById(LOWORD(wParam));
        if (!entry || !events_) return 0;
        const UINT code = HIWORD(wParam);
        switch (entry->design->kind) {
        case Kind::Button:
        case Kind::CheckBox:
            if (code == BN_CLICKED) events_->Click(entry->design->name);
            break;
        case Kind::LinkLabel:
        case Kind::ImageButton:
            if (code == STN_CLICKED) events_->Click(entry->design->name);
            break;
        case Kind::ComboBox:
            if (code == CBN_SELCHANGE) events_->Change(entry->design->name);
            break;
        default: break;
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == UDN_DELTAPOS) {
            // The notification names the up-down window, not the edit box, so the spin box is
            // found by that handle.
            for (const auto& [name, spin] : spinBoxes_) {
                if (spin->upDown() == header->hwndFrom) {
                    spin->Step(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
                    return TRUE; // the spin box has set the text itself
                }
            }
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC: {
        const Entry* entry = FindByWindow(reinterpret_cast<HWND>(lParam));
        if (!entry) break;
        bool special = false;
        const COLORREF text = TextColour(entry->design->style, entry->design->kind, &special);
        const bool onPanel = OnPanel(*entry);
        // Ordinary text off a panel needs no colours of its own and goes to the default handling.
        if (!special && !onPanel) break;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, text);
        // The text background and the returned brush must be the same colour, or the text would
        // stand on a strip that differs from the rest of the control.
        SetBkColor(dc, onPanel ? PanelColour : GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(onPanel ? panelBrush_ : GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const Entry* entry = item ? FindByWindow(item->hwndItem) : nullptr;
        if (!entry) break;
        // The picture is blended by its alpha over what is already there, so the background has to
        // be filled first.
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        const auto picture = pictures_.find(entry->design->name);
        if (picture != pictures_.end()) DrawPictureBitmap(item->hDC, picture->second, item->rcItem.left, item->rcItem.top);
        return TRUE;
    }
    case WM_SETCURSOR: {
        const Entry* entry = FindByWindow(reinterpret_cast<HWND>(wParam));
        if (entry && (entry->design->kind == Kind::LinkLabel || entry->design->kind == Kind::ImageButton)) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window_, &paint);
        Paint(dc);
        EndPaint(window_, &paint);
        return 0;
    }
    // IsDialogMessageW asks for the default button with this when Enter is pressed. The window
    // class is the program's own, so DefWindowProcW would not give the answer; DC_HASDEFID marks
    // the low word as a valid id.
    case DM_GETDEFID:
        return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        defaultId_ = static_cast<int>(wParam);
        return TRUE;
    // With a nonzero low word in lParam, wParam is the control to go to; otherwise wParam is a
    // direction, nonzero for the previous tab stop.
    case WM_NEXTDLGCTL: {
        // The dialog manager moves the focus with this (a label's accelerator, for one); only a
        // dialog-class window would answer it by itself.
        HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                     : GetNextDlgTabItem(window_, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_ACTIVATE:
        // As a dialog does: the control that had the focus gets it back (after a message box,
        // say); the first one the first time.
        if (LOWORD(wParam) == WA_INACTIVE) {
            // The focus has not left yet when this message comes, so GetFocus still names the
            // control to remember.
            HWND focus = GetFocus();
            if (focus && IsChild(window_, focus)) lastFocus_ = focus;
        } else {
            HWND focus = lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : GetNextDlgTabItem(window_, nullptr, FALSE);
            if (focus) SetFocus(focus);
        }
        return 0;
    case WM_CLOSE:
        // The form decides whether this leads to Close. Returning 0 keeps the message from
        // DefWindowProcW, which would destroy the window.
        if (events_) events_->CloseBox();
        return 0;
    case WM_DPICHANGED: {
        // While this is set, FitContainers only records the new size. Otherwise the window would
        // be resized at its old corner first and then again below.
        dpiChanging_ = true;
        Layout(LOWORD(wParam));
        dpiChanging_ = false;
        // The corner the system suggests with the size laid out for the new fonts (the text grows
        // by its font, not in proportion), kept inside the work area of the monitor it is on
        // unless the user is dragging it there.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        ScreenPoint place{suggested->left, suggested->top};
        if (!userMoving_) {
            const std::vector<Monitor> monitors = DesktopMonitors();
            if (const auto index = MonitorShowingMost(monitors, ToScreenRect(*suggested))) {
                const ScreenRect& work = monitors[*index].workArea;
                // DialogPlace expects an offset from the work area: a suggested corner of (2000,
                // 150) with a work area that starts at (1920, 0) is passed as (80, 150).
                place = DialogPlace(work, {place.x - work.left, place.y - work.top}, laidOut_.cx, laidOut_.cy);
            }
        }
        SetWindowPos(window_, nullptr, place.x, place.y, laidOut_.cx, laidOut_.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window_, nullptr, TRUE);
        return 0;
    }
    case WM_ENTERSIZEMOVE:
        userMoving_ = true;
        break;
    case WM_EXITSIZEMOVE:
        userMoving_ = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace quillet
