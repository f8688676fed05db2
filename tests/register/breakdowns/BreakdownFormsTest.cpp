/*
 * Checks the breakdowns of one register by bed profile and by insurer, first as the rows and
 * totals the loaders return, then as the windows that show and print them. Each test starts from
 * the same few hand-made rows, sometimes adding or changing some, so the expected figures can be
 * worked out on paper. A window test places the report list on a register, calls the window's
 * entry method and makes its checks inside a modal handler while the window is up. The workbook
 * printed there is read back afterwards through the list of shown files, which, like the run
 * state, is shared by the whole process.
 */
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/books/InvoiceRegister.h"
#include "register/breakdowns/BreakdownRules.h"
#include "register/breakdowns/FormCompanyU.h"
#include "register/breakdowns/FormProfileU.h"
#include "register/kit/ReestrSql.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/GridChecks.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
using platform::sheet::Workbook;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Institution 10, March 2024. Register 1 (ОМС, billed 5000) has three cases:
//   101 insurer 2778: sheet ОМС, therapy, 10 bed-days, 1000 + 100 extra, 200 federal modernisation
//   102 insurer 2779: sheet ОМС, therapy, 9 bed-days (8 paid), 900.50
//   103 insurer 2778: sheet ОМС, surgery, 5 bed-days, 500; a budget sheet, surgery, 3 bed-days, 300
// Register 2 has a type of care missing from the types list and no cases.
class BreakdownFormsTest : public testsupport::DataModuleTest {
protected:
    // The run state and the list of shown workbooks outlive a test, so both are put in a known
    // state here and again in TearDown. The payment split is off, which is why the profile window
    // below counts all four sheets.
    void SetUp() override {
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().switchPayMode(1);
        core::runState().setMtlPaySplit(0);
        core::runState().setExcelPath(testsupport::builtTemplates());
        Workbook::setDesktopOpening(false);
        Workbook::clearShownFiles();
        // STACION.POLIS holds an insurer's COMP_CODE and MTL.PR_OMS a profile's TIP_PROF; the
        // names in the breakdowns are found through them. Sheet 4 is the only one with OPLAT 2, so
        // it is the one that the payment split moves in or out of the figures.
        openDataModule(
            "insert into LPU (ID, NAME) values (10, 'Больница');"
            "insert into COMPANY (ID, COMP_CODE, COMP_NAME) values (1, '2778', 'Первая');"
            "insert into COMPANY (ID, COMP_CODE, COMP_NAME) values (2, '2779', 'Вторая');"
            "insert into PROFIL (TIP_PROF, NAME) values (1, 'Терапевтические');"
            "insert into PROFIL (TIP_PROF, NAME) values (2, 'Хирургические');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, SUM_SF) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1, 5000);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, SUM_SF) values (2, 10, 9, 1, '1', '01.03.2024', '31.03.2024', 1, 1, 0);"
            "insert into STACION (ID_ILL, REPN, FAMILY, POLIS) values (101, 1, 'А', '2778');"
            "insert into STACION (ID_ILL, REPN, FAMILY, POLIS) values (102, 1, 'Б', '2779');"
            "insert into STACION (ID_ILL, REPN, FAMILY, POLIS) values (103, 1, 'В', '2778');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST, "
            "COP1COST, COP2COST, COP3COST, MOD_FFOMS_COST) values "
            "(1, 101, 1, 1, 1, 1, 10, 10, 1000, 100, 0, 0, 200);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST, "
            "COP1COST, COP2COST, COP3COST) values (2, 102, 1, 1, 1, 1, 9, 8, 900.5, 0, 0, 0);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST, "
            "COP1COST, COP2COST, COP3COST) values (3, 103, 1, 1, 1, 2, 5, 5, 500, 0, 0, 0);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST, "
            "COP1COST, COP2COST, COP3COST) values (4, 103, 1, 2, 2, 2, 3, 3, 300, 0, 0, 0);");
        // The data sets must be open before a window is entered: enter() locates its register in
        // ReportsAll.
        zr->TS()->open(zr->MainSDB());
        zr->LPUSQL()->open(zr->MainSDB());
        zr->ReportsAll()->open(zr->MainSDB());
    }

    void TearDown() override {
        Workbook::clearShownFiles();
        core::ResetRunState();
    }

