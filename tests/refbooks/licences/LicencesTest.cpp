/*
 * Checks the rules and file exchange for the licences of hospitals and polyclinics. The rule tests
 * work on rows held in a QVariantMap and cover the checks before saving and the text of the change
 * journal. The file tests export one institution's licences to DBF, change the database or the
 * file, load the file again and look at what was replaced, kept or refused. A load replaces the
 * licences of the institution it is called for, so the data usually includes a second institution
 * whose rows must stay as they were.
 */
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/licences/LicenceFiles.h"
#include "refbooks/licences/LicenceRules.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::fb::Query;

namespace {

using refbookstest::count;

// Gives a hospital licence that passes the save checks, with the given fields changed. A test
// names just the field it is about; a null QVariant stands for a field left empty.
QVariantMap hospital(QVariantMap changes = {}) {
    QVariantMap row{{"LPU_CODE", 7},
                    {"PROF_CODE", 12},
                    {"DATE_BEG", QDate(2015, 1, 1)},
                    {"DATE_END", QDate(2015, 12, 31)},
                    {"TIP_STAC", 1},
                    {"MZ", 1},
                    {"VOZRAST", "В"}};
    // insert() replaces a value under an existing key and adds a new key otherwise, which is how
    // fields the basic row lacks, such as UR_B or UROV, get in.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

class LicenceFilesTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
};

} // namespace

// An empty answer means the licence may be saved; otherwise the text says what is missing. An end
// equal to the start passes as one day, while the day before is a wrong period. A VOZRAST of one
// blank counts as not filled. With MZ 2 and neither UR_B nor VOZ_B the budget text is given, but
// with MZ 3 and only UR_B missing it is the general one. For polyclinics the row needs SPEZ_CODE
// in place of PROF_CODE, and a missing UROV gives the insurance text.
TEST(LicenceRulesTest, SaveChecksInTheirOrder) {
    const QString all = "Необходимо заполнить все поля перед записью лицензии";
    const QString period = "Задан не корректный период в лицензиях";
    const QString insured = "Не заполнены поля \"Уровень ОМС\" или \"Возраст ОМС\"";
    const QString budget = "Не заполнены поля \"Уровень Бюд\" или \"Возраст Бюд\"";
    struct Case {
        LicenceKind kind;
        QVariantMap row;
        QString problem;
    } cases[] = {
        {LicenceKind::Hospital, hospital(), {}},
        {LicenceKind::Hospital, hospital({{"DATE_END", QDate(2015, 1, 1)}}), {}}, // one day
        {LicenceKind::Hospital, hospital({{"PROF_CODE", QVariant()}}), all},
        {LicenceKind::Hospital, hospital({{"TIP_STAC", QVariant()}}), all},
        {LicenceKind::Hospital, hospital({{"DATE_END", QDate(2014, 12, 31)}}), period},
        {LicenceKind::Hospital, hospital({{"VOZRAST", " "}}), insured},
        {LicenceKind::Hospital, hospital({{"MZ", 2}}), budget},
        {LicenceKind::Hospital, hospital({{"MZ", 2}, {"UR_B", "Г"}, {"VOZ_B", "В"}}), {}},
        {LicenceKind::Hospital, hospital({{"MZ", 3}, {"VOZ_B", "В"}}), all},
        {LicenceKind::Hospital, hospital({{"MZ", 3}, {"UR_B", "Г"}, {"VOZ_B", "В"}}), {}},
        // Polyclinics: a speciality instead of a profile, no type of care,
        // and the insurance level is required too.
        {LicenceKind::Polyclinic,
         hospital({{"PROF_CODE", QVariant()}, {"TIP_STAC", QVariant()}, {"SPEZ_CODE", "01"}}),
         insured},
        {LicenceKind::Polyclinic,
         hospital({{"TIP_STAC", QVariant()}, {"SPEZ_CODE", "01"}, {"UROV", "Г"}}),
         {}},
        {LicenceKind::Polyclinic, hospital({{"UROV", "Г"}}), all},
    };
    for (const Case& c : cases) {
        // The keys of the row are printed on failure, since the cases have no names.
        EXPECT_EQ(licenceSaveProblem(c.kind, c.row), c.problem)
            << c.row.keys().join(',').toStdString();
    }
}

