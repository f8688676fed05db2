/*
 * Drives the register window through its real widgets, menu actions and key events against a small
 * seeded database, and checks the rows, totals, colours and stored marks that result. SetUp fixes
 * the run state, seeds the data, opens the report tables and builds one form. Each test then
 * passes its checks to enter(), which runs them from a modal handler while the window is shown and
 * closes it afterwards. The form outlives an entry, so several tests enter twice to see what
 * carries over. Dialogs opened from inside the window are answered by further handlers nested in
 * the checks.
 */
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/filter/CaseFormU.h"
#include "register/reestr/ColumnsU.h"
#include "register/reestr/FormReestrU.h"
#include "register/reestr/ReestrClearLabel.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Institution 10 with its registers of March 2024: 1 (ОМС, accepted) with
// three cases, 2 (budget, accepted) with one, 3 (ОМС, not accepted) with
// one; institution 20 with register 4 (ОМС, accepted).
//   101 Иванов    2778, veteran, two sheets (ОМС with a modernisation cost, budget)
//   102 О'Брайен  2779, treated on a representative's policy, НСЗ, mark 30
//   103 Петров    2989, a joint stay with a parent, presented again
class ReestrFormTest : public testsupport::DataModuleTest {
protected:
    // One form serves every entry of a test, so marks, selections and conditions left by one entry
    // are still there when the next begins, unless enter() or the form itself clears them.
    std::unique_ptr<TFormReestr> form;

    void SetUp() override {
        // The run state is shared by the whole process, and some tests leave payment mode 2
        // behind. Resetting it and setting year, care type and mode again gives each test the same
        // start.
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().setCareType(1);
        core::runState().switchPayMode(1);
        openDataModule(
            "insert into LPU (ID, NAME) values (10, 'Больница');"
            "insert into LPU (ID, NAME) values (20, 'Другая');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (20, '450020');"
            "insert into COMPANY (ID, COMP_CODE, COMP_NAME) values (1, '2778', 'Первая');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (2, 10, 1, 2, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (3, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (4, 20, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, NOMIB, POLIS, KDMTL, KDF, "
            "MTLCOSTMTL, "
            "MTLCNT, VOV, DR) values (101, 1, 'Иванов', 'Иван', '3', '2778', 10, 12, 1000, 2, 1, "
            "'01.01.1940');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, NOMIB, POLIS, KDMTL, MTLCOSTMTL, "
            "MTLCNT, DOPFOND, VASEXP, SUM_MEK, DR) values (102, 1, 'О''Брайен', 'Шон', '1', "
            "'2779', "
            "5, 500, 1, 1, 30, 10, '01.01.1990');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, NOMIB, POLIS, KDMTL, MTLCOSTMTL, "
            "MTLCNT, PR_NOV, DR) values (103, 1, 'Петров', 'Пётр', '2', '2989', 7, 700, 1, 1, "
            "'01.01.2020');"
            "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (201, 2, 'Сидоров', "
            "1, 4);"
            "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (301, 3, "
            "'Кузнецов', 1, 4);"
            "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (401, 4, 'Смирнов', "
            "1, 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST, KOD_MES, "
            "MOD_FFOMS_COST) values (1, 101, 1, 1, 1, 4, 3, 600, '1234567', 100);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST, "
            "MOD_ZIZAD_COST) values (2, 101, 1, 2, 2, 6, 6, 400, 50);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) values (3, "
            "102, "
            "1, 1, 1, 5, 5, 500);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST, APP_KD) values "
            "(4, 103, 1, 1, 1, 7, 7, 700, 3);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (5, 201, 2, 1, 2, 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (6, 301, 3, 1, 1, 4);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (7, 401, 4, 1, 1, 4);"
            "insert into PARENTS (ID, ID_ILL, REPN, FAMILY) values (1, 102, 1, 'О''Брайен');");
        // ReportsAll has to be open before enter() can locate a report in it, and it holds what
        // was in the database at this moment. A test that adds registers later must open it again.
        zr->TS()->open(zr->MainSDB());
        zr->ReportsAll()->open(zr->MainSDB());
        form = std::make_unique<TFormReestr>(*zr);
    }

