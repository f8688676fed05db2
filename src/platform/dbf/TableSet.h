#pragma once

#include <QString>

#include <functional>

namespace platform::os {
class FileSet;
}

namespace platform::dbf {

// Writes tables in place of files of one folder, all of them or none (see
// os::FileSet): `write` writes each new table at the path set.stagingPath()
// gives for its name; then they replace their namesakes. Every failure,
// writing or putting in place, is a DbfError naming the file by its path in
// `folder`, the place the user chose.
void replaceTables(const QString& folder, const std::function<void(os::FileSet& set)>& write);

} // namespace platform::dbf