// A journal line is a stamp followed by the licence before and after the change. Every part has a
// fixed width, so the lines stand in columns when read as plain text.
TEST(LicenceRulesTest, JournalLinesHaveTwoBlocksOfSixParts) {
    EXPECT_EQ(fitJournalText("AB", 4), "  AB");
    // Text that is too long keeps its beginning and ends in two dots within the width: six letters
    // and two dots make 8. Shorter text is set to the right, as in the line above.
    EXPECT_EQ(fitJournalText("WORKSTATION1", 8), "WORKST..");
    const JournalStamp stamp{"WORKSTATION1", "IVANOV",
                             QDateTime(QDate(2016, 3, 4), QTime(9, 5, 7))};
    // Only DATE_END differs between the two rows, so the two blocks of the expected line differ in
    // 2015 and 2016 of the last date alone.
    const QString update = licenceJournalLine(stamp, JournalAction::Update, hospital(),
                                              hospital({{"DATE_END", QDate(2016, 12, 31)}}));
    EXPECT_EQ(update, "|WORKST..|IVANOV|04.03.2016,09:05:07|UPDATE|"
                      "  7|  12|   В|01.01.2015|31.12.2015| 1|"
                      "  7|  12|   В|01.01.2015|31.12.2016| 1|");
    // The block for a licence that does not exist: one dash in each part, set to the right in
    // widths 3, 4, 4, 10, 10 and 2, so that the columns still line up.
    const QString dashes = "  -|   -|   -|         -|         -| -|";
    // A deletion has no row afterwards, so the dashes come second; for an insertion below they
    // come first.
    EXPECT_TRUE(licenceJournalLine(stamp, JournalAction::Delete, hospital(), {})
                    .endsWith("|DELETE|  7|  12|   В|01.01.2015|31.12.2015| 1|" + dashes));
    EXPECT_TRUE(licenceJournalLine(stamp, JournalAction::Insert, {}, hospital())
                    .contains("|INSERT|" + dashes + "  7|"));
    // Long codes are cut to their first characters.
    EXPECT_TRUE(journalBlock(hospital({{"LPU_CODE", 12345}})).startsWith("123|"));
}

