// The code-list matcher on every item shape, and the summary by group on a
// small year whose figures are worked out by hand below.
#include "workbooks/ksgsum/KsgSummary.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

struct MatchCase {
    const char* code;
    const char* list;
    bool covered;
};

TEST(MkbListMatch, EveryItemShape) {
    QString longList;
    for (int k = 0; k < 99; ++k) {
        longList += QStringLiteral("B%1,").arg(k, 2, 10, QLatin1Char('0'));
    }
    longList += QStringLiteral("C44.1"); // far beyond 255 characters
    const MatchCase cases[] = {
        // the code: "*" and "+" dropped, 7 characters cut to 6
        {"A17.0*", "A17.0", true},
        {"A17.0+", "A17.0", true},
        {"S72.001", "S72.00", true},
        {"S72.001", "S72.001,X00", false},
        {"S72.001", "S72.001", true}, // the whole list is the code: not cut
        // a category with its sub-codes
        {"K35", "K35", true},
        {"K35.8", "K35", true},
        {"K35.81", "K35", true},
        {"K36", "K35", false},
        {"K35.8", "K3", false},
        // "A00.": itself and its category; "A00.1": itself and one more digit
        {"A00", "A00.", true},
        {"A00.1", "A00.", false},
        {"A00.1", "A00.1", true},
        {"A00.12", "A00.1", true},
        {"A00", "A00.1", false},
        {"A00.12", "A00.12", true},
        {"A00.1", "A00.12", false},
        // ranges of categories
        {"A05.1", "A00-A09", true},
        {"A09.25", "A00-A09", true},
        {"A00", "A00-A09", true},
        {"B05", "A00-A09", false},
        {"A05", "A00-B09", false},
        {"A05", "A09-A00", false},
        // "A00.1-A05": the first sub-code and its siblings, the categories up to A05
        {"A00.1", "A00.1-A05", true},
        {"A00.3", "A00.1-A05", true},
        {"A03.22", "A00.1-A05", true},
        {"A05.9", "A00-A05.3", true},
        {"A06", "A00.1-A05", false},
        // "A00-A05.3": the first category whole, the last sub-code's digits up to 3
        {"A00.7", "A00-A05.3", true},
        {"A05.31", "A00-A05.3", true},
        {"A06.1", "A00-A05.3", false},
        {"A03", "A00-A05.3", true},
        // "A00.1-A00.5": sub-codes within one category
        {"A00.3", "A00.1-A00.5", true},
        {"A00.35", "A00.1-A00.5", true},
        {"A00.6", "A00.1-A00.5", false},
        // "A00.1-A05.3" across categories
        {"A00.15", "A00.1-A05.3", true},
        {"A03.2", "A00.1-A05.3", true},
        {"A06", "A00.1-A05.3", false},
        // two-digit sub-codes; below 10 also with one digit
        {"A00.12", "A00.10-A00.15", true},
        {"A00.16", "A00.10-A00.15", false},
        {"A00.5", "A00.05-A00.12", true},
        {"A00.05", "A00.05-A00.12", true},
        {"A00.13", "A00.05-A00.12", false},
        // "F10.0-F19.9" reads "F10-F19.9"
        {"F15", "F10.0-F19.9", true},
        {"F15.2", "F10.0-F19.9", true},
        {"F20", "F10.0-F19.9", false},
        // items as they stand: a blank belongs to the item, case counts
        {"B01", "A00, B01", false},
        {"A00", "A00, B01", true},
        {"A00", " A00 ,B01", false},
        {"B01", " A00 ,B01", true},
        {"A00", "a00", false},
        {"A00", ",,A00", true},
        // a malformed range covers nothing and the list goes on
        {"A10", "AXX-A09,A1Y.1-A05,A10", true},
        {"A05", "AXX-A09", false},
        {"C44.1", "LONG", true},
    };
    for (const MatchCase& c : cases) {
        const QString list = qstrcmp(c.list, "LONG") == 0 ? longList : QString::fromUtf8(c.list);
        EXPECT_EQ(MkbListMatch(QString::fromUtf8(c.code), list), c.covered)
            << c.code << " in " << qPrintable(list.left(40));
    }
}

