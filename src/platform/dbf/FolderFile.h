#pragma once

#include <QString>

namespace platform::dbf {

// The path of `fileName` in `folder`, matching the name ignoring case, since
// dBase files come from systems where "ARCHIVE.DBF" and "archive.dbf" are one
// file. When nothing matches, the path with the name as given.
QString fileInFolder(const QString& folder, const QString& fileName);

} // namespace platform::dbf
