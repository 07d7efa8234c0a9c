/*
 * Puts the forms' control interfaces onto Qt widgets, converting between the forms' UTF-8 strings
 * and Qt's UTF-16 text wherever the two meet. Most controls pass a call straight to their Qt base.
 * The pop-up menu does more: it hands out number ids and keeps a map from id to action, so the
 * forms never hold a Qt pointer. The clipboard source is asked first and read afterwards. The
 * drop-down list brings its own accessibility object, and a label can widen the containers around
 * it.
 */
#include "ui/qt/QtControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <optional>

#include "platform/ClipboardReader.h"
#include "ui/qt/EngineIcons.h"
#include "ui/qt/QtText.h"

namespace quillet {

namespace {
// Properties set on each menu action. The id stored there lets Items() walk the menu in its shown
// order, which the id-sorted map cannot give.
constexpr const char* ItemProperty = "menuItem";
constexpr const char* HintProperty = "hint";
} // namespace

// ---- Search box ------------------------------------------------------------------------------

QtSearchBox::QtSearchBox(QWidget* parent) : QLineEdit(parent) {}

std::string QtSearchBox::Text() const
{
    return ToUtf8Text(text());
}

void QtSearchBox::SetText(const std::string& text)
{
    setText(FromUtf8Text(text));
}

void QtSearchBox::SelectAll()
{
    selectAll();
}

void QtSearchBox::SetFocus()
{
    setFocus(Qt::ActiveWindowFocusReason);
}

// ---- Timer -----------------------------------------------------------------------------------

QtTimer::QtTimer(QObject* parent) : QTimer(parent) {}

void QtTimer::SetInterval(int milliseconds)
{
    setInterval(milliseconds);
}

int QtTimer::Interval() const
{
    return interval();
}

// Starting a timer that already runs restarts its interval, so enabling it again puts the next
// timeout off.
void QtTimer::SetEnabled(bool enabled)
{
    if (enabled)
        start();
    else
        stop();
}

bool QtTimer::Enabled() const
{
    return isActive();
}

// ---- Pop-up menu -----------------------------------------------------------------------------

QtPopupMenu::QtPopupMenu(QWidget* parent) : QMenu(parent)
{
    // Qt sends aboutToShow before the menu appears, so onPopup can still add, hide or show items
    // for this opening. The callback is looked up at that moment and may be set after
    // construction.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (onPopup)
            onPopup();
    });
}

// Builds the action and records it under its id, but does not place it; Add and InsertBefore do
// that. A caption of "-" gives a separator, which gets an id and a name like any other item.
QAction* QtPopupMenu::Make(const MenuItemFields& fields, Item item)
{
    QAction* action = nullptr;
    if (fields.caption == "-") {
        action = new QAction(this);
        action->setSeparator(true);
    } else {
        action = new QAction(EngineIcon(fields.imageIndex), FromUtf8Text(fields.caption), this);
    }
    action->setObjectName(FromUtf8Text(fields.name));
    // A negative index leaves the data unset, and ImageIndex() reads that back as -1.
    if (fields.imageIndex >= 0) {
        action->setData(fields.imageIndex);
        action->setIconVisibleInMenu(true);
    }
    action->setProperty(HintProperty, FromUtf8Text(fields.hint));
    action->setProperty(ItemProperty, item);
    action->setVisible(fields.visible);
    connect(action, &QAction::triggered, this, [this, item] {
        if (onClick)
            onClick(item);
    });
    actions_[item] = action;
    return action;
}

PopupMenu::Item QtPopupMenu::Add(const MenuItemFields& fields)
{
    // Ids start at 1 and are not used again, so the id of a deleted item finds nothing instead of
    // some newer item.
    const Item item = next_++;
    addAction(Make(fields, item));
    return item;
}

PopupMenu::Item QtPopupMenu::InsertBefore(Item before, const MenuItemFields& fields)
{
    const Item item = next_++;
    // An unknown `before` gives a null action, and Qt then appends the new item at the end.
    insertAction(Action(before), Make(fields, item));
    return item;
}