    // Enters a window on a register and runs the checks while it is shown;
    // returns how often it was shown.
    int enter(int repn, const std::function<void()>& enterCall,
              const std::function<void()>& whileShown) {
        // The entry methods take no register number; they work on the record ReportsAll stands on.
        EXPECT_TRUE(zr->ReportsAll()->locate("REPN", repn));
        int shown = 0;
        // The handler takes the place of a user at the modal window: it runs the checks and then
        // closes the window as rejected. If the window never opens, the checks never run, and only
        // the returned count tells.
        ui::ScopedModalHandler modal([&](QDialog&) {
            ++shown;
            whileShown();
            return int(QDialog::Rejected);
        });
        enterCall();
        return shown;
    }

    // Reads the newest shown workbook back from its file, so the checks see what was really saved.
    // With none shown it records a failure and returns null, which callers must test before use.
    std::unique_ptr<Workbook> lastShown() {
        const QStringList files = Workbook::shownFiles();
        if (files.isEmpty()) {
            ADD_FAILURE() << "no workbook was shown";
            return nullptr;
        }
        return Workbook::open(files.last());
    }
};

QStringList row(const platform::fb::ResultTable& table, int r, const QStringList& fields) {
    QStringList values;
    for (const QString& field : fields) {
        values << table.text(r, field);
    }
    return values;
}

} // namespace

TEST_F(BreakdownFormsTest, ProfileRowsAndTotalsFollowTheSheetPaymentSplit) {
    const QVariant repn = 1;
    // Without the split every sheet of the register's cases counts.
    ProfileBreakdown all = LoadProfileBreakdown(zr->MainSDB(), repn, 0, 1);
    ASSERT_EQ(all.rows.rowCount(), 2);
    // Therapy is sheets 1 and 2: COST2 is 1000 + 900.50 = 1900.50, and TER_PR is that less the 200
    // of FFOMS, 1700.5. COST2CNT is 1900.50 / 2 = 950.25 and COST2KD 1900.50 / 19 = 100.03.
    const QStringList fields{"PR_OMS", "NAME",   "CNT",   "KD",       "KDOMS",  "COST2",
                             "FFOMS",  "TER_PR", "KDCNT", "COST2CNT", "COST2KD"};
    // Therapy: 19 bed-days over 2 sheets is 9.5, whole 10 (to even); the
    // 100 of the first sheet's cost part is already in its 1000.
    EXPECT_EQ(row(all.rows, 0, fields),
              (QStringList{"1", "Терапевтические", "2", "19", "18", "1900.50", "200.00", "1700.5",
                           "10", "950.25", "100.03"}));
    // Surgery is sheets 3 and 4, both of case 103: 500 + 300 = 800 over 5 + 3 = 8 bed-days. FFOMS
    // is empty, not 0.00, as neither sheet has such money.
    EXPECT_EQ(row(all.rows, 1, fields), (QStringList{"2", "Хирургические", "2", "8", "8", "800.00",
                                                     "", "800", "4", "400.00", "100.00"}));
    // CNT counts sheets, not cases: three cases give 4. The cost is 1900.50 + 800.
    EXPECT_DOUBLE_EQ(all.totals.cost, 2700.5);
    EXPECT_EQ(all.totals.cnt, 4);
    EXPECT_EQ(all.totals.kd, 27);
    EXPECT_EQ(all.totals.kdoms, 26);

    // With the split only the sheets of the run's payment source.
    ProfileBreakdown oms = LoadProfileBreakdown(zr->MainSDB(), repn, 1, 1);
    // Source 1 drops sheet 4, so surgery keeps one sheet of 5 bed-days and 500, and the total days
    // are 10 + 9 + 5 = 24.
    EXPECT_EQ(row(oms.rows, 1, {"CNT", "KD", "COST2"}), (QStringList{"1", "5", "500.00"}));
    EXPECT_EQ(oms.totals.cnt, 3);
    EXPECT_EQ(oms.totals.kd, 24);
    ProfileBreakdown budget = LoadProfileBreakdown(zr->MainSDB(), repn, 1, 2);
    // Only sheet 4 has source 2. Therapy has no sheet left and so gets no row at all, not a row of
    // zeros.
    ASSERT_EQ(budget.rows.rowCount(), 1);
    EXPECT_EQ(budget.totals.kd, 3);
}

