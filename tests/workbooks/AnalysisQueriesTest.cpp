#include "workbooks/funding/Modernisation.h"
#include "workbooks/orders/Orders.h"
#include "workbooks/statutory/Order146.h"

#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

using platform::fb::Query;

namespace {

// Two institutions: 1 has a round-the-clock local register in March with
// two cases (insurers 2778 and 2779; the second a child) and an accepted
// day-care register of a patient of another region; 2 a local day-care
// register in February; register 503 is not accepted and never counts.
const char* const kFixture =
    "insert into LPU (ID, NAME, IN_TRAINIG) values (1, 'Больница А', 1);"
    "insert into LPU (ID, NAME) values (2, 'Больница Б');"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (500, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (501, 1, 2, 1, '1', '01.03.2025', '31.03.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (502, 2, 4, 1, '0', '01.02.2025', '28.02.2025', 1, 1);"
    "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) "
    "values (503, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 0);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5000, 500, '2778', 40);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5001, 500, '2779', 10);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5010, 501, '2778', 30);"
    "insert into STACION (ID_ILL, REPN, POLIS, VOZRAST) values (5030, 503, '2778', 40);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9000, 5000, 500, 1, 1, 10, 100, 50, 20);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9001, 5000, 500, 2, 1, 2, 0, 0, 0);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_ZIZAD_COST, "
    "MOD_TRAIN_COST) values (9002, 5001, 500, 1, 1, 7, 70, 30, 5);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS) values (9003, 5010, 501, 1, 1, 4);"
    "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, MOD_FFOMS_COST, MOD_TRAIN_COST) "
    "values (9005, 5030, 503, 1, 1, 99, 999, 999)";

class AnalysisQueriesTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
};

} // namespace

TEST_F(AnalysisQueriesTest, GiveTheFixturesFigures) {
    year.run(kFixture);
    const QDate from(2025, 1, 1), to(2025, 12, 31);

    // Institutions with accepted round-the-clock ОМС registers: only 1.
    Query lpuList(year.db(), QString::fromUtf8(workbooks::list_lpu));
    lpuList.setParam("ts", 1);
    lpuList.setParam("pDB", from);
    lpuList.setParam("pDE", to);
    lpuList.setParam("oplat", 1);
    auto lpus = lpuList.open();
    ASSERT_EQ(lpus.rowCount(), 1);
    EXPECT_EQ(lpus.integer(0, "lpu"), 1);

    // March, one case per insurer; case 5000's two sheets count once.
    Query q230(year.db(), QString::fromUtf8(workbooks::q230));
    q230.setParam("lpu", 1);
    q230.setParam("ts", 1);
    q230.setParam("pDB", from);
    q230.setParam("pDE", to);
    auto cases = q230.open();
    ASSERT_EQ(cases.rowCount(), 2);
    EXPECT_EQ(cases.integer(0, "months"), 3);
    EXPECT_EQ(cases.integer(0, "CNT") + cases.integer(1, "CNT"), 2);

    // Sheets with modernisation money: 9000 (insurer 2778) and 9002 (2779);
    // only one of the two groups has a child.
    Query svodM(year.db(), QString::fromUtf8(workbooks::svodMAges));
    svodM.setParam("pDB", from);
    svodM.setParam("pDE", to);
    auto svod = svodM.open();
    ASSERT_EQ(svod.rowCount(), 2);
    EXPECT_EQ(svod.text(0, "polis"), "2778");
    EXPECT_EQ(svod.integer(0, "kdoms"), 10);
    EXPECT_EQ(svod.number(1, "ffoms"), 70);
    EXPECT_EQ((svod.integer(0, "cnt_d") > 0) + (svod.integer(1, "cnt_d") > 0), 1);

    // Retraining money of local patients of institutions in training:
    // 20 (2778) and 5 (2779); the child's part is the 5 and its 7 days.
    Query mod2per(year.db(), QString::fromUtf8(workbooks::mod2perAges));
    mod2per.setParam("pDB", from);
    mod2per.setParam("pDE", to);
    auto training = mod2per.open();
    ASSERT_EQ(training.rowCount(), 2);
    EXPECT_EQ(training.number(0, "train") + training.number(1, "train"), 25);
    EXPECT_EQ(training.number(0, "train_d") + training.number(1, "train_d"), 5);
    EXPECT_EQ(training.integer(0, "kdoms_d") + training.integer(1, "kdoms_d"), 7);

    // The procedure queries answer with the columns the workbooks read.
    Query mod_vol(year.db(), QString::fromUtf8(workbooks::mod_vol));
    mod_vol.setParam("lpu", 1);
    mod_vol.setParam("db", from);
    mod_vol.setParam("de", to);
    auto volumes = mod_vol.open();
    ASSERT_EQ(volumes.rowCount(), 1);
    EXPECT_EQ(volumes.integer(0, "KD"), 17);
    EXPECT_EQ(volumes.integer(0, "KD_CHILD"), 7);
    Query new_modern(year.db(), QString::fromUtf8(workbooks::new_modern));
    new_modern.setParam("ts", 1);
    new_modern.setParam("pdb", from);
    new_modern.setParam("pde", to);
    EXPECT_EQ(new_modern.open().integer(0, "TRQ_KD_D"), 7);
    Query orderSvod(year.db(), QString::fromUtf8(workbooks::ORDER146_SVOD));
    orderSvod.setParam("mon", 3);
    orderSvod.setParam("inogor1", "0");
    orderSvod.setParam("inogor2", "1");
    auto order = orderSvod.open();
    ASSERT_EQ(order.rowCount(), 1);
    EXPECT_EQ(order.integer(0, "KD"), 19);    // 10 + 2 + 7 round the clock
    EXPECT_EQ(order.integer(0, "KD_SPD"), 4); // the day-care patient
    EXPECT_GE(order.columnIndex("COST_SPST_ALL"), 0);
}