void QtPopupMenu::Delete(Item item)
{
    QAction* action = Action(item);
    if (action == nullptr)
        return;
    // The map entry goes before the action is deleted, so no lookup can return a dangling pointer.
    actions_.erase(item);
    removeAction(action);
    delete action;
}

std::vector<PopupMenu::Item> QtPopupMenu::Items() const
{
    std::vector<Item> items;
    for (const QAction* action : actions()) {
        // Actions without an id, put in the menu by other means than Make(), are left out.
        const QVariant item = action->property(ItemProperty);
        if (item.isValid())
            items.push_back(item.toInt());
    }
    return items;
}

QAction* QtPopupMenu::Action(Item item) const
{
    const auto it = actions_.find(item);
    return it == actions_.end() ? nullptr : it->second;
}

void QtPopupMenu::SetVisible(Item item, bool visible)
{
    if (QAction* action = Action(item))
        action->setVisible(visible);
}

bool QtPopupMenu::Visible(Item item) const
{
    const QAction* action = Action(item);
    // This is the item's own flag, so it can be asked while the menu is closed. An unknown id
    // counts as not visible.
    return action != nullptr && action->isVisible();
}

std::string QtPopupMenu::Caption(Item item) const
{
    const QAction* action = Action(item);
    return action == nullptr ? std::string() : ToUtf8Text(action->text());
}

std::string QtPopupMenu::Hint(Item item) const
{
    const QAction* action = Action(item);
    return action == nullptr ? std::string() : ToUtf8Text(action->property(HintProperty).toString());
}

int QtPopupMenu::ImageIndex(Item item) const
{
    const QAction* action = Action(item);
    if (action == nullptr)
        return -1;
    const QVariant data = action->data();
    return data.isValid() ? data.toInt() : -1;
}

std::string QtPopupMenu::Name(Item item) const
{
    const QAction* action = Action(item);
    return action == nullptr ? std::string() : ToUtf8Text(action->objectName());
}

// ---- Message boxes ---------------------------------------------------------------------------

BoxResult QtMessageBoxes::Show(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons)
{
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    switch (icon) {
    case BoxIcon::None: shownIcon = QMessageBox::NoIcon; break;
    case BoxIcon::Information: shownIcon = QMessageBox::Information; break;
    case BoxIcon::Question: shownIcon = QMessageBox::Question; break;
    case BoxIcon::Warning: shownIcon = QMessageBox::Warning; break;
    case BoxIcon::Error: shownIcon = QMessageBox::Critical; break;
    }
    const QMessageBox::StandardButtons shownButtons =
        buttons == BoxButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox box(shownIcon, FromUtf8Text(caption), FromUtf8Text(text), shownButtons);
    // The bar stays on top of everything; a box it raises must not hide behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Whatever is not Ok counts as Cancel. With an OK button alone, Qt treats that button as the
    // escape button too, so Esc then also reports Ok.
    return ExecActivated(box) == QMessageBox::Ok ? BoxResult::Ok : BoxResult::Cancel;
}

// ---- Clipboard -------------------------------------------------------------------------------

void QtClipboardSource::Ask()
{
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    if (!QGuiApplication::clipboard()->ownsClipboard())
        reader_.Ask(3 * static_cast<std::size_t>(maxLength_));
}

// Picks a source, skips the leading blanks, then cuts to the limit. With a limit of 5, "  hello
// world" gives first = 2 and length = min(11, 5) = 5, so the result is "hello".
std::string QtClipboardSource::Text()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text;
    if (clipboard->ownsClipboard()) {
        text = clipboard->text(QClipboard::Clipboard);
    } else if (const std::optional<std::string> fetched = reader_.Text(ClipboardAnswerBudget)) {
        // An empty answer from the reader is still an answer and stays empty; only a missing one
        // goes on to the toolkit.
        text = QString::fromUtf8(*fetched);
    } else {
        // No way to ask the owner ourselves (no X display): the toolkit's own reading.
        text = clipboard->text(QClipboard::Clipboard);
    }
    // Units 0 to 32 cover the space, tabs and line breaks. A text made only of these ends with
    // first equal to its size, hence length 0 and an empty result.
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= 32)
        ++first;
    qsizetype length = std::min<qsizetype>(text.size() - first, maxLength_);
    // Never half a character where the box ends.
    if (length > 0 && first + length < text.size() && text.at(first + length - 1).isHighSurrogate())
        --length;
    return ToUtf8Text(text.mid(first, length));
}

