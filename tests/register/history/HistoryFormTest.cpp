/*
 * Drives the report history window over eight known registers: the list and its choices, status
 * colours, edits, the invoice date, deletion, and the connection to the acts database. SetUp fills
 * the tables, opens the shared lists and builds the register form before the history form that is
 * given it. Tests usually load the list with choose() and then find rows by REPN, since row
 * numbers change with each choice. Comparing the model with stored() tells an edit still pending
 * in ReportsAll from one already posted to REPORTS. Modal windows are answered by scoped handlers,
 * message boxes by the scripted dialogs.
 */
#include "core/acts/ActsDatabase.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/history/FormHistoryU.h"
#include "register/history/HistoryModel.h"
#include "register/reestr/FormReestrU.h"
#include "support/DataModuleTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

using namespace reg;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// Registers of 2024 (all local patients):
//   REPN LPU TS OPLAT month SEE1 SEE2 SEE3
//   1    10  1  1     3     1    1    1     accepted
//   2    10  1  2     3     0    0    0
//   3    20  1  1     3     2    0    2
//   4    10  2  1     3     1    1    0
//   5    10  1  1     4     1    1    0
//   6    10  1  1     3     1    0    3     accepting it would duplicate 1
//   7    10  1  7     3     0    0    0
//   8    -   1  1     3     0    0    0     no institution
class HistoryFormTest : public testsupport::DataModuleTest {
protected:
    // Declared before form because members are destroyed in reverse order, and form is built on
    // *reestr.
    std::unique_ptr<TFormReestr> reestr;
    std::unique_ptr<TFormHistory> form;