// Groups with an open cost: the surgical twin of A00-A09 has the lower id,
// so only the stable order puts it after its group; K35 has only a closed
// cost and B00 none, so neither is a line of the summary.
constexpr const char* kYear = R"(
INSERT INTO LPU (ID, NAME, UROV) VALUES (3, 'ЦРБ Третья', 'Р');
INSERT INTO LPU (ID, NAME, UROV) VALUES (9, 'Больница Девятая', 'Г');
INSERT INTO KSG (ID, CODE, NAME, OPERAT) VALUES (1, 'A00-A09', 'Инфекции (опер.)', 1);
INSERT INTO KSG (ID, CODE, NAME, OPERAT) VALUES (2, 'A00-A09', 'Инфекции', 0);
INSERT INTO KSG (ID, CODE, NAME, OPERAT) VALUES (3, 'J18', 'Пневмония', NULL);
INSERT INTO KSG (ID, CODE, NAME, OPERAT) VALUES (4, 'K35', 'Аппендицит', 0);
INSERT INTO KSG (ID, CODE, NAME, OPERAT) VALUES (5, 'B00', 'Герпес', 0);
INSERT INTO KSG_COST (ID, KSG_ID, COST, DATEFROM) VALUES (1, 1, 100, '01.01.2025');
INSERT INTO KSG_COST (ID, KSG_ID, COST, DATEFROM) VALUES (2, 2, 100, '01.01.2025');
INSERT INTO KSG_COST (ID, KSG_ID, COST, DATEFROM) VALUES (3, 3, 100, '01.01.2025');
INSERT INTO KSG_COST (ID, KSG_ID, COST, DATEFROM, DATETO) VALUES (4, 4, 100, '01.01.2025', '31.12.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (2, 9, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (3, 3, 2, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (11, 1, 'А');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (12, 1, 'Б');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (13, 1, 'В');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (14, 1, 'Г');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (15, 1, 'Д');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (16, 1, 'Е');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (21, 2, 'Ж');
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (31, 3, 'З');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (1, 11, 1, 1, 1, 0, 1, 1, 'A05.1', 10, 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (2, 12, 1, 1, 1, 0, 4, 1, 'A01', 4, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (3, 13, 1, 1, 1, 0, 1, 4, 'J18.0', 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (4, 13, 1, 2, 1, 0, 1, 1, 'J18.1', 2, 200.5);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (5, 14, 1, 1, 1, 0, 1, 1, 'Z99', 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (6, 15, 1, 1, 1, 0, 1, 2, 'J18.0', 50, 5000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (7, 16, 1, 1, 1, 1, 1, 1, 'J18.0', 70, 7000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (8, 21, 2, 1, 1, 0, 1, 1, 'J18.9', 8, 800);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, VIDMTL, STAN_OBSL, STAN_LECEN, STAC_DIAG, KD, COST_TRP) VALUES (9, 31, 3, 1, 1, 0, 1, 1, 'J18.9', 9, 900);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (1, 12, 1, 1, 'A16.1');
)";

class KsgSummaryTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir dir;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};

    void SetUp() override { year.run(QString::fromUtf8(kYear)); }

    GeneratorRun run(int fromMonth, int toMonth, bool allLpu) {
        GeneratorRun r(year.db());
        r.context.analysisNumber = 40;
        r.context.periodStart = QDate(2025, fromMonth, 1);
        r.context.periodEnd = QDate(2025, toMonth, 1).addMonths(1).addDays(-1);
        r.options.fromText = QStringLiteral("Февраль");
        r.options.toText = QStringLiteral("Март");
        r.options.cbAllLpu = allLpu;
        r.workYear = 2025;
        r.excelPath = testsupport::builtTemplates();
        r.lpuId = 3;
        r.lpuName = QStringLiteral("ЦРБ Третья ");
        return r;
    }
    std::unique_ptr<platform::sheet::Workbook> readBack(platform::sheet::Workbook& book) {
        return platform::sheet::Workbook::open(book.saveAs(dir.file(QStringLiteral("ksg.xlsx"))));
    }
};

QString rowText(platform::sheet::Worksheet& s, int row) {
    QStringList cells;
    for (int c = 1; c <= 6; ++c) {
        cells << s.cell(row, c).text();
    }
    return cells.join(u'|');
}

TEST_F(KsgSummaryTest, CountsSheetsByGroupAndMovesOperatedCasesToTheTwin) {
    GeneratorRun r = run(2, 3, false);
    auto made = MakeKsgSvod(r);
    ASSERT_TRUE(made);
    auto book = readBack(*made);
    platform::sheet::Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(), QStringLiteral("ЦРБ Третья"));
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(),
              QStringLiteral("За период: Февраль - Март 2025г."));
    // A05.1 (no operation) in the group; A01 (operated) in its twin; J18.0
    // and J18.1 in J18: 8 bed-days, 800.50, 4 a sheet. Z99 matches nothing;
    // the partly treated sheet, the other kind of sheet, the other
    // institution and the day-care register are not read.
    EXPECT_EQ(rowText(s, 7), QStringLiteral("1|A00-A09|1|10|1000|10"));
    EXPECT_EQ(rowText(s, 8), QStringLiteral("2|A00-A09 (хирургическое вмешательство)|1|4|500|4"));
    EXPECT_EQ(rowText(s, 9), QStringLiteral("3|J18|2|8|800.5|4"));
    EXPECT_EQ(s.cell(10, 2).text(), QStringLiteral("Итого"));
    EXPECT_EQ(s.cell(10, 3).formula(), QStringLiteral("=SUM(C7:C9)"));
    EXPECT_EQ(s.cell(10, 3).number(), 4);
    EXPECT_EQ(s.cell(10, 4).number(), 22);
    EXPECT_DOUBLE_EQ(s.cell(10, 5).number(), 2300.5);
    EXPECT_TRUE(s.cell(10, 6).text().isEmpty()); // the average is not totalled
    EXPECT_EQ(r.talk.notices().size(), 1u);
}

TEST_F(KsgSummaryTest, AllInstitutions) {
    GeneratorRun r = run(2, 2, true);
    auto made = MakeKsgSvod(r);
    ASSERT_TRUE(made);
    platform::sheet::Worksheet& s = made->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A2")).text(), QStringLiteral("Все ЛПУ"));
    // J18 gets the sheet of institution 9 too: 3 sheets, 16 bed-days.
    EXPECT_EQ(s.cell(9, 3).number(), 3);
    EXPECT_EQ(s.cell(9, 4).number(), 16);
    EXPECT_DOUBLE_EQ(s.cell(9, 5).number(), 1600.5);
    EXPECT_DOUBLE_EQ(s.cell(9, 6).number(), 16.0 / 3);
}

TEST_F(KsgSummaryTest, NoSheetIsAWarningAndNoWorkbook) {
    GeneratorRun r = run(5, 6, true);
    EXPECT_FALSE(MakeKsgSvod(r));
    ASSERT_EQ(r.talk.notices().size(), 1u);
    EXPECT_EQ(r.talk.notices().front().text,
              QStringLiteral("За выбранный период не принято ни одного отчета"));
}

} // namespace
