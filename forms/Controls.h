#pragma once
// What the forms need of their controls. Each face (Qt on Linux, Win32 on Windows) implements
// these with its own widgets and reports the controls' events to the forms' handlers; the forms
// decide everything else. Texts are bytes in the system code page.
#include <string>
#include <vector>

namespace quillet {

// The bar's window.
class BarWindow {
public:
    virtual ~BarWindow() = default;
    virtual void Show() = 0;
    // At a summon, before the bar takes the keyboard: onto the monitor the user works on, unless
    // it is on that one already.
    virtual void MoveToWorkingMonitor() = 0;
    // Minimises the application (its taskbar presence, where it has one) and hides the window.
    virtual void Hide() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Out of the minimised state, if it was in it.
    virtual void Restore() = 0;
    // Raises the window and asks for the keyboard focus.
    virtual void BringToFront() = 0;
    // Asks the window to close: the face runs TfrmMain::FormCloseQuery, and when that allows it,
    // TfrmMain::OnBarClosed, then ends the message loop.
    virtual void Close() = 0;
};

// The one-line search box.
class SearchBox {
public:
    virtual ~SearchBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SelectAll() = 0;
    virtual void SetFocus() = 0;
};

// The engine button: one picture of the engine image list, a tooltip, a drop-down menu.
class EngineButton {
public:
    virtual ~EngineButton() = default;
    // Any number outside the image list shows no picture.
    virtual void SetImageIndex(int index) = 0;
    virtual int ImageIndex() const = 0;
    // The tooltip, shown as plain text.
    virtual void SetHint(const std::string& hint) = 0;
    virtual std::string Hint() const = 0;
    // Drops the menu down below the button, as a mouse press does after the click.
    virtual void DropDownMenu() = 0;
};

// An item of the pop-up menu, as the forms create it.
struct MenuItemFields {
    std::string name;        // the item's name ("Google1"); no two alike
    std::string caption;     // "-" makes a separator
    std::string hint;        // the custom engines' URL template
    int imageIndex = -1;     // a picture of the engine image list; -1 none
    bool visible = true;
};

// The engine button's pop-up menu. Items are named by the handle the menu hands out; a click on
// an item reaches TfrmMain::MenuItemClick with that handle, the menu's opening reaches
// TfrmMain::popMenuPopup.
class PopupMenu {
public:
    using Item = int;
    virtual ~PopupMenu() = default;
    virtual Item Add(const MenuItemFields& fields) = 0;
    virtual Item InsertBefore(Item before, const MenuItemFields& fields) = 0;
    virtual void Delete(Item item) = 0;
    // Top to bottom.
    virtual std::vector<Item> Items() const = 0;
    virtual void SetVisible(Item item, bool visible) = 0;
    virtual bool Visible(Item item) const = 0;
    // As shown: the menu may have added an accelerator mark ("&").
    virtual std::string Caption(Item item) const = 0;
    virtual std::string Hint(Item item) const = 0;
    virtual int ImageIndex(Item item) const = 0;
    virtual std::string Name(Item item) const = 0;
};

// A timer on the UI thread; each tick reaches its form's handler (TfrmMain::Timer1Timer).
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

enum class BoxIcon { None, Information, Question, Warning, Error };
enum class BoxButtons { Ok, OkCancel };
enum class BoxResult { Ok, Cancel };

// Modal message boxes owned by the application (no parent window), kept above the bar.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon,
                           BoxButtons buttons) = 0;
};

// The clipboard, read when the bar is summoned.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    // Starts asking the clipboard's owner, without waiting: called first on a summon, so the
    // answer travels while the window is being shown.
    virtual void Ask() = 0;
    // The clipboard's text (what the box can hold at most), or the empty text when there is
    // none or its owner did not answer within a short budget. Never blocks for longer.
    virtual std::string Text() = 0;
};

// ---- Dialog controls ----------------------------------------------------------------------------

class CheckBox {
public:
    virtual ~CheckBox() = default;
    virtual bool Checked() const = 0;
    // Reports no click: a form that needs one calls its handler itself.
    virtual void SetChecked(bool checked) = 0;
};

// A drop-down list without free text.
class ComboBox {
public:
    virtual ~ComboBox() = default;
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    // -1 when nothing is selected.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    // The selected item's text; empty when nothing is selected.
    virtual std::string Text() const = 0;
};

// A label, a link label included; a label sizes itself to its text.
class Label {
public:
    virtual ~Label() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// A numeric spin box. It pulls a value outside its range into range only when it loses the focus,
// so Text() is what was typed.
class SpinBox {
public:
    virtual ~SpinBox() = default;
    virtual std::string Text() const = 0;
    virtual void SetValue(int value) = 0;
};

enum class ModalResult { None, Ok, Cancel };

// A modal dialog's window.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;
    // Ends the modal loop with `result`.
    virtual void Close(ModalResult result) = 0;
};

} // namespace quillet
