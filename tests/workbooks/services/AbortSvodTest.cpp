// Abortions in August and September 2025 on hand-made cases added to
// WorkbookFixture:
//   800 (institution 3, local, August): 8001 two sheets O02.1 1000 and O02.0
//       500; 8002 O04.5 2000; 8003 O03.9 700; 8004 O06 300 with a МЭК sum of
//       0; 8007 O08 50
//   801 (institution 9, out-of-region, September): 8005 O05.1 400 and O07 100
//   802 (institution 10, not accepted): 8006 O04 999
#include "../WorkbookFixture.h"

#include "support/RunScript.h"
#include "workbooks/services/AbortSvod.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// SUM_MEK is 0 for 8004 and left empty for the other cases, which separates "has a sum, even zero"
// from "has none". Case 8005 has two sheets with different codes, so one case can add to two rows
// of the book.
const char* const kCases = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (800, 3, 1, 1, '0', '01.08.2025', '31.08.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (801, 9, 2, 1, '1', '01.09.2025', '30.09.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (802, 10, 1, 1, '0', '01.08.2025', '31.08.2025', 1, 0);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8001, 800);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8002, 800);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8003, 800);
INSERT INTO STACION (ID_ILL, REPN, SUM_MEK) VALUES (8004, 800, 0);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8007, 800);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8005, 801);
INSERT INTO STACION (ID_ILL, REPN) VALUES (8006, 802);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8001, 8001, 800, 1, 1, 'O02.1', 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8011, 8001, 800, 2, 1, 'O02.0', 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8002, 8002, 800, 1, 1, 'O04.5', 2000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8003, 8003, 800, 1, 1, 'O03.9', 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8004, 8004, 800, 1, 1, 'O06', 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8007, 8007, 800, 1, 1, 'O08', 50);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8005, 8005, 801, 1, 1, 'O05.1', 400);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8015, 8005, 801, 2, 1, 'O07', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (8006, 8006, 802, 1, 1, 'O04', 999);
)";

class AbortSvodTest : public ::testing::Test {
protected:
    // Runs for every test, after the members below have been built, so the cases are in the
    // database before a test makes its book.
    AbortSvodTest() { testsupport::runScript(fixture.db(), QString::fromUtf8(kCases)); }

    // Rows 9 to 12 and 14 as "count cost" pairs.
    QString figures(bool local, bool outside, QStringList lpus = {}) {
        // August to September covers both accepted registers. The institution 3 given here does
        // not filter: institution 9 is counted too unless selectedLpus names others, and an empty
        // list means no restriction.
        GeneratorRun run = fixture.run(128, 3, 8, 9);
        run.options.cbMest = local;
        run.options.cbInog = outside;
        run.selectedLpus = lpus;
        std::unique_ptr<Workbook> made = MakeAbortSvod(run);
        // A refused run is turned into the text "none", so a test can compare it like any other
        // result.
        if (!made) {
            return QStringLiteral("none");
        }
        auto book = fixture.readBack(*made);
        Worksheet& s = book->sheet(1);
        // EXPECT is needed here, since the fatal ASSERT macros of GoogleTest cannot be used in a
        // function that returns a value.
        EXPECT_EQ(s.range(QStringLiteral("A4")).text(), QStringLiteral("Август - Сентябрь 2025"));
        QStringList out;
        // Row 13 is skipped because it holds the template's total, which has its own test.
        for (int row : {9, 10, 11, 12, 14}) {
            out << sheetRow(s, row, 4, 5);
        }
        return out.join(u' ');
    }

    // Scope refers to dialogs and so has to be declared after it, to be destroyed first.
    WorkbookFixture fixture;
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope{dialogs};
};

TEST_F(AbortSvodTest, EachCodeAndEachChoiceOfPatients) {
    // O02 once with both sheets' cost; O03 and O08 nowhere; the МЭК case
    // and the register not accepted left out.
    EXPECT_EQ(figures(true, true), QStringLiteral("1|1500 1|2000 0|0 1|400 1|100"));
    // Register 801 drops out, and rows 12 and 14 then show zeros and not blanks. This result and
    // the next add up to the one for both boxes.
    EXPECT_EQ(figures(true, false), QStringLiteral("1|1500 1|2000 0|0 0|0 0|0"));
    EXPECT_EQ(figures(false, true), QStringLiteral("0|0 0|0 0|0 1|400 1|100"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AbortSvodTest, NeitherBoxIsRefused) {
    // No book is made when neither local nor out-of-region patients are chosen; the user gets a
    // message in its place.
    EXPECT_EQ(figures(false, false), QStringLiteral("none"));
    EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(kNoPatientsChosen));
}

TEST_F(AbortSvodTest, ChosenInstitutionsOnly) {
    // Institution 9 has register 801 alone, so its two sheets give 400 in row 12 and 100 in row
    // 14.
    EXPECT_EQ(figures(true, true, {QStringLiteral("9")}),
              QStringLiteral("0|0 0|0 0|0 1|400 1|100"));
    // Choosing institution 10 does not bring in its unaccepted register 802. If it did, the O04
    // figures would be 2 and 2999 instead of 1 and 2000.
    EXPECT_EQ(figures(true, true, {QStringLiteral("3"), QStringLiteral("10")}),
              QStringLiteral("1|1500 1|2000 0|0 0|0 0|0"));
}

TEST_F(AbortSvodTest, TheTemplateTotalsItsFourRows) {
    GeneratorRun run = fixture.run(128, 3, 8, 9);
    run.options.cbMest = run.options.cbInog = true;
    std::unique_ptr<Workbook> made = MakeAbortSvod(run);
    auto book = fixture.readBack(*made);
    // Rows 9 to 12 give 1 + 1 + 0 + 1 = 3 cases and 1500 + 2000 + 0 + 400 = 3900. Row 14 lies
    // below the total and its 100 is not part of it.
    EXPECT_EQ(sheetRow(book->sheet(1), 13, 4, 5), QStringLiteral("3|3900"));
}

} // namespace
