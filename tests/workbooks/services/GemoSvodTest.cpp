// Haemodialysis of institution 25, day care at the hospital, October 2025,
// on hand-made rows added to WorkbookFixture. The service A18.05.002 costs
// 5000 until September and 5500 from October.
//   1000 (local): Иванов, standard 1234567, three services      -> list A
//                 Петров, empty standard, two services, also in round-the-
//                 clock care of 25 with the same dates (1010)  -> list B
//                 Сидоров, no standard, one service; round the clock in 27
//                 with the same dates and in 25 with another
//                 discharge                                     -> list C
//   1001 (out-of-region, origin code 2): Кузнецова, standard "0", one service -> list C
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/services/GemoSvod.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// The three patients without a standard cover three forms of it: an empty string, no value at all
// and "0". The round-the-clock stays 10101 to 10103 have their own ID_ILL and no sheets or
// services. They can therefore be tied to the day-care cases only by the person and the dates, and
// they add no services of their own to the lists.
const char* const kDialysis = R"(
INSERT INTO LST_USL (ID, KOD, NAME, COST, DATE_BEG, DATE_END) VALUES (10, 'A18.05.002', 'Гемодиализ', 5000, '01.01.2025', '30.09.2025');
INSERT INTO LST_USL (ID, KOD, NAME, COST, DATE_BEG) VALUES (11, 'A18.05.002', 'Гемодиализ', 5500, '01.10.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1000, 25, 4, 1, '0', '01.10.2025', '31.10.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1001, 25, 4, 1, '2', '01.10.2025', '31.10.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1010, 25, 1, 1, '0', '01.10.2025', '31.10.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1011, 27, 1, 1, '0', '01.10.2025', '31.10.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10001, 1000, 'Иванов', 'Иван', 'Иванович', '02.03.1960', '01.10.2025', '20.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10002, 1000, 'Петров', 'Петр', 'Петрович', '01.01.1970', '05.10.2025', '15.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10003, 1000, 'Сидоров', 'Сидор', 'Сидорович', '01.01.1980', '01.10.2025', '10.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, IN_STAC, OUT_STAC) VALUES (10004, 1001, 'Кузнецова', 'Мария', '01.01.1990', '03.10.2025', '04.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10101, 1010, 'Петров', 'Петр', 'Петрович', '01.01.1970', '05.10.2025', '15.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10102, 1011, 'Сидоров', 'Сидор', 'Сидорович', '01.01.1980', '01.10.2025', '10.10.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC) VALUES (10103, 1010, 'Сидоров', 'Сидор', 'Сидорович', '01.01.1980', '01.10.2025', '11.10.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, KOD_MES, STARTD, FINISH) VALUES (10001, 10001, 1000, 1, 1, 1, '1234567', '01.10.2025', '20.10.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, KOD_MES, STARTD, FINISH) VALUES (10002, 10002, 1000, 1, 1, 1, '', '05.10.2025', '15.10.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, STARTD, FINISH) VALUES (10003, 10003, 1000, 1, 1, 1, '01.10.2025', '10.10.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, KOD_MES, STARTD, FINISH) VALUES (10004, 10004, 1001, 1, 1, 1, '0', '03.10.2025', '04.10.2025');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (1, 10001, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (2, 10001, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (3, 10001, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (4, 10002, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (5, 10002, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (6, 10003, 1000, 1, 'A18.05.002');
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (7, 10004, 1001, 1, 'A18.05.002');
)";

class GemoSvodTest : public ::testing::Test {
protected:
    // The rows are added before each test, once the fixture member and its database exist.
    GemoSvodTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kDialysis)); }

    // Both month arguments are 10, so each run covers October alone. The careType values match
    // TIP_STAC of the registers, 4 for the dialysis ones and 1 for round-the-clock care. For
    // rgIng, 0 takes all patients, 1 the local ones and 2 those from other regions.
    GeneratorRun run(int lpu, int careType, int rgIng) {
        GeneratorRun r = fixture.run(27, lpu, 10, 10);
        r.context.analysisCareType = careType;
        r.options.rgIng = rgIng;
        // The name ends in a space, yet the headings below expect exactly one space before the
        // population. It stays the same whatever lpu is passed.
        r.lpuName = QStringLiteral("Областная больница ");
        return r;
    }

    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

