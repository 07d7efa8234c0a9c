#pragma once
// The controls as plain objects: they keep what the forms set, answer what the forms ask, log
// what the user would see happen, and let a test act as the user (type, click, press keys).
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/Controls.h"
#include "forms/Faces.h"
#include "forms/unAbout.h"
#include "forms/unMain.h"
#include "forms/unOptions.h"
#include "tests/forms/FakeServices.h"

namespace quillet::test {

class FakeWindow final : public BarWindow {
public:
    // Only a reference is kept, so entries land in the test's own log, in sequence with those of
    // other fakes given the same log.
    explicit FakeWindow(EventLog& log) : log_(log) {}
    bool visible = false;
    bool minimized = false;
    bool front = false;
    bool closed = false; // closed for real: the loop would end
    std::string caption;
    // Not owned, and null until the test sets it, which has to wait until the form exists. While
    // it is null, Close does nothing.
    TfrmMain* form = nullptr;

    void Show() override
    {
        visible = true;
        log_.push_back("show");
    }
    void MoveToWorkingMonitor() override { log_.push_back("move to working monitor"); }
    void Hide() override
    {
        // Hiding also gives up the front position, and Show does not restore it: after a hide,
        // front is true again only once BringToFront is called. Hiding leaves no log entry, so
        // tests check the field.
        visible = false;
        front = false;
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void Restore() override { minimized = false; }
    void BringToFront() override { front = true; }
    // As the faces do: the form may refuse, which hides the bar instead.
    void Close() override
    {
        // The form is asked first, and a refusal leaves this window's fields to whatever the form
        // itself did. On consent, OnBarClosed runs with the window already hidden but not yet
        // marked closed, and "closed" is logged after anything that handler logs.
        if (form == nullptr || !form->FormCloseQuery())
            return;
        visible = false;
        form->OnBarClosed();
        closed = true;
        log_.push_back("closed");
    }

private:
    EventLog& log_;
};

class FakeSearchBox final : public SearchBox {
public:
    std::string text;
    bool selected = false; // the whole text
    bool focused = false;
    // The face's report of a changed text (TfrmMain::edtSearchChange), for typing and SetText alike.
    std::function<void()> onChange;

    std::string Text() const override { return text; }
    void SetText(const std::string& value) override
    {
        // Text and selection are updated before the report, so a handler that reads the box sees
        // the new state. Setting an identical text is reported as well.
        text = value;
        selected = false;
        Changed();
    }
    void SelectAll() override { selected = true; }
    void SetFocus() override { focused = true; }
    // An empty box counts as fully selected, since there is nothing a typed character would leave
    // behind.
    bool FullySelected() const { return text.empty() || selected; }
    // A typed character that reached the box: it replaces a full selection.
    void Insert(char c)
    {
        // There is no caret, so characters go at the end: "abc" plus 'd' gives "abcd", or just "d"
        // when selected. Replacing a selection still reports a single change.
        if (selected)
            text.clear();
        selected = false;
        text += c;
        Changed();
    }
    void Changed() const
    {
        // Calling an empty std::function throws, so a box used without a listener must skip the
        // report.
        if (onChange)
            onChange();
    }
};

class FakeEngineButton final : public EngineButton {
public:
    int image = -1;
    std::string hint;
    int dropDowns = 0;

    void SetImageIndex(int index) override { image = index; }
    int ImageIndex() const override { return image; }
    void SetHint(const std::string& value) override { hint = value; }
    std::string Hint() const override { return hint; }
    void DropDownMenu() override { ++dropDowns; }
};

// A menu as an ordered list of entries. Items are identified by numbers that are never reused, so
// the number of a deleted item cannot come to mean a newer one.
class FakePopupMenu final : public PopupMenu {
public:
    struct Entry {
        Item item;
        MenuItemFields fields;
    };
    std::vector<Entry> entries;

    Item Add(const MenuItemFields& fields) override
    {
        entries.push_back({next_, fields});
        return next_++;
    }
    Item InsertBefore(Item before, const MenuItemFields& fields) override
    {
        // If no entry has the number `before`, the search yields the end of the list and the new
        // item is appended.
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.item == before; });
        entries.insert(at, Entry{next_, fields});
        return next_++;
    }
    void Delete(Item item) override
    {
        std::erase_if(entries, [&](const Entry& e) { return e.item == item; });
    }
    std::vector<Item> Items() const override
    {
        // Hidden entries are included, in menu order; a test that wants only what the user sees
        // must also ask Visible.
        std::vector<Item> items;
        for (const Entry& e : entries)
            items.push_back(e.item);
        return items;
    }
    void SetVisible(Item item, bool visible) override
    {
        if (Entry* e = Find(item))
            e->fields.visible = visible;
    }
    bool Visible(Item item) const override { return Get(item).fields.visible; }
    std::string Caption(Item item) const override { return Get(item).fields.caption; }
    std::string Hint(Item item) const override { return Get(item).fields.hint; }
    int ImageIndex(Item item) const override { return Get(item).fields.imageIndex; }
    std::string Name(Item item) const override { return Get(item).fields.name; }