    void SetUp() override {
        // The run state is shared by the whole process, so whatever an earlier test left is
        // cleared before this test's year, care type and payment mode are set.
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().setCareType(1);
        core::runState().switchPayMode(1);
        year.run("insert into LPU (ID, NAME, IS_STAC) values (10, 'Больница', 1);"
                 "insert into LPU (ID, NAME, IS_STAC) values (20, 'Другая', 1);");
        const struct {
            int repn;
            // Kept as text so that register 8 can put a literal null into the statement.
            const char* lpu;
            int ts, oplat, month, see1, see2, see3;
        } registers[] = {
            {1, "10", 1, 1, 3, 1, 1, 1}, {2, "10", 1, 2, 3, 0, 0, 0},   {3, "20", 1, 1, 3, 2, 0, 2},
            {4, "10", 2, 1, 3, 1, 1, 0}, {5, "10", 1, 1, 4, 1, 1, 0},   {6, "10", 1, 1, 3, 1, 0, 3},
            {7, "10", 1, 7, 3, 0, 0, 0}, {8, "null", 1, 1, 3, 0, 0, 0},
        };
        for (const auto& r : registers) {
            // The period is the whole month: month 4 gives 01.04.2024 to 30.04.2024.
            const QDate begin(2024, r.month, 1);
            year.run(QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, "
                                    "DATE_BEG, DATE_END, SEE1, SEE2, SEE3) values (%1, %2, %3, "
                                    "%4, '0', '%5', '%6', %7, %8, %9);")
                         .arg(r.repn)
                         .arg(QString::fromLatin1(r.lpu))
                         .arg(r.ts)
                         .arg(r.oplat)
                         .arg(begin.toString("dd.MM.yyyy"),
                              QDate(2024, r.month, begin.daysInMonth()).toString("dd.MM.yyyy"))
                         .arg(r.see1)
                         .arg(r.see2)
                         .arg(r.see3));
        }
        openDataModule();
        // The statement has to be in place before the loop below opens the list. Both institutions
        // have IS_STAC 1, so both are in it.
        zr->LPUSQL()->setSql(zr->LpuSqlFor(QStringLiteral("where is_stac = 1")));
        for (core::SharedList* list : {zr->LPUSQL(), zr->SEEOMS(), zr->SEEECON(), zr->SEEEXP(),
                                       zr->TS(), zr->MONTH(), zr->VIDOPLAT()}) {
            list->open(zr->MainSDB());
        }
        // The current institution is the one CheckBoxLPU narrows the history to, so "one
        // institution" means 10 in these tests.
        zr->LPUSQL()->locate("ID", 10);
        zr->ReportsAll()->open(zr->MainSDB());
        reestr = std::make_unique<TFormReestr>(*zr);
        form = std::make_unique<TFormHistory>(*zr, *reestr);
        // Most tests never go through MakeReport, which takes the care type from the run state, so
        // it is set by hand here.
        form->HistoryTS = 1;
    }

    // The window goes first, while the register form and the data module it was built on still
    // exist.
    void TearDown() override {
        form.reset();
        core::ResetRunState();
    }

    // Reads the list under the given choices, as the user would.
    void choose(int month, bool oneLpu, int paymentItem) {
        // The box counts from 0, so March (3) is item 2.
        form->ComboBoxM->setCurrentIndex(month - 1);
        form->CheckBoxLPU->setChecked(oneLpu);
        form->rgOplatItems->button(paymentItem)->click();
        form->ButtonSel->click();
    }
    // Sorted by number, so the tests check which registers are listed and not the order the list
    // shows them in.
    QList<qint64> listed() {
        QList<qint64> repns;
        const auto& table = zr->ReportsAll()->table();
        for (int row = 0; row < table.rowCount(); ++row) {
            repns << table.integer(row, "REPN");
        }
        std::sort(repns.begin(), repns.end());
        return repns;
    }
    // Gives the row in the source table, not the row on screen, or -1 when the register is not
    // listed under the current choices.
    int rowOf(qint64 repn) {
        const auto& table = zr->ReportsAll()->table();
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.integer(row, "REPN") == repn) {
                return row;
            }
        }
        return -1;
    }
    // Moving also posts a pending edit of the row being left, and a refused post brings the cursor
    // back. The ASSERT ends only this helper, so the calling test runs on after a failure.
    void goTo(qint64 repn) {
        const int row = rowOf(repn);
        ASSERT_GE(row, 0) << repn;
        form->RxDBGrid1->setCurrentSourceRow(row);
    }
    // Looked up anew on each call, because an index kept from before a reload could point at
    // another register.
    QModelIndex cell(qint64 repn, const QString& field) {
        return form->model().index(rowOf(repn), form->gridColumn(field));
    }
    // Asks the database and not the loaded list, so pending edits do not show here. A missing row
    // and a null both give an invalid value; asking for REPN, which the inserted registers all
    // have, therefore tells whether the row still exists.
    QVariant stored(qint64 repn, const QString& column) {
        Query q(zr->MainSDB(), "select " + column + " from REPORTS where REPN = :repn");
        q.setParam("repn", repn);
        const auto t = q.open();
        return t.rowCount() == 0 || t.isNull(0, 0) ? QVariant() : t.value(0, 0);
    }
};

} // namespace

TEST_F(HistoryFormTest, ListFollowsCareTypeMonthInstitutionAndPayment) {
    const struct {
        int month;
        bool oneLpu;
        int item;
        QList<qint64> repns;
    } cases[] = {
        {3, true, 0, {1, 6}},        // ОМС of institution 10
        {3, true, 4, {1, 2, 6, 7}},  // "Все": every payment source
        {3, false, 1, {2}},          // "Бюджет" of every institution
        {3, false, 0, {1, 3, 6, 8}}, //
        {3, true, 3, {7}},           // "Реабил."
        {4, true, 0, {5}},           //
        {5, true, 0, {}},            // a month without registers
    };
    // In the first case, March and institution 10 with payment item 0 leave 1 and 6: register 4
    // has care type 2, 5 is of April, 3 belongs to institution 20, and 2 and 7 have other payment
    // codes. Register 8, with no institution, turns up only when the list is not narrowed to one.
    for (const auto& c : cases) {
        choose(c.month, c.oneLpu, c.item);
        EXPECT_EQ(listed(), c.repns) << c.month << " " << c.oneLpu << " " << c.item;
        EXPECT_EQ(form->LabelRALL->text(), QString::number(c.repns.size()));
    }
    // "Все" keeps the payment code of the last choice.
    EXPECT_EQ(form->HistoryPayFilter, 1);

    // The care type is a filter of its own: register 4 is the only one with TIP_STAC 2, so it is
    // all that remains.
    form->RadioButtonS2->click();
    EXPECT_EQ(form->HistoryTS, 2);
    choose(3, true, 0);
    EXPECT_EQ(listed(), (QList<qint64>{4}));
}

