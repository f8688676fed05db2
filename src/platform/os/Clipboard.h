#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::os {

// A block of cells as spreadsheets paste it: every cell followed by a TAB,
// except the last of each row, which is followed by CR LF.
QString gridText(const QList<QStringList>& rows);

// Replaces whatever the clipboard held with the text.
void copyToClipboard(const QString& text);
QString clipboardText();

} // namespace platform::os