// The journal is optional: without a folder, or without the file in it, the call succeeds and
// writes nothing. The caller can therefore treat false as a real failure to write.
TEST(LicenceRulesTest, JournalIsWrittenOnlyWhereItExists) {
    testsupport::TempDir folder;
    EXPECT_TRUE(appendLicenceJournal(QString(), "line"));
    EXPECT_TRUE(appendLicenceJournal(folder.path(), "line"));
    EXPECT_FALSE(QFile::exists(folder.file("LicenseGJ.txt"))); // never created
    // An empty file put there by the test is what turns the journal on for the folder.
    QFile journal(folder.file("LicenseGJ.txt"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    // Two calls show that a line is added after the earlier ones and that the line end is supplied
    // by the function.
    EXPECT_TRUE(appendLicenceJournal(folder.path(), "first"));
    EXPECT_TRUE(appendLicenceJournal(folder.path(), "second"));
    // Text mode turns a Windows line end into a single newline on reading, so the comparison holds
    // whichever kind was written.
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(journal.readAll(), "first\nsecond\n");
    journal.close();
    // A journal that is there but cannot be written to.
    testsupport::TempDir other;
    // A directory under the journal's name exists but cannot be opened as a file. This fails the
    // same way for a user with full rights, which a read-only file would not.
    ASSERT_TRUE(QDir(other.path()).mkdir("LicenseGJ.txt"));
    EXPECT_FALSE(appendLicenceJournal(other.path(), "third"));
}

TEST_F(LicenceFilesTest, HospitalExportAndLoadRoundTrip) {
    // Institution 7 has two licences that differ in care type, end date and budget fields;
    // institution 8 has one that must survive both loads below.
    year.run(
        "insert into PROFIL (TIP_PROF, NAME) values (12, 'Хирургические');"
        "insert into PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, DATE_BEG, DATE_END, TIP_STAC, MZ, "
        "OPLAT) "
        "values (7, 12, 'В', '01.01.2016', '31.12.2016', 1, 1, 1);"
        "insert into PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, DATE_BEG, DATE_END, TIP_STAC, MZ, "
        "UR_B, VOZ_B) "
        "values (7, 12, 'Д', '01.01.2015', '30.06.2016', 2, 3, 'Г', 'Д');"
        "insert into PASS_LPU (LPU_CODE, PROF_CODE, VOZRAST, DATE_BEG, DATE_END, TIP_STAC, MZ) "
        "values (8, 12, 'В', '01.01.2016', '31.12.2016', 1, 1)");
    const QString file = folder.file("license.dbf");
    // The null date sets no limit on the end of the licences. With the flag on, the export also
    // leaves pasp_lpu.dbf in the same folder, which is read next.
    EXPECT_EQ(exportHospitalLicences(year.db(), 7, {file, true, QDate()}), 2);
    {
        platform::dbf::DbfTable pasp(folder.file("pasp_lpu.dbf"), platform::text::CodePage::Cp866);
        // The second licence has TIP_STAC 2 and is left out here, though it counts among the two
        // exported.
        ASSERT_EQ(pasp.recordCount(), 1); // round-the-clock care only
        // This file carries the profile by name, taken from PROFIL, where the table stores the
        // code 12.
        EXPECT_EQ(pasp.value(1, "PROFIL").toString(), "Хирургические");
        EXPECT_EQ(pasp.value(1, "DATA_L").toString(), "31.12.2016");
    }
    // Ending on or after 01.07.2016 leaves out the licence ended in June.
    EXPECT_EQ(
        exportHospitalLicences(year.db(), 7, {folder.file("later.dbf"), false, QDate(2016, 7, 1)}),
        1);

    // Replaces what was exported with a licence the file does not know, so the load has to both
    // add rows and remove one.
    year.run("delete from PASS_LPU where LPU_CODE = 7;"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, DATE_BEG, DATE_END, TIP_STAC, MZ) "
             "values (7, 99, '01.01.2010', '31.12.2010', 1, 1)");
    EXPECT_EQ(loadHospitalLicences(year.db(), 7, file), 2);
    // Ordered by TIP_STAC, so row 0 is the first licence of the setup and row 1 the second.
    const auto rows =
        Query(year.db(), "select PROF_CODE, VOZRAST, DATE_END, TIP_STAC, MZ, UR_B, VOZ_B, OPLAT "
                         "from PASS_LPU where LPU_CODE = 7 order by TIP_STAC")
            .open();
    ASSERT_EQ(rows.rowCount(), 2); // the 2010 licence absent from the file is gone
    EXPECT_EQ(rows.integer(0, 0), 12);
    EXPECT_EQ(rows.text(0, 1), "В");
    EXPECT_EQ(rows.date(0, 2), QDate(2016, 12, 31));
    EXPECT_EQ(rows.integer(0, 7), 1);
    EXPECT_EQ(rows.text(1, 5), "Г");
    EXPECT_EQ(rows.integer(1, 4), 3);
    // The empty OPLAT went through the file and came back as null and not as 0.
    EXPECT_TRUE(rows.isNull(1, 7));
    EXPECT_EQ(count(year.db(), "select count(*) from PASS_LPU where LPU_CODE = 8"), 1);

    // The file is institution 7's: loading it for 8 changes nothing.
    try {
        // The institution is checked before anything is replaced: the file's LPU_CODE of 7 does
        // not match the 8 asked for, and the licence of 8 is still counted after the refusal.
        loadHospitalLicences(year.db(), 8, file);
        FAIL() << "another institution's file must be refused";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(lictext::otherLpu));
    }
    EXPECT_EQ(count(year.db(), "select count(*) from PASS_LPU where LPU_CODE = 8"), 1);
}