// ---- Dialog controls -------------------------------------------------------------------------

QtCheckBox::QtCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

bool QtCheckBox::Checked() const
{
    return isChecked();
}

void QtCheckBox::SetChecked(bool checked)
{
    setChecked(checked);
}

namespace {

// The toolkit names a drop-down list on Linux after its value ("S"); a screen reader should say
// what the list is for ("Key") and then its value.
class AccessibleList final : public QAccessibleWidget {
public:
    explicit AccessibleList(QtComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* list = static_cast<const QtComboBox*>(widget());
        if (t == QAccessible::Name && !list->accessibleName().isEmpty())
            return list->accessibleName();
        // Without an accessible name the list is called by its value, as the toolkit does it.
        if (t == QAccessible::Name || t == QAccessible::Value)
            return list->currentText();
        return QAccessibleWidget::text(t);
    }
};

// Qt calls this with an object's class name and then with its base classes' names. The string must
// match the class with its namespace, or the toolkit's own interface is used without any error.
// Returning nullptr lets other factories answer.
QAccessibleInterface* ListFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("quillet::QtComboBox") && object != nullptr && object->isWidgetType())
        return new AccessibleList(static_cast<QtComboBox*>(object));
    return nullptr;
}

} // namespace

QtComboBox::QtComboBox(QWidget* parent) : QComboBox(parent)
{
    // A function-local static, so the factory is installed once however many lists are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ListFactory);
        return true;
    }();
    (void)factoryInstalled;
}

void QtComboBox::SetItems(const std::vector<std::string>& items)
{
    clear();
    for (const std::string& item : items)
        addItem(FromUtf8Text(item));
    // Qt selects the first item added to an empty list; this puts it back to no selection.
    // Listeners to currentIndexChanged can hear these steps.
    setCurrentIndex(-1);
}

int QtComboBox::ItemIndex() const
{
    return currentIndex();
}

void QtComboBox::SetItemIndex(int index)
{
    // An index outside the list clears the selection: with 3 items, 3 becomes -1.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

std::string QtComboBox::Text() const
{
    return ToUtf8Text(currentText());
}

QtLabel::QtLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

std::string QtLabel::Text() const
{
    return ToUtf8Text(text());
}

void QtLabel::SetText(const std::string& text)
{
    setText(FromUtf8Text(text));
    if (autoSize_)
        FitText();
}

// Takes the wider of the designed width and what the text needs. Designed at 60, a text needing 85
// gives 85, and a later one needing 40 goes back to 60. A height already set is kept.
void QtLabel::FitText()
{
    const QSize hint = sizeHint();
    resize(std::max(designWidth_, hint.width()), height() > 0 ? height() : hint.height());
    // Its group and window widen so a longer text stays whole; they never narrow.
    constexpr int Margin = 8;
    // Walks outwards, checking each child's right edge against its parent. A label at x 10 and 85
    // wide needs 10 + 85 + 8 = 103, so a group 90 wide becomes 103 and is then checked in its own
    // parent. The first parent with enough room ends the walk, since nothing outside it changes.
    QWidget* child = this;
    for (QWidget* parent = parentWidget(); parent != nullptr; child = parent, parent = parent->parentWidget()) {
        const int needed = child->x() + child->width() + Margin;
        if (needed <= parent->width())
            break;
        // Equal minimum and maximum mean a fixed width, which a plain resize could not exceed; the
        // limits themselves must move.
        if (parent->minimumWidth() == parent->maximumWidth())
            parent->setFixedWidth(needed);
        else
            parent->resize(needed, parent->height());
        // A window's parent is its owner, not a container, so it must not be widened.
        if (parent->isWindow())
            break;
    }
}

} // namespace quillet
