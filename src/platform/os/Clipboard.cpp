/*
 * Turns rows of cells into tab-separated text and passes plain text to and from the application's
 * clipboard.
 */
#include "platform/os/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::os {

QString gridText(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        // An empty cell still keeps its column: "a", "", "b" gives two TABs between the letters.
        text += row.join(QLatin1Char('\t'));
        text += QLatin1String("\r\n");
    }
    return text;
}

void copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace platform::os