TEST_F(HistoryFormTest, ChoosingAPaymentKindReloadsTheList) {
    choose(3, true, 0);
    // ButtonSel is not pressed after this click, so the new list and count can come only from the
    // payment button itself.
    form->rgOplatItems->button(4)->click();
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6, 7}));
    EXPECT_EQ(form->LabelRALL->text(), "4");
}

TEST_F(HistoryFormTest, StatusColumnsAreColouredByTheirStatus) {
    // All institutions are needed here, because registers 3 and 8 do not belong to institution 10.
    choose(3, false, 4);
    const auto background = [&](qint64 repn, const QString& field) {
        return form->CellStyleOf(rowOf(repn), form->gridColumn(field)).background;
    };
    // This green is the dark one, Qt::darkGreen; Qt::green is (0, 255, 0) and would not compare
    // equal.
    const QColor yellow(255, 255, 0), green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255);
    EXPECT_EQ(background(1, "OMS"), green);
    EXPECT_EQ(background(1, "ECON"), green);
    // Register 3 holds 2, 0 and 2 in SEE1 to SEE3 and shows red, yellow and blue. The same code 2
    // is red under OMS but blue under EXP, where 3 is the red one, so the colour depends on the
    // column as well as the status.
    EXPECT_EQ(background(3, "OMS"), red);
    EXPECT_EQ(background(3, "ECON"), yellow);
    EXPECT_EQ(background(3, "EXP"), blue);
    EXPECT_EQ(background(6, "EXP"), red);
    EXPECT_FALSE(background(1, "LPUNAME").isValid());
    // A row without an institution is not coloured.
    EXPECT_FALSE(background(8, "OMS").isValid());
    // The grid paints what the styler says.
    const QModelIndex shown = form->RxDBGrid1->view()->model()->index(
        form->RxDBGrid1->shownRow(rowOf(3)), form->gridColumn("OMS"));
    // Read through the view's own model, whose rows may be ordered differently from the source;
    // shownRow() does the translation.
    EXPECT_EQ(shown.data(Qt::BackgroundRole).value<QColor>(), red);
    EXPECT_EQ(shown.data().toString(), "отклонён");
}

TEST_F(HistoryFormTest, StatusEditsFollowTheRegisterRules) {
    choose(3, true, 4);
    // Accepting register 6 would make a second accepted register of the month.
    goTo(6);
    // Register 6 already has SEE1 at 1, so this one change completes its acceptance and also fills
    // DATE_PRIN. The conflict with register 1 is not checked yet, only on posting.
    ASSERT_TRUE(form->model().setData(cell(6, "ECON"), 1));
    EXPECT_EQ(cell(6, "ECON").data().toString(), "принят");
    EXPECT_TRUE(form->model().value(rowOf(6), "DATE_PRIN").isValid());
    goTo(2); // leaving the row posts it
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "За данный месяц уже есть принятый отчет!");
    EXPECT_EQ(dialogs.messages()[0].title, "Внимание");
    // A refused post must leave things as they were: the cursor is back on register 6, the edit is
    // still open and the database still holds 0.
    EXPECT_EQ(form->RxDBGrid1->currentSourceRow(), rowOf(6));
    EXPECT_TRUE(zr->ReportsAll()->isEditing());
    EXPECT_EQ(stored(6, "SEE2").toInt(), 0);
    // A refresh does not lose the edit either.
    EXPECT_FALSE(form->ButtonSelClick());
    // Without this the pending edit would be refused again and goTo(2) could not leave the row.
    zr->ReportsAll()->cancel();

    // The budget register may be accepted; the refresh posts it.
    goTo(2);
    // Register 2 is the only budget register of the month at this institution, so no accepted one
    // stands in its way. Both statuses start at 0 and both are set.
    ASSERT_TRUE(form->model().setData(cell(2, "OMS"), 1));
    ASSERT_TRUE(form->model().setData(cell(2, "ECON"), 1));
    form->ButtonSel->click();
    EXPECT_FALSE(zr->ReportsAll()->isEditing());
    EXPECT_EQ(stored(2, "SEE1").toInt(), 1);
    EXPECT_EQ(stored(2, "SEE2").toInt(), 1);
    EXPECT_TRUE(stored(2, "DATE_PRIN").isValid());
    EXPECT_EQ(cell(2, "ECON").data().toString(), "принят");
}

