/*
 * Holds the helpers behind the bar and its dialogs, from message boxes and text conversion to
 * hotkey texts and the date. Both error box overloads end in AppMessageBox, which hands the
 * request to an installed hook or else runs a real box through ExecActivated. The hook is
 * process-wide state; the other routines keep nothing between calls.
 */
#include "ui/stools.h"

#include <QDate>
#include <QFontDatabase>
#include <QTimer>

#include "core/Settings.h"

namespace quillet {

namespace {
// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation elsewhere.
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}

QMessageBox::StandardButton AppMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons)
{
    if (Hook())
        return Hook()(MessageBoxCall{text, caption, icon, buttons});
    QMessageBox box(icon, caption, text, buttons);
    // The bar stays on top of everything; a box it raises must not hide behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return static_cast<QMessageBox::StandardButton>(ExecActivated(box));
}

int ExecActivated(QDialog& dialog)
{
    // The timer fires once exec() runs the event loop; with `dialog` as context, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

void ShowErrorBox(const QString& text)
{
    QString shown = text;
    // Text that already ends with a full stop gets no second one; empty text becomes a single ".".
    if (!shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    AppMessageBox(shown, QString::fromLatin1(AppTitle), QMessageBox::Critical, QMessageBox::Ok);
}

void ShowErrorBox(const std::exception& error)
{
    ShowErrorBox(FromLocal(error.what()));
}

QString FromLocal(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToLocal(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

QFont UiFont(const QString& family, int pointSize)
{
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        font.setFamily(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSize(pointSize);
    return font;
}

QString HotkeyText(bool ctrl, bool alt, bool shift, bool win, int hotkeyIndex)
{
    QString text;
    if (ctrl)
        text += QStringLiteral("Ctrl + ");
    if (alt)
        text += QStringLiteral("Alt + ");
    if (shift)
        text += QStringLiteral("Shift + ");
    if (win)
        text += QStringLiteral("Win + ");
    // Index 18 gives 83, the letter S; 0 to 25 cover A to Z.
    text += QChar(static_cast<char16_t>(65 + hotkeyIndex));
    return text;
}

QString HotkeyCaption(const Settings& settings)
{
    return QLatin1Char('(') +
           HotkeyText(settings.Ctrl, settings.Alt, settings.Shift, settings.Win, settings.hotkeyIndex) +
           QLatin1Char(')');
}

int HotkeyVirtualKey(int hotkeyIndex)
{
    // Letters have their ASCII capital as virtual-key code, so this must stay in step with the
    // letter HotkeyText shows.
    return 0x41 + hotkeyIndex;
}

QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    // Stops at `first`, so text made only of blanks yields an empty string rather than a negative
    // length.
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

std::chrono::year_month_day Today()
{
    const QDate today = QDate::currentDate();
    return std::chrono::year_month_day{std::chrono::year{today.year()},
                                       std::chrono::month{static_cast<unsigned>(today.month())},
                                       std::chrono::day{static_cast<unsigned>(today.day())}};
}

} // namespace quillet