    // The item of that name; -1 when there is none.
    Item Named(const std::string& name) const
    {
        // Names are not checked for uniqueness: the first match in menu order wins, whether
        // visible or not.
        for (const Entry& e : entries)
            if (e.fields.name == name)
                return e.item;
        return -1;
    }
    // The pointer is into the vector, so adding, inserting or deleting an entry can invalidate it;
    // use it at once.
    Entry* Find(Item item)
    {
        for (Entry& e : entries)
            if (e.item == item)
                return &e;
        return nullptr;
    }

private:
    const Entry& Get(Item item) const
    {
        for (const Entry& e : entries)
            if (e.item == item)
                return e;
        // Unknown numbers read as default fields instead of failing. The entry is static because
        // callers receive a reference that must outlive this call.
        static const Entry none{-1, MenuItemFields{}};
        return none;
    }
    // Starting at 100 keeps item numbers apart from list positions in a short menu, so mixing up
    // the two finds no entry.
    Item next_ = 100;
};

// Never fires by itself: it only stores the settings, and a test calls the form's timer handler
// when it wants a tick.
class FakeTimer final : public Timer {
public:
    int interval = 0;
    bool enabled = false;
    void SetInterval(int milliseconds) override { interval = milliseconds; }
    int Interval() const override { return interval; }
    void SetEnabled(bool value) override { enabled = value; }
    bool Enabled() const override { return enabled; }
};

struct BoxCall {
    std::string text;
    std::string caption;
    BoxIcon icon;
    BoxButtons buttons;
};

// Records every box and answers from a queue (OK when it is empty).
class FakeBoxes final : public MessageBoxes {
public:
    std::vector<BoxCall> calls;
    std::deque<BoxResult> answers;
    BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons) override
    {
        calls.push_back({text, caption, icon, buttons});
        // Answers are used up in order. With one queued and two boxes shown, the first box gets it
        // and the second gets Ok.
        if (answers.empty())
            return BoxResult::Ok;
        const BoxResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A clipboard whose owner answers with `text`, or (silent) never: then it reads as empty.
class FakeClipboard final : public ClipboardSource {
public:
    explicit FakeClipboard(EventLog& log) : log_(log) {}
    std::string text;
    bool silent = false;
    int asked = 0;

    void Ask() override
    {
        // Asking and reading are logged separately, so a test can check that the question came
        // before the read and what happened in between.
        ++asked;
        log_.push_back("ask clipboard");
    }
    std::string Text() override
    {
        log_.push_back("read clipboard");
        return silent ? std::string() : text;
    }

private:
    EventLog& log_;
};

// ---- Dialogs ----------------------------------------------------------------------------------

class FakeCheckBox final : public CheckBox {
public:
    bool checked = false;
    bool Checked() const override { return checked; }
    void SetChecked(bool value) override { checked = value; }
};

class FakeComboBox final : public ComboBox {
public:
    std::vector<std::string> items;
    int index = -1;
    void SetItems(const std::vector<std::string>& values) override
    {
        items = values;
        // A new list drops the old choice, so an index must be set after the items, not before.
        index = -1;
    }
    int ItemIndex() const override { return index; }
    // An index outside the list means no choice: with three items, 0 to 2 are kept while 3 or -5
    // becomes -1, for which Text is empty.
    void SetItemIndex(int value) override { index = value >= 0 && value < int(items.size()) ? value : -1; }
    std::string Text() const override { return index < 0 ? std::string() : items[std::size_t(index)]; }
};

class FakeLabel final : public Label {
public:
    explicit FakeLabel(std::string value = {}) : text(std::move(value)) {}
    std::string text;
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }
};

// Holds what was typed; only SetValue pulls a number into the 0..99 range, as the real box does.
class FakeSpinBox final : public SpinBox {
public:
    std::string text;
    std::string Text() const override { return text; }
    // SetValue(150) stores "99" and SetValue(-5) stores "0", but a test can put "150" or "abc"
    // straight into text to see how the form copes.
    void SetValue(int value) override { text = std::to_string(std::clamp(value, 0, 99)); }
};