TEST_F(HistoryFormTest, InvoiceDateIsSetThroughItsDialogAndPostedOnLeavingTheRow) {
    choose(3, true, 4);
    goTo(1);
    {
        // The handler stands in for the user: it picks a date in the open dialog and accepts. The
        // enclosing braces remove it before the cancelling handler further down is installed.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, form->de1);
            EXPECT_EQ(dialog.windowTitle(), "Дата счета");
            form->de1Calendar->setSelectedDate(QDate(2024, 4, 15));
            return int(QDialog::Accepted);
        });
        form->RxDBGrid1CellClick(rowOf(1), form->gridColumn("D_ST"));
    }
    // The cell shows the new date while the database still has none, so accepting the dialog only
    // starts an edit. Leaving the row is what writes it.
    EXPECT_EQ(cell(1, "D_ST").data().toString(), "15.04.2024");
    EXPECT_FALSE(stored(1, "D_ST").isValid());
    goTo(2);
    EXPECT_EQ(stored(1, "D_ST").toDate(), QDate(2024, 4, 15));
    // After a successful post the cursor stays on the row that was asked for, unlike the refused
    // post of register 6 in the status test.
    EXPECT_EQ(form->RxDBGrid1->currentSourceRow(), rowOf(2));
    EXPECT_EQ(zr->ReportsAll()->value("REPN").toInt(), 2);

    // Other columns open nothing; a cancelled dialog changes nothing.
    ui::ScopedModalHandler cancel([&](QDialog&) { return int(QDialog::Rejected); });
    form->RxDBGrid1CellClick(rowOf(2), form->gridColumn("N_ST"));
    form->RxDBGrid1CellClick(rowOf(2), form->gridColumn("D_ST"));
    // Not even an empty edit may be left open, since it would be posted on the next move.
    EXPECT_FALSE(zr->ReportsAll()->isEditing());
}

TEST_F(HistoryFormTest, AClosedMonthCannotBeChanged) {
    year.run("update MONTHS set CLOSEM = 1 where ID = 3;");
    // The list of months was read in SetUp, so it has to be read again before the window can see
    // that March is closed.
    zr->MONTH()->refresh(zr->MainSDB());
    choose(3, true, 4);
    goTo(1);
    for (const char* field : {"OMS", "ECON", "N_ST"}) {
        // The flags keep the grid from opening an editor, and setData() has to refuse as well,
        // because it can be called without asking for the flags.
        EXPECT_FALSE(form->model().flags(cell(1, field)) & Qt::ItemIsEditable) << field;
        EXPECT_FALSE(form->model().setData(cell(1, field), 2)) << field;
    }
    // Clicking D_ST normally opens the date dialog, so here the handler itself is the failure. It
    // still returns a result, so the test can go on.
    ui::ScopedModalHandler modal([&](QDialog&) {
        ADD_FAILURE() << "no dialog in a closed month";
        return int(QDialog::Rejected);
    });
    form->RxDBGrid1CellClick(rowOf(1), form->gridColumn("D_ST"));
    EXPECT_FALSE(zr->ReportsAll()->isEditing());

    // April was not closed, so its register can be edited: the lock belongs to the month and not
    // to the year. SUM_SF stays read-only even there.
    choose(4, true, 4);
    EXPECT_TRUE(form->model().flags(cell(5, "ECON")) & Qt::ItemIsEditable);
    EXPECT_FALSE(form->model().flags(cell(5, "SUM_SF")) & Qt::ItemIsEditable);
}