TEST_F(BreakdownFormsTest, ProfileCostIsTheInvoiceRegistersCostOfTheSameRegister) {
    // The cost parts COP1-3 lie inside OCNCOST: counted once, the breakdown's
    // cost is what the register of invoices shows for the register's sheets
    // (which also takes off the modernisation parts: none here).
    year.run("update MTL set MOD_FFOMS_COST = null, COP2COST = 50, COP3COST = 25 where ID = 1;"
             "update LPU set ID2 = 1 where ID = 10;"
             "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');");
    // Sheet 1 now has parts of 100 + 50 + 25 = 175. The expected cost stays 1000 + 900.50 + 500 =
    // 2400.50; adding the parts again would give 2575.50.
    const ProfileBreakdown oms = LoadProfileBreakdown(zr->MainSDB(), 1, 1, 1);
    // The invoice query runs here from its own SQL text. Macros are pasted into that text before
    // it is run, so each needs a value, if only an empty one; the parameters are bound as values.
    platform::fb::Query invoices(zr->MainSDB(), QString::fromUtf8(invoicesql::r_s4et));
    invoices.setParam("ts", 1);
    invoices.setMacro("EQ", "=");
    invoices.setParam("month1", 3);
    invoices.setParam("month2", 3);
    invoices.setMacro("NEPRIK", "");
    invoices.setMacro("STACION", "");
    const platform::fb::ResultTable invoiced = invoices.open();
    ASSERT_EQ(invoiced.rowCount(), 1);
    // The literal comes first: comparing the two queries only with each other would let them be
    // wrong in the same way.
    EXPECT_DOUBLE_EQ(oms.totals.cost, 2400.5);
    EXPECT_DOUBLE_EQ(invoiced.number(0, "OCNCOST"), oms.totals.cost);
}

TEST_F(BreakdownFormsTest, InsurerHeaderCountsTheSheetsTheRowsCount) {
    // The budget sheet of case 103 is in neither.
    CompanyBreakdown all = LoadCompanyBreakdown(zr->MainSDB(), 1, 0, 1);
    // Cases are counted here, not sheets. The 23 days are the paid ones, KDOMS 10 + 8 + 5; KD
    // would give 24 because sheet 2 has 9 days of which 8 are paid.
    EXPECT_EQ(all.totals.cases, 3);
    EXPECT_EQ(all.totals.kd, 23);
    EXPECT_DOUBLE_EQ(all.totals.cost, 2400.5);
    ASSERT_EQ(all.rows.rowCount(), 2);
    const QStringList fields{"COMP_NAME", "POLIS", "COUNT", "KDMTL", "COST", "PCNT"};
    // PCNT is the share of cases, not of cost: 1 of 3 is 33.33, rounded to one decimal and shown
    // as 33.30. The other insurer's 2 of 3 become 66.70, so the two still add up to 100.
    EXPECT_EQ(row(all.rows, 0, fields),
              (QStringList{"Вторая", "2779", "1", "8", "900.50", "33.30"}));
    EXPECT_EQ(row(all.rows, 1, fields),
              (QStringList{"Первая", "2778", "2", "15", "1500.00", "66.70"}));

    // Splitting by source 1 changes nothing, since sheet 4 was already left out without the split.
    CompanyBreakdown split = LoadCompanyBreakdown(zr->MainSDB(), 1, 1, 1);
    EXPECT_EQ(split.totals.kd, 23);
    EXPECT_DOUBLE_EQ(split.totals.cost, 2400.5);
    // With the split a run of another source keeps none of the sheets paid
    // from the register's own; without it they all stay.
    CompanyBreakdown budget = LoadCompanyBreakdown(zr->MainSDB(), 1, 1, 2);
    EXPECT_EQ(budget.rows.rowCount(), 0);
    EXPECT_EQ(budget.totals.cases, 0);
    EXPECT_EQ(LoadCompanyBreakdown(zr->MainSDB(), 1, 0, 2).rows.rowCount(), 2);
}

TEST_F(BreakdownFormsTest, ProfileCostTakesAMissingCostAsZero) {
    // The cost part COP1 lies inside OCNCOST; a sheet without a cost adds
    // nothing instead of emptying its profile's sum.
    year.run("insert into STACION (ID_ILL, REPN, FAMILY, POLIS) values (201, 2, 'Г', '2778');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST, "
             "COP1COST) values (5, 201, 2, 1, 1, 1, 4, 4, 700, 50);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS) "
             "values (6, 201, 2, 2, 1, 1, 2, 2);");
    ProfileBreakdown profile = LoadProfileBreakdown(zr->MainSDB(), 2, 0, 1);
    // Both sheets have profile 1 and share a row. Its 700 is the first sheet's cost alone: neither
    // the part of 50 nor the missing cost changes it.
    ASSERT_EQ(profile.rows.rowCount(), 1);
    EXPECT_EQ(row(profile.rows, 0, {"COST2"}), QStringList{"700.00"});
    EXPECT_DOUBLE_EQ(profile.totals.cost, 700);
}