    // Enters the register on a report with all conditions on and runs the
    // checks while the window is shown.
    void enter(int repn, const std::function<void()>& whileShown, bool reset = true) {
        // A failed ASSERT leaves just this helper, not the calling test: the checks in whileShown
        // are then skipped and the test goes on after enter() with a failure recorded.
        ASSERT_TRUE(zr->ReportsAll()->locate("REPN", repn));
        // An earlier entry may have changed the conditions or the two panel flags, and these are
        // put back even when reset is false. What reset decides is therefore left to Enter2Reestr,
        // for example whether the user's marks are kept.
        form->Conditions = ReestrConditions{};
        form->OnlyNCZ = form->OnlyRepeat = false;
        // Enter2Reestr shows the form modally, and this handler stands in for the user. The checks
        // run while the form is visible; returning Rejected closes it and lets Enter2Reestr
        // finish. The first expectation catches some other dialog coming up in its place.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, form.get());
            whileShown();
            return int(QDialog::Rejected);
        });
        form->Enter2Reestr(reset);
    }

    // Follows the order of shownRows(), which is the order on the screen, so the sorting test can
    // compare it directly. The row numbers themselves belong to the source model, as valueAt()
    // expects.
    QList<qint64> shownIds() {
        QList<qint64> ids;
        for (int row : form->shownRows()) {
            ids << form->valueAt(row, "ID_ILL").toLongLong();
        }
        return ids;
    }
    // For checks about which cases are shown, where their order is of no interest.
    QList<qint64> sortedShownIds() {
        QList<qint64> ids = shownIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Gives the row for valueAt(), setCurrentRow() and the style calls. It has to be looked up
    // afresh after a reload, and a case that is filtered out yields -1, which the callers here
    // pass on unchecked.
    int rowOf(qint64 id) {
        for (int row : form->shownRows()) {
            if (form->valueAt(row, "ID_ILL").toLongLong() == id) {
                return row;
            }
        }
        return -1;
    }
    bool shown(const QString& field) {
        return !form->RxDBGrid2->isColumnHidden(form->reestrModel().columnOf(field));
    }
    // Reads the mark from the year database rather than the grid, so it proves that a mark was
    // really stored. A case seeded without VASEXP, such as 101, reads as 0.
    qint64 vasexp(qint64 id) {
        Query q(year.db(), "select coalesce(vasexp, 0) from stacion where id_ill = :id");
        q.setParam("id", id);
        return q.open().integer(0, 0);
    }
    void setVasexp(qint64 id, int mark) {
        Query q(year.db(), "update stacion set vasexp = :m where id_ill = :id");
        q.setParam("m", mark);
        q.setParam("id", id);
        q.exec();
    }
    // Answers the conditions dialog by ticking exactly the given boxes.
    void chooseConditions(const QStringList& ticked) {
        // Boxes are matched by their caption, so a misspelt caption in `ticked` matches nothing
        // and its box is silently left unticked. The cast relies on the conditions dialog being
        // the one that FiltrBtnClick opens. Clicking OK sets the result that the handler passes
        // back.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& caseForm = static_cast<TCaseForm&>(dialog);
            for (QCheckBox* box : {caseForm.cbReport, caseForm.cbOplat, caseForm.cbTS,
                                   caseForm.cbLPU, caseForm.cbPeriod, caseForm.cbInog}) {
                box->setChecked(ticked.contains(box->text()));
            }
            caseForm.OKBtn->click();
            return dialog.result();
        });
        form->FiltrBtnClick();
    }
};

} // namespace