TEST_F(HistoryFormTest, InvoiceColumnsAreShownForOmsFrom2011) {
    const int nSt = form->gridColumn("N_ST");
    const int dSt = form->gridColumn("D_ST");
    // 2010 and 2011 are the two sides of the limit. The budget case in 2024 shows that a late year
    // alone is not enough.
    const struct {
        int year, payMode;
        bool shown;
    } cases[] = {{2024, 1, true}, {2024, 2, false}, {2010, 1, false}, {2011, 1, true}};
    for (const auto& c : cases) {
        core::runState().setWorkYear(c.year);
        core::runState().switchPayMode(c.payMode);
        // The columns are set when the window is shown, so FormShow() is called again after each
        // change of the run state.
        form->FormShow();
        EXPECT_EQ(!form->RxDBGrid1->isColumnHidden(nSt), c.shown) << c.year << " " << c.payMode;
        EXPECT_EQ(!form->RxDBGrid1->isColumnHidden(dSt), c.shown) << c.year << " " << c.payMode;
    }
    // The last case shows the invoice columns, yet these two stay hidden.
    EXPECT_TRUE(form->RxDBGrid1->isColumnHidden(form->gridColumn("EXP")));
    EXPECT_TRUE(form->RxDBGrid1->isColumnHidden(form->gridColumn("DATE_END")));
}

TEST_F(HistoryFormTest, RegisterButtonOpensTheCurrentRegisterWhateverItsStatus) {
    // A case in register 6, which is not accepted, and one in register 1
    // beside it.
    year.run("insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, OUT_STAC) values "
             "(61, 6, 'Шестой', 1, '10.03.2024');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (61, 61, 6, 1, 1, 3);"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, OUT_STAC) values "
             "(11, 1, 'Первый', 1, '10.03.2024');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (11, 11, 1, 1, 1, 3);");
    choose(3, true, 4);
    goTo(6);
    // Both fields start with the opposite of what the handler expects, so the test passes only if
    // the button sets them itself.
    reestr->Conditions.CondReport = false;
    reestr->OnlyRepeat = true;
    int shown = 0;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, reestr.get());
        ++shown;
        QList<qint64> cases;
        for (int row : reestr->shownRows()) {
            cases << reestr->valueAt(row, "ID_ILL").toLongLong();
        }
        // Case 11 belongs to register 1, which is listed beside register 6. Finding only 61 proves
        // that the window was narrowed to the current register.
        EXPECT_EQ(cases, QList<qint64>{61});
        EXPECT_TRUE(reestr->Conditions.CondReport);
        EXPECT_FALSE(reestr->OnlyRepeat);
        EXPECT_EQ(reestr->LabelLPU->text(), "Больница");
        return int(QDialog::Rejected);
    });
    form->BitBtn1->click();
    // The checks above sit inside the handler and would be skipped silently if the window never
    // opened; the counter rules that out.
    EXPECT_EQ(shown, 1);
    // The breakdowns are not plugged in.
    EXPECT_FALSE(form->BitBtn2->isEnabled());
    EXPECT_FALSE(form->BitBtn3->isEnabled());
}

TEST_F(HistoryFormTest, CtrlDelDeletesTheRegisterAfterConfirmation) {
    choose(3, true, 4);
    goTo(7);
    const auto press = [&] {
        // The event is sent straight to the grid's view and handled before sendEvent() returns, so
        // the results can be checked right after press().
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::sendEvent(form->RxDBGrid1->view(), &key);
    };
    // The answer has to be queued before the key is pressed, because the question is asked and
    // answered during press().
    dialogs.answer(ui::Button::Cancel);
    press();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Удалить запись?");
    EXPECT_TRUE(stored(7, "REPN").isValid());

    dialogs.answer(ui::Button::Ok);
    press();
    EXPECT_FALSE(stored(7, "REPN").isValid());
    // The list and its count follow the deletion without another press of ButtonSel: 1, 2, 6, 7
    // becomes 1, 2, 6.
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 6}));
    EXPECT_EQ(form->LabelRALL->text(), "3");
    EXPECT_EQ(form->Label2->text(), "[Ctrl+Del] \nудалить выбранный отчет");
}