TEST_F(BreakdownFormsTest, SheetsWithoutAKnownProfileStillCount) {
    // Sent without a profile, or with one the book lacks: each gets a row
    // of its own and the total counts it.
    year.run("insert into STACION (ID_ILL, REPN, FAMILY, POLIS) values (201, 2, 'Г', '2778');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST) "
             "values (5, 201, 2, 1, 1, 1, 4, 4, 700);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) "
             "values (6, 201, 2, 2, 1, 2, 2, 100);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, OCNCOST) "
             "values (7, 201, 2, 3, 1, 77, 1, 1, 10);");
    const ProfileBreakdown profile = LoadProfileBreakdown(zr->MainSDB(), 2, 0, 1);
    QStringList names;
    for (int r = 0; r < profile.rows.rowCount(); ++r) {
        names << profile.rows.text(r, QStringLiteral("NAME"));
    }
    // Sorted so that the test does not depend on where the loader puts the rows without a known
    // profile. The totals take in all three sheets: 4 + 2 + 1 = 7 days and 700 + 100 + 10 = 810.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Профиль 77", "Профиль не указан", "Терапевтические"}));
    EXPECT_EQ(profile.totals.cnt, 3);
    EXPECT_EQ(profile.totals.kd, 7);
    EXPECT_DOUBLE_EQ(profile.totals.cost, 810);
}

