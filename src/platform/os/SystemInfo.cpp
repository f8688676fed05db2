/*
 * Answers questions about the machine and the running program from Qt's system and application
 * objects and the build's version constants.
 */
#include "platform/os/SystemInfo.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace platform::os {

QString computerName() {
    const QString host = QSysInfo::machineHostName();
    return host.section(QLatin1Char('.'), 0, 0);
}

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString programFile() {
    return QCoreApplication::applicationFilePath();
}

QDateTime programFileDate() {
    return QFileInfo(programFile()).lastModified();
}

QString fileVersionText(const QString& fileName) {
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    // Canonical paths resolve links, so a link to the program file also gets the version. A
    // missing file has an empty canonical path and is turned away before the comparison.
    if (canonical.isEmpty() || canonical != QFileInfo(programFile()).canonicalFilePath()) {
        return {};
    }
    return QStringLiteral("%1.%2.%3")
        .arg(buildinfo::versionMajor)
        .arg(buildinfo::versionMinor)
        .arg(buildinfo::versionPatch);
}

} // namespace platform::os
