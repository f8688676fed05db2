/*
 * Runs the caller's writer against a file set and commits only if it returns normally; errors from
 * either step are rethrown with paths in the target folder.
 */
#include "platform/dbf/TableSet.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/FileSet.h"

#include <QDir>
#include <QFileInfo>

namespace platform::dbf {

void replaceTables(const QString& folder, const std::function<void(os::FileSet& set)>& write) {
    const QDir dir(folder);
    try {
        os::FileSet set(folder);
        try {
            write(set);
        } catch (const DbfError& error) {
            // The staging folder is ours, not a place the user knows.
            const QString file = dir.filePath(QFileInfo(error.file()).fileName());
            // Record numbers count from 1, so a positive one means the error also carries a record
            // and field to keep.
            if (error.record() > 0) {
                throw DbfError(file, error.record(), error.field(), error.reason());
            }
            throw DbfError(file, error.problem());
        }
        set.commit();
    } catch (const os::FileSetError& error) {
        // Without a file name, the error names the folder itself.
        throw DbfError(error.fileName().isEmpty() ? dir.path() : dir.filePath(error.fileName()),
                       error.reason());
    }
}

} // namespace platform::dbf
