/*
 * Describes the DBF tables and NTX indexes the program exchanges or reads, and checks real tables
 * against those descriptions. Small builder functions make the fields and decide whether a field's
 * length is binding; the layout functions assemble them into shared constant tables.
 * layoutMismatches compares an opened table with such a layout and reports differences as text,
 * and ensureArchiveCauseIndex uses the archive's layout and index entry to build an index file
 * that is absent.
 */
#include "core/data/DbfLayouts.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/FolderFile.h"
#include "platform/dbf/NtxIndex.h"

#include <QFileInfo>

namespace core {
namespace {

using platform::dbf::FieldType;
using platform::text::CodePage;

// The closing true makes the length binding: layoutMismatches reports a column of any other
// length. Use this builder only where the length is known for certain, or good files will be
// reported.
LayoutField text(const char* name, int length) {
    return {QString::fromLatin1(name), FieldType::Character, length, 0, true};
}

// A text field whose length the register's owner sets; ours fits the values
// the program reads and the fixtures it writes.
LayoutField textOfOwnLength(const char* name, int length) {
    // The closing false is the only difference from text(): the length serves when dbfFields
    // describes the table, but a column of another length still passes layoutMismatches.
    return {QString::fromLatin1(name), FieldType::Character, length, 0, false};
}

// A DBF date takes 8 characters, year, month and day without separators, so the length is fixed by
// the format and needs no parameter.
LayoutField date(const char* name) {
    return {QString::fromLatin1(name), FieldType::Date, 8, 0, true};
}

// The length counts the whole field, decimal point and sign included: 15 with 2 decimals leaves 12
// places before the point. Neither figure is binding, so a table with other widths passes the
// check as long as the column is numeric.
LayoutField number(const char* name, int length, int decimals) {
    return {QString::fromLatin1(name), FieldType::Numeric, length, decimals, false};
}

// These three lengths go only into textOfOwnLength fields, so changing one alters the tables
// described by dbfFields but not what layoutMismatches accepts.
constexpr int kRegionNameLength = 30; // as REGION, CITY and STREET
constexpr int kPersonNameLength = 20;
constexpr int kPhoneLength = 20;

} // namespace

// Turns the layout into plain DBF field descriptions in the same order. The mark that tells
// binding lengths from free ones is dropped here, so a check has to work on the layout itself and
// not on this result.
QList<platform::dbf::DbfField> DbfFileLayout::dbfFields() const {
    QList<platform::dbf::DbfField> result;
    for (const LayoutField& field : fields) {
        result.append({field.name, field.type, field.length, field.decimals});
    }
    return result;
}

// Built on the first call and shared by every later one; the reference stays valid until the
// program ends. This layout is in Windows-1251, while polis.dbf and archive.dbf are in code page
// 866, so a table has to be opened with the code page of its own layout. Of the character fields
// MCOD has a binding length and S_COM does not.
const DbfFileLayout& sankLayout() {
    // Names as the sanctions dialog queries them; the lengths are ours.
    static const DbfFileLayout layout{QStringLiteral("sank.dbf"),
                                      CodePage::Win1251,
                                      {
                                          number("ID", 11, 0), // STACION.IDCASE
                                          number("USL_OK", 2, 0),
                                          date("DATEREP"), // first day of the register's month
                                          number("S_TIP", 1, 0),
                                          number("S_SUM", 15, 2),
                                          number("S_OSN", 5, 0),
                                          textOfOwnLength("S_COM", 250),
                                          // IDCASE is numbered per institution: its code
                                          // (LPU_MCOD.MCOD) makes the key one case's
                                          text("MCOD", 6),
                                      }};
    return layout;
}

// BIRTHDAY, DATEPASP, DATECONS and DATEENDP are character fields of 10, not DBF dates; a table
// that holds them as real dates is reported as having the wrong type. DATEUP, DZAYAV, DATE_REG,
// DATE_B_DOK and DATE_E_DOK are real dates. Field names must stay within the 10 characters a DBF
// header has room for, which NUMBERPASP and ZAIAVLENIE use up entirely.
const DbfFileLayout& polisLayout() {
    static const DbfFileLayout layout{QStringLiteral("polis.dbf"),
                                      CodePage::Cp866,
                                      {
                                          text("SERIA", 5),
                                          text("NUMBER", 7),
                                          text("PERSONAL", 16),
                                          text("FAMILY", 30),
                                          textOfOwnLength("NAME", kPersonNameLength),
                                          textOfOwnLength("FATHER", kPersonNameLength),
                                          text("SEX", 1),
                                          text("BIRTHDAY", 10),
                                          text("DOSTOV_DR", 1),
                                          textOfOwnLength("REPUBLICR", kRegionNameLength),
                                          text("REGIONR", 30),
                                          textOfOwnLength("DISTRICTR", kRegionNameLength),
                                          text("CITYR", 30),
                                          text("DOCPASP", 14),
                                          text("SERIAPASP", 8),
                                          text("NUMBERPASP", 8),
                                          text("DATEPASP", 10),
                                          text("OVDPASP", 100),
                                          text("OKSM", 3),
                                          textOfOwnLength("SOCIUM", 2),
                                          text("ILS", 11),
                                          text("POSTIND", 6),
                                          textOfOwnLength("REPUBLIC", kRegionNameLength),
                                          text("REGION", 30),
                                          textOfOwnLength("DISTRICT", kRegionNameLength),
                                          text("CITY", 30),
                                          text("STREET", 30),
                                          text("HOUSE", 4),
                                          text("COURP", 2),
                                          text("FLAT", 4),
                                          textOfOwnLength("REPUBLICL", kRegionNameLength),
                                          text("REGIONL", 30),
                                          textOfOwnLength("DISTRICTL", kRegionNameLength),
                                          text("CITYL", 30),
                                          text("STREETL", 30),
                                          text("HOUSEL", 4),
                                          text("COURPL", 2),
                                          text("FLATL", 4),
                                          text("NUMCONTR", 7),
                                          text("PLACE", 3),
                                          text("PRINT", 1),
                                          text("GIVE", 1),
                                          date("DATEUP"),
                                          text("NUMRAZR", 10),
                                          text("CONSENT", 15),
                                          text("DATECONS", 10),
                                          text("DATEENDP", 10),
                                          text("ZAIAVLENIE", 1),
                                          text("TZAYAV", 3),
                                          date("DZAYAV"),
                                          text("SPOSOB_Z", 1),
                                          text("HODATAIST", 1),
                                          date("DATE_REG"),
                                          textOfOwnLength("TEL_DOM", kPhoneLength),
                                          textOfOwnLength("TEL_SL", kPhoneLength),
                                          text("E_MAIL", 40),
                                          text("TYPE_POLIS", 1),
                                          text("PERSONAL1", 16),
                                          text("DOK_INOSTR", 1),
                                          date("DATE_B_DOK"),
                                          date("DATE_E_DOK"),
                                          text("FORMAPOLIS", 1),
                                          text("MCOD", 6),
                                          text("CC_F", 2),
                                          text("RRR_F", 3),
                                          text("GGG_F", 3),
                                          text("PPP_F", 3),
                                          text("YYYY_F", 4),
                                      }};
    return layout;
}

// Fields that polis.dbf also has are declared here with the same types and lengths, but the two
// lists are separate: a change to a shared field has to be made in both. DATEDEL and CAUSE exist
// only here, and CAUSE is the field that archiveCauseIndex is keyed on.
const DbfFileLayout& archiveLayout() {
    static const DbfFileLayout layout{QStringLiteral("archive.dbf"),
                                      CodePage::Cp866,
                                      {
                                          text("SERIA", 5),
                                          text("NUMBER", 7),
                                          text("PERSONAL", 16),
                                          text("FAMILY", 30),
                                          textOfOwnLength("NAME", kPersonNameLength),
                                          textOfOwnLength("FATHER", kPersonNameLength),
                                          text("SEX", 1),
                                          text("BIRTHDAY", 10),
                                          text("DOCPASP", 14),
                                          text("SERIAPASP", 8),
                                          text("NUMBERPASP", 8),
                                          text("DATEPASP", 10),
                                          text("ILS", 11),
                                          text("POSTIND", 6),
                                          textOfOwnLength("REPUBLIC", kRegionNameLength),
                                          text("REGION", 30),
                                          textOfOwnLength("DISTRICT", kRegionNameLength),
                                          text("CITY", 30),
                                          text("STREET", 30),
                                          text("HOUSE", 4),
                                          text("COURP", 2),
                                          text("FLAT", 4),
                                          text("NUMCONTR", 7),
                                          text("PLACE", 3),
                                          date("DATEDEL"),
                                          text("CAUSE", 35),
                                          text("GIVE", 1),
                                          text("NUMRAZR", 10),
                                          date("DATEUP"),
                                          text("TZAYAV", 3),
                                          text("TYPE_POLIS", 1),
                                          text("DOK_INOSTR", 1),
                                          date("DATE_B_DOK"),
                                          date("DATE_E_DOK"),
                                          text("PERSONAL1", 16),
                                      }};
    return layout;
}

// Each index entry names its table by file name, which must match the one in the table's layout;
// nothing in the code ties the two strings together.
const RegisterIndex& polisIndex() {
    static const RegisterIndex index{QStringLiteral("polis.ntx"), QStringLiteral("polis"),
                                     QStringLiteral("polis.dbf"), QString()};
    return index;
}

// A second index over the same polis.dbf, so both index files depend on the contents of that one
// table.
const RegisterIndex& polisFioIndex() {
    static const RegisterIndex index{QStringLiteral("polisfiob.ntx"), QStringLiteral("polisfiob"),
                                     QStringLiteral("polis.dbf"), QString()};
    return index;
}

// Goes with archive.dbf, as do the two entries below; replacing that table affects all three index
// files.
const RegisterIndex& archiveIndex() {
    static const RegisterIndex index{QStringLiteral("archive.ntx"), QStringLiteral("archive"),
                                     QStringLiteral("archive.dbf"), QString()};
    return index;
}

const RegisterIndex& archiveFioIndex() {
    static const RegisterIndex index{QStringLiteral("archive_fio.ntx"),
                                     QStringLiteral("archive_fio"), QStringLiteral("archive.dbf"),
                                     QString()};
    return index;
}

// The one entry here that gives a key expression, the archive's CAUSE field.
// ensureArchiveCauseIndex takes the file name, the table and the expression from this entry, so a
// change here alters what it builds, though not an index file that already exists.
const RegisterIndex& archiveCauseIndex() {
    static const RegisterIndex index{QStringLiteral("archivecause.ntx"),
                                     QStringLiteral("archivecause"), QStringLiteral("archive.dbf"),
                                     QStringLiteral("cause")};
    return index;
}

// Goes through the layout and not through the table, so extra columns and a different column order
// are not reported. An empty list means that every expected field is there with the right type
// and, where binding, the right length and decimals. Each field adds one problem at most.
QStringList layoutMismatches(const platform::dbf::DbfTable& table, const DbfFileLayout& layout) {
    QStringList problems;
    for (const LayoutField& expected : layout.fields) {
        const int index = table.fieldIndex(expected.name);
        if (index < 0) {
            problems << QStringLiteral("no field %1").arg(expected.name);
            // Without a column there is nothing to compare, and the negative index must not reach
            // table.field.
            continue;
        }
        const platform::dbf::DbfField& found = table.field(index);
        // The type is compared for every field, whether or not its length is binding. A BIRTHDAY
        // stored as a date gives "field BIRTHDAY is of type D, not C", and its length is then not
        // looked at.
        if (found.type != expected.type) {
            problems << QStringLiteral("field %1 is of type %2, not %3")
                            .arg(expected.name)
                            .arg(QLatin1Char(platform::dbf::fieldTypeLetter(found.type)))
                            .arg(QLatin1Char(platform::dbf::fieldTypeLetter(expected.type)));
        } else if (expected.lengthGiven &&
                   (found.length != expected.length || found.decimals != expected.decimals)) {
            // A polis.dbf whose NUMBER has 8 characters instead of 7 ends up here, while a NAME of
            // 25 instead of 20 does not, because its length is not binding. The three texts are
            // filled in by one arg call, so a percent sign inside one of them is not taken for a
            // placeholder.
            problems << QStringLiteral("field %1 is %2, not %3")
                            .arg(
                                expected.name, platform::dbf::describeField(found),
                                platform::dbf::describeField({expected.name, expected.type,
                                                              expected.length, expected.decimals}));
        }
    }
    return problems;
}

// Returns true only when this call built the index, and false when the file was already there.
// Nothing is caught here, so an exception from opening the table or building the index reaches the
// caller.
bool ensureArchiveCauseIndex(const QString& registerFolder) {
    const RegisterIndex& cause = archiveCauseIndex();
    const QString indexPath = platform::dbf::fileInFolder(registerFolder, cause.fileName);
    // Existence alone decides: the file is neither opened nor compared with the table. To have the
    // index built anew, the old file has to be removed first.
    if (QFileInfo::exists(indexPath)) {
        return false;
    }
    // The code page comes from the archive's layout, so that the text of CAUSE is read in the
    // encoding declared for this table.
    const platform::dbf::DbfTable archive(
        platform::dbf::fileInFolder(registerFolder, cause.tableFile), archiveLayout().codePage);
    platform::dbf::NtxIndex::create(archive, indexPath, cause.expression);
    return true;
}

} // namespace core
