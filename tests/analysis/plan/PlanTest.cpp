// Bed-day plan execution: the years before 2010 by level РУ, ГУ, КУ into the
// grid, and from 2010 plan against paid care by level Р, С, Г, К straight
// into the workbook, on the two-institution fixture (AnalysisFixture.h)
// with monthly plans, a profile-99 plan line and a reserve-fund plan added.
#include "analysis/AnalysisFixture.h"

#include "analysis/grid/TemplateBlocks.h"
#include "analysis/plan/BedDayPlan.h"
#include "analysis/plan/PlanExecution.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

class PlanTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;
    QStringList memo;
    testsupport::TempDir dir;

    void exec(const QString& sql) { platform::fb::Query(fixture.db(), sql).exec(); }

    // Monthly plans of January to March: institution 1 profile 5 (5 Р
    // bed-days, 1 hospitalisation and 1000.00 a month), its profile-99 line
    // (2 Р bed-days and 100.25 a month) and a reserve-fund line of 100 Р
    // bed-days; institution 2 profile 5 with 20 Г bed-days in February.
    void addMonthlyPlans() {
        exec("update PLANINDEX set YEARMIDBED = 20 where ID = 1");
        exec("insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE) values (4, 1, 1, 1, 0, 99)");
        exec("insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE) values (5, 1, 1, 1, 1, 5)");
        int id = 1;
        for (int month = 1; month <= 3; ++month) {
            exec(
                QStringLiteral("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, PGR_M, SUM_R) "
                               "values (%1, 1, %2, 5, 1, 1000)")
                    .arg(id++)
                    .arg(month));
            exec(QStringLiteral("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M, SUM_R) "
                                "values (%1, 4, %2, 2, 100.25)")
                     .arg(id++)
                     .arg(month));
            exec(QStringLiteral("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, RY_M) "
                                "values (%1, 5, %2, 100)")
                     .arg(id++)
                     .arg(month));
        }
        exec("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, GY_M) values (100, 2, 2, 20)");
    }

    PlanExecutionOptions planOptions() {
        PlanExecutionOptions options;
        options.pass = AnalysisFixture::quarter();
        options.pass.marked = {1, 2};
        options.payments.oms = true;
        return options;
    }

    std::unique_ptr<platform::sheet::Workbook> runPlan(const PlanExecutionOptions& options,
                                                       int careKind) {
        auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                            QStringLiteral("t42_0315.xlt"));
        const bool ran = CalcPlanExecution(fixture.db(), options, careKind, *book,
                                           [this](const QString& line) { memo << line; });
        EXPECT_TRUE(ran);
        const QString saved = book->saveAs(dir.file(QStringLiteral("plan.xlsx")));
        return platform::sheet::Workbook::open(saved);
    }
};

TEST_F(PlanTest, TemplateByYearAndByDatabaseVersion) {
    const std::pair<int, const char*> years[] = {{2010, "t42.xlt"},
                                                 {2013, "t42.xlt"},
                                                 {2014, "t42_14.xlt"},
                                                 {2015, "t42_0315.xlt"},
                                                 {2024, "t42_0315.xlt"}};
    for (const auto& [year, name] : years) {
        EXPECT_EQ(PlanTemplateForYear(year), QString::fromLatin1(name)) << year;
    }
    const std::pair<const char*, const char*> versions[] = {
        {"ZrUpd!_2013.05.01_0000299", "t42.xlt"},
        {"ZrUpd!_2014.01.01_0000300", "t42_14.xlt"},
        {"ZrUpd!_2014.12.01_0000399", "t42_14.xlt"},
        {"ZrUpd!_2015.02.01_0000400", "t42_0315.xlt"},
        {"", "t42.xlt"}};
    for (const auto& [version, name] : versions) {
        EXPECT_EQ(PlanTemplateForVersion(QString::fromLatin1(version)), QString::fromLatin1(name))
            << version;
    }
}