TEST_F(BreakdownFormsTest, QueryFailuresCarryTheWindowsMessages) {
    // Text that is no number cannot serve as a register number, so the query fails. The loaders
    // must then throw a std::runtime_error with their own message in place of the database's; if
    // nothing is thrown, ADD_FAILURE reports it.
    const QVariant notANumber = QStringLiteral("x");
    try {
        LoadProfileBreakdown(zr->MainSDB(), notANumber, 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Ошибка открытия реестра по профилям");
    }
    try {
        LoadCompanyBreakdown(zr->MainSDB(), notANumber, 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Ошибка открытия реестра по компаниям");
    }
}

TEST_F(BreakdownFormsTest, ProfileWindowShowsHeaderGridAndPrintsTheTemplate) {
    TFormProfile form(*zr);
    const int shown = enter(
        1, [&] { form.Enter2Profile(); },
        [&] {
            EXPECT_EQ(form.windowTitle(), "Реестр по профилям коек");
            EXPECT_EQ(form.LabelLPU->text(), "Больница");
            EXPECT_EQ(form.LabelTS->text(), "Круглосуточный стационар");
            EXPECT_EQ(form.LabelM->text(), "март");
            EXPECT_EQ(form.LabelInog->text(), core::ReportOriginText("0"));
            // LabelFACT is the billed sum stored with the register (SUM_SF), LabelCALC the sum
            // worked out from its sheets; here they differ.
            EXPECT_EQ(form.LabelFACT->text(), CurrencyText(5000));
            EXPECT_EQ(form.LabelCALC->text(), CurrencyText(2700.5));
            EXPECT_EQ(form.LabelILL->text(), "4");
            EXPECT_EQ(form.LabelKD->text(), "27");
            EXPECT_EQ(form.lbKDOMS->text(), "26");
            auto footer = [&](const char* field) {
                return form.DBGridEh1->footerText(form.model().columnOf(field));
            };
            EXPECT_EQ(footer("NAME"), "ИТОГО:");
            EXPECT_EQ(footer("CNT"), "4");
            EXPECT_EQ(footer("COST2"), "2\u00A0700.50");
            // The footer averages the rows as shown, (10 + 4) / 2 = 7, and does not divide the
            // totals, which would give 27 / 4 = 6.75.
            EXPECT_EQ(footer("KDCNT"), "7.00");
            testsupport::expectColumnsWhole(*form.DBGridEh1, "profiles");
            EXPECT_EQ(footer("COST2KD"), "100.02"); // (100.03 + 100) / 2, as shown
            EXPECT_TRUE(form.DBGridEh1->isColumnHidden(form.model().columnOf("COST")));

            // Printing must leave the user's place in the grid alone. Row 1 is chosen because a
            // jump back to the first row would go unnoticed from row 0.
            form.DBGridEh1->setCurrentSourceRow(1);
            form.SpeedButtonCalc->click();
            EXPECT_EQ(form.DBGridEh1->currentSourceRow(), 1);
        });
    EXPECT_EQ(shown, 1);

    auto book = lastShown();
    ASSERT_TRUE(book);
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(4, 2).text(), "Больница");
    EXPECT_EQ(sheet.cell(5, 2).text(), "Круглосуточный стационар");
    EXPECT_EQ(sheet.cell(6, 2).text(), "март");
    // Table rows begin at row 11 of the template. The cells hold numbers, so their text reads
    // 1900.5 where the grid shows 1900.50.
    QStringList first, second;
    for (int column = 1; column <= 12; ++column) {
        first << sheet.cell(11, column).text();
        second << sheet.cell(12, column).text();
    }
    EXPECT_EQ(first, (QStringList{"Терапевтические", "2", "19", "18", "1900.5", "1700.5", "200", "",
                                  "", "10", "950.25", "100.03"}));
    // No modernisation money: its three cells stay empty.
    EXPECT_EQ(second, (QStringList{"Хирургические", "2", "8", "8", "800", "800", "", "", "", "4",
                                   "400", "100"}));
    EXPECT_EQ(sheet.cell(13, 1).text(), "Итого:");
    // R1C1 offsets count from the formula's own cell: in row 13, R[-2] is row 11 and R[-1] row 12,
    // exactly the two profile rows. The offset must grow with the number of profiles.
    EXPECT_EQ(sheet.cell(13, 2).formulaR1C1(), "=SUM(R[-2]C:R[-1]C)");
    EXPECT_EQ(sheet.cell(13, 5).number(), 2700.5);
    // Averages per sheet cannot be summed, so this column takes the mean of its rows, as the
    // grid's footer does: (10 + 4) / 2 = 7.
    EXPECT_EQ(sheet.cell(13, 10).formulaR1C1(), "=AVERAGE(R[-2]C:R[-1]C)");
    EXPECT_EQ(sheet.cell(13, 10).number(), 7);
    EXPECT_TRUE(sheet.cell(13, 12).format().font.bold);
    EXPECT_FALSE(sheet.cell(12, 1).format().font.bold);
    EXPECT_EQ(sheet.cell(11, 1).format().top, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(13, 12).format().bottom, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(13, 12).format().right, platform::sheet::LineStyle::Thin);
    // Money, whole or absent, shows as money: costs, the three modernisation
    // sums and the two averages of cost, totals included.
    for (int column : {5, 6, 7, 8, 9, 11, 12}) {
        for (int row = 11; row <= 13; ++row) {
            EXPECT_EQ(sheet.cell(row, column).format().numberFormat, "#,##0.00")
                << "row " << row << ", column " << column;
        }
    }
    // Bed-days are counts, so the money format must not spread over the whole row.
    EXPECT_EQ(sheet.cell(13, 3).format().numberFormat, "General");
}

TEST_F(BreakdownFormsTest, InsurerWindowShowsHeaderGridAndPrintsANewWorkbook) {
    TFormCompany form(*zr);
    const int shown = enter(
        1, [&] { form.Enter2Company(); },
        [&] {
            EXPECT_EQ(form.windowTitle(), "Реестр по компаниям");
            EXPECT_EQ(form.LabelCALC->text(), CurrencyText(2400.5));
            EXPECT_EQ(form.LabelFACT->text(), CurrencyText(5000));
            // The difference is worked out minus billed, 2400.50 - 5000, so a register billed
            // above its sheets shows a negative sum.
            EXPECT_EQ(form.LabelCOST->text(), CurrencyText(-2599.5));
            EXPECT_EQ(form.LabelILL->text(), "3");
            EXPECT_EQ(form.LabelKD->text(), "23");
            EXPECT_EQ(form.TotalCases, 3);
            EXPECT_TRUE(form.RxDBGrid1->isColumnHidden(form.model().columnOf("POLIS")));
            testsupport::expectColumnsWhole(*form.RxDBGrid1, "insurers");
            // Moved off the first row beforehand, or the return to row 0 after printing would
            // prove nothing.
            form.RxDBGrid1->setCurrentSourceRow(1);
            form.ExcelOut->click();
            // The list goes back to its first insurer.
            EXPECT_EQ(form.RxDBGrid1->currentSourceRow(), 0);
        });
    EXPECT_EQ(shown, 1);

    auto book = lastShown();
    ASSERT_TRUE(book);
    auto& sheet = book->activeSheet();
    // This book has no template, so titles, merges, borders and alignment all come from the
    // printing code and are checked here. Rows 1 to 3 are titles, row 4 the column heads, and
    // insurers start at row 5.
    EXPECT_EQ(sheet.cell(1, 1).text(), "Реестр по компаниям Больница");
    EXPECT_EQ(sheet.cell(2, 1).text(), "за март 2024 года.");
    EXPECT_EQ(sheet.cell(3, 1).text(), "тип стационара: Круглосуточный стационар");
    EXPECT_TRUE(sheet.cell(1, 1).isMerged());
    EXPECT_EQ(sheet.cell(1, 1).mergeArea().address(), "A1:F1");
    EXPECT_TRUE(sheet.cell(3, 1).format().font.bold);
    QStringList titles, first, second;
    for (int column = 1; column <= 6; ++column) {
        titles << sheet.cell(4, column).text();
        first << sheet.cell(5, column).text();
        second << sheet.cell(6, column).text();
    }
    EXPECT_EQ(titles,
              (QStringList{"№", "Наименование компании", "Больных", "%", "К-д", "Стоимость, руб"}));
    EXPECT_EQ(first, (QStringList{"1", "Вторая", "1", "33.3", "8", "900.5"}));
    EXPECT_EQ(second, (QStringList{"2", "Первая", "2", "66.7", "15", "1500"}));
    EXPECT_EQ(sheet.cell(7, 1).text(), "Всего:");
    // The label covers the number and name columns, so the sums start at column C.
    EXPECT_EQ(sheet.cell(7, 1).mergeArea().address(), "A7:B7");
    EXPECT_EQ(sheet.cell(7, 3).formula(), "=SUM(C5:C6)");
    EXPECT_EQ(sheet.cell(7, 3).number(), 3);
    // The printed shares are the rounded ones, and 33.3 + 66.7 still gives 100.
    EXPECT_EQ(sheet.cell(7, 4).number(), 100);
    EXPECT_EQ(sheet.cell(7, 6).number(), 2400.5);
    EXPECT_EQ(sheet.cell(4, 1).format().top, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(7, 6).format().bottom, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(6, 4).format().horizontal, platform::sheet::HAlign::Center);
}

TEST_F(BreakdownFormsTest, RegisterWithoutCasesOrKnownTypePrintsNoSelfReferringTotals) {
    TFormProfile profile(*zr);
    TFormCompany company(*zr);
    enter(
        2, [&] { profile.Enter2Profile(); },
        [&] {
            // Register 2 has TIP_STAC 9, for which there is no name, so the label falls back to
            // this text.
            EXPECT_EQ(profile.LabelTS->text(), "нет данных");
            EXPECT_EQ(profile.model().rowCount(), 0);
            profile.SpeedButtonCalc->click();
        });
    auto profileBook = lastShown();
    ASSERT_TRUE(profileBook);
    EXPECT_EQ(profileBook->activeSheet().cell(11, 1).text(), "Итого:");
    // Without rows the total line moves up to the first table row, 11. A sum from there to the row
    // above the total would span rows 11 to 10 and take in its own cell, so no formula may be
    // written.
    EXPECT_FALSE(profileBook->activeSheet().cell(11, 2).hasFormula());

    enter(
        2, [&] { company.Enter2Company(); },
        [&] {
            EXPECT_EQ(company.LabelTS->text(), "нет данных");
            EXPECT_EQ(company.LabelILL->text(), "0");
            company.ExcelOut->click();
        });
    // The list now holds both books; the last one is the insurers'. Its total line stands in row
    // 5, where a sum would refer to itself in the same way.
    auto companyBook = lastShown();
    ASSERT_TRUE(companyBook);
    EXPECT_EQ(companyBook->activeSheet().cell(5, 1).text(), "Всего:");
    EXPECT_FALSE(companyBook->activeSheet().cell(5, 3).hasFormula());
}

TEST_F(BreakdownFormsTest, EmptyReportListShowsNothing) {
    // With the list closed there is no current register, and both entry methods must return
    // without opening a window. The handler is set up by hand because enter() would first have to
    // locate a register in the open list.
    zr->ReportsAll()->close();
    TFormProfile profile(*zr);
    TFormCompany company(*zr);
    int shown = 0;
    ui::ScopedModalHandler modal([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    profile.Enter2Profile();
    company.Enter2Company();
    EXPECT_EQ(shown, 0);
}