// Register 1 adds up from its three cases: bed-days 10 + 5 + 7 = 22, cost 1000 + 500 + 700 = 2200.
// The paid days come from the sheets, 3 + 6 + 5 + 7 = 21, and so include the budget sheet of case
// 101. The bracketed 3 leaves that sheet out, since just sheets 1, 3 and 4 have source 1.
TEST_F(ReestrFormTest, EntryShowsTheReportWithTotalsAndItsColumns) {
    enter(1, [&] {
        EXPECT_TRUE(form->isReestrOpen());
        EXPECT_EQ(sortedShownIds(), (QList<qint64>{101, 102, 103}));
        EXPECT_EQ(form->LabelLPU->text(), "Больница");
        EXPECT_EQ(form->LabelTS->text(), "Круглосуточный стационар");
        EXPECT_EQ(form->LabelInog->text(), core::ReportOriginText("0"));
        // 3 cases, 3 sheets paid from source 1; paid bed-days over every sheet.
        EXPECT_EQ(form->LabelILL->text(), "3 (3)");
        EXPECT_EQ(form->LabelKD->text(), "22");
        EXPECT_EQ(form->lbKDOMS->text(), "21");
        EXPECT_EQ(form->LabelCOST->text(), CurrencyText(2200));
        // The insurer totals are looked up by the number in POLIS. Each insurer has one case here,
        // so its totals equal that case's own figures.
        EXPECT_EQ(form->Totals.insurer(2778).kd, 10);
        EXPECT_EQ(form->Totals.insurer(2779).cases, 1);
        EXPECT_DOUBLE_EQ(form->Totals.insurer(2989).cost, 700);
        // The footers sum the shown cases.
        EXPECT_EQ(form->RxDBGrid2->footerText(form->reestrModel().columnOf("KDMTL")), "22");
        EXPECT_EQ(form->RxDBGrid2->footerText(form->reestrModel().columnOf("MTLCOSTMTL")),
                  "2\u00A0200.00");
        EXPECT_EQ(form->RxDBGrid2->footerText(form->reestrModel().columnOf("FFOMS")), "100.00");
        // "Расчет" shows the case count alone.
        form->BitBtn2->click();
        EXPECT_EQ(form->LabelILL->text(), "3");

        // Only the modernisation sums of the register's own source count.
        EXPECT_TRUE(shown("FFOMS"));
        EXPECT_FALSE(shown("ZIZAD"));
        EXPECT_FALSE(shown("TRAIN"));
        EXPECT_FALSE(shown("ONECH_COST"));
        // Payment mode 1: no total bed-days, the paid column narrowed.
        EXPECT_FALSE(shown("KDF"));
        EXPECT_EQ(
            form->reestrModel().headerData(form->reestrModel().columnOf("KDMTL"), Qt::Horizontal),
            "к-д");
        EXPECT_FALSE(shown("lpu_name"));
        EXPECT_FALSE(shown("str_TS"));
        EXPECT_TRUE(form->BitBtnStat->isEnabled());

        // Calculated fields of case 101.
        const int row = rowOf(101);
        // Both sheets of case 101 count: 3 + 6 = 9. ZIZAD likewise keeps its value of 50 from the
        // budget sheet, although its column is hidden above; hiding depends on the source, the
        // calculated field does not.
        EXPECT_EQ(form->valueAt(row, "KDOMS").toLongLong(), 9);
        EXPECT_DOUBLE_EQ(form->valueAt(row, "FFOMS").toDouble(), 100);
        EXPECT_DOUBLE_EQ(form->valueAt(row, "ZIZAD").toDouble(), 50);
        EXPECT_EQ(form->valueAt(row, "str_OPLAT").toString(), "ОМС");
        EXPECT_EQ(form->valueAt(rowOf(102), "EXPERT_TEXT").toString(), "МЭК");
    });
    // Closing clears the selections.
    EXPECT_EQ(form->Selection.interrupt, -1);
}

TEST_F(ReestrFormTest, ConditionsWidenTheReportsRead) {
    // One choice of ticked boxes and the ids, in ascending order, that it must bring up.
    struct Case {
        QStringList ticked;
        QList<qint64> ids;
    };
    const QStringList five{"Оплата", "Тип стац.", "ЛПУ", "Период", "Мест./Иног."};
    // Register 3 stays out of the rows without "№ отчёта" because its SEE2 is 0. Dropping "Оплата"
    // lets in 201 from the budget register 2, and dropping "ЛПУ" as well adds 401 from institution
    // 20. Ticking all six leads back to register 1 alone.
    const QList<Case> cases{
        // Without "№ отчёта": accepted reports of the month; "Оплата" keeps
        // cases with a sheet of source 1, so the budget case stays out.
        {five, {101, 102, 103}},
        {QStringList{"Тип стац.", "ЛПУ", "Период", "Мест./Иног."}, {101, 102, 103, 201}},
        {QStringList{"Тип стац.", "Период", "Мест./Иног."}, {101, 102, 103, 201, 401}},
        {QStringList{"№ отчёта"} + five, {101, 102, 103}},
    };
    enter(1, [&] {
        // The choices follow one another in the same open window, so each must fully replace the
        // one before. The last of them restores the single report, which the column check after
        // the loop builds on.
        for (const Case& c : cases) {
            chooseConditions(c.ticked);
            EXPECT_EQ(sortedShownIds(), c.ids) << c.ticked.join(",").toStdString();
        }
        // Fails just when both hold: the institution column is shown while the selection is tied
        // to one institution.
        EXPECT_FALSE(shown("lpu_name") && form->Conditions.CondLPU);
        chooseConditions({"Тип стац.", "Период", "Мест./Иног."});
        EXPECT_TRUE(shown("lpu_name"));
        EXPECT_TRUE(shown("str_OPLAT"));
        EXPECT_EQ(form->LabelLPU->text(), "Все ЛПУ");
        // The sheets of the whole selection, not of the entered report alone.
        EXPECT_EQ(form->LabelILL->text(), "5 (5)");
    });
    // With every condition on, the report is read whatever its status.
    enter(3, [&] { EXPECT_EQ(shownIds(), QList<qint64>{301}); });
}