TEST_F(PlanTest, PaymentSwitchesAndTitleText) {
    PlanPayments p;
    EXPECT_EQ(p.text(), QStringLiteral(" )"));
    p.oms = true;
    p.nszOms = true;
    p.rehab = true;
    EXPECT_EQ(p.text(), QStringLiteral(" (НСЗ(ОМС)+СМП+МР)"));
    EXPECT_EQ(p.dfOms(), 2);
    p.oms = false;
    EXPECT_EQ(p.dfOms(), 1);
    EXPECT_EQ(p.oplat1(), 1);
    EXPECT_EQ(p.dfVmp(), 0);
    p.budget = true;
    EXPECT_EQ(p.oplat2(), 2);
    p.nszVmp = true;
    EXPECT_EQ(p.oplat2(), 6);
    EXPECT_EQ(p.oplat3(), 7);
}

TEST_F(PlanTest, PlanExecutionBlocksFormulasAndProfile99) {
    addMonthlyPlans();
    auto book = runPlan(planOptions(), 1);
    platform::sheet::Worksheet& s = book->activeSheet();
    EXPECT_EQ(s.cell(1, 1).text(),
              QStringLiteral("Исполнение плана госпитализаций в разрезе профилей по уровням "
                             "оказания специализированной медицинской помощи (СМП)"));
    EXPECT_EQ(s.cell(4, 1).text(),
              QStringLiteral("ЦРБ Первая, круглосуточный стационар,  оказанная медицинская "
                             "помощь за период январь-март 2025, местные"));
    // Profile 5: 20 beds, 15 Р bed-days planned (the reserve line stays
    // out), 17 paid (10 + 7; the budget sheet and the out-of-region register
    // stay out), 2 cases counted once on their first sheets, 3000 against
    // 1700.
    EXPECT_EQ(sheetRow(s, 5, 1, 9), QStringLiteral("1|Терапевтические|20|15||||15|17"));
    EXPECT_EQ(s.cell(5, 14).number(), 17.0 * 100 / 15);
    EXPECT_EQ(sheetRow(s, 5, 15, 24), QStringLiteral("3||||3|2||||2"));
    EXPECT_EQ(s.cell(5, 26).number(), 3000.0);
    EXPECT_EQ(s.cell(5, 31).number(), 1700.0);
    // Rehabilitation (code 120) has fact and no plan; its number skips the
    // profile-99 line, which is not listed. Its only sheet is the second of
    // case 1000, so it counts no case.
    EXPECT_EQ(sheetRow(s, 6, 1, 7), QStringLiteral("3|Реабилитационные|||||"));
    EXPECT_EQ(s.cell(6, 9).text(), QStringLiteral("4"));
    EXPECT_EQ(s.cell(6, 20).text(), QString());
    EXPECT_EQ(s.cell(6, 31).number(), 400.0);
    // The totals carry the profile-99 plan.
    EXPECT_EQ(s.cell(7, 2).text(), QStringLiteral("Итого:"));
    EXPECT_EQ(s.cell(7, 4).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)+6"));
    EXPECT_EQ(s.cell(7, 4).number(), 21.0);
    EXPECT_EQ(s.cell(7, 26).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)+300.75"));
    EXPECT_EQ(s.cell(7, 9).formulaR1C1(), QStringLiteral("=SUM(R[-2]C:R[-1]C)"));
    EXPECT_EQ(s.cell(7, 8).formulaR1C1(), QStringLiteral("=SUM(RC[-4]:RC[-1])"));
    EXPECT_EQ(s.cell(7, 8).number(), 21.0);
    EXPECT_EQ(s.cell(7, 14).formulaR1C1(), QStringLiteral("=IF(RC[-6]=0,\"\",RC[-1]*100/RC[-6])"));
    EXPECT_EQ(s.cell(7, 35).number(), 2100.0);

    // Institution 2: 20 Г bed-days planned in February; paid Г 8, С 1, К 2.
    EXPECT_EQ(s.cell(9, 1).text().left(16), QStringLiteral("Больница Вторая,"));
    EXPECT_EQ(sheetRow(s, 10, 1, 13), QStringLiteral("1|Терапевтические||||20||20||1|8||9"));
    EXPECT_EQ(s.cell(10, 22).text(), QStringLiteral("1"));
    EXPECT_EQ(sheetRow(s, 11, 9, 13), QStringLiteral("|||2|2"));
    EXPECT_EQ(s.cell(11, 12).text(), QStringLiteral("2"));

    // Two institutions and no group box: the block of all chosen ones,
    // without the "ИТОГИ ПО ГРУППАМ:" line.
    EXPECT_EQ(s.cell(14, 1).text(),
              QStringLiteral("Все выбранные ЛПУ, круглосуточный стационар, январь-март 2025, "
                             "местные, суммы по профилям"));
    EXPECT_EQ(sheetRow(s, 15, 1, 13), QStringLiteral("1|Терапевтические|20|15||20||35|17|1|8||26"));
    EXPECT_EQ(s.cell(17, 4).number(), 21.0);
    EXPECT_EQ(s.cell(17, 13).number(), 32.0);
    EXPECT_TRUE(memo.contains(QStringLiteral(" начало расчета ЛПУ (ЦРБ Первая)")));
}

