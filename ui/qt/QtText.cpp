/*
 * Converts text between Qt strings and UTF-8 bytes, picks fonts with a fallback, and runs dialogs
 * modally with a deferred request for focus.
 */
#include "ui/qt/QtText.h"

#include <QFontDatabase>
#include <QTimer>

namespace quillet {

QString FromUtf8Text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToUtf8Text(const QString& text)
{
    return text.toUtf8().toStdString();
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

int ExecActivated(QDialog& dialog)
{
    // Queued before exec() blocks: the zero timer fires in the dialog's own event loop, once it is
    // shown.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

} // namespace quillet
