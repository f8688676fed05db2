/*
 * Makes the target folder, writes the register files from the year database, then the sanctions
 * file from both databases, and gathers the row counts into one report. If the folder cannot be
 * made, it throws before any file is written.
 */
#include "testdata/DbfFolder.h"

#include "testdata/RegisterFiles.h"
#include "testdata/SankFile.h"

#include "platform/dbf/DbfError.h"

#include <QDir>

namespace testdata {

DbfFolderReport writeDbfFolder(platform::fb::Database& year, platform::fb::Database& acts,
                               const QString& folder) {
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        throw platform::dbf::DbfError(folder, QStringLiteral("cannot create the folder"));
    }
    const RegisterFileCounts register_ = writeRegisterFiles(year, folder);
    DbfFolderReport report;
    report.insured = register_.insured;
    report.removed = register_.removed;
    report.sanctions = writeSankFile(year, acts, folder);
    return report;
}

} // namespace testdata
