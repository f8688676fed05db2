#pragma once

// The program's settings file, written by a test as the fund writes it.

#include "platform/text/CodePage.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// Writes the settings file as the fund keeps it: the values of the
// DataBases section in the OEM code page, the rest in Windows-1251, each
// line ended by CR LF.
inline void writeSettingsFile(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    bool inDatabases = false;
    for (const QString& line : lines) {
        if (line.startsWith('[')) {
            inDatabases = line == QStringLiteral("[DataBases]");
        }
        const auto page =
            inDatabases ? platform::text::CodePage::Cp866 : platform::text::CodePage::Win1251;
        bytes += platform::text::encode(page, line) + "\r\n";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace testsupport
