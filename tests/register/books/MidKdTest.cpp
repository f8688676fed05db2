/*
 * Checks the monthly book of average bed-days per diagnosis, first through its plain calculation
 * rules and then through the form that computes, stores and shows it. The rule tests need no
 * database. The form tests share a fixture that seeds registers, stays and sheets, builds the form
 * on that data module and drives its handlers directly. Results are read back from the database
 * table, the label and button states, and the saved workbook. A month has to be chosen before a
 * computation, and a computation made before the workbook is asked for.
 */
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/books/Umid_KD.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using namespace reg;
namespace sheet = platform::sheet;
namespace ui = platform::ui;

namespace {

// The year 2000 is divisible by 400 and so keeps its 29 February, which together with 2100 covers
// both century rules. Month 0 must throw instead of yielding an invalid date.
TEST(MidKdRulesTest, MonthBoundsFollowTheCalendar) {
    // 2100 is divisible by 4 but is no leap year.
    const std::vector<std::tuple<int, int, QDate>> cases{
        {2, 2024, QDate(2024, 2, 29)}, {2, 2023, QDate(2023, 2, 28)},
        {2, 2100, QDate(2100, 2, 28)}, {2, 2000, QDate(2000, 2, 29)},
        {4, 2024, QDate(2024, 4, 30)}, {12, 2023, QDate(2023, 12, 31)}};
    for (const auto& [month, year, last] : cases) {
        const MidKdMonth bounds = MidKdMonthBounds(month, year);
        EXPECT_EQ(bounds.first, QDate(year, month, 1)) << month << "." << year;
        EXPECT_EQ(bounds.last, last) << month << "." << year;
    }
    EXPECT_THROW(MidKdMonthBounds(0, 2024), std::out_of_range);
}

TEST(MidKdRulesTest, AverageToTheCentHalvesToEven) {
    EXPECT_DOUBLE_EQ(MidKdAverage(10, 3), 3.33);
    EXPECT_DOUBLE_EQ(MidKdAverage(20, 3), 6.67);
    // Eighths are exact in binary, so these two are true ties. Rounding halves up would give 0.13
    // here, and cutting off would give 0.37 for the next, so only the pair together pins
    // halves-to-even.
    EXPECT_DOUBLE_EQ(MidKdAverage(1, 8), 0.12); // 12.5 cents
    EXPECT_DOUBLE_EQ(MidKdAverage(3, 8), 0.38); // 37.5 cents
    EXPECT_DOUBLE_EQ(MidKdAverage(11, 2), 5.5);
}

TEST(MidKdRulesTest, DefaultMonth) {
    const QDate today(2024, 7, 15);
    // A register date in the work year decides the month, whatever today is.
    EXPECT_EQ(MidKdDefaultMonth(QDate(2024, 3, 31), 2024, today), 3);
    // A register of another year says nothing of this one.
    EXPECT_EQ(MidKdDefaultMonth(QDate(2023, 11, 30), 2024, today), 7);
    // A null date means no register to go by: today's month serves if today lies in the work year,
    // otherwise January, as the next case shows.
    EXPECT_EQ(MidKdDefaultMonth(QDate(), 2024, today), 7);
    EXPECT_EQ(MidKdDefaultMonth(QDate(), 2022, today), 1);
}

TEST(MidKdRulesTest, Status) {
    EXPECT_EQ(MidKdStatusOf(0, 5), MidKdStatus::NotComputed);
    // Zero in the first count decides before the two are compared; otherwise 0 and 0 would pass as
    // equal and read as computed.
    EXPECT_EQ(MidKdStatusOf(0, 0), MidKdStatus::NotComputed);
    EXPECT_EQ(MidKdStatusOf(5, 5), MidKdStatus::Computed);
    // A difference in either direction asks for recalculation, not just a book that has fallen
    // behind.
    EXPECT_EQ(MidKdStatusOf(10, 5), MidKdStatus::NeedsRecalculation);
    EXPECT_EQ(MidKdStatusOf(4, 5), MidKdStatus::NeedsRecalculation);
}

using NoHooks = testsupport::NoMainWindowHooks;

// March 2024: I10 on three accepted insurance sheets (3 + 3 + 4 bed-days),
// J18 on two (5 + 6) with a budget sheet beside them; a sheet of a register
// not accepted and one of a day stay do not count. February: K35 in a
// register ending on the 29th. The book already holds January's
// computation number 4.
class MidKdFormTest : public testsupport::DataModuleTest {
protected:
    std::unique_ptr<TFmid_KD> form;

