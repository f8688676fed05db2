/*
 * Tries the exact name first and scans the folder only when that fails, so an exact match wins
 * over entries that differ in case.
 */
#include "platform/dbf/FolderFile.h"

#include <QDir>

namespace platform::dbf {

QString fileInFolder(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (dir.exists(fileName)) {
        return dir.filePath(fileName);
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return dir.filePath(fileName);
}

} // namespace platform::dbf