// The lists stand side by side from row 7: A in columns 1 to 5, B in 7 to 11, C in 13 to 17. Each
// is closed by its own total directly under its last patient, so the totals need not share a row.
TEST_F(GemoSvodTest, ThreeLists) {
    GeneratorRun all = run(25, 4, 0);
    std::unique_ptr<Workbook> made = MakeGemoSvod(all);
    ASSERT_TRUE(made);
    auto book = fixture.readBack(*made);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(),
              QStringLiteral("Областная больница местное+иногороднее население"));
    // Both ends of the period are written out even when they are the same month.
    EXPECT_EQ(s.cell(3, 1).text(), QStringLiteral("За период: Октябрь - Октябрь 2025г."));
    // The October price, once per service.
    EXPECT_EQ(sheetRow(s, 7, 1, 5), QStringLiteral("1|Иванов И.И|02.03.1960|3|16500"));
    // Three services at the October price of 5500 make 16500. The September price would give
    // 15000, and taking both price rows for each service would double the count to 6.
    EXPECT_EQ(sheetRow(s, 8, 1, 5), QStringLiteral("ИТОГО|||3|16500"));
    // The total is a live formula with relative references, so its range must match the length of
    // the list. With one patient it starts and ends at the row just above.
    EXPECT_EQ(s.cell(8, 4).formulaR1C1(), QStringLiteral("=SUM(R[-1]C:R[-1]C)"));
    EXPECT_TRUE(s.cell(8, 1).isMerged());
    // Петров is in list B because his round-the-clock stay in the same institution has the same
    // admission and discharge dates. His two services cost 2 x 5500 = 11000.
    EXPECT_EQ(sheetRow(s, 7, 7, 11), QStringLiteral("1|Петров П.П|01.01.1970|2|11000"));
    EXPECT_EQ(sheetRow(s, 8, 7, 11), QStringLiteral("ИТОГО|||2|11000"));
    // A stay elsewhere or with another discharge is no simultaneous stay.
    EXPECT_EQ(sheetRow(s, 7, 13, 17), QStringLiteral("1|Кузнецова М.|01.01.1990|1|5500"));
    // Сидоров comes second although his case was inserted before that of Кузнецова, so the rows do
    // not follow the order of insertion. The names also show the two short forms: "С.С" with a
    // patronymic and "М." without one.
    EXPECT_EQ(sheetRow(s, 8, 13, 17), QStringLiteral("2|Сидоров С.С|01.01.1980|1|5500"));
    EXPECT_EQ(sheetRow(s, 9, 13, 17), QStringLiteral("ИТОГО|||2|11000"));
    // List A ended with its total in row 8, so this cell stays empty even though list C reaches
    // down to row 9.
    EXPECT_EQ(s.cell(9, 1).text(), QString());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(GemoSvodTest, PopulationChoice) {
    GeneratorRun local = run(25, 4, 1);
    // The book made here is destroyed at the end of this statement, so the checks must use the one
    // that readBack returns.
    auto book = fixture.readBack(*MakeGemoSvod(local));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(), QStringLiteral("Областная больница местное население"));
    // Without Кузнецова, Сидоров moves up to row 7 and the total of list C to row 8.
    EXPECT_EQ(s.cell(7, 14).text(), QStringLiteral("Сидоров С.С"));
    EXPECT_EQ(s.cell(8, 13).text(), QStringLiteral("ИТОГО"));

    GeneratorRun outside = run(25, 4, 2);
    auto other = fixture.readBack(*MakeGemoSvod(outside));
    Worksheet& o = other->sheet(1);
    EXPECT_EQ(o.cell(7, 1).text(), QString()); // list A untouched
    // Register 1001 has origin code 2 and not 1, and its patient is still taken as out-of-region.
    EXPECT_EQ(o.cell(7, 14).text(), QStringLiteral("Кузнецова М."));
}

TEST_F(GemoSvodTest, NothingToListSaysWhy) {
    // The two refusals differ. For institution 10 the script adds no register of care type 4, so
    // the message is about registers. Institution 27 does have register 1011 of care type 1, but
    // its one case has no services, so the message is about cases.
    GeneratorRun none = run(10, 4, 0);
    EXPECT_FALSE(MakeGemoSvod(none));
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(kNoGemoRegisters));
    GeneratorRun noServices = run(27, 1, 0);
    EXPECT_FALSE(MakeGemoSvod(noServices));
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(kNoGemoCases));
    // Zeros alone, even several with spaces around them, mean no standard, and so does a null
    // string. Zeros inside a longer code do not matter, as "st12.005" shows. This rule decides
    // between list A and the other two.
    EXPECT_FALSE(HasStandard(QStringLiteral(" 0000 ")));
    EXPECT_FALSE(HasStandard(QString()));
    EXPECT_TRUE(HasStandard(QStringLiteral("st12.005")));
}

} // namespace