    void SetUp() override {
        // The reset comes before the settings below, so that they are made on a fresh state. The
        // work year supplies the year for the month picked in the form.
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().setExcelPath(testsupport::builtTemplates());
        // These settings are static and outlive a test. Clearing the list lets a test count the
        // files it produced itself.
        sheet::Workbook::setDesktopOpening(false);
        sheet::Workbook::clearShownFiles();
        // The sheets that must not count all carry 9 bed-days, so a leak shows in the count and in
        // the average: with one of them I10 would become 19 / 4 = 4.75 instead of 3.33, and J18 20
        // / 3 = 6.67 instead of 5.50.
        openDataModule(
            "insert into LPU (ID, NAME) values (10, 'Больница');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (2, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (3, 10, 4, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (4, 10, 1, 1, '0', '01.02.2024', '29.02.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN) values (1, 1);"
            "insert into STACION (ID_ILL, REPN) values (2, 1);"
            "insert into STACION (ID_ILL, REPN) values (3, 1);"
            "insert into STACION (ID_ILL, REPN) values (4, 1);"
            "insert into STACION (ID_ILL, REPN) values (5, 1);"
            "insert into STACION (ID_ILL, REPN) values (6, 2);"
            "insert into STACION (ID_ILL, REPN) values (7, 3);"
            "insert into STACION (ID_ILL, REPN) values (8, 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(1, 1, 1, 1, 1, 'I10', 3);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(2, 2, 1, 1, 1, 'I10', 3);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(3, 3, 1, 1, 1, 'I10', 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(4, 4, 1, 1, 1, 'J18', 5);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(5, 5, 1, 1, 1, 'J18', 6);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(6, 5, 1, 2, 2, 'J18', 9);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(7, 6, 2, 1, 1, 'I10', 9);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(8, 7, 3, 1, 1, 'I10', 9);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
            "(9, 8, 4, 1, 1, 'K35', 7);"
            "insert into MID_KD_FOR_MKB (MKB, KOLVO, MID_KD, DATEBEG, DATEEND, KOD, LAST) values "
            "('A00', 5, 2.5, '01.01.2024', '31.01.2024', 4, 1);");
        // Built last, because the form takes the data module by reference and that must already be
        // open.
        form = std::make_unique<TFmid_KD>(*zr);
    }

    void chooseMonth(int month) {
        form->cbMonth->setCurrentIndex(month - 1);
        // Called directly, so the status is read even if the index was already the wanted one,
        // when Qt emits no change signal.
        form->cbMonthChange();
    }

    // The book's rows of a month: "MKB KOLVO MID_KD KOD LAST".
    QStringList book(const QDate& first) {
        platform::fb::Query q(zr->MainSDB(),
                              "select mkb, kolvo, mid_kd, kod, last, dateend from mid_kd_for_mkb "
                              "where datebeg = :d order by kod, mkb");
        q.setParam("d", first);
        const auto rows = q.open();
        QStringList lines;
        for (int row = 0; row < rows.rowCount(); ++row) {
            QStringList parts;
            // Only the first five columns go into the line; the end date in column 5 is checked on
            // its own below.
            for (int column = 0; column < 5; ++column) {
                parts << rows.text(row, column);
            }
            // An empty LAST still adds its separator, so a history row ends in a blank and a
            // current one in 1.
            lines << parts.join(' ');
            // The last day is found by stepping back from the next month: 1 February 2024 gives 1
            // March, then 29 February.
            EXPECT_EQ(rows.date(row, 5), first.addMonths(1).addDays(-1));
        }
        return lines;
    }

    void expectState(const QString& label, bool compute, bool show) {
        EXPECT_EQ(form->Label3->text(), label);
        EXPECT_EQ(form->Button1->isEnabled(), compute);
        EXPECT_EQ(form->Button2->isEnabled(), show);
    }
};

TEST_F(MidKdFormTest, ComputeKeepHistoryAndRecompute) {
    chooseMonth(3);
    expectState("Не рассчитано", true, false);

    form->Button1Click();
    expectState("Рассчитано", true, true);
    // The next number after the greatest of any month.
    EXPECT_EQ(book(QDate(2024, 3, 1)), QStringList({"I10 3 3.33 5 1", "J18 2 5.50 5 1"}));
    // Reading the status afresh must agree with what the click left on the form.
    form->ShowStatus();
    expectState("Рассчитано", true, true);

    // A second computation keeps the first as history; the status reads the
    // current computation only, so the book stays computed.
    form->Button1Click();
    EXPECT_EQ(book(QDate(2024, 3, 1)),
              QStringList({"I10 3 3.33 5 ", "J18 2 5.50 5 ", "I10 3 3.33 6 1", "J18 2 5.50 6 1"}));
    form->ShowStatus();
    expectState("Рассчитано", true, true);

    // A register accepted later makes the book out of date.
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (5, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN) values (9, 5);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, KDOMS) values "
             "(10, 9, 5, 1, 1, 'I10', 2);");
    // I10 now has four sheets, so the month counts 6 against the 5 in the current computation.
    // Showing stays off until the book is computed again.
    form->ShowStatus();
    expectState("Требуется перерасчёт", true, false);

    // Recalculating replaces the month, and only the month; the number
    // follows the greatest one left.
    form->Button1Click();
    // I10 is now (3 + 3 + 4 + 2) / 4 = 3.00. Numbers 5 and 6 went with the replaced rows, which
    // leaves January's 4 as the greatest and makes 5 the next again.
    EXPECT_EQ(book(QDate(2024, 3, 1)), QStringList({"I10 4 3.00 5 1", "J18 2 5.50 5 1"}));
    EXPECT_EQ(book(QDate(2024, 1, 1)), QStringList({"A00 5 2.50 4 1"}));
}

