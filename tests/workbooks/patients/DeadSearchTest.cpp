// The search for patients who died during their stay: the register's dBase
// files are written by the dBase layer with their NTX indexes.
#include "../WorkbookFixture.h"

#include "core/data/DbfLayouts.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/NtxIndex.h"
#include "support/RunScript.h"
#include "support/TempDir.h"
#include "workbooks/patients/DeadSearch.h"

#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ScriptedResponder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Archive: P1 Смирнов died 10.04 (matched by name and birth date); P2
// Кузнецов "Умерший" 05.04 but removed again 20.04; P3 Попов died but holds
// a current policy; P4 Соколов died 01.04 with an invalid birth date
// (matched by passport); P5 of an old policy matched by series and number.
// The causes are spelt as the register spells them, in any case.
struct Person {
    // Key shared by the archive and the policy table. P2 stands in the archive twice under it, and
    // P3 is found by it in polis.dbf.
    const char* personal;
    const char* family;
    const char* name;
    const char* father;
    // Held as text and not as a date, so that P4 can carry a word here. Such a record cannot match
    // by birth date and needs another key.
    const char* birthday;
    // Case and trailing spaces vary on purpose: "СМЕРТЬ", "умерший " and "смерть" must all count
    // as a death, while "Переезд" must not.
    const char* cause;
    // A stay counts only when it ended later than this day. For P1, removed on 10.04, the stay
    // that ended on 10.04 is left out and the one that ended on 11.04 is found.
    QDate removed;
    const char* type;
    // Lower case "ab" for P5, while the stay 6706 has "AB": the policy match has to ignore case.
    const char* seria;
    const char* number;
    const char* personal1;
    // The stay 6705 stores this series with a trailing space, "45 01 ", so the passport match has
    // to ignore it.
    const char* passportSeries;
    const char* passportNumber;
};
// The order matters, since the sheet rows are expected as P1, P4, P5. The stay of Кузнецов ended
// on 25.04, after both of his removal dates, so the dates alone would let him through; only his
// later record with another cause keeps him out.
const Person kArchive[] = {
    {"P1",
     "Смирнов",
     "Иван",
     "Петрович",
     "01.02.1950",
     "СМЕРТЬ",
     {2025, 4, 10},
     "П",
     "",
     "",
     "E1",
     "",
     ""},
    {"P2",
     "Кузнецов",
     "Олег",
     "Ильич",
     "03.03.1960",
     "умерший ",
     {2025, 4, 5},
     "П",
     "",
     "",
     "E2",
     "",
     ""},
    {"P2",
     "Кузнецов",
     "Олег",
     "Ильич",
     "03.03.1960",
     "Переезд",
     {2025, 4, 20},
     "П",
     "",
     "",
     "E2",
     "",
     ""},
    {"P3",
     "Попов",
     "Петр",
     "Ильич",
     "04.04.1940",
     "Смерть",
     {2025, 4, 1},
     "П",
     "",
     "",
     "E3",
     "",
     ""},
    {"P4",
     "Соколов",
     "Семен",
     "Ильич",
     "неизвестно",
     "Смерть",
     {2025, 4, 1},
     "П",
     "",
     "",
     "",
     "45 01",
     "123456"},
    {"P5",
     "Другой",
     "Иной",
     "Ильич",
     "05.05.1955",
     "смерть",
     {2025, 4, 1},
     "С",
     "ab",
     "777",
     "",
     "",
     ""},
};