// Registers of an institution without a federal-code row (30) and of an
// institution code the institution book lacks (99): the main window lists
// them with their cases, so the register shows them too, the missing name
// and code left empty.
TEST_F(ReestrFormTest, RegistersOfInstitutionsMissingFromABookShowTheirCases) {
    year.run("insert into LPU (ID, NAME) values (30, 'Без кода');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (5, 30, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (6, 99, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (501, 5, 'Орлов', "
             "1, 2);"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (502, 5, 'Львов', "
             "1, 3);"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL) values (601, 6, 'Зайцев', "
             "1, 4);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (8, 501, 5, 1, 1, 2);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (9, 502, 5, 1, 1, 3);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values (10, 601, 6, 1, 1, "
             "4);");
    // SetUp opened ReportsAll before registers 5 and 6 existed. Without opening it again, locate()
    // in enter() would not find them.
    zr->ReportsAll()->open(zr->MainSDB());
    enter(5, [&] {
        EXPECT_EQ(sortedShownIds(), (QList<qint64>{501, 502}));
        EXPECT_EQ(form->LabelILL->text(), "2 (2)");
        // An empty text proves something here because the ids checked above show that row 501
        // exists. The case has come through although LPU_MCOD has no row for institution 30.
        EXPECT_EQ(form->valueAt(rowOf(501), "MCOD").toString(), "");
    });
    enter(6, [&] {
        EXPECT_EQ(shownIds(), QList<qint64>{601});
        EXPECT_EQ(form->LabelILL->text(), "1 (1)");
        EXPECT_EQ(form->valueAt(rowOf(601), "lpu_name").toString(), "");
    });
}

// The report box stands for all five others together: it goes off when one of them does and comes
// back when the last is ticked again. Unticking it by hand leaves the five alone, while ticking it
// sets them all.
TEST_F(ReestrFormTest, ConditionsDialogTiesTheReportBoxToTheOthers) {
    TCaseForm& dialog = *form->CaseForm;
    ReestrConditions conditions;
    // Edit() below runs the dialog, and the clicks happen inside that call, each step starting
    // from the state the previous one left.
    ui::ScopedModalHandler modal([&](QDialog&) {
        dialog.cbTS->click(); // one of five unticked: no longer the report alone
        EXPECT_FALSE(dialog.cbReport->isChecked());
        dialog.cbTS->click();
        EXPECT_TRUE(dialog.cbReport->isChecked());
        dialog.cbReport->click(); // unticking it leaves the five
        EXPECT_TRUE(dialog.cbInog->isChecked());
        dialog.cbLPU->click();
        dialog.cbReport->click(); // ticking it ticks all
        EXPECT_TRUE(dialog.cbLPU->isChecked());
        dialog.cbPeriod->click();
        dialog.CancelBtn->click();
        return dialog.result();
    });
    // "Период" was unticked just before Cancel, so a CondPeriod that is still true shows that a
    // cancelled dialog does not write into the caller's conditions.
    EXPECT_FALSE(dialog.Edit(conditions));
    EXPECT_TRUE(conditions.CondPeriod);
}

// The detail grid follows the current row, and its make-up depends on the payment mode. For case
// 101, mode 1 gives one sheet plus one total, 2 rows; mode 2 gives two sheets plus a total for
// each of the two sources, 4 rows.
TEST_F(ReestrFormTest, SheetsOfTheCaseWithTheirTotalAndColours) {
    enter(1, [&] {
        form->setCurrentRow(rowOf(101));
        const auto& sheets = form->detailModel().table();
        // Payment mode 1: the ОМС sheet and its total.
        ASSERT_EQ(sheets.rowCount(), 2);
        EXPECT_EQ(sheets.integer(0, "RNMTL"), 1);
        EXPECT_EQ(sheets.text(1, "RPROFNAME"), "ИТОГО:");
        const int mesColumn = form->detailModel().columnOf("RKOD_MES");
        // Row 1 is the total, which gets a grey background. In the sheet row above it the
        // standard's cell is coloured and bold, while its first cell keeps no background of its
        // own.
        EXPECT_EQ(form->DetailCellStyle(1, 0).background, QColor(192, 192, 192));
        const auto mes = form->DetailCellStyle(0, mesColumn);
        EXPECT_EQ(mes.background, QColor(0, 0, 255));
        EXPECT_TRUE(mes.bold);
        EXPECT_FALSE(form->DetailCellStyle(0, 0).background.isValid());
        // isVisibleTo() asks whether the widget would be visible if the form were, so the answer
        // depends on the widget's own state. Of the seeded cases, 102 alone has a row in PARENTS.
        EXPECT_FALSE(form->sbParents->isVisibleTo(form.get()));
        form->setCurrentRow(rowOf(102));
        EXPECT_TRUE(form->sbParents->isVisibleTo(form.get()));

        // Rows: veteran, representative, joint stay.
        EXPECT_EQ(form->ReestrRowStyleOf(rowOf(101)).background, QColor(254, 64, 77));
        EXPECT_EQ(form->ReestrRowStyleOf(rowOf(102)).background, QColor(0, 128, 128));
        EXPECT_EQ(form->ReestrRowStyleOf(rowOf(103)).background, QColor(7, 211, 11));
    });
    // Payment mode 2: every sheet and a total per source.
    core::runState().switchPayMode(2);
    enter(1, [&] {
        form->setCurrentRow(rowOf(101));
        EXPECT_EQ(form->detailModel().table().rowCount(), 4);
        EXPECT_TRUE(shown("KDF"));
        EXPECT_EQ(
            form->reestrModel().headerData(form->reestrModel().columnOf("KDMTL"), Qt::Horizontal),
            "к-д опл.");
    });
}

TEST_F(ReestrFormTest, UserMarksToggleCountAndNarrowTheTotals) {
    enter(1, [&] {
        // A second double click takes the mark off again: 103 is marked and unmarked, which leaves
        // 101 and a count of 1.
        form->RxDBGrid2DblClick(rowOf(101));
        form->RxDBGrid2DblClick(rowOf(103));
        form->RxDBGrid2DblClick(rowOf(103));
        EXPECT_EQ(form->lbSelCount->text(), "1");
        // Case 101 is also a veteran and would otherwise have the veteran's colour, so the user's
        // mark takes precedence over it.
        EXPECT_EQ(form->ReestrRowStyleOf(rowOf(101)).background, QColor(128, 128, 128));
        // The space key marks the current row.
        form->setCurrentRow(rowOf(102));
        // The event goes to the grid's inner view, where a real key press would arrive, so the
        // form's handling of keys in the grid is tested too.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(form->RxDBGrid2->view(), &space);
        EXPECT_EQ(form->MarkedList.joined(), "101,102");

        // With the box ticked the totals cover just the marked cases 101 and 102: 10 + 5 = 15
        // bed-days. Passing BitBtn2 as the sender gives the plain case count, without the sheets
        // in brackets.
        form->CBSelect->setChecked(true);
        form->CalcReestr(form->BitBtn2);
        EXPECT_EQ(form->LabelILL->text(), "2");
        EXPECT_EQ(form->LabelKD->text(), "15");

        // Marking all with a family filter marks only the cases shown.
        form->Filters["fltFAMILY"].addLine(
            {{"FAMILY", FilterTerm::Op::GreaterEqual, QString("П")}});
        form->Filters["fltFAMILY"].setActive(true);
        form->RxDBGrid2->refilter();
        // Marks 101 and 102 are gone afterwards: N8 replaces the earlier marks with the shown
        // cases and does not add to them.
        form->action("N8")->trigger();
        EXPECT_EQ(form->MarkedList.joined(), "103");
        EXPECT_EQ(form->lbSelCount->text(), "1");
        form->action("N1")->trigger();
        EXPECT_EQ(form->lbSelCount->text(), "0");
    });
    // Marks survive an entry without reset, not one with it.
    form->MarkedList.insert(101);
    enter(
        1, [&] { EXPECT_EQ(form->MarkedCount(), 1); }, false);
    enter(1, [&] { EXPECT_EQ(form->MarkedCount(), 0); });
}

// With MarkSample on, each RefreshReestr writes SampleMark to the selected cases whose stored mark
// is lower. At 10, case 101 rises from 0 while 30 and 21 stay; at 30, cases 101 and 103 both rise
// to it.
TEST_F(ReestrFormTest, SelectionMarksOnlyRiseAndClearingReportsOnlyRealWork) {
    setVasexp(103, 21);
    enter(1, [&] {
        form->MarkSample = true;
        form->SampleMark = 10;
        form->RefreshReestr();
        EXPECT_EQ(vasexp(101), 10);
        EXPECT_EQ(vasexp(102), 30); // never lowered
        EXPECT_EQ(vasexp(103), 21);
        form->SampleMark = 30;
        form->RefreshReestr();
        EXPECT_EQ(vasexp(101), 30);
        EXPECT_EQ(vasexp(103), 30);
        // A title click ends the marking even when its dialog is cancelled.
        {
            // The handler lives in its own block, so it is gone before the clearing dialog
            // installs another one.
            ui::ScopedModalHandler cancel([](QDialog&) { return int(QDialog::Rejected); });
            form->RxDBGrid1TitleBtnClick("KDMTL");
        }
        // Were the flag still on, a later RefreshReestr would raise the marks set just below to 30
        // again.
        EXPECT_FALSE(form->MarkSample);

        setVasexp(103, 21);
        setVasexp(101, 20);
        // Drops the messages collected so far, so the text checked below must come from the
        // clearing itself.
        dialogs.clear();
        // Opens the clearing dialog through N16Click, lets the caller set its boxes and confirms
        // with OK. The handler is local to each call, so `tick` is used just while it is valid.
        const auto clear = [&](std::function<void(TfmClearLabel&)> tick) {
            ui::ScopedModalHandler modal([&](QDialog& dialog) {
                auto& d = static_cast<TfmClearLabel&>(dialog);
                tick(d);
                d.OKBtn->click();
                return dialog.result();
            });
            form->N16Click();
        };
        // Repeated stays: 20 goes, 21 stays.
        clear([](TfmClearLabel& d) { d.cb3->setChecked(true); });
        EXPECT_EQ(vasexp(101), 0);
        EXPECT_EQ(vasexp(103), 21);
        EXPECT_EQ(dialogs.lastText(), "Отметки сняты");
        // Nothing ticked: nothing cleared, nothing claimed.
        dialogs.clear();
        // The box is unticked explicitly, so the check does not depend on whether the dialog
        // remembers the tick from the previous call.
        clear([](TfmClearLabel& d) { d.cb3->setChecked(false); });
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(vasexp(102), 30);
    });
}

// Surnames in ascending order give 101, 102, 103, and triggering the same action again turns the
// order round. The history numbers 3, 1 and 2 give 102, 103, 101, an order that neither direction
// by surname produces.
TEST_F(ReestrFormTest, SortingTurnsAndEveryEntryOrEscCancelsIt) {
    enter(1, [&] {
        const int family = form->reestrModel().columnOf("FAMILY");
        form->action("N5")->trigger();
        EXPECT_EQ(shownIds(), (QList<qint64>{101, 102, 103}));
        EXPECT_EQ(form->RxDBGrid2->sortIndicatorColumn(), family);
        EXPECT_TRUE(form->action("N5")->isChecked());
        form->action("N5")->trigger();
        EXPECT_EQ(shownIds(), (QList<qint64>{103, 102, 101}));
        form->action("N5")->trigger();
        EXPECT_EQ(shownIds(), (QList<qint64>{101, 102, 103}));

        // Shift+1: by case history number.
        EXPECT_TRUE(form->FormKeyDown(Qt::Key_Exclam, Qt::ShiftModifier));
        EXPECT_EQ(shownIds(), (QList<qint64>{102, 103, 101}));
        EXPECT_FALSE(form->action("N5")->isChecked());

        // Esc drops the selections and the order.
        form->Selection.interrupt = 1;
        // A QDialog by default rejects itself on Esc. The key has to be dealt with before it gets
        // that far, or the window would close and the checks below would fail.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->RxDBGrid2->view(), &esc);
        EXPECT_EQ(form->Selection.interrupt, -1);
        EXPECT_EQ(form->RxDBGrid2->sortIndicatorColumn(), -1);
        EXPECT_TRUE(form->isVisible()); // Esc does not close the window

        // By birth date, each case born later than the one before.
        form->action("N6")->trigger();
        EXPECT_EQ(shownIds(), (QList<qint64>{101, 102, 103}));
        // Birth dates and surnames give the same sequence of ids here, so the indicator's column
        // is what tells the two orders apart.
        EXPECT_EQ(form->RxDBGrid2->sortIndicatorColumn(), form->reestrModel().columnOf("DR"));
    });
    // The previous entry closed while sorted by birth date. The order must be gone even though
    // this entry asks for no reset.
    enter(
        1, [&] { EXPECT_EQ(form->RxDBGrid2->sortIndicatorColumn(), -1); }, false);
}

// click() toggles a box and runs its handler, as a user's click does. Case 102 is the one seeded
// with DOPFOND and 103 the one with PR_NOV, so each box alone leaves a single case.
TEST_F(ReestrFormTest, PanelBoxesNarrowTheCasesAndTheBoxFollowsTheFlag) {
    enter(1, [&] {
        form->chkNCZ->click();
        EXPECT_TRUE(form->OnlyNCZ);
        EXPECT_EQ(shownIds(), QList<qint64>{102});
        EXPECT_EQ(form->LabelILL->text(), "1 (1)");
        form->chkNCZ->click();
        form->chkRepeat->click();
        EXPECT_EQ(shownIds(), QList<qint64>{103});
        // Coming back from a dialog keeps the НСЗ choice.
        form->chkRepeat->click();
        form->chkNCZ->click();
        form->FormActivate();
        EXPECT_TRUE(form->chkNCZ->isChecked());
        EXPECT_TRUE(form->OnlyNCZ);
        EXPECT_EQ(shownIds(), QList<qint64>{102});
    });
}

TEST_F(ReestrFormTest, AQuoteInASurnameFindsTheSurname) {
    enter(1, [&] {
        // Installed while the handler of enter() is still in place. That one expects the register
        // form itself, so the surname dialog has to reach this newer one.
        ui::ScopedModalHandler modal([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditFIO")->setText("О'Брайен");
            dialog.findChild<QPushButton*>("btnSet")->click();
            return dialog.result();
        });
        // Z opens the surname selection, as a click on its title does.
        EXPECT_TRUE(form->FormKeyDown(Qt::Key_Z, Qt::NoModifier));
        EXPECT_EQ(shownIds(), QList<qint64>{102});
        EXPECT_TRUE(dialogs.messages().isEmpty());
    });
}

// The fragment starts with "and" because it joins conditions already in the query, and its value
// travels separately under the parameter's name without the colon. An apostrophe in the value
// therefore needs no doubling, unlike in the literal SQL of the update. Firebird's CONTAINING
// ignores case, so the lower-case text finds the capitalised name.
TEST_F(ReestrFormTest, SelectionValuesAreBoundAsParameters) {
    Query(year.db(), "update stacion set raion = 'Д''Артаньяновский' where id_ill = 103").exec();
    enter(1, [&] {
        form->Selection.raion = "and stacion.raion containing :raion";
        form->Selection.params["raion"] = "д'артаньян";
        form->RefreshReestr();
        EXPECT_EQ(shownIds(), QList<qint64>{103});
    });
}

TEST_F(ReestrFormTest, AQueryErrorStillOpensTheWindowAndShowsIt) {
    // Set before the window opens, so the very first query fails. Entering with reset false lets
    // this fragment reach that query.
    form->Selection.mes = "and no_such_column = 1";
    // The checks sit in a callback, and if the window did not open they would not run at all. The
    // flag turns that silent skip into a failure.
    bool shownWindow = false;
    enter(
        1,
        [&] {
            shownWindow = true;
            EXPECT_FALSE(form->isReestrOpen());
            EXPECT_EQ(form->reestrModel().rowCount(), 0);
            EXPECT_EQ(form->LabelILL->text(), "");
            EXPECT_FALSE(form->BitBtnStat->isEnabled());
        },
        false);
    EXPECT_TRUE(shownWindow);
    ASSERT_FALSE(dialogs.messages().isEmpty());
    // Firebird folds unquoted names to upper case in its messages, hence the comparison without
    // regard to case.
    EXPECT_TRUE(dialogs.messages().first().text.contains("NO_SUCH_COLUMN", Qt::CaseInsensitive));
    EXPECT_EQ(dialogs.messages().first().title, "");
}

TEST_F(ReestrFormTest, MenuSelectionsLastUntilTheNextReload) {
    // 10 March 2024 was a Sunday. The other cases have no discharge date, so the weekday selection
    // can find just this one.
    Query(year.db(), "update stacion set out_stac = '10.03.2024' where id_ill = 102").exec();
    enter(1, [&] {
        form->pmFilterPopup();
        EXPECT_TRUE(form->action("N18")->isEnabled());
        // The mode changes while the window is open, and the menu's actions catch up when
        // pmFilterPopup() runs, as it would before the menu is shown.
        core::runState().switchPayMode(2);
        form->pmFilterPopup();
        EXPECT_FALSE(form->action("N18")->isEnabled());
        EXPECT_FALSE(form->action("N19")->isEnabled());
        // Returns to the mode the register was entered in and lets the menu work out its actions
        // again before N15 and N19 are triggered.
        core::runState().switchPayMode(1);
        form->pmFilterPopup();

        {
            // Discharged on a Sunday.
            ui::ScopedModalHandler modal([](QDialog& dialog) {
                dialog.findChild<QButtonGroup*>("rgWeekDay")->button(0)->click();
                dialog.findChild<QPushButton*>("btnSet")->click();
                return dialog.result();
            });
            form->action("N15")->trigger();
        }
        EXPECT_EQ(shownIds(), QList<qint64>{102});
        EXPECT_FALSE(form->LabelILL->isEnabled());
        {
            // Standards that do not match the bed profile: none in this register.
            ui::ScopedModalHandler modal([](QDialog& dialog) {
                dialog.findChild<QPushButton*>("btnSet")->click();
                return dialog.result();
            });
            form->action("N19")->trigger();
        }
        // An empty result is not an error: the register counts as open and no message appears.
        // After a failed query, by contrast, isReestrOpen() is false.
        EXPECT_TRUE(form->isReestrOpen());
        EXPECT_TRUE(shownIds().isEmpty());
        EXPECT_TRUE(dialogs.messages().isEmpty());
        // A plain reload builds the list without the menu selections, so all three cases return.
        form->RefreshReestr();
        EXPECT_EQ(sortedShownIds(), (QList<qint64>{101, 102, 103}));
    });
}

TEST_F(ReestrFormTest, ColumnChooserShowsAndHidesColumns) {
    TfmColumns& chooser = *form->fmColumns;
    // Three made-up entries test the buttons by themselves, before the form fills the same dialog
    // with its real columns. The current entry is ticked, so it can be hidden but not shown.
    chooser.setItems({"А", "Б", "В"}, {true, false, true});
    EXPECT_EQ(chooser.ColList->currentRow(), 0);
    EXPECT_FALSE(chooser.btnShow->isEnabled());
    EXPECT_TRUE(chooser.btnHide->isEnabled());
    chooser.btnHide->click();
    EXPECT_TRUE(chooser.btnShow->isEnabled());
    // Hiding the first entry left false, false, true, and inverting gives true, true, false.
    chooser.InvertClick();
    EXPECT_EQ(chooser.ticks(), (QList<bool>{true, true, false}));
    chooser.btnNone->click();
    EXPECT_EQ(chooser.ticks(), (QList<bool>{false, false, false}));
    chooser.btnAll->click();
    EXPECT_EQ(chooser.ticks(), (QList<bool>{true, true, true}));

    enter(1, [&] {
        {
            // N14 fills the dialog with the form's columns before showing it, so the three made-up
            // entries above must have been replaced by the time this runs.
            ui::ScopedModalHandler modal([&](QDialog&) {
                EXPECT_EQ(chooser.ColList->count(), 28);
                EXPECT_EQ(chooser.ColList->item(0)->text(), "Серия");
                // No two entries alike: the user could not tell them apart.
                QSet<QString> captions;
                for (int i = 0; i < chooser.ColList->count(); ++i) {
                    const QString caption = chooser.ColList->item(i)->text();
                    EXPECT_FALSE(captions.contains(caption)) << caption.toStdString();
                    captions.insert(caption);
                }
                EXPECT_EQ(chooser.ColList->item(3)->text(), "Код экспертизы");
                chooser.ColList->item(0)->setCheckState(Qt::Unchecked);
                chooser.ColList->item(3)->setCheckState(Qt::Checked); // EXPERT
                chooser.OKBtn->click();
                return chooser.result();
            });
            form->action("N14")->trigger();
        }
        EXPECT_FALSE(shown("SERIA"));
        EXPECT_TRUE(shown("EXPERT"));
        ui::ScopedModalHandler cancel([&](QDialog&) {
            // Every box is cleared and the dialog then cancelled. FAMILY still being shown proves
            // that the ticks reach the grid on OK and not while they are being changed.
            chooser.SetAll(false);
            chooser.CancelBtn->click();
            return chooser.result();
        });
        form->action("N14")->trigger();
        EXPECT_TRUE(shown("FAMILY"));
    });
}
