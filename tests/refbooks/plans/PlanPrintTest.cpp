#include "refbooks/plans/PlanPrint.h"

#include "core/data/RunState.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/PrintLayoutChecks.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace refbooks;
using platform::sheet::Workbook;

namespace {

// Institution 7, compulsory insurance: round-the-clock therapy twice (with
// and without the reserve flag) and surgery, and day care at home; a budget
// plan and another institution's plan that the print leaves out.
class PlanPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        year.run(
            "insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапевтические  ');"
            "insert into PROFIL (TIP_PROF, NAME) values (6, 'Хирургические');"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE, RY, SY, GY, KY, PG_RY, "
            "PG_GY, YEARMIDBED, YEARWORKBED, LONGTIMEILL) "
            "values (1, 7, 1, 1, 0, 5, 100, 0, 50, 0, 10, 3, 20, 330, 9.6);"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, NSZ, PROFILE, RY, PG_RY, YEARMIDBED, "
            "YEARWORKBED, LONGTIMEILL) values (2, 7, 1, 1, 1, 5, 10, 1, 2, 300, 10);"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, PG_RY, YEARMIDBED, "
            "YEARWORKBED, LONGTIMEILL) values (3, 7, 1, 1, 6, 40, 0, 5, 320, 8);"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, PG_RY, YEARMIDBED, "
            "YEARWORKBED, LONGTIMEILL) values (4, 7, 1, 3, 5, 30, 4, 3, 250, 7);"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) values (5, 7, 2, 1, 5, 99);"
            "insert into PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY) values (6, 8, 1, 1, 5, 99);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R, SUM_G) values (1, 1, 600, 1000);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R, SUM_G) values (1, 2, 400, 0);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R) values (2, 1, 150);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R) values (3, 1, 77);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R) values (4, 1, 100);"
            "insert into PLAN2MONTH (PLAN_IDX, N_MONTH, SUM_R) values (5, 1, 5000);"
            "insert into PISTAC (ID, LPU, TS, PIMONEYOUT) values (1, 7, 1, 1234.5);");
        core::runState().setExcelPath(testsupport::builtTemplates());
    }
    testsupport::YearDatabase year;
};

} // namespace

TEST_F(PlanPrintTest, BlocksTotalsAndHospitalReplacingCare) {
    const PlanPrintData data = loadPlanPrint(year.db(), 7, 1, QStringLiteral(" ГБ №1 "));
    ASSERT_EQ(data.lines.size(), 4);
    auto book = Workbook::openTemplate(core::runState().excelPath(), QStringLiteral("t36_14.xlt"));
    const int last = writePlanSheet(*book, data);
    auto& sheet = book->sheet(1);
    auto at = [&sheet](int row, int column) { return sheet.cell(row, column).value(); };
    auto num = [&sheet](int row, int column) { return sheet.cell(row, column).number(); };

    EXPECT_EQ(at(2, 1).toString(), "ГБ №1 плановые показатели по профилям");
    EXPECT_EQ(at(5, 2).toString(), "Круглосуточный стационар");
    // Planned costs in money's form, grouped by thousands.
    EXPECT_EQ(at(5, 1).toString(), QStringLiteral("План. затраты т.руб.:1\u00A0234.50"));
    // Therapy without the reserve flag: its own months only (1000 of level
    // Р over 10 hospitalisations, 1000 of level Г over 3).
    EXPECT_EQ(at(6, 1).toString(), "Терапевтические");
    EXPECT_EQ(num(6, 3), 10);
    EXPECT_EQ(num(6, 11), 150);
    EXPECT_EQ(num(6, 12), 1000);
    EXPECT_EQ(num(6, 14), 1000);
    EXPECT_EQ(num(6, 16), 2000);
    EXPECT_EQ(num(6, 17), 100);
    EXPECT_DOUBLE_EQ(num(6, 19), 333.33);
    EXPECT_EQ(num(6, 22), 10); // 9.6 as a whole number
    // The reserve row keeps its own 150 and is marked as such.
    EXPECT_EQ(at(7, 1).toString(), "Терапевтические (НСЗ)");
    EXPECT_EQ(num(7, 12), 150);
    EXPECT_EQ(at(8, 1).toString(), "Хирургические");
    // Surgery: no hospitalisations of level Р, so no average.
    EXPECT_EQ(num(8, 12), 77);
    EXPECT_EQ(num(8, 17), 0);
    // Block total: sums, averages from the sums.
    EXPECT_EQ(at(9, 1).toString(), "Итого:");
    EXPECT_EQ(num(9, 2), 27);
    EXPECT_EQ(num(9, 3), 11);
    EXPECT_DOUBLE_EQ(num(9, 12), 1227);
    EXPECT_DOUBLE_EQ(num(9, 17), 111.55); // 1227 / 11
    EXPECT_EQ(num(9, 21), 317);           // average bed work of the block
    // Care at home: head without planned costs, one row, total.
    EXPECT_EQ(at(10, 2).toString(), "Стационар на дому");
    EXPECT_EQ(at(10, 1).toString(), "План. затраты т.руб.:");
    EXPECT_EQ(num(11, 7), 30);
    EXPECT_EQ(num(12, 12), 100);
    // One empty row, then the hospital-replacing care (type 3 only).
    EXPECT_FALSE(at(13, 1).isValid() && !at(13, 1).toString().isEmpty());
    EXPECT_EQ(last, 14);
    EXPECT_EQ(at(14, 1).toString(), "Итого по СЗП: ");
    EXPECT_EQ(num(14, 7), 30);
    EXPECT_EQ(num(14, 17), 25);
    EXPECT_EQ(num(14, 21), 0);
}