TEST_F(LicenceFilesTest, ABadLicenceRowLoadsNothing) {
    // The licence with profile 99 is not in the file, so a successful load would remove it. Its
    // presence at the end is the sign that the failed load was undone.
    year.run("insert into PASS_LPU (LPU_CODE, PROF_CODE, DATE_BEG, DATE_END, TIP_STAC, MZ) "
             "values (7, 99, '01.01.2010', '31.12.2010', 1, 1)");
    // The file is written by hand because an export could not produce the value needed. MZ is 11
    // digits wide here, so the large number fits the file and fails only when it is stored.
    platform::dbf::DbfWriter file(folder.file("license.dbf"),
                                  QStringList{"LPU_CODE;N;11;0", "PROF_CODE;N;11;0",
                                              "VOZRAST;C;1;0", "DATE_BEG;D;8;0", "DATE_END;D;8;0",
                                              "TIP_STAC;N;11;0", "MZ;N;11;0", "UR_B;C;1;0",
                                              "VOZ_B;C;1;0", "OPLAT;N;11;0"},
                                  platform::text::CodePage::Win1251);
    // Ten fields are declared but seven values given; the last three are left without one. This
    // record is good, so the failure comes after a row has already been accepted.
    file.appendRecord(QVariantList{7, 12, "В", QDate(2016, 1, 1), QDate(2016, 12, 31), 1, 1});
    file.appendRecord(QVariantList{7, 12, "В", QDate(2016, 1, 1), QDate(2016, 12, 31), 1,
                                   99999999}); // MZ overflows
    // The writer has to finish the file before the load opens it.
    file.commit();
    try {
        loadHospitalLicences(year.db(), 7, folder.file("license.dbf"));
        FAIL() << "the overflowing scope must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("запись 2")) << error.detail().toStdString();
    }
    EXPECT_EQ(
        count(year.db(), "select count(*) from PASS_LPU where LPU_CODE = 7 and PROF_CODE = 99"), 1);
}

TEST_F(LicenceFilesTest, PolyclinicRoundTripAndBudgetRemoval) {
    // The institutions need rows in LPU because a polyclinic file is matched by OGPH and not by
    // the institution code. The licences of 7 have MZ 3 and 2, so the budget removal below has one
    // to change and one to delete.
    year.run("insert into LPU (ID, NAME, OGPH) values (7, 'Поликлиника', '1027700000001');"
             "insert into LPU (ID, NAME, OGPH) values (8, 'Другая', '1027700000002');"
             "insert into PASS_POL (LPU_CODE, SPEZ_CODE, UROV, VOZRAST, DATE_BEG, DATE_END, "
             "KATEGOR, MZ, UR_B, VOZ_B) "
             "values (7, '01', 'Г', 'В', '01.01.2016', '31.12.2016', 'В', 3, 'Р', 'Д');"
             "insert into PASS_POL (LPU_CODE, SPEZ_CODE, DATE_BEG, DATE_END, MZ, UR_B, VOZ_B) "
             "values (7, '02', '01.01.2016', '31.12.2016', 2, 'Г', 'В');"
             "insert into PASS_POL (LPU_CODE, SPEZ_CODE, DATE_BEG, DATE_END, MZ, UR_B, VOZ_B) "
             "values (8, '02', '01.01.2016', '31.12.2016', 2, 'Г', 'В')");
    const QString file = folder.file("license.dbf");
    EXPECT_EQ(exportPolyclinicLicences(year.db(), 7, {file, false, QDate()}), 2);
    year.run("delete from PASS_POL where LPU_CODE = 7");
    EXPECT_EQ(loadPolyclinicLicences(year.db(), 7, file), 2);
    // All the conditions are on a single row, so a count of 1 shows that KATEGOR, UROV and VOZ_B
    // came back together on the same licence.
    EXPECT_EQ(count(year.db(),
                    "select count(*) from PASS_POL where LPU_CODE = 7 and KATEGOR = 'В' and "
                    "UROV = 'Г' and VOZ_B = 'Д'"),
              1);
    // Institution 8 has a different OGPH, so the file of 7 is refused for it.
    EXPECT_THROW(loadPolyclinicLicences(year.db(), 8, file), LoadError);

    // Licences with MZ 2 are deleted, and those with MZ 3 become MZ 1 with VOZ_B set to null.
    removeBudgetPart(year.db(), 7, LicenceTable::Polyclinic);
    const auto rows =
        Query(year.db(), "select SPEZ_CODE, MZ, UR_B, VOZ_B from PASS_POL where LPU_CODE = 7")
            .open();
    ASSERT_EQ(rows.rowCount(), 1); // the budget-only licence is gone
    // The remaining licence had MZ 3 before the removal.
    EXPECT_EQ(rows.integer(0, 1), 1);
    EXPECT_EQ(rows.text(0, 2), "Р"); // the budget level stays
    EXPECT_TRUE(rows.isNull(0, 3));
    // The licence of institution 8 also has MZ 2 and is still there, so the removal keeps to the
    // institution it was given.
    EXPECT_EQ(count(year.db(), "select count(*) from PASS_POL where LPU_CODE = 8 and MZ = 2"), 1);
}

