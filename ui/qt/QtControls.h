#pragma once
// The controls' interfaces carried out with Qt Widgets. Each reports its events through the
// face that made it; the forms decide what they mean.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "forms/Controls.h"
#include "platform/ClipboardReader.h"

namespace quillet {

class QtSearchBox : public QLineEdit, public SearchBox {
    Q_OBJECT
public:
    explicit QtSearchBox(QWidget* parent = nullptr);
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SelectAll() override;
    void SetFocus() override;
};

class QtTimer : public QTimer, public Timer {
    Q_OBJECT
public:
    explicit QtTimer(QObject* parent = nullptr);
    void SetInterval(int milliseconds) override;
    int Interval() const override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
};

class QtPopupMenu : public QMenu, public PopupMenu {
    Q_OBJECT
public:
    explicit QtPopupMenu(QWidget* parent = nullptr);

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

    // The item's action; nullptr for an item the menu does not hold.
    QAction* Action(Item item) const;

    std::function<void(Item)> onClick;
    std::function<void()> onPopup;

private:
    QAction* Make(const MenuItemFields& fields, Item item);
    std::map<Item, QAction*> actions_;
    Item next_ = 1;
};

// Application-modal boxes, kept above the always-on-top bar.
class QtMessageBoxes final : public MessageBoxes {
public:
    BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons) override;
};

// What the search box holds at most, in UTF-16 units: QLineEdit's own limit.
inline constexpr int SearchBoxMaxLength = 32767;

// The system clipboard, no more of it than the box holds, leading blanks and controls skipped.
// Text copied from the bar is the bar's own and is taken at once: asking the owner would mean
// asking this very thread, which cannot answer while it waits. Another program's text comes
// through the reader, within the budget and never whole: the toolkit would wait seconds for a
// frozen program, and read a clipboard of any size to its end.
class QtClipboardSource final : public ClipboardSource {
public:
    explicit QtClipboardSource(ClipboardReader& reader, int maxLength = SearchBoxMaxLength)
        : reader_(reader), maxLength_(maxLength)
    {
    }
    void Ask() override;
    std::string Text() override;

private:
    ClipboardReader& reader_;
    int maxLength_;
};

class QtCheckBox : public QCheckBox, public CheckBox {
    Q_OBJECT
public:
    QtCheckBox(const QString& caption, QWidget* parent);
    bool Checked() const override;
    void SetChecked(bool checked) override;
};

class QtComboBox : public QComboBox, public ComboBox {
    Q_OBJECT
public:
    explicit QtComboBox(QWidget* parent);
    void SetItems(const std::vector<std::string>& items) override;
    int ItemIndex() const override;
    void SetItemIndex(int index) override;
    std::string Text() const override;
};

class QtLabel : public QLabel, public Label {
    Q_OBJECT
public:
    QtLabel(const QString& caption, QWidget* parent);
    std::string Text() const override;
    // An auto-sized label grows to its text, never below its designed size.
    void SetText(const std::string& text) override;
    // Call once the label has its designed geometry.
    void setAutoSize(bool on)
    {
        autoSize_ = on;
        designWidth_ = width();
    }
    void FitText();

private:
    bool autoSize_ = false;
    int designWidth_ = 0;
};

} // namespace quillet
