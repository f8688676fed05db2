// The single-channel summary on the rows of WorkbookFixture.h with their
// single-channel money set below; the workbook saved and read back.
#include "../WorkbookFixture.h"
#include "support/RunScript.h"

#include "workbooks/funding/SingleChannel.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// Territorial-programme cost and single-channel money of the fixture's
// sheets; institution 9 gets a register of other regions' patients for day
// care at a hospital whose sheet has money but no paid bed-day.
const char* const kOnechRows = R"(
UPDATE MTL SET COST_TRP = 900, ONECH_COST = 100 WHERE ID = 1;
UPDATE MTL SET COST_TRP = 400, ONECH_COST = 50 WHERE ID = 2;
UPDATE MTL SET COST_TRP = 0, ONECH_COST = 25 WHERE ID = 3;
UPDATE MTL SET COST_TRP = 600, ONECH_COST = 0 WHERE ID = 4;
UPDATE MTL SET COST_TRP = 160, ONECH_COST = 16 WHERE ID = 7;
UPDATE MTL SET COST_TRP = 300, ONECH_COST = 30 WHERE ID = 91;
UPDATE MTL SET COST_TRP = 200, ONECH_COST = 20 WHERE ID = 92;
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (910, 9, 4, 1, '1', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (9101, 910, 'Иванов', 'Ян', '9999');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, COST_TRP, ONECH_COST) VALUES (9101, 9101, 910, 1, 1, 0, 0, 0, 70);
)";

class SingleChannelTest : public ::testing::Test {
protected:
    SingleChannelTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kOnechRows)); }

    std::unique_ptr<Workbook> generate(GeneratorRun run) {
        return fixture.generate(MakeOnechSvod, run);
    }
    GeneratorRun run(int fromMonth, int toMonth, int rgIng) {
        GeneratorRun r = fixture.run(36, 3, fromMonth, toMonth);
        r.options.rgIng = rgIng;
        return r;
    }

    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

TEST(SingleChannelOrigins, PairsOfTheChoice) {
    EXPECT_EQ(OriginPair(0), std::make_pair(QStringLiteral("0"), QStringLiteral("1")));
    EXPECT_EQ(OriginPair(1), std::make_pair(QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_EQ(OriginPair(2), std::make_pair(QStringLiteral("1"), QStringLiteral("1")));
}

TEST_F(SingleChannelTest, BothSheetsRowTotalsEqualTheirParts) {
    auto book = generate(run(1, 3, 0));
    ASSERT_TRUE(book);
    Worksheet& all = book->sheet(QStringLiteral("ОБЩИЙ"));
    EXPECT_EQ(all.cell(2, 1).text(), QStringLiteral("За период: Январь - Март 2025. "));
    // Institution 3: sheets 1, 2, 3 (no bed-days), 4 and 7: 9 + 5 + 7 + 1
    // paid days, 900 + 400 + 600 + 160 and 100 + 50 + 25 + 16.
    EXPECT_EQ(sheetRow(all, 7, 1, 14), QStringLiteral("ЦРБ Третья|22|2060|191||||||||||191"));
    // Institution 9: its own insured at the polyclinic (91, 92), and the
    // other regions' sheet with money but no bed-day: the 70 stays visible
    // and the row's total is the sum of what it shows.
    EXPECT_EQ(sheetRow(all, 8, 1, 14),
              QStringLiteral("Больница Девятая||||6|500|50|||70|6|500|120|120"));
    // Institution 27: round-the-clock bed-days without any amount.
    EXPECT_EQ(sheetRow(all, 9, 1, 14), QStringLiteral("Госпиталь ветеранов|32||||||||||||0"));
    EXPECT_EQ(sheetRow(all, 10, 1, 14),
              QStringLiteral("ИТОГО|54|2060|191|6|500|50|0|0|70|6|500|120|311"));
    EXPECT_EQ(all.cell(10, 14).formulaR1C1(), QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    EXPECT_TRUE(all.cell(10, 1).format().font.bold);

    // Day care by kind: institution 9 only; at the polyclinic (B:J) its own
    // insured, at the hospital (T:AB) the other regions' 70.
    Worksheet& day = book->sheet(QStringLiteral("СЗП"));
    EXPECT_EQ(sheetRow(day, 7, 1, 10), QStringLiteral("Больница Девятая|6|500|50||||6|500|50"));
    EXPECT_EQ(sheetRow(day, 7, 20, 28), QStringLiteral("|||||70|0|0|70"));
    EXPECT_EQ(sheetRow(day, 8, 1, 4), QStringLiteral("ИТОГО|6|500|50"));
}

TEST_F(SingleChannelTest, AnInstitutionMissingFromTheBookHasItsRowsInBothSheets) {
    // Register 990 of institution code 99, which the institution book
    // lacks: March, local, day care at the polyclinic, 3 paid days, 30 and 3.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (990, 99, 2, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, POLIS) VALUES (9901, 990, 'Ясенев', 'Ян', '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, COST_TRP, ONECH_COST) VALUES (9901, 9901, 990, 1, 1, 3, 3, 30, 3);
)"));
    auto book = generate(run(1, 3, 0));
    ASSERT_TRUE(book);
    const QString caption = QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)");
    // After the three rows of BothSheetsRowTotalsEqualTheirParts; the total
    // takes it in.
    Worksheet& all = book->sheet(QStringLiteral("ОБЩИЙ"));
    EXPECT_EQ(sheetRow(all, 10, 1, 14), caption + QStringLiteral("||||3|30|3||||3|30|3|3"));
    EXPECT_EQ(sheetRow(all, 11, 1, 14),
              QStringLiteral("ИТОГО|54|2060|191|9|530|53|0|0|70|9|530|123|314"));
    Worksheet& day = book->sheet(QStringLiteral("СЗП"));
    EXPECT_EQ(sheetRow(day, 8, 1, 10), caption + QStringLiteral("|3|30|3||||3|30|3"));
    EXPECT_EQ(sheetRow(day, 9, 1, 4), QStringLiteral("ИТОГО|9|530|53"));
}

TEST_F(SingleChannelTest, OriginChoiceAndEmptySecondSheet) {
    // Local patients only, January to February: institutions 3 (sheets 1 to
    // 4) and 27; no day care, so the second sheet has its total row at row
    // 7 with zeros instead of a sum over itself.
    auto book = generate(run(1, 2, 1));
    ASSERT_TRUE(book);
    Worksheet& all = book->sheet(QStringLiteral("ОБЩИЙ"));
    EXPECT_EQ(sheetRow(all, 7, 1, 4), QStringLiteral("ЦРБ Третья|21|1900|175"));
    EXPECT_EQ(sheetRow(all, 9, 1, 2), QStringLiteral("ИТОГО|53"));
    Worksheet& day = book->sheet(QStringLiteral("СЗП"));
    EXPECT_EQ(sheetRow(day, 7, 1, 4), QStringLiteral("ИТОГО|0|0|0"));
    EXPECT_EQ(day.cell(7, 28).text(), QStringLiteral("0"));
    EXPECT_FALSE(day.cell(7, 2).hasFormula());
}

TEST_F(SingleChannelTest, NoDataSaysSoWithoutAWorkbook) {
    GeneratorRun r = run(11, 12, 0);
    EXPECT_FALSE(MakeOnechSvod(r));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromUtf8(kNoOnechData));
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Внимание"));
}

} // namespace
