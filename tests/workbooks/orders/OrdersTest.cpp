// Municipal orders and the selection for order 230 on hand-made rows added
// to WorkbookFixture; every expected figure is worked out below.
#include "../WorkbookFixture.h"

#include "workbooks/orders/Insurers.h"
#include "workbooks/orders/Orders.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/RunScript.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Municipal orders of institution 3, round the clock:
//   plan row 1 (WorkbookFixture) by month: March 100 + 20 bed-days, 150000 +
//   50000; April 100, 200000; June 90 and 400 (0.4 thousand, not written);
//   December 50, 75000. Plan row 3 (another profile): April 10, 20000.
//   Plan row 4 is day care: its comment never shows for round the clock.
//   Billed: March (register 301 of the fixture) 1 bed-day, 1600; May
//   (register 600) 12 bed-days, 24000.
const char* const kMunicipal = R"(
INSERT INTO PISTAC (ID, LPU, TS, PIMEDHELP, PIMONEYOUT) VALUES (1, 3, 1, 1500, 2500.5);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) VALUES (3, 3, 1, 1, 30, 10);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) VALUES (4, 3, 1, 2, 5, 10);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, GY_M, SUM_R, SUM_G, COMMENTS) VALUES (1, 1, 3, 100, 20, 150000, 50000, 'Перенос с февраля');
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R, COMMENTS) VALUES (2, 1, 4, 100, 200000, 'Ремонт');
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R, COMMENTS) VALUES (3, 3, 4, 10, 20000, 'Второй профиль');
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R, COMMENTS) VALUES (4, 1, 6, 90, 400, 'Летний план');
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R) VALUES (5, 1, 12, 50, 75000);
INSERT INTO PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R, COMMENTS) VALUES (6, 4, 3, 5, 5000, 'Дневной');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (600, 3, 1, 1, '0', '01.05.2025', '31.05.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS) VALUES (6001, 600, 'Ершов', 'Илья', '01.01.1960', '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) VALUES (6001, 6001, 600, 1, 1, 12, 12, 24000);
)";