// Register 670 (3, April, local): 6701 Смирнов out 10.04 (the removal day);
// 6702 Смирнов out 11.04 with two sheets, МЭЭ 100 and ЭКМП 20; 6703
// Кузнецов out 25.04; 6704 Попов out 25.04; 6705 Соколов without a birth
// date, passport 45 01 123456, out 15.04; 6706 policy AB 777 out 20.04.
// Register 671 (3, April, out-of-region): 6707 Смирнов out 25.04: never.
const char* const kRows = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (670, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (671, 3, 1, 1, '1', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, SUM_MEE, SUM_EKMP, EXPERT) VALUES (6701, 670, 'Смирнов', 'Иван', 'Петрович', '01.02.1950', '01.04.2025', '10.04.2025', NULL, NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, SUM_MEE, SUM_EKMP, EXPERT) VALUES (6702, 670, 'Смирнов', 'Иван', 'Петрович', '01.02.1950', '02.04.2025', '11.04.2025', 100, 20, '1');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6703, 670, 'Кузнецов', 'Олег', 'Ильич', '03.03.1960', '20.04.2025', '25.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6704, 670, 'Попов', 'Петр', 'Ильич', '04.04.1940', '20.04.2025', '25.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, D_SERIA, D_NOMBER, IN_STAC, OUT_STAC) VALUES (6705, 670, 'Соколов', 'Семен', 'Ильич', NULL, '45 01 ', '123456', '10.04.2025', '15.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, IN_STAC, OUT_STAC) VALUES (6706, 670, 'Иванова', 'Анна', 'Ильинична', '06.06.1966', 'AB', '777', '10.04.2025', '20.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (6707, 671, 'Смирнов', 'Иван', 'Петрович', '01.02.1950', '20.04.2025', '25.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (671, 6701, 670, 1, 1, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (672, 6702, 670, 1, 1, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (673, 6702, 670, 2, 1, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (674, 6703, 670, 1, 1, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (675, 6704, 670, 1, 1, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (676, 6705, 670, 1, 1, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (677, 6706, 670, 1, 1, 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (678, 6707, 671, 1, 1, 800);
)";

// Builds the two tables first and their PERSONAL indexes after, because an index is made from a
// finished table. The index by cause is not made here; the search has to make it itself.
void writeRegister(const QString& folder) {
    const QString archivePath = QDir(folder).filePath("archive.dbf");
    {
        // The inner block ends the writer's life before the same path is opened again as a table
        // for the index. The layout's code page is used for writing and for reading, so the
        // Cyrillic text survives the round trip.
        platform::dbf::DbfWriter archive(archivePath, core::archiveLayout().dbfFields(),
                                         core::archiveLayout().codePage);
        for (const Person& p : kArchive) {
            archive.appendRecord(QVariantMap{{"PERSONAL", p.personal},
                                             {"FAMILY", QString::fromUtf8(p.family)},
                                             {"NAME", QString::fromUtf8(p.name)},
                                             {"FATHER", QString::fromUtf8(p.father)},
                                             {"BIRTHDAY", QString::fromUtf8(p.birthday)},
                                             {"CAUSE", QString::fromUtf8(p.cause)},
                                             {"DATEDEL", p.removed},
                                             {"TYPE_POLIS", QString::fromUtf8(p.type)},
                                             {"SERIA", p.seria},
                                             {"NUMBER", p.number},
                                             {"PERSONAL1", p.personal1},
                                             {"SERIAPASP", p.passportSeries},
                                             {"NUMBERPASP", p.passportNumber}});
        }
        // Done after the last record and before the block closes, so the index below sees all six
        // records.
        archive.commit();
    }
    const QString polisPath = QDir(folder).filePath("polis.dbf");
    {
        platform::dbf::DbfWriter polis(polisPath, core::polisLayout().dbfFields(),
                                       core::polisLayout().codePage);
        // This record alone keeps Попов out: his stay ended on 25.04, well after his removal on
        // 01.04. P9 has no archive record and must not affect the result.
        polis.appendRecord(QVariantMap{{"PERSONAL", "P3"}, {"FAMILY", QStringLiteral("Попов")}});
        polis.appendRecord(QVariantMap{{"PERSONAL", "P9"}, {"FAMILY", QStringLiteral("Живой")}});
        polis.commit();
    }
    platform::dbf::NtxIndex::create(
        platform::dbf::DbfTable(archivePath, core::archiveLayout().codePage),
        QDir(folder).filePath("archive.ntx"), "PERSONAL");
    platform::dbf::NtxIndex::create(
        platform::dbf::DbfTable(polisPath, core::polisLayout().codePage),
        QDir(folder).filePath("polis.ntx"), "PERSONAL");
}

// gtest builds a new object for each test, so the register folder and the recorded messages start
// afresh every time.
class DeadSearchTest : public ::testing::Test {
protected:
    // The members are already constructed when this body runs, so the database and the folder
    // exist before they are filled.
    DeadSearchTest() {
        testsupport::runScript(fixture.db(), QString::fromUtf8(kRows));
        writeRegister(folder.path());
    }
    // April to April, with settings under which the search runs to its end. Tests change single
    // fields of the returned copy to reach the other outcomes.
    GeneratorRun run() {
        GeneratorRun r = fixture.run(54, 3, 4, 4);
        r.insuredFolder = folder.path();
        r.insuredOpened = true;
        r.whoDetail = 3;
        return r;
    }
    WorkbookFixture fixture;
    testsupport::TempDir folder;
    platform::ui::ScriptedResponder dialogs;
    // Declared after dialogs because it is built from it; members are destroyed in reverse order,
    // so it also goes first.
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(DeadSearchTest, StaysEndedAfterTheRemoval) {
    // Taken before the search runs, for the byte comparison at the end. The file object closes
    // when the lambda returns, so it is not held open during the search.
    const QByteArray archiveBefore = [&] {
        QFile f(QDir(folder.path()).filePath("archive.dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    GeneratorRun r = run();
    auto made = MakeDeadSearch(r);
    ASSERT_TRUE(made);
    auto book = fixture.readBack(*made);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range("A1").text(), "Пациенты, умершие в период лечения, за Апрель-Апрель 2025");
    // In the order of the archive walk: Смирнов's later stay twice (two
    // sheets, one sanction total), Соколов (passport), Иванова (policy).
    EXPECT_EQ(sheetRow(s, 4, 1, 10),
              "ЦРБ Третья|Смирнов|Иван|Петрович|01.02.1950|10.04.2025|02.04.2025|11.04.2025|"
              "Круглосуточный|ОМС");
    // The sanction belongs to the case and not to the sheet: 100 + 20 = 120 stands whole on both
    // rows and is not split between them.
    EXPECT_EQ(sheetRow(s, 4, 12, 13) + "|" + sheetRow(s, 5, 12, 13), "МЭЭ|120|МЭЭ|120");
    // The two sheets cost 200 and 300. Checking their sum, 500, leaves the order of the two rows
    // open.
    EXPECT_EQ(s.cell(4, 11).number() + s.cell(5, 11).number(), 500);
    EXPECT_EQ(sheetRow(s, 5, 2, 2), "Смирнов");
    // The birth date column is empty because the stay has none; the archive's unreadable text must
    // not appear there. With no sanction sums entered the total shows 0.
    EXPECT_EQ(sheetRow(s, 6, 2, 6) + "|" + sheetRow(s, 6, 13, 13),
              "Соколов|Семен|Ильич||01.04.2025|0");
    EXPECT_EQ(sheetRow(s, 7, 2, 4), "Иванова|Анна|Ильинична");
    // The end of the list after four rows also proves the absences: 6701, 6703, 6704 and 6707 are
    // not there.
    EXPECT_EQ(s.range("A8").text(), "");
    ASSERT_FALSE(dialogs.messages().isEmpty());
    // Not the number of rows, which is four. Five equals the archive records with a cause of
    // death: P1, the first of P2, P3, P4 and P5.
    EXPECT_EQ(dialogs.messages().back().text, "Обработано 5 записей");

    // The cause index stands beside the register, whose table is unchanged.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath("archivecause.ntx")));
    QFile after(QDir(folder.path()).filePath("archive.dbf"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), archiveBefore);
}

// The sheets found for one person come by surname, then case and sheet,
// whatever order the year's sheets are read in.
TEST_F(DeadSearchTest, SheetsOfOnePersonBySurname) {
    // A second stay under policy AB 777, so P5 now leads to two surnames. Its sheets are numbered
    // against their IDs: sheet 1 has ID 679 and costs 900, sheet 2 has ID 670 and costs 950.
    testsupport::runScript(
        fixture.db(),
        QStringLiteral(
            "INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, IN_STAC, "
            "OUT_STAC) VALUES (6709, 670, 'Андреева', 'Анна', 'Ильинична', '06.06.1966', 'AB', "
            "'777', '12.04.2025', '22.04.2025');\n"
            "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (679, 6709, 670, "
            "1, "
            "1, 900);\n"
            "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) VALUES (670, 6709, 670, "
            "2, "
            "1, 950);\n"));
    GeneratorRun r = run();
    auto made = MakeDeadSearch(r);
    ASSERT_TRUE(made);
    auto book = fixture.readBack(*made);
    Worksheet& s = book->sheet(1);
    // Андреева comes first although her case 6709 is higher than Иванова's 6706: surname outranks
    // case.
    EXPECT_EQ(sheetRow(s, 7, 2, 2) + "|" + sheetRow(s, 8, 2, 2) + "|" + sheetRow(s, 9, 2, 2),
              "Андреева|Андреева|Иванова");
    // ID 670 comes before 679, so 950 leads; ordering by sheet number within the case would put
    // 900 first.
    EXPECT_EQ(s.cell(7, 11).number(), 950);
    EXPECT_EQ(s.cell(8, 11).number(), 900);
    EXPECT_EQ(s.range("A10").text(), "");
}

// Иванова's stay moves to register 679 of institution code 99, which the
// book lacks: still found, named by the code.
TEST_F(DeadSearchTest, AStayOfAnInstitutionMissingFromTheBookIsFound) {
    // The case and its sheet move together, so both still point to one register. The new register
    // is local, accepted and in April like 670, which leaves the institution as the only
    // difference.
    testsupport::runScript(
        fixture.db(),
        QStringLiteral("INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                       "DATE_END, SEE1, SEE2) VALUES (679, 99, 1, 1, '0', '01.04.2025', "
                       "'30.04.2025', 1, 1);\n"
                       "UPDATE STACION SET REPN = 679 WHERE ID_ILL = 6706;\n"
                       "UPDATE MTL SET REPN = 679 WHERE ID = 677;\n"));
    GeneratorRun r = run();
    auto made = MakeDeadSearch(r);
    ASSERT_TRUE(made);
    auto book = fixture.readBack(*made);
    // Still row 7, the place it has in the first test: the unknown institution changes the name
    // shown and not the order.
    EXPECT_EQ(sheetRow(book->sheet(1), 7, 1, 4),
              "ЛПУ 99 (нет в справочнике ЛПУ)|Иванова|Анна|Ильинична");
}

TEST_F(DeadSearchTest, NoticesAndAClosedRegister) {
    GeneratorRun r = run();
    r.whoDetail = 2;
    // The files are still in the folder, so the refusal comes from this flag and not from a
    // missing table.
    r.insuredOpened = false;
    // Both notices come from this one call. The first does not stop the run; the closed register
    // does, and no book is returned.
    EXPECT_FALSE(MakeDeadSearch(r));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(0).text,
              "Данная выборка производится только по местному населению\nи только для СМО");
    EXPECT_EQ(dialogs.messages().at(1).text,
              "Не удаётся подключиться к POLIS.DBF или к ARCHIVE.DBF");
}

TEST_F(DeadSearchTest, ChosenInstitutionsOnly) {
    GeneratorRun r = run();
    // All the stays of this fixture belong to institution 3, so choosing another one leaves
    // nothing to list.
    r.selectedLpus = {"27"};
    auto made = MakeDeadSearch(r);
    // An empty result still gives a book, unlike a closed register; only its first data row, row
    // 4, is blank.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sheet(1).range("A4").text(), "");
}

} // namespace