TEST_F(PlanPrintTest, RoundTheClockOnlyGivesZeroHospitalReplacingTotal) {
    year.run("delete from PLANINDEX where TS = 3;");
    const PlanPrintData data = loadPlanPrint(year.db(), 7, 1, QStringLiteral("ГБ"));
    auto book = Workbook::openTemplate(core::runState().excelPath(), QStringLiteral("t36_14.xlt"));
    const int last = writePlanSheet(*book, data);
    auto& sheet = book->sheet(1);
    EXPECT_EQ(sheet.cell(last, 1).value().toString(), "Итого по СЗП: ");
    for (int column = 2; column <= 22; ++column) {
        EXPECT_EQ(sheet.cell(last, column).number(), 0) << column;
    }
}

// However many profiles a plan has (20 to 70 fill one to three landscape
// pages), its closing totals never stand alone on the last page.
TEST(PlanPrintPages, TotalsKeepTheRowsBeforeThem) {
    core::runState().setExcelPath(testsupport::builtTemplates());
    testsupport::TempDir folder;
    for (int lines = 20; lines <= 70; ++lines) {
        PlanPrintData data;
        data.institution = QStringLiteral("ГБ");
        for (int i = 0; i < lines; ++i) {
            PlanPrintLine line;
            line.careType = 1 + i % 2 * 2;
            line.profile = QStringLiteral("Профиль %1").arg(i);
            line.bedDays[0] = i;
            data.lines.append(line);
        }
        std::stable_sort(
            data.lines.begin(), data.lines.end(),
            [](const PlanPrintLine& a, const PlanPrintLine& b) { return a.careType < b.careType; });
        auto book =
            Workbook::openTemplate(core::runState().excelPath(), QStringLiteral("t36_14.xlt"));
        writePlanSheet(*book, data);
        const QString path = book->saveAs(folder.file(QStringLiteral("plan%1.xlsx").arg(lines)));
        EXPECT_EQ(testsupport::printLayoutFaults(path), QStringList()) << lines << " lines";
    }
}

// A block that fits a page prints whole, and the last page of a longer one
// holds its last profiles with its totals: after the round-the-clock care,
// the last block (care at home), short or long, never leaves its totals
// alone on a page, wherever the pages before it end.
TEST(PlanPrintPages, TheLastBlockKeepsItsTotalsWithItsProfiles) {
    core::runState().setExcelPath(testsupport::builtTemplates());
    testsupport::TempDir folder;
    const QRegularExpression rowBreaks(QStringLiteral("<rowBreaks.*</rowBreaks>"));
    const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
    constexpr int kShortBlock = 6;
    for (int before = 10; before <= 70; ++before) {
        for (const int inLast : {kShortBlock, before + 40}) {
            PlanPrintData data;
            data.institution = QStringLiteral("ГБ");
            for (int i = 0; i < before + inLast; ++i) {
                PlanPrintLine line;
                line.careType = i < before ? 1 : 3;
                line.profile = QStringLiteral("Профиль %1").arg(i);
                line.bedDays[0] = i;
                data.lines.append(line);
            }
            auto book =
                Workbook::openTemplate(core::runState().excelPath(), QStringLiteral("t36_14.xlt"));
            const int last = writePlanSheet(*book, data);
            const QString path = book->saveAs(folder.file(QStringLiteral("plan.xlsx")));
            const QString sheet = QString::fromUtf8(platform::sheet::package::readAll(path).value(
                QStringLiteral("xl/worksheets/sheet1.xml")));
            // The last block: its head, its profiles, its total, an empty row
            // and the total of the hospital-replacing care.
            const int head = last - inLast - 3;
            const int total = last - 2;
            const QString breaks = rowBreaks.match(sheet).captured(0);
            for (auto it = brk.globalMatch(breaks); it.hasNext();) {
                const int pageStart = it.next().captured(1).toInt() + 1;
                SCOPED_TRACE(QStringLiteral("%1 profiles, then %2: a page begins at row %3, the "
                                            "last block takes rows %4 to %5")
                                 .arg(before)
                                 .arg(inLast)
                                 .arg(pageStart)
                                 .arg(head)
                                 .arg(last)
                                 .toStdString());
                EXPECT_FALSE(pageStart > total - 2 && pageStart <= last);
                EXPECT_FALSE(inLast == kShortBlock && pageStart > head && pageStart <= last);
            }
        }
    }
}