// Order 230, day care at the polyclinic, June and July:
//   10: June cases 7001, 7002 (2778; 7002 has two sheets), 7003 (2779), 7004
//       (2989), 7005 and 7006 (two other codes), 7007 (2778, budget sheet
//       only); July 7101 (2778), 7102 (2779), 7103, 7104 (2989), 7105
//       (other); register 702 of July is not accepted
//   25: a June register whose only case has a budget sheet
const char* const k230 = R"(
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (4, '2989', 'Третья СМО', 1137);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (700, 10, 2, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (701, 10, 2, 1, '0', '01.07.2025', '31.07.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (702, 10, 2, 1, '0', '01.07.2025', '31.07.2025', 0, 0);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (710, 25, 2, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7001, 700, '2778');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7002, 700, '2778');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7003, 700, '2779');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7004, 700, '2989');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7005, 700, '9999');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7006, 700, '1234');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7007, 700, '2778');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7101, 701, '2778');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7102, 701, '2779');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7103, 701, '2989');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7104, 701, '2989');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7105, 701, '5555');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7201, 702, '2778');
INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7301, 710, '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7001, 7001, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7002, 7002, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7012, 7002, 700, 2, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7003, 7003, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7004, 7004, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7005, 7005, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7006, 7006, 700, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7007, 7007, 700, 1, 2);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7101, 7101, 701, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7102, 7102, 701, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7103, 7103, 701, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7104, 7104, 701, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7105, 7105, 701, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7201, 7201, 702, 1, 1);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7301, 7301, 710, 1, 2);
)";

class OrdersTest : public GeneratorTest {
protected:
    OrdersTest() : GeneratorTest({kMunicipal, k230}) {}
};

TEST_F(OrdersTest, MunicipalOrderMonthsOfThePeriodAndThePlanTail) {
    auto book = generate(MakeMunOrder, fixture.run(26, 3, 3, 5));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(), QStringLiteral("за Март - Май 2025г."));
    EXPECT_EQ(sheetRow(s, 7, 1, 3), QStringLiteral("ЦРБ Третья|1500|2500.5"));
    // March from column R: plan, billed, their shares, the comments.
    EXPECT_EQ(sheetRow(s, 7, 18, 21), QStringLiteral("120|200|1|1.6"));
    EXPECT_EQ(s.cell(7, 22).formulaR1C1(), QStringLiteral("=IF(RC[-3]=0,\"\",RC[-1]*100/RC[-3])"));
    EXPECT_NEAR(s.cell(7, 22).number(), 0.8, 1e-9);
    EXPECT_NEAR(s.cell(7, 23).number(), 100.0 / 120, 1e-9);
    EXPECT_EQ(s.cell(7, 24).text(), QStringLiteral("Перенос с февраля; "));
    // April: two plan rows, their comments joined.
    EXPECT_EQ(sheetRow(s, 7, 25, 28), QStringLiteral("110|220|0|0"));
    EXPECT_EQ(s.cell(7, 31).text(), QStringLiteral("Ремонт; Второй профиль; "));
    EXPECT_EQ(sheetRow(s, 7, 32, 35), QStringLiteral("0|0|12|24"));
    EXPECT_EQ(sheetRow(s, 7, 36, 37), QStringLiteral("|")); // no plan: no share
    // The tail: June's plan, its money below 0.5 thousand left out, and
    // December; no billed figures.
    EXPECT_EQ(sheetRow(s, 7, 39, 42), QStringLiteral("90|||"));
    EXPECT_EQ(s.cell(7, 45).text(), QStringLiteral("Летний план; "));
    EXPECT_EQ(sheetRow(s, 7, 81, 84), QStringLiteral("50|75||"));
    EXPECT_EQ(s.cell(7, 43).text(), QString());
    // The year adds the twelve months.
    EXPECT_EQ(sheetRow(s, 7, 88, 91), QStringLiteral("370|495|13|25.6"));
    EXPECT_EQ(s.cell(7, 10).text(), QString()); // January lies before the period

    // The total row sums the months of the period and the year only.
    EXPECT_EQ(s.cell(8, 1).text(), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(s.cell(8, 2).formulaR1C1(), QStringLiteral("=SUM(R[-1]C:R[-1]C)"));
    EXPECT_EQ(sheetRow(s, 8, 18, 21), QStringLiteral("120|200|1|1.6"));
    EXPECT_EQ(sheetRow(s, 8, 32, 35), QStringLiteral("0|0|12|24"));
    EXPECT_FALSE(s.cell(8, 39).hasFormula());
    EXPECT_FALSE(s.cell(8, 11).hasFormula());
    EXPECT_EQ(s.cell(8, 88).number(), 370);
    EXPECT_TRUE(s.cell(8, 93).format().font.bold);
    EXPECT_NE(s.cell(8, 93).format().right, platform::sheet::LineStyle::None);
    EXPECT_EQ(s.cell(9, 1).text(), QString());
    // One format per column, whatever the figure: bed-days whole, money
    // with kopecks, shares with two decimals.
    for (const int row : {7, 8}) {
        for (const int column : {2, 18, 20, 88, 90}) {
            EXPECT_EQ(s.cell(row, column).format().numberFormat, QStringLiteral("#,##0"));
        }
        for (const int column : {3, 19, 21, 89, 91}) {
            EXPECT_EQ(s.cell(row, column).format().numberFormat, QStringLiteral("#,##0.00"));
        }
        for (const int column : {22, 23, 92, 93}) {
            EXPECT_EQ(s.cell(row, column).format().numberFormat, QStringLiteral("0.00"));
        }
    }
}

TEST_F(OrdersTest, MunicipalOrderFollowsTheCareTypeOfEachRun) {
    // Day care: only plan row 4 and its comment; the run before leaves no
    // condition behind.
    GeneratorRun day = fixture.run(26, 3, 3, 3);
    day.context.analysisCareType = 2;
    auto book = generate(MakeMunOrder, day);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(sheetRow(s, 7, 18, 21), QStringLiteral("5|5|0|0"));
    EXPECT_EQ(s.cell(7, 24).text(), QStringLiteral("Дневной; "));
    auto again = generate(MakeMunOrder, fixture.run(26, 3, 3, 3));
    EXPECT_EQ(again->sheet(1).cell(7, 24).text(), QStringLiteral("Перенос с февраля; "));
}

// Register 799 of institution code 99, which the book lacks: April's 5
// bed-days and 3000 on a row named by the code, and in the total.
TEST_F(OrdersTest, MunicipalOrderCountsAnInstitutionMissingFromTheBook) {
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (799, 99, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN) VALUES (7991, 799);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (7991, 7991, 799, 1, 1, 5, 3000);
)"));
    auto book = generate(MakeMunOrder, fixture.run(26, 3, 3, 5));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(8, 1).text(), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)"));
    EXPECT_EQ(sheetRow(s, 8, 25, 28), QStringLiteral("0|0|5|3"));
    EXPECT_EQ(s.cell(9, 1).text(), QStringLiteral("ИТОГО:"));
    EXPECT_EQ(sheetRow(s, 9, 25, 28), QStringLiteral("110|220|5|3"));
}