// UROV would be lost if the load simply deleted and inserted, so it has to be carried over from
// the stored licences. The data holds cases that make this hard: two licences alike but for
// VOZRAST and budget fields with different levels, and two that are equal throughout.
TEST_F(LicenceFilesTest, HospitalExportThenLoadChangesNothingAndKeepsTheLevel) {
    // UROV is not in the file; nulls, both scopes and several types of care are.
    year.run("insert into PASS_LPU (LPU_CODE, PROF_CODE, UROV, VOZRAST, DATE_BEG, DATE_END, "
             "TIP_STAC, MZ, UR_B, VOZ_B, OPLAT) "
             "values (7, 12, 'Г', 'В', '01.01.2016', '31.12.2016', 1, 1, null, null, 1);"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, UROV, VOZRAST, DATE_BEG, DATE_END, "
             "TIP_STAC, MZ, UR_B, VOZ_B, OPLAT) "
             "values (7, 12, 'К', 'Д', '01.01.2016', '31.12.2016', 1, 3, 'Р', 'Д', null);"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, UROV, VOZRAST, DATE_BEG, DATE_END, "
             "TIP_STAC, MZ) values (7, 30, 'Р', 'О', '01.03.2016', '30.06.2016', 2, 2);"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, UROV, VOZRAST, DATE_BEG, DATE_END, "
             "TIP_STAC, MZ) values (7, 30, 'Р', 'О', '01.03.2016', '30.06.2016', 2, 2);"
             "insert into PASS_LPU (LPU_CODE, PROF_CODE, UROV, DATE_BEG, DATE_END, TIP_STAC, MZ) "
             "values (8, 12, 'Г', '01.01.2016', '31.12.2016', 1, 1)");
    // The snapshot takes in the whole table, so it covers the level the file lacks and the row of
    // institution 8 as well.
    const QStringList before = refbookstest::everyColumn(year.db(), "PASS_LPU");
    const QString file = folder.file("license.dbf");
    ASSERT_EQ(exportHospitalLicences(year.db(), 7, {file, false, QDate()}), 4);
    EXPECT_EQ(loadHospitalLicences(year.db(), 7, file), 4);
    // Loading an unchanged file must leave no trace, including no merging of the two equal
    // licences into one.
    EXPECT_EQ(refbookstest::everyColumn(year.db(), "PASS_LPU"), before);

    // A prolonged licence keeps its level; one gone from the file goes; a
    // new one has no level to keep.
    {
        platform::dbf::DbfTable table(file, platform::text::CodePage::Win1251,
                                      platform::dbf::OpenMode::ReadWrite);
        // Record 1 is the licence with profile 12 and VOZRAST 'В'. Its end date moves by a year,
        // so the old row can no longer be found by comparing every field.
        table.setValue(1, "DATE_END", QDate(2017, 12, 31));
        // Record 3 is one of the two equal licences with profile 30; its twin stays in the file.
        table.setDeleted(3, true);
        table.appendRecord(QVariantMap{{"LPU_CODE", 7},
                                       {"PROF_CODE", 40},
                                       {"VOZRAST", "В"},
                                       {"DATE_BEG", QDate(2016, 1, 1)},
                                       {"DATE_END", QDate(2016, 12, 31)},
                                       {"TIP_STAC", 1},
                                       {"MZ", 1}});
        table.close();
    }
    // Four were exported, one was marked deleted and one appended, which makes four again.
    EXPECT_EQ(loadHospitalLicences(year.db(), 7, file), 4);
    // The order gives profile 12 with 'В', 12 with 'Д', then 30 and 40, so the rows checked below
    // are known by position.
    const auto rows = Query(year.db(), "select PROF_CODE, UROV, DATE_END from PASS_LPU where "
                                       "LPU_CODE = 7 order by PROF_CODE, VOZRAST, ID")
                          .open();
    ASSERT_EQ(rows.rowCount(), 4);
    // The level stayed although the end date changed, and the neighbour with the same profile kept
    // its own level, 'К', so the two were not mixed up.
    EXPECT_EQ(rows.text(0, 1), "Г");
    EXPECT_EQ(rows.date(0, 2), QDate(2017, 12, 31));
    EXPECT_EQ(rows.text(1, 1), "К");
    EXPECT_EQ(rows.text(2, 1), "Р"); // one of the two equal licences is left
    EXPECT_EQ(rows.integer(3, 0), 40);
    // There was no earlier licence with profile 40 to take a level from, so the column is null and
    // not filled from another row.
    EXPECT_TRUE(rows.isNull(3, 1));
}