class FakeDialogWindow final : public DialogWindow {
public:
    // Stays None until something closes the dialog; a later Close overwrites an earlier result.
    ModalResult result = ModalResult::None;
    void Close(ModalResult value) override { result = value; }
};

class FakeOptionsFace final : public OptionsFace {
public:
    using Script = std::function<void(FakeOptionsFace&, TfrmOptions&)>;
    explicit FakeOptionsFace(Script script = {}) : script_(std::move(script)) {}

    FakeDialogWindow window;
    FakeCheckBox chkRunOnStartup, chkUseClipboard, chkKeepHistory, chkCtrl, chkAlt, chkShift, chkWindows;
    FakeComboBox cboKey;
    FakeLabel lblHotkey, lblSearches, lblTimeSaved;
    FakeSpinBox spinTimePerSearch;

    OptionsControls Controls() override
    {
        // The order must match the members of OptionsControls. Many of these share a type, so two
        // swapped check boxes would still compile and quietly connect the wrong control.
        return OptionsControls{window,    chkRunOnStartup, chkUseClipboard,   chkKeepHistory, chkCtrl,
                               chkAlt,    chkShift,        chkWindows,        cboKey,         lblHotkey,
                               spinTimePerSearch,          lblSearches,       lblTimeSaved};
    }
    // Runs the script as the user; closing from the caption when it leaves the dialog open.
    ModalResult ShowModal(TfrmOptions& form) override
    {
        // The script runs to its end inside this call, as a modal loop would, so the caller gets
        // the result only after all the scripted actions.
        if (script_)
            script_(*this, form);
        return window.result == ModalResult::None ? ModalResult::Cancel : window.result;
    }

    // The user's clicks on the modifier boxes.
    void Click(FakeCheckBox& box, TfrmOptions& form)
    {
        // The box flips before the handler is called, so the form reads the new state. The four
        // modifier boxes share one handler, and the other boxes change without any report.
        box.checked = !box.checked;
        if (&box == &chkCtrl || &box == &chkAlt || &box == &chkShift || &box == &chkWindows)
            form.chkCtrlClick();
    }
    void ChooseKey(int index, TfrmOptions& form)
    {
        // The handler runs even when the index is out of range and the box ends up with no choice.
        cboKey.SetItemIndex(index);
        form.cboKeyChange();
    }

private:
    Script script_;
};

class FakeAboutFace final : public AboutFace {
public:
    using Script = std::function<void(FakeAboutFace&, TfrmAbout&)>;
    explicit FakeAboutFace(Script script = {}) : script_(std::move(script)) {}

    FakeDialogWindow window;
    FakeLabel lblAppVersion;
    FakeLabel Label1{"https://quillet.example.org/"};
    FakeLabel Label2{"https://quillet.example.org/bar/"};

    // Label1 and Label2 have the same type, so only their order here ties each caption to its
    // click handler.
    AboutControls Controls() override { return AboutControls{window, lblAppVersion, Label1, Label2}; }
    ModalResult ShowModal(TfrmAbout& form) override
    {
        // Without a script the dialog returns Cancel at once, unless window.result was already
        // set.
        if (script_)
            script_(*this, form);
        return window.result == ModalResult::None ? ModalResult::Cancel : window.result;
    }

private:
    Script script_;
};

// Each opening makes a new dialog that runs the next script queued (none: closed at once).
class FakeDialogs final : public DialogFaces {
public:
    // Fill these before the form opens a dialog: each opening takes one script from the front, so
    // the second opening runs the second script.
    std::deque<FakeOptionsFace::Script> optionsScripts;
    std::deque<FakeAboutFace::Script> aboutScripts;
    int optionsOpened = 0;
    int aboutOpened = 0;

    std::unique_ptr<OptionsFace> CreateOptions() override
    {
        // Openings are counted whether or not a script is queued, so a test can check that a
        // dialog came up without scripting it.
        ++optionsOpened;
        FakeOptionsFace::Script script;
        if (!optionsScripts.empty()) {
            script = std::move(optionsScripts.front());
            optionsScripts.pop_front();
        }
        return std::make_unique<FakeOptionsFace>(std::move(script));
    }
    std::unique_ptr<AboutFace> CreateAbout() override
    {
        ++aboutOpened;
        FakeAboutFace::Script script;
        if (!aboutScripts.empty()) {
            script = std::move(aboutScripts.front());
            aboutScripts.pop_front();
        }
        return std::make_unique<FakeAboutFace>(std::move(script));
    }
};

} // namespace quillet::test
