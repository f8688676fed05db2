/*
 * Tests the loads that fill departments, insurers and territories from dbf files, and the filling
 * of the institution's sheet from a template. The load tests put known rows into a test database,
 * write small files into a temporary folder, run a load and then query the tables. A good load
 * must touch only the rows it is meant to change, while a failing one must raise LoadError and
 * leave the tables as they were. Failing files put a good record before the bad one, so work
 * already done has to be undone. The workbook test needs no database.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "refbooks/BookFileFixture.h"
#include "refbooks/institutions/InstitutionCard.h"
#include "refbooks/institutions/PartyLoads.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::text::CodePage;

namespace {

using refbookstest::count;

// GoogleTest builds a new fixture object for each test, so the database and the folder start fresh
// and no test sees another's rows or files.
class PartyLoadTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;

    // The field strings give name, type, length and decimals, so each row lists the department's
    // number first and its name second.
    void writeOtdel(const QList<QVariantList>& rows) {
        refbookstest::writeDbf(folder.file("otdel.dbf"), {"TIP;N;4;0", "NAME;C;100;0"}, rows);
    }
    // ID_OTDEL repeats a TIP from otdel.dbf and ID_KOIKI names a bed profile, so one department
    // may have several rows here.
    void writeNastr(const QList<QVariantList>& rows) {
        refbookstest::writeDbf(folder.file("nastr.dbf"), {"ID_OTDEL;N;4;0", "ID_KOIKI;N;4;0"},
                               rows);
    }
};

} // namespace

TEST_F(PartyLoadTest, DepartmentsReplaceTheInstitutionsOwnOnly) {
    // Institution 1 gets an old department with a profile row, both due to be replaced;
    // institution 2 gets a department that must survive. Profile 5 carries the OMS value 15, which
    // the load is expected to copy into ID_PROFILE.
    year.run("insert into LST_KOIKI (TIP, PROFIL, OMS) values (5, 'Терапия', 15);"
             "insert into BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) values (100, 1, 9, 'старое');"
             "insert into BRANCHPR (ID, ID_LPU, ID_BRANCH, ID_PRF) values (100, 1, 100, 5);"
             "insert into BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) values (200, 2, 9, 'чужое')");
    writeOtdel({{1, "Терапевтическое"}, {2, "Хирургическое"}});
    // Profile 77 has no payment profile: its row gets an empty one.
    writeNastr({{1, 5}, {2, 77}, {1, 77}});
    const BranchLoadResult result = loadBranches(year.db(), folder.path(), 1, QDate(2025, 5, 6));
    EXPECT_EQ(result.departments, 2);
    EXPECT_EQ(result.profiles, 3);
    const auto branches = Query(year.db(), "select ID, ID_TIP, BR_NAME, ACTVDATE from BRANCH "
                                           "where ID_LPU = 1 order by ID_TIP")
                              .open();
    ASSERT_EQ(branches.rowCount(), 2);
    EXPECT_EQ(branches.text(0, 2), "Терапевтическое");
    EXPECT_EQ(branches.date(0, 3), QDate(2025, 5, 6));
    EXPECT_GT(branches.integer(0, 0), 200); // keys from GETID_BRANCH pass the ones in use
    const qint64 therapy = branches.integer(0, 0);
    // Sorting by department and then by key brings the two therapy rows together, although they
    // are first and third in the file: {1, 5} comes first with payment profile 15, then {1, 77}
    // with a null one.
    const auto profiles = Query(year.db(), "select ID_BRANCH, ID_PRF, ID_PROFILE from BRANCHPR "
                                           "where ID_LPU = 1 order by ID_BRANCH, ID")
                              .open();
    ASSERT_EQ(profiles.rowCount(), 3);
    EXPECT_EQ(profiles.integer(0, 0), therapy);
    EXPECT_EQ(profiles.integer(0, 1), 5);
    EXPECT_EQ(profiles.integer(0, 2), 15);
    EXPECT_EQ(profiles.integer(1, 1), 77);
    EXPECT_TRUE(profiles.isNull(1, 2));
    EXPECT_EQ(count(year.db(), "select count(*) from BRANCH where ID_LPU = 2"), 1);
    EXPECT_EQ(count(year.db(), "select count(*) from BRANCH where ID = 100"), 0);
}

TEST_F(PartyLoadTest, DepartmentsNeedBothFilesAndRollBackWhole) {
    year.run("insert into BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) values (100, 1, 9, 'старое')");
    writeOtdel({{1, "Терапевтическое"}});
    try {
        // Only otdel.dbf exists at this point. The missing nastr.dbf must be reported before the
        // old department is lost, which the count after the catch confirms.
        loadBranches(year.db(), folder.path(), 1, QDate(2025, 5, 6));
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "nastr.dbf is missing";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(partytext::branchFilesMissing));
    }
    EXPECT_EQ(count(year.db(), "select count(*) from BRANCH where ID = 100"), 1);

    // A name longer than the column fails on the second department: the
    // first one and the deletion are undone.
    writeNastr({});
    // The file is written by hand because writeOtdel declares NAME as 100 wide; the field has to
    // hold 150 letters to carry a name that the column cannot take.
    DbfWriter wide(folder.file("otdel.dbf"), QStringList{"TIP;N;4;0", "NAME;C;150;0"},
                   CodePage::Win1251);
    wide.appendRecord(QVariantList{1, "Терапевтическое"});
    wide.appendRecord(QVariantList{2, QString(150, QChar(u'Ж'))});
    wide.commit();
    try {
        loadBranches(year.db(), folder.path(), 1, QDate(2025, 5, 6));
        FAIL() << "the long name must fail";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().contains("otdel.dbf")) << error.detail().toStdString();
        // Records are counted from one in the message, so the second appended record is number 2.
        EXPECT_TRUE(error.detail().contains("запись 2")) << error.detail().toStdString();
    }
    // The total of one rules out a leftover first department, and the next check shows that the
    // remaining row is the old one with its original key.
    EXPECT_EQ(count(year.db(), "select count(*) from BRANCH"), 1);
    EXPECT_EQ(count(year.db(), "select count(*) from BRANCH where ID = 100"), 1);
}

TEST_F(PartyLoadTest, InsurersAddTheNewOnesOrReplaceTheList) {
    year.run(
        "insert into COMPANY (COMP_CODE, COMP_NAME, TERR_CODE) values ('2778', 'Старая', 1137)");
    {
        // The writer lives in its own block, so it is committed and gone before the load opens the
        // file.
        DbfWriter file(folder.file("company.dbf"),
                       QStringList{"SHCOMPANY;C;5;0", "COMPANY;C;80;0", "TERR;N;5;0"},
                       CodePage::Win1251);
        file.appendRecord(QVariantList{"2778", "Известная", 1137});
        file.appendRecord(QVariantList{"2778", "Та же в другой территории", 1140});
        file.appendRecord(QVariantList{"2989", "Новая", 1137});
        file.commit();
    }
    // Adding keeps known insurers as they are, and an insurer is known by code and territory
    // together. Of the three records, 2778 in 1137 is skipped, while 2778 in 1140 and 2989 in 1137
    // are new: two are added and the table holds three.
    EXPECT_EQ(loadCompanies(year.db(), folder.file("company.dbf"), false, false), 2);
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY"), 3);
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY where COMP_NAME = 'Старая'"), 1);

    // The third argument switches from adding to replacing: the same file now gives three inserts,
    // and the old name disappears with the row that held it.
    EXPECT_EQ(loadCompanies(year.db(), folder.file("company.dbf"), true, false), 3);
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY"), 3);
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY where COMP_NAME = 'Старая'"), 0);

    // A code too long for the column: the replacement is undone whole.
    {
        DbfWriter file(folder.file("company.dbf"),
                       QStringList{"SHCOMPANY;C;9;0", "COMPANY;C;80;0", "TERR;N;5;0"},
                       CodePage::Win1251);
        // The good record comes first, so it is already inserted when the nine-character code
        // fails. Finding no 3000 afterwards shows that the insert was undone along with the
        // deletion.
        file.appendRecord(QVariantList{"3000", "Хорошая", 1137});
        file.appendRecord(QVariantList{"123456789", "Плохая", 1137});
        file.commit();
    }
    try {
        loadCompanies(year.db(), folder.file("company.dbf"), true, false);
        FAIL() << "the long code must fail";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(partytext::companyInsert));
        EXPECT_TRUE(error.detail().contains("запись 2")) << error.detail().toStdString();
    }
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY"), 3);
    EXPECT_EQ(count(year.db(), "select count(*) from COMPANY where COMP_CODE = '3000'"), 0);
}

TEST_F(PartyLoadTest, TerritoriesAddOnlyUnknownCodes) {
    year.run("insert into TERR (TERR_CODE, TERR_NAME) values (1137, 'Своя')");
    {
        DbfWriter file(folder.file("terr.dbf"), QStringList{"KOD_T;N;5;0", "NAIM;C;80;0"},
                       CodePage::Win1251);
        file.appendRecord(QVariantList{1137, "Переименованная"});
        file.commit();
    }
    // Code 1137 is already in the table, so nothing is added and the stored name is not replaced
    // by the one in the file.
    EXPECT_EQ(loadTerritories(year.db(), folder.file("terr.dbf")), 0);
    EXPECT_EQ(count(year.db(), "select count(*) from TERR where TERR_NAME = 'Своя'"), 1);
    {
        DbfWriter file(folder.file("terr.dbf"), QStringList{"KOD_T;N;5;0", "NAIM;C;80;0"},
                       CodePage::Win1251);
        // This territory is valid and new. It has to vanish again when the next record fails,
        // which is why the table must still hold one row at the end.
        file.appendRecord(QVariantList{1140, "Соседняя"});
        file.appendRecord(QVariantList{QVariant(), "Без кода"}); // TERR_CODE is required
        file.commit();
    }
    try {
        loadTerritories(year.db(), folder.file("terr.dbf"));
        FAIL() << "a territory without a code must fail";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8(partytext::terrInsert));
        EXPECT_TRUE(error.detail().contains("terr.dbf")) << error.detail().toStdString();
    }
    EXPECT_EQ(count(year.db(), "select count(*) from TERR"), 1);
    // A file that does not exist is reported with the same exception type as a bad record, so a
    // caller has one thing to catch.
    EXPECT_THROW(loadTerritories(year.db(), folder.file("none.dbf")), LoadError);
}

TEST(InstitutionWorkbookTest, RequisitesLandInTheTemplatesCells) {
    auto book = platform::sheet::Workbook::openTemplate(
        testsupport::builtTemplates() + QStringLiteral("/GUZO"), QStringLiteral("LPU.xlt"));
    // Instead of real data, the callback returns each source name in angle brackets, so a cell's
    // text tells which source was put there. OKPO gets digits with leading zeros, which a cell
    // holding a number would lose.
    fillInstitutionSheet(book->activeSheet(), [](const QString& source) {
        return source == "OKPO" ? QStringLiteral("0012345") : QStringLiteral("<%1>").arg(source);
    });
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(2, 1).text(), "<NAME>");
    EXPECT_EQ(sheet.cell(7, 2).text(), "<RAYON.NAME>");
    EXPECT_EQ(sheet.cell(10, 7).text(), "<PHONE_GLV>");
    EXPECT_EQ(sheet.cell(23, 6).text(), "<KPP>");
    EXPECT_EQ(sheet.cell(20, 6).text(), "0012345"); // a code keeps its zeros
    // This text belongs to the template, so finding it after the fill shows that the fixed labels
    // were not overwritten.
    EXPECT_EQ(sheet.cell(5, 1).text(), "Полное наименование");
    testsupport::TempDir out;
    const QString saved = book->saveAs(out.file("lpu.xlsx"));
    // Opening the saved copy again checks that the values went into the file and not just into the
    // workbook in memory.
    auto again = platform::sheet::Workbook::open(saved);
    EXPECT_EQ(again->activeSheet().cell(21, 6).text(), "<OKATO>");
}
