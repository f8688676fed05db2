// Volumes and costs on a small year whose figures are worked out by hand:
// institution 9 (place 1) has local patients of the second insurer only,
// 3 (place 2) local patients of all three insurers, a reserve-fund case, a
// МЭК case, a case whose staged services begin at stage 2 and an
// out-of-region patient; 10 (place 4) out-of-region patients only.
#include "workbooks/funding/VolumesCosts.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Worksheet;

namespace {

constexpr const char* kYear = R"(
INSERT INTO LPU (ID, NAME, UROV, NPP) VALUES (3, 'ЦРБ Третья', 'Р', 2);
INSERT INTO LPU (ID, NAME, UROV, NPP) VALUES (9, 'Больница Девятая', 'Г', 1);
INSERT INTO LPU (ID, NAME, UROV, NPP) VALUES (10, 'Больница Десятая', 'Г', 4);
INSERT INTO LPU (ID, NAME, UROV, NPP) VALUES (11, 'Больница без данных', 'Г', 3);
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (1, '2778', 'Первая СМО', 1137);
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (2, '2779', 'Вторая СМО', 1137);
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (3, '2989', 'Третья СМО', 1137);
INSERT INTO STAGE_KSG (ID, KSG, USLUG, STAGE, DATEBEG) VALUES (1, 7, 'B01', 2, '01.01.2025');
INSERT INTO KSG16_GROUP (ID, KSG_ID, USLUG, DBEG) VALUES (1, 7, 'B01', '01.01.2025');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (2, 3, 1, 1, '1', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (3, 10, 1, 1, '1', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (4, 9, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (5, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 0);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (6, 3, 2, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (101, 1, '2778', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (102, 1, '2779', '10.02.2025', NULL, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (103, 1, '2989', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (104, 1, '2779', '10.02.2025', 0, 10);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (105, 1, '2778', '10.02.2025', 1, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (106, 1, '2778', '15.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (201, 2, '9999', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (301, 3, '9999', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (401, 4, '2779', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (501, 5, '2778', '10.02.2025', 0, NULL);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (601, 6, '2778', '10.02.2025', 0, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST, MOD_FFOMS_COST, ONECH_COST) VALUES (1, 101, 1, 1, 1, 10, 1000, 100, 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (2, 102, 1, 1, 1, 5, 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (3, 103, 1, 1, 1, 2, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (4, 104, 1, 1, 1, 7, 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (5, 105, 1, 1, 1, 1, 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (6, 106, 1, 1, 1, 4, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (7, 201, 2, 1, 1, 3, 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (8, 301, 3, 1, 1, 4, 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (9, 401, 4, 1, 1, 6, 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (10, 401, 4, 2, 1, 2, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (11, 501, 5, 1, 1, 50, 5000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (12, 601, 6, 1, 1, 9, 90);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, USLUG) VALUES (1, 106, 1, 1, 'B01');
)";

class VolumesCostsTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir dir;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};

    void SetUp() override { year.run(QString::fromUtf8(kYear)); }

    // February 2025; "ОМС (кроме НСЗ)" ticked.
    GeneratorRun run(int number, int careItem) {
        GeneratorRun r(year.db());
        r.context.analysisNumber = number;
        r.context.periodStart = QDate(2025, 2, 1);
        r.context.periodEnd = QDate(2025, 2, 28);
        r.context.analysisCareType = careItem + 1;
        r.options.fromText = r.options.toText = QStringLiteral("Февраль");
        r.options.cbOplat[0] = true;
        r.workYear = 2025;
        r.excelPath = testsupport::builtTemplates();
        return r;
    }
    std::unique_ptr<platform::sheet::Workbook> make(GeneratorRun r) {
        auto made = MakeVolCost(r);
        EXPECT_TRUE(made);
        return made ? platform::sheet::Workbook::open(
                          made->saveAs(dir.file(QStringLiteral("volumes.xlsx"))))
                    : nullptr;
    }
};

// A row from A to Q as texts.
QString line(Worksheet& s, int row) {
    QStringList cells;
    for (int c = 1; c <= 17; ++c) {
        cells << s.cell(row, c).text();
    }
    return cells.join(u'|');
}

TEST_F(VolumesCostsTest, SixSheetsSplitByOriginAndInsurer) {
    auto book = make(run(24, 0));
    ASSERT_EQ(book->sheetCount(), 6);
    QStringList names;
    for (int k = 1; k <= 6; ++k) {
        names << book->sheet(k).name();
    }
    EXPECT_EQ(names.join(u';'), QStringLiteral("Все;Местные;Все(МЭК);Местные(МЭК);"
                                               "Предъявлено (Все);Предъявлено (Мест.)"));

    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.range(QStringLiteral("A4")).text(),
              QStringLiteral("Период: Февраль - Февраль 2025"));
    EXPECT_EQ(all.range(QStringLiteral("A5")).text(),
              QStringLiteral("Тип стационара: круглосуточный стационар (СМП)"));
    EXPECT_EQ(all.range(QStringLiteral("C7")).text(), QStringLiteral("Койко-дней к оплате"));
    // Institution 9: one case of two sheets, all local.
    EXPECT_EQ(line(all, 9),
              QStringLiteral("1|Больница Девятая|8|0|8|1|0|1|800|0|800|800|0|800|0|0|0"));
    // Institution 3 without the МЭК case and the reserve-fund case: local
    // 101, 102, 103 and 106 (106 starts at stage 2: no case counted), 201
    // from another region. 101: 1000 less 100 federal money, 50 single-channel.
    EXPECT_EQ(line(all, 10),
              QStringLiteral("2|ЦРБ Третья|21|3|24|3|1|4|2000|300|2300|1950|300|2250|50|0|50"));
    // Place 3 has no data: its row keeps its place, hidden.
    EXPECT_TRUE(all.isRowHidden(11));
    EXPECT_FALSE(all.isRowHidden(10));
    // Out-of-region patients only, last in the list: zeros in the local
    // columns, the totals in the out-of-region ones.
    EXPECT_EQ(line(all, 12),
              QStringLiteral("4|Больница Десятая|0|4|4|0|1|1|0|400|400|0|400|400|0|0|0"));
    EXPECT_EQ(all.cell(13, 2).text(), QStringLiteral("Всего:"));
    EXPECT_EQ(all.cell(13, 3).formula(), QStringLiteral("=SUM(C9:C12)"));
    EXPECT_EQ(all.cell(13, 5).number(), 36);
    EXPECT_EQ(all.cell(13, 11).number(), 3500);

    // Local patients by insurer: 101 and 106 of the first insurer, 102 of
    // the second; the third insurer's 103 has no columns. Institution 9 has
    // patients of the second insurer only.
    Worksheet& local = book->sheet(2);
    EXPECT_EQ(local.cell(8, 3).text(), QStringLiteral("Первая СМО"));
    EXPECT_EQ(local.cell(8, 16).text(), QStringLiteral("Вторая СМО"));
    EXPECT_EQ(line(local, 9),
              QStringLiteral("1|Больница Девятая|0|8|8|0|1|1|0|800|800|0|800|800|0|0|0"));
    EXPECT_EQ(line(local, 10),
              QStringLiteral("2|ЦРБ Третья|14|5|21|1|1|3|1300|500|2000|1250|500|1950|50|0|50"));
    EXPECT_EQ(local.cell(11, 2).text(), QStringLiteral("Всего:"));
    EXPECT_EQ(local.cell(11, 4).number(), 13); // numeric cells: the SUM counts them

    // Only the МЭК case 104 (second insurer).
    Worksheet& mek = book->sheet(4);
    EXPECT_TRUE(mek.isRowHidden(9));
    EXPECT_EQ(line(mek, 10), QStringLiteral("2|ЦРБ Третья|0|7|7|0|1|1|0|700|700|0|700|700|0|0|0"));

    // Everything presented: 104 joins 3's figures.
    Worksheet& presented = book->sheet(5);
    EXPECT_EQ(presented.cell(10, 5).number(), 31);
    EXPECT_EQ(presented.cell(10, 8).number(), 5);
}

// Register 7 of institution code 99, which the book lacks: a local case of
// the first insurer, 3 days and 300, on a row named by the code below the
// numbered ones, and in the totals.
TEST_F(VolumesCostsTest, AnInstitutionMissingFromTheBookHasItsRow) {
    year.run(QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (7, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, POLIS, OUT_STAC, DOPFOND, SUM_MEK) VALUES (701, 7, '2778', '10.02.2025', 0, NULL);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) VALUES (13, 701, 7, 1, 1, 3, 300);
)"));
    auto book = make(run(24, 0));
    const QString row99 =
        QStringLiteral("0|ЛПУ 99 (нет в справочнике ЛПУ)|3|0|3|1|0|1|300|0|300|300|0|300|0|0|0");
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(line(all, 13), row99);
    EXPECT_EQ(all.cell(14, 5).number(), 39);
    // By insurer: the first insurer's columns.
    EXPECT_EQ(line(book->sheet(2), 11), row99);
}

TEST_F(VolumesCostsTest, ReserveFundBoxesSelectFlaggedCases) {
    GeneratorRun r = run(24, 0);
    r.options.cbOplat[0] = false;
    r.options.cbOplat[3] = true; // "НСЗ (ОМС)" alone: case 105
    auto book = make(std::move(r));
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.cell(10, 5).number(), 1);
    EXPECT_TRUE(all.isRowHidden(9));
    EXPECT_EQ(all.range(QStringLiteral("A5")).text(),
              QStringLiteral("Тип стационара: круглосуточный стационар (НСЗ)"));

    GeneratorRun both = run(24, 0);
    both.options.cbOplat[3] = true; // both boxes: every payment-1 case
    auto everyBook = make(std::move(both));
    EXPECT_EQ(everyBook->sheet(1).cell(10, 5).number(), 25);
}

TEST_F(VolumesCostsTest, DayCareOfEveryKindAndEmptyResults) {
    // Analysis 50 reads the day-care register whatever the care group shows.
    auto book = make(run(50, 0));
    Worksheet& all = book->sheet(1);
    EXPECT_EQ(all.range(QStringLiteral("A5")).text(),
              QStringLiteral("По стационарно-замещающей терапии (СМП)"));
    EXPECT_EQ(all.range(QStringLiteral("C7")).text(), QStringLiteral("Пациенто-дней к оплате"));
    EXPECT_EQ(line(all, 10), QStringLiteral("2|ЦРБ Третья|9|0|9|1|0|1|90|0|90|90|0|90|0|0|0"));

    // No register of the chosen kind: headings and a total row of zeros.
    auto none = make(run(24, 3));
    Worksheet& empty = none->sheet(1);
    EXPECT_EQ(empty.range(QStringLiteral("C7")).text(), QStringLiteral("Пациенто-дней к оплате"));
    EXPECT_EQ(empty.cell(9, 2).text(), QStringLiteral("Всего:"));
    EXPECT_EQ(line(empty, 9), QStringLiteral("|Всего:|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
}

TEST_F(VolumesCostsTest, MoneyIsWrittenInWholeKopecks) {
    // 292738.09 + 0.9 is 292738.99000000005 in binary arithmetic.
    year.run(QStringLiteral("UPDATE MTL SET OCNCOST = 292738.09 WHERE ID = 9;"
                            "UPDATE MTL SET OCNCOST = 0.9 WHERE ID = 10;"));
    auto book = make(run(24, 0));
    EXPECT_EQ(book->sheet(1).cell(9, 9).number(), 292738.99);
}

TEST_F(VolumesCostsTest, NoPaymentSourceTickedIsRefusedWithoutABook) {
    GeneratorRun r = run(24, 0);
    r.options.cbOplat[0] = false;
    EXPECT_FALSE(MakeVolCost(r));
    EXPECT_EQ(r.talk.lastText(), QStringLiteral("Отметьте хотя бы один источник оплаты, по "
                                                "которому требуется произвести расчет"));
}

TEST(VolCostOptions, SuffixAndPayment) {
    AnalysisOptions o;
    EXPECT_EQ(VolCostSuffix(o), QStringLiteral(" )"));
    for (bool& box : o.cbOplat) {
        box = true;
    }
    EXPECT_EQ(VolCostSuffix(o), QStringLiteral(" (НСЗ+СМП+ВМП+МР)"));
    const VolCostPayment all = VolCostPaymentOf(o);
    EXPECT_EQ(all.oplat1 + all.oplat2 + all.oplat3, 1 + 6 + 7);
    EXPECT_EQ(all.dopFondOms, 2);
    EXPECT_EQ(all.dopFondVmp, 2);
    AnalysisOptions reserveVmp;
    reserveVmp.cbOplat[4] = true; // "НСЗ (ВМП)" alone
    const VolCostPayment p = VolCostPaymentOf(reserveVmp);
    EXPECT_EQ(p.oplat1, 0);
    EXPECT_EQ(p.oplat2, 6);
    EXPECT_EQ(p.dopFondVmp, 1);
}

} // namespace