TEST_F(LicenceFilesTest, PolyclinicFileIsTheInstitutionsOnlyWhenItsRegistrationNumberIsItsAlone) {
    // Institutions 5 and 7 have the same OGPH, 8 has its own. The licence belongs to 7, so the
    // file exported next is really from 7.
    year.run("insert into LPU (ID, NAME, OGPH) values (5, 'Первая', '1027700000001');"
             "insert into LPU (ID, NAME, OGPH) values (7, 'Вторая', '1027700000001');"
             "insert into LPU (ID, NAME, OGPH) values (8, 'Третья', '1027700000002');"
             "insert into PASS_POL (LPU_CODE, SPEZ_CODE, DATE_BEG, DATE_END, MZ) "
             "values (7, '01', '01.01.2016', '31.12.2016', 1)");
    const QString file = folder.file("license.dbf");
    ASSERT_EQ(exportPolyclinicLicences(year.db(), 7, {file, false, QDate()}), 1);
    // 5 and 7 share the number: the file names neither for sure.
    for (int lpu : {5, 7}) {
        // Even 7, which the file came from, is refused: the shared number does not tell the load
        // which institution is meant.
        try {
            loadPolyclinicLicences(year.db(), lpu, file);
            // ADD_FAILURE lets the loop go on to the second institution, where FAIL would leave
            // the test.
            ADD_FAILURE() << lpu << ": an ambiguous file must be refused";
        } catch (const LoadError& error) {
            EXPECT_EQ(error.text(), QString::fromUtf8(lictext::ambiguousLpu));
            EXPECT_TRUE(error.detail().contains("1027700000001")) << error.detail().toStdString();
        }
    }
    // Institution 5 had no licences before, so a row here would mean that the refused load had
    // stored something.
    EXPECT_EQ(count(year.db(), "select count(*) from PASS_POL where LPU_CODE = 5"), 0);
    // Another institution's number is refused as such, naming both numbers.
    try {
        loadPolyclinicLicences(year.db(), 8, file);
        ADD_FAILURE() << "another institution's file must be refused";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(lictext::otherLpu));
        EXPECT_TRUE(error.detail().contains("1027700000001") &&
                    error.detail().contains("1027700000002"))
            << error.detail().toStdString();
    }
    // The number is looked up in LPU at the time of the load. Once 5 has another one, the same
    // file, not exported again, is accepted for 7.
    year.run("update LPU set OGPH = '1027700000009' where ID = 5");
    EXPECT_EQ(loadPolyclinicLicences(year.db(), 7, file), 1);
}