TEST_F(PlanTest, ReserveFundProfile99AloneAndDeductions) {
    addMonthlyPlans();
    exec("update STACION set SUM_MEE = 50 where ID_ILL = 1000");
    exec("update MTL set OCNCOST = -30 where ID = 5");
    PlanExecutionOptions options = planOptions();
    options.pass.marked = {1};
    options.payments.oms = false;
    options.payments.nszOms = true;
    options.selection = 1;
    options.withMee = true;
    auto book = runPlan(options, 1);
    platform::sheet::Worksheet& s = book->activeSheet();
    // Reserve cases only: institution 1 has the reserve plan line but no
    // reserve case, so no fact at all.
    EXPECT_EQ(sheetRow(s, 5, 1, 9), QStringLiteral("1|Терапевтические||300||||300|"));
    EXPECT_EQ(s.cell(6, 2).text(), QStringLiteral("Итого:"));
    // A single institution: its block only.
    EXPECT_EQ(s.cell(8, 1).text(), QString());

    // Ordinary cases, net of МЭК, with МЭЭ: the case's 50.00 comes off its
    // first sheet's row, and a negative sheet amount stays in the sums.
    options.payments.oms = true;
    options.payments.nszOms = false;
    exec("delete from PLAN2MONTH where PLAN_IDX = 1");
    book = runPlan(options, 1);
    platform::sheet::Worksheet& t = book->activeSheet();
    // Without its monthly plan, profile 5 comes after the profile-99 line
    // and is numbered by its place in the list.
    EXPECT_EQ(t.cell(5, 1).text(), QStringLiteral("2"));
    EXPECT_EQ(t.cell(5, 31).number(), 970.0);
    EXPECT_EQ(t.cell(5, 35).formulaR1C1(), QStringLiteral("=SUM(RC[-4]:RC[-1])-50"));
    EXPECT_EQ(t.cell(7, 35).formulaR1C1(), QStringLiteral("=SUM(RC[-4]:RC[-1])-50"));
    EXPECT_EQ(t.cell(7, 35).number(), 1320.0);

    // Day care (kind 5) for institution 2, whose only plan line there is
    // profile 99: the total holds the plan value, never a formula that
    // reaches its own row.
    exec("insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE) values (6, 2, 1, 2, 0, 99)");
    exec("insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, KY_M) values (200, 6, 1, 12)");
    options.pass.marked = {2};
    options.selection = 0;
    options.withMee = false;
    book = runPlan(options, 5);
    platform::sheet::Worksheet& d = book->activeSheet();
    EXPECT_TRUE(d.cell(1, 1).text().contains(QStringLiteral("стационаро-замещающей")));
    EXPECT_TRUE(d.cell(4, 1).text().startsWith(QStringLiteral("Больница Вторая, дневные "
                                                              "стационары,")));
    EXPECT_EQ(d.cell(5, 2).text(), QStringLiteral("Итого:"));
    EXPECT_FALSE(d.cell(5, 7).hasFormula());
    EXPECT_EQ(d.cell(5, 7).number(), 12.0);
    EXPECT_EQ(d.cell(5, 8).number(), 12.0);
}

