#pragma once

#include "platform/dbf/DbfField.h"
#include "platform/text/CodePage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::dbf {
class DbfTable;
}

// The dBase files the core reads: the sanctions fallback "sank.dbf" and the
// insured-persons register "polis.dbf" / "archive.dbf" with its NTX indexes.
namespace core {

struct LayoutField {
    QString name;
    platform::dbf::FieldType type = platform::dbf::FieldType::Character;
    int length = 0;
    int decimals = 0;
    // False where the length (and decimals) are our choice because the file's
    // owner sets them: fixtures use ours, checks accept any.
    bool lengthGiven = true;
};

struct DbfFileLayout {
    QString fileName;
    platform::text::CodePage codePage;
    QList<LayoutField> fields;

    // The fields as a new file of this layout gets them.
    QList<platform::dbf::DbfField> dbfFields() const;
};

// "sank.dbf" in the folder StacionarPath: one sanction of a case.
const DbfFileLayout& sankLayout();
// "polis.dbf" in the folder PolPath: persons insured now (OEM text).
const DbfFileLayout& polisLayout();
// "archive.dbf" in the folder PolPath: persons removed from the register (OEM text).
const DbfFileLayout& archiveLayout();

// One index file beside a register table, opened by file name and tag.
struct RegisterIndex {
    QString fileName;
    QString tag;
    QString tableFile;
    // Empty for the indexes that come with the register, whose keys are
    // the register owner's; set for the one this program builds.
    QString expression;
};

const RegisterIndex& polisIndex();        // "polis.ntx", keyed by PERSONAL
const RegisterIndex& polisFioIndex();     // "polisfiob.ntx", names and birth date
const RegisterIndex& archiveIndex();      // "archive.ntx", keyed by PERSONAL
const RegisterIndex& archiveFioIndex();   // "archive_fio.ntx", names and birth date
const RegisterIndex& archiveCauseIndex(); // "archivecause.ntx" on "cause"

// What keeps an opened table from matching its layout: each missing field,
// each field of another type, and each field of another length where the
// layout gives one. Empty when it matches; extra fields are allowed.
QStringList layoutMismatches(const platform::dbf::DbfTable& table, const DbfFileLayout& layout);

// Builds "archivecause.ntx" beside "archive.dbf" in the register folder
// when it is missing. Returns true when it was built. Throws
// platform::dbf::DbfError when the archive cannot be read or the index
// cannot be written; a failed build leaves no index file behind.
bool ensureArchiveCauseIndex(const QString& registerFolder);

} // namespace core