TEST_F(MidKdFormTest, MonthsWithoutSheetsAndLeapFebruary) {
    chooseMonth(6);
    // Without sheets the label reads the same as for a month merely not computed yet; the disabled
    // compute button tells them apart.
    expectState("Не рассчитано", false, false);
    EXPECT_FALSE(form->hasData());
    // The February register ends on the 29th.
    chooseMonth(2);
    expectState("Не рассчитано", true, false);
    form->Button1Click();
    EXPECT_EQ(book(QDate(2024, 2, 1)), QStringList({"K35 1 7.00 5 1"}));
}

TEST_F(MidKdFormTest, ActivationReadsTheChosenMonth) {
    int shown = 0;
    // The handler answers in place of a user while it is in scope. It captures the counter by
    // reference, so both openings share it.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, form.get());
        if (++shown == 1) {
            // The first opening offers the latest month with accepted sheets.
            EXPECT_EQ(form->cbMonth->currentIndex(), 2);
            expectState("Не рассчитано", true, false);
            // Leaves February selected for the second opening to find.
            chooseMonth(2);
        } else {
            // The month survives; its status is read again.
            EXPECT_EQ(form->cbMonth->currentIndex(), 1);
            expectState("Не рассчитано", true, false);
        }
        return int(QDialog::Rejected);
    });
    form->Enter2MidKd();
    form->Enter2MidKd();
    // Without this count the test would pass unnoticed if the handler never ran, as the other
    // checks sit inside it.
    EXPECT_EQ(shown, 2);
}

TEST_F(MidKdFormTest, WorkbookListsFrequentThenRareDiagnoses) {
    chooseMonth(3);
    form->Button1Click();
    form->Button2Click();
    // An assertion that stops the test, because last() on an empty list is invalid.
    ASSERT_EQ(sheet::Workbook::shownFiles().size(), 1);
    auto saved = sheet::Workbook::open(sheet::Workbook::shownFiles().last());
    // The sheet is a reference into the workbook, so the owner above has to stay alive while cells
    // are read.
    sheet::Worksheet& ws = saved->activeSheet();
    EXPECT_EQ(ws.cell(2, 1).text(), "I10");
    EXPECT_DOUBLE_EQ(ws.cell(2, 2).number(), 3.33);
    EXPECT_EQ(ws.cell(2, 3).text(), "3");
    // The blank row shows that the frequent block ends after I10; J18 with two sheets belongs to
    // the rare block further down.
    EXPECT_EQ(ws.cell(3, 1).text(), "");
    EXPECT_EQ(ws.cell(4, 1).text(), "Справочник №5 с 01.03.2024 по 31.03.2024");
    EXPECT_EQ(ws.cell(7, 1).text(), "Диагнозы, обнаруженные в малом количестве:");
    EXPECT_EQ(ws.cell(8, 1).text(), "J18");
    EXPECT_DOUBLE_EQ(ws.cell(8, 2).number(), 5.5);
    EXPECT_EQ(ws.cell(8, 3).text(), "2");
    EXPECT_EQ(ws.cell(9, 1).text(), "");

    // After a second computation only the current one is listed: the
    // earlier rows are history.
    form->Button1Click();
    form->Button2Click();
    auto twice = sheet::Workbook::open(sheet::Workbook::shownFiles().last());
    sheet::Worksheet& ws2 = twice->activeSheet();
    EXPECT_EQ(ws2.cell(2, 1).text(), "I10");
    // Had the history been listed too, I10 would stand here a second time.
    EXPECT_EQ(ws2.cell(3, 1).text(), "");
    EXPECT_EQ(ws2.cell(4, 1).text(), "Справочник №6 с 01.03.2024 по 31.03.2024");
    EXPECT_EQ(ws2.cell(8, 1).text(), "J18");
    EXPECT_EQ(ws2.cell(9, 1).text(), "");
}

} // namespace