TEST_F(OrdersTest, EmptyResultsTotalZero) {
    GeneratorRun home = fixture.run(26, 3, 3, 5);
    home.context.analysisCareType = 3;
    auto book = generate(MakeMunOrder, home);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(7, 1).text(), QStringLiteral("ИТОГО:"));
    for (int c : {2, 3, 18, 88}) {
        EXPECT_FALSE(s.cell(7, c).hasFormula()) << c;
        EXPECT_EQ(s.cell(7, c).text(), QStringLiteral("0")) << c;
    }

    GeneratorRun none = fixture.run(29, 3, 11, 12);
    none.context.analysisCareType = 2;
    auto order = generate(MakeOrder230, none);
    Worksheet& o = order->sheet(1);
    EXPECT_EQ(o.cell(7, 1).text(), QStringLiteral("ИТОГО"));
    EXPECT_FALSE(o.cell(7, 2).hasFormula());
    EXPECT_EQ(sheetRow(o, 7, 2, 3), QStringLiteral("0|0"));
    EXPECT_EQ(o.cell(7, 53).text(), QStringLiteral("0"));
}

TEST_F(OrdersTest, Order230CountsCasesPerMonthAndInsurer) {
    GeneratorRun run = fixture.run(29, 3, 6, 7);
    run.context.analysisCareType = 2;
    auto book = generate(MakeOrder230, run);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(),
              QStringLiteral("За период: Июнь - Июль 2025. Тип стационара: При поликлинике"));
    EXPECT_TRUE(
        s.range(QStringLiteral("A3")).text().startsWith(QStringLiteral("По состоянию на: ")));
    // The insurers by their short names over every month and the totals.
    EXPECT_EQ(sheetRow(s, 6, 22, 25), QStringLiteral("Первая СМО|Вторая СМО|Третья СМО|Прочие"));
    EXPECT_EQ(s.cell(6, 52).text(), QStringLiteral("Третья СМО"));
    EXPECT_EQ(s.cell(7, 1).text(), QStringLiteral("Больница Десятая"));
    EXPECT_EQ(sheetRow(s, 7, 2, 21), QStringLiteral("|||||||||||||||||||"));
    EXPECT_EQ(sheetRow(s, 7, 22, 25), QStringLiteral("2|1|1|2"));
    EXPECT_EQ(sheetRow(s, 7, 26, 29), QStringLiteral("1|1|2|1"));
    EXPECT_EQ(sheetRow(s, 7, 50, 53), QStringLiteral("3|2|3|3"));
    // An institution whose cases have no insurance sheet: its name only.
    EXPECT_EQ(s.cell(8, 1).text(), QStringLiteral("Областная больница"));
    EXPECT_EQ(sheetRow(s, 8, 2, 53).remove(u'|'), QString());
    EXPECT_EQ(s.cell(9, 1).text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(s.cell(9, 22).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    EXPECT_EQ(sheetRow(s, 9, 50, 53), QStringLiteral("3|2|3|3"));
    EXPECT_TRUE(s.cell(9, 53).format().font.bold);
}

TEST_F(OrdersTest, Order230CountsAnInstitutionMissingFromTheBook) {
    // Register 790 of institution code 99, which the book lacks: a June
    // case of 2778, after the institutions of Order230CountsCasesPerMonth.
    for (const char* sql :
         {"INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) VALUES (790, 99, 2, 1, '0', '01.06.2025', '30.06.2025', 1, 1)",
          "INSERT INTO STACION (ID_ILL, REPN, POLIS) VALUES (7901, 790, '2778')",
          "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) VALUES (7901, 7901, 790, 1, 1)"}) {
        platform::fb::Query(fixture.db(), QString::fromUtf8(sql)).exec();
    }
    GeneratorRun run = fixture.run(29, 3, 6, 7);
    run.context.analysisCareType = 2;
    auto book = generate(MakeOrder230, run);
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(9, 1).text(), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)"));
    EXPECT_EQ(sheetRow(s, 9, 22, 25), QStringLiteral("1|||"));
    EXPECT_EQ(s.cell(10, 1).text(), QStringLiteral("ИТОГО"));
    EXPECT_EQ(sheetRow(s, 10, 50, 53), QStringLiteral("4|2|3|3"));
}

TEST(InsurersTest, ShortNamesOrCodes) {
    const std::array<QString, 3> names{QStringLiteral("Первая"), QStringLiteral("Вторая"),
                                       QStringLiteral("Третья")};
    EXPECT_EQ(InsurerText(names, QStringLiteral("2778")), QStringLiteral("Первая"));
    EXPECT_EQ(InsurerText(names, QStringLiteral("2989 ")), QStringLiteral("Третья"));
    EXPECT_EQ(InsurerText(names, QStringLiteral("4040")), QStringLiteral("Иногор."));
    EXPECT_EQ(MunOrderMonthColumn(1, 1), QStringLiteral("H"));
    EXPECT_EQ(MunOrderMonthColumn(12, 2), QStringLiteral("CH"));
    EXPECT_EQ(MunOrderMonthColumn(13, 1), QStringLiteral("CN"));
    EXPECT_EQ(MunOrderMonthColumn(14, 1), QString());
}

} // namespace