TEST_F(HistoryFormTest, MakeReportOpensOnTheMainWindowsReportAndCareType) {
    // Care type and payment source differ from those in SetUp, so the window must take them over
    // when it opens.
    core::runState().setCareType(2);
    core::runState().switchPayMode(2);
    zr->Reports()->setMasterLpu(10);
    // Leaves register 5 as the main window's current report. Its period is April, which is the
    // month the history is expected to open on. Its TIP_STAC is 1, so the care type 2 expected
    // below can come only from the run state.
    zr->Reports()->setFilter("REPN = 5");
    zr->Reports()->setFiltered(true);
    zr->Reports()->open(zr->MainSDB());
    form->CheckBoxLPU->setChecked(true);
    int shown = 0;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, form.get());
        ++shown;
        EXPECT_TRUE(form->RadioButtonS2->isChecked());
        EXPECT_EQ(form->HistoryTS, 2);
        EXPECT_EQ(form->ComboBoxM->currentText(), "апрель");
        // Activation follows the run's payment source.
        EXPECT_EQ(form->rgOplatItems->checkedButton()->text(), "Бюджет");
        EXPECT_EQ(form->HistoryPayFilter, 2);
        // While the window is shown, moving in the list sets the payment source.
        form->rgOplatItems->button(4)->click();
        // Item 2 is March. With care type 2 and institution 10, that leaves register 4 alone.
        form->ComboBoxM->setCurrentIndex(2);
        form->ButtonSel->click();
        EXPECT_EQ(listed(), (QList<qint64>{4}));
        // Register 4 has OPLAT 1, so landing on it moves the run from payment source 2 to 1.
        EXPECT_EQ(core::runState().payMode(), 1);
        return int(QDialog::Accepted);
    });
    // The handler's result comes back through MakeReport(), so the caller learns how the window
    // was closed.
    EXPECT_EQ(form->MakeReport(), int(QDialog::Accepted));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(HistoryFormTest, UnreachableActsDatabaseClosesTheWindow) {
    zr->configureActsDatabase(folder.file("missing.fdb"));
    // Returns Accepted on purpose: if the window did stay open, the check for Rejected below would
    // fail too.
    ui::ScopedModalHandler modal([&](QDialog&) {
        ADD_FAILURE() << "the window must not stay open";
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(form->MakeReport(), int(QDialog::Rejected));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Невозможно подключиться к базе актов.");
    EXPECT_EQ(dialogs.messages()[0].title, "Ошибка подключения!");
    EXPECT_EQ(dialogs.messages()[0].icon, ui::Icon::Error);
}

TEST_F(HistoryFormTest, MarkerFileCorrectionRunsOnceWhenTheActsDatabaseIsConnected) {
    testsupport::ActsDatabase acts;
    // The row points at register 7, whose OPLAT is 7, and has USL_OK 1, so exactly one record
    // needs correcting, to 12.
    acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP) "
             "values (1, 1, 7, '31.03.2024', 501, 10, 1);");
    // WriteOnly replaces any earlier text, and the file is closed when the lambda ends, so the
    // next activation reads the complete marker.
    const auto writeMarker = [&](const QByteArray& text) {
        QFile file(folder.file("key.set"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const auto uslOk = [&] {
        Query q(acts.db(), "select USL_OK from SANK where S_CODE = 1");
        return q.open().integer(0, 0);
    };

    // Without the acts database the marker waits.
    writeMarker("Verify USL_OK\r\nanything\r\n");
    // Activation succeeds when no acts database has been set up, unlike the previous test, where a
    // configured one cannot be reached. The marker must survive until there is a database to
    // correct.
    EXPECT_TRUE(form->FormActivate());
    EXPECT_TRUE(QFile::exists(folder.file("key.set")));

    zr->configureActsDatabase(acts.path());
    EXPECT_TRUE(form->FormActivate());
    ASSERT_TRUE(zr->con1() && zr->con1()->isOpen());
    EXPECT_FALSE(QFile::exists(folder.file("key.set")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Исправлено 1 записей в базе актов");
    form->FormActivate();
    // The count is still 1 after a second activation: the marker is gone, so the correction is not
    // run or reported again.
    EXPECT_EQ(dialogs.messages().size(), 1);
    form->FormClose();
    EXPECT_FALSE(zr->con1()->isOpen());
    // Read after FormClose() has closed con1 and through the test's own connection, so the
    // correction must have been committed and not just made.
    EXPECT_EQ(uslOk(), 12);

    // Any other first line only removes the file.
    writeMarker("Verify\r\n");
    form->FormActivate();
    EXPECT_FALSE(QFile::exists(folder.file("key.set")));
    // "Verify" alone is not a command, so no new message appears. The file goes all the same and
    // cannot be picked up by a later activation.
    EXPECT_EQ(dialogs.messages().size(), 1);
    form->FormClose();
}