TEST_F(PlanTest, NoInstitutionWritesNothing) {
    PlanExecutionOptions options = planOptions();
    options.pass.marked.clear();
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t42.xlt"));
    EXPECT_FALSE(CalcPlanExecution(fixture.db(), options, 1, *book, {}));
    EXPECT_EQ(book->activeSheet().cell(4, 1).text(), QString());
}

TEST_F(PlanTest, PlanOfThePeriodRoundsHalfToEvenWithThe2009Exceptions) {
    struct Case {
        qint64 yearly;
        int months;
        int year;
        int lpu;
        int profile;
        qint64 expected;
    } cases[] = {
        {30, 3, 2025, 1, 5, 8},    // 7.5
        {10, 3, 2025, 1, 5, 2},    // 2.5
        {60, 36, 2025, 1, 5, 180}, // monthly figures over three months
        {80, 3, 2009, 72, 5, 30},  // eight working months
        {90, 3, 2009, 29, 11, 30}, // nine for profile 11
        {90, 3, 2009, 29, 12, 22}, // 22.5
        {80, 3, 2010, 72, 5, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanOfPeriod(c.yearly, c.months, c.year, c.lpu, c.profile), c.expected)
            << c.yearly << " " << c.year << " " << c.lpu;
    }
}

TEST_F(PlanTest, BedDayPlanByLevelWithGroupsAndBedCounts) {
    exec("update PLANINDEX set YEARMIDBED = 20 where ID = 1");
    BedDayPlanOptions options;
    options.pass = AnalysisFixture::quarter();
    options.pass.groups.crb = true;
    options.pass.groups.wholeRegion = true;
    TextGrid grid(18, 3, 2, 2);
    PassOutput out{grid, [this](const QString& line) { memo << line; }, nullptr, {}, {}};
    CalcTS1(fixture.db(), fixture.lpus(), options, out, nullptr);

    // Institution 1 (level Р): registers 100 and 102 add up by profile. The
    // plan of the quarter is a quarter of 60, 30, 10, halves to even.
    EXPECT_EQ(grid.cell(0, 2),
              QStringLiteral("ЦРБ Первая, январь - март 2025, местные, по профилям"));
    EXPECT_EQ(rowText(grid, 3),
              QStringLiteral("1|Терапевтические|15|8|2|25|17|||17|68.00||17|||17|68.00|"));
    EXPECT_EQ(rowText(grid, 4), QStringLiteral("2|Реабилитационные|||||4|||4|||4|||4||"));
    EXPECT_EQ(rowText(grid, 5), QStringLiteral("|ВСЕГО|15|8|2|25|21|||21|84.00||21|||21|84.00|"));
    // Institution 2 (level Г): the sheet at level С is named and left out.
    EXPECT_EQ(rowText(grid, 8),
              QStringLiteral("1|Терапевтические||60||60||8||8|13.33|||8||8|13.33|"));
    EXPECT_EQ(rowText(grid, 9), QStringLiteral("2|Реабилитационные|||||||2|2|||||2|2||"));
    EXPECT_TRUE(memo.contains(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (С)")));
    // Group blocks: ЦРБ (institution 1), then the whole region.
    EXPECT_EQ(grid.cell(0, 12), QStringLiteral("ЦРБ, январь - март 2025, местные"));
    EXPECT_EQ(grid.cell(0, 17), QStringLiteral("Вся область, январь - март 2025, местные"));
    EXPECT_EQ(rowText(grid, 18),
              QStringLiteral("1|Терапевтические|15|68|2|85|17|8||25|29.41||17|8||25|29.41|"));
    EXPECT_EQ(rowText(grid, 19), QStringLiteral("2|Реабилитационные|||||4||2|6|||4||2|6||"));
}

TEST_F(PlanTest, BedDayPlanIntensiveSharesAndTheBedCountColumn) {
    exec("update PLANINDEX set YEARMIDBED = 20 where ID = 1");
    exec("update MTL set INTENSIV = 5 where ID = 1");
    BedDayPlanOptions options;
    options.pass = AnalysisFixture::quarter();
    options.pass.groups.wholeRegion = true;
    TextGrid grid(18, 3, 2, 2);
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t1.xlt"));
    PassOutput out{grid, {}, book.get(), {}, {}};
    out.cursor.startRow = out.cursor.pasteRow = 7;
    PasteEmpty(*book, QStringLiteral("A1:A1"), out.cursor, 'R');
    BedCountRows beds;
    CalcTS1(fixture.db(), fixture.lpus(), options, out, &beds);
    // The only group box: the whole region's block gets the intensive
    // shares of its own intensive bed-days.
    EXPECT_EQ(grid.cell(11, 3), QStringLiteral("29.41"));
    EXPECT_EQ(grid.cell(11, 13), QStringLiteral("20.00"));
    EXPECT_EQ(grid.cell(17, 13), QStringLiteral("20.00"));
    EXPECT_EQ(grid.cell(11, 15), QStringLiteral("16.13"));

    platform::sheet::Worksheet& sheet = book->activeSheet();
    sheet.deleteRows(2, 6);
    AddBedCountColumn(*book, beds, 6);
    const QString saved = book->saveAs(dir.file(QStringLiteral("t1.xlsx")));
    auto back = platform::sheet::Workbook::open(saved);
    platform::sheet::Worksheet& s = back->activeSheet();
    EXPECT_EQ(s.cell(2, 3).text(), QStringLiteral("Количество коек"));
    EXPECT_EQ(s.cell(4, 1).text(),
              QStringLiteral("ЦРБ Первая, январь - март 2025, местные, по профилям"));
    EXPECT_EQ(sheetRow(s, 5, 1, 4), QStringLiteral("1|Терапевтические|20|15"));
    EXPECT_EQ(sheetRow(s, 6, 1, 3), QStringLiteral("2|Реабилитационные|"));
    EXPECT_EQ(sheetRow(s, 7, 2, 3), QStringLiteral("ВСЕГО|20"));
    EXPECT_EQ(sheetRow(s, 15, 1, 3), QStringLiteral("1|Терапевтические|20"));
}

} // namespace

namespace {

TEST_F(PlanTest, BedDayPlanByTheStandardsProfile) {
    exec("update MTL set KOD_MES = '0110001' where ID = 1");
    exec("update MTL set KOD_MES = '0120001' where ID = 5");
    exec("update MTL set KOD_MES = '0530001' where ID = 2");
    exec("insert into PROF_MES (TIP, PROF_MES) values (5, 5)");
    exec("insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) values (7, 1, 1, 1, 10, 120)");
    exec("insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) values (8, 1, 1, 1, 9, 48)");
    BedDayPlanOptions options;
    options.pass = AnalysisFixture::quarter();
    options.pass.marked = {1};
    options.byStandard = true;
    TextGrid grid(18, 3, 2, 2);
    PassOutput out{grid, [this](const QString& line) { memo << line; }, nullptr, {}, {}};
    CalcTS1(fixture.db(), fixture.lpus(), options, out, nullptr);
    EXPECT_EQ(
        grid.cell(0, 2),
        QStringLiteral("ЦРБ Первая, январь - март 2025, местные, по шифру профиля в коде МЭС"));
    // Profile 1 splits by age group, each with its own plan; a plan of 0
    // shows as 0.
    EXPECT_EQ(rowText(grid, 3),
              QStringLiteral("1|Терапия|30|0|0|30|10|||10|33.33||10|||10|33.33|"));
    EXPECT_EQ(rowText(grid, 4), QStringLiteral("2|Педиатрия|12|0|0|12|7|||7|58.33||7|||7|58.33|"));
    EXPECT_EQ(rowText(grid, 5),
              QStringLiteral("3|Терапевтические|15|8|2|25|4|||4|16.00||4|||4|16.00|"));
    EXPECT_EQ(rowText(grid, 6), QStringLiteral("|ВСЕГО|57|8|2|67|21|||21|31.34||21|||21|31.34|"));
}

} // namespace
