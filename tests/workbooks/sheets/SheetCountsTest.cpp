// Cases by number of sheets on a hand-made year.
#include "workbooks/sheets/SheetCounts.h"
#include "workbooks/sheets/FormCMTL.h"

#include "../WorkbookFixture.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// January 2025, ОМС registers:
//   100 institution 3, round-the-clock: cases 1 to 6 with 1 to 6 ОМС
//       sheets, case 7 with three sheets of which the middle one is paid
//       from the budget
//   101 institution 9, round-the-clock: case 8 with one sheet
//   102 institution 3, day care: case 9 with two sheets
//   103 institution 3, a budget register: case 10, never counted
QString rows() {
    // The script starts with fixed institutions and registers; the cases and their sheets are
    // appended in loops, since what matters to the tests is how many sheets a case has and who
    // pays for each.
    QString script = R"(
insert into LPU (ID, NAME) values (3, 'ЦРБ Третья');
insert into LPU (ID, NAME) values (9, 'Больница Девятая');
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (100, 3, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (101, 9, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (102, 3, 2, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (103, 3, 1, 2, '0', '01.01.2025', '31.01.2025', 1, 1);
)";
    // Sheet identifiers run on through all cases, so the counter lives outside the lambda and is
    // captured by reference.
    int id = 0;
    // Adds one case and a sheet for every entry of payments. The entry becomes the sheet's payment
    // source and its position, counted from 1, the sheet number: {1, 2, 1} gives sheets 1 to 3
    // with the second one paid from the budget.
    const auto sheetsOf = [&script, &id](int idIll, int repn, QList<int> payments) {
        script += QStringLiteral("insert into STACION (ID_ILL, REPN) values (%1, %2);\n")
                      .arg(idIll)
                      .arg(repn);
        for (int n = 0; n < payments.size(); ++n) {
            script += QStringLiteral("insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values "
                                     "(%1, %2, %3, %4, %5);\n")
                          .arg(++id)
                          .arg(idIll)
                          .arg(repn)
                          .arg(n + 1)
                          .arg(payments.at(n));
        }
    };
    for (int k = 1; k <= 6; ++k) {
        // Round brackets matter here: QList<int>(k, 1) is k sheets of source 1, while braces would
        // make a list of the two values k and 1.
        sheetsOf(k, 100, QList<int>(k, 1));
    }
    sheetsOf(7, 100, {1, 2, 1});
    sheetsOf(8, 101, {1});
    sheetsOf(9, 102, {1, 1});
    // Two budget sheets in a budget register. They must stay out of the budget count too, which
    // goes by the register as well as by the sheet.
    sheetsOf(10, 103, {2, 2});
    return script;
}

// Gives the tests a data module on the rows above and two helpers: options() builds a valid
// January request, and grid() runs the count and turns the result into text lines. The window test
// uses the same data through the form.
class SheetCountsTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        // The run state and the settings of shown workbooks are shared by the process, so they are
        // set anew before each test.
        core::ResetRunState();
        core::runState().setWorkYear(2025);
        core::runState().switchPayMode(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        openDataModule(rows());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
    }

    // Round-the-clock care alone by default; the second flag adds day care.
    SheetCountOptions options(SheetPayment payment,
                              std::array<bool, 4> kinds = {true, false, false, false}) {
        SheetCountOptions o;
        o.fromMonth = o.toMonth = 1;
        o.fromTitle = o.toTitle = QStringLiteral("Январь");
        o.workYear = 2025;
        o.payMode = 1;
        o.careKinds = kinds;
        o.payment = payment;
        return o;
    }

    // Each line reads: institution, then four pairs of case count and share in percent, for one,
    // two, three, and four or more sheets.
    QStringList grid(const SheetCountOptions& o) {
        QStringList lines;
        for (const QStringList& row : SheetCountGrid(CountCasesBySheets(zr->MainSDB(), o))) {
            lines << row.join(u'|');
        }
        return lines;
    }
};

// Shares are percentages with at most two decimals and no trailing zeros. An exact half goes to
// the even digit: 1/32 is 3.125 and becomes 3.12, while 3/32 is 9.375 and becomes 9.38. A zero sum
// gives "0" instead of a division by zero.
TEST(SheetCountRules, SharesRoundHalvesToEven) {
    const struct {
        qint64 value, sum;
        const char* text;
    } cases[] = {{1, 7, "14.29"}, {3, 7, "42.86"}, {1, 8, "12.5"}, {1, 1, "100"},
                 {1, 32, "3.12"}, {3, 32, "9.38"}, {0, 5, "0"},    {0, 0, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShareText(c.value, c.sum), c.text) << c.value << "/" << c.sum;
    }
}

// Shares are taken from the institution's own cases. Institution 3 has seven: case 1 with one
// sheet, 2 and 7 with two, 3 with three, and 4 to 6 with more, so one case is 1/7 or 14.29. The
// total line recomputes its shares from the summed counts, 2 of 8 being 25, and does not add up
// percentages. An institution without a matching case, such as 9 under the budget choice, gets no
// line.
TEST_F(SheetCountsTest, CasesWithExactlyKSheetsInThePaymentSet) {
    // ОМС: cases 4, 5 and 6 are three cases with four sheets or more, not
    // six sheets; case 7 has two ОМС sheets.
    EXPECT_EQ(
        grid(options(SheetPayment::Oms)),
        (QStringList{"ЦРБ Третья|1|14.29|2|28.57|1|14.29|3|42.86",
                     "Больница Девятая|1|100|0|0|0|0|0|0", "Итого:|2|25|2|25|1|12.5|3|37.5"}));
    // ОМС and budget: case 7 has three sheets.
    EXPECT_EQ(grid(options(SheetPayment::OmsAndBudget)).first(),
              "ЦРБ Третья|1|14.29|1|14.29|2|28.57|3|42.86");
    // Budget: only case 7's middle sheet, still in an ОМС register.
    EXPECT_EQ(grid(options(SheetPayment::Budget)),
              (QStringList{"ЦРБ Третья|1|100|0|0|0|0|0|0", "Итого:|1|100|0|0|0|0|0|0"}));
    // Day care too: case 9 joins the two-sheet cases.
    EXPECT_EQ(grid(options(SheetPayment::Oms, {true, true, false, false})).first(),
              "ЦРБ Третья|1|12.5|3|37.5|1|12.5|3|37.5");
    // A month without registers: no rows at all.
    SheetCountOptions february = options(SheetPayment::Oms);
    february.fromMonth = february.toMonth = 2;
    // The total line is left out as well, so a caller can take an empty grid as no data.
    EXPECT_TRUE(grid(february).isEmpty());
}

TEST_F(SheetCountsTest, OptionsAreCheckedBeforeRunning) {
    // Each entry spoils one field of a valid request. With toMonth at 1, setting fromMonth to 2
    // reverses the period, and the empty braces clear all four care kinds.
    const QList<std::pair<std::function<void(SheetCountOptions&)>, QString>> problems{
        {[](SheetCountOptions& o) { o.toMonth = 0; }, "Выберите период формирования данных"},
        {[](SheetCountOptions& o) { o.fromMonth = 2; }, "Проверьте порядок заданных месяцев"},
        {[](SheetCountOptions& o) { o.careKinds = {}; }, "Отметьте хотя бы один тип стационара"},
        {[](SheetCountOptions& o) { o.payment = SheetPayment::None; }, "Выберите вид оплаты"},
    };
    for (const auto& [change, text] : problems) {
        // A fresh copy for each entry, so that an earlier change cannot cause the message being
        // checked.
        SheetCountOptions o = options(SheetPayment::Oms);
        change(o);
        EXPECT_EQ(SheetCountProblem(o), text);
    }
    // The unchanged request has no problem, which shows that the messages above come from the
    // single change.
    EXPECT_FALSE(SheetCountProblem(options(SheetPayment::Oms)));
}

TEST_F(SheetCountsTest, TheWindowCalculatesAndWritesItsWorkbook) {
    TFormColMTL form(*zr);
    form.Enter();
    EXPECT_TRUE(form.RadioButton1->isChecked());
    // The workbook button stays disabled until a calculation has produced rows to write.
    EXPECT_FALSE(form.RzBitBtn3->isEnabled());
    // No months are chosen yet, so the click must stop at the option check and show its message.
    form.RzBitBtn2->click();
    EXPECT_EQ(dialogs.lastText(), "Выберите период формирования данных");
    // Index 0 is January; both ends of the period have to be set.
    form.cbFrom->setCurrentIndex(0);
    form.cbTo->setCurrentIndex(0);
    form.RzBitBtn2->click();
    // Two institutions and the total line; the grid widget counts its rows and columns from zero.
    EXPECT_EQ(form.sg1->rowCount(), 3);
    EXPECT_EQ(form.sg1->item(2, 0)->text(), "Итого:");
    // Column 7 is the count of cases with four or more sheets: the name is in column 0 and the
    // count and share pairs follow from column 1.
    EXPECT_EQ(form.sg1->item(0, 7)->text(), "3");
    ASSERT_TRUE(form.RzBitBtn3->isEnabled());
    form.RzBitBtn3->click();
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    auto& s = book->sheet(1);
    EXPECT_EQ(s.cell(1, 2).text(), "Анализ количества МТЛ (ЭКСП5): вид оплаты - ОМС");
    EXPECT_EQ(s.cell(2, 2).text(), "За период с Январь по Январь  2025 года");
    // The workbook puts a running number before the columns of the grid, and the data starts in
    // row 6.
    EXPECT_EQ(sheetRow(s, 6, 1, 10), "1|ЦРБ Третья|1|14.29|2|28.57|1|14.29|3|42.86");
    // The total line is numbered like the others, and the empty row 9 shows that nothing follows
    // it.
    EXPECT_EQ(sheetRow(s, 8, 1, 4), "3|Итого:|2|25");
    EXPECT_TRUE(s.cell(9, 2).text().isEmpty());
    // Leaves a picture of the window in the build directory for viewing; no check depends on it.
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/FormColMTL.png"));

    // A second calculation shows only its own rows.
    form.RadioButton2->setChecked(true);
    form.RzBitBtn2->click();
    // One institution and the total now, against three rows before: the grid has to shrink, or the
    // old last row would remain on show.
    EXPECT_EQ(form.sg1->rowCount(), 2);
    // The stored result is what the calculation leaves behind beside the grid, so it must be
    // replaced and not appended to, which would give 5.
    EXPECT_EQ(form.Result().size(), 2);
}

} // namespace
