/*
 * Runs the plan pages of the reference-book window against a Firebird test database and checks
 * what the user sees against what is stored. SetUp leaves one plan row with its months; a test
 * then opens a page with form->prepare, where 10 and 30 lead to planPage and 11 to pistacPage.
 * Edits go into the page's models or fields, and the button and exit handlers are called to post
 * them. The results are read back from the models and, separately, by SQL. The responder records
 * messages and supplies queued answers, so it is cleared before a step whose messages are checked,
 * and answers are queued before the click that needs them.
 */
#include "core/data/RunState.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/plans/DivForm.h"
#include "refbooks/plans/EditableBookModel.h"
#include "refbooks/plans/PistacPage.h"
#include "refbooks/plans/PlanExchange.h"
#include "refbooks/plans/PlanPage.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace refbooks;
using platform::fb::Query;

namespace {

// The plan pages on the test-scale year, one institution's plans replaced
// by a small fixture.
class PlanPagesTest : public refbookstest::RefBooksWindowTest {
protected:
    // Stays 0 until SetUp takes the institution from the base fixture; the rows inserted with it
    // must belong to the institution the window shows.
    int lpu = 0;

    void SetUp() override {
        RefBooksWindowTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the code below would go on without a prepared database.
        if (IsSkipped()) {
            return;
        }
        // Pay mode and care type are both 1 to match OPLAT and TS of the plan row inserted below.
        core::runState().switchPayMode(1);
        core::runState().setCareType(1);
        lpu = institution();
        // PLAN2MONTH points to PLANINDEX through PLAN_IDX, so the month rows go before the plan
        // rows. The deletes have no where clause, which is why later tests can count whole tables
        // and get exact numbers.
        for (const char* sql :
             {"delete from PLAN_DIV", "delete from PLAN2MONTH", "delete from PLANINDEX",
              "delete from PLAN_KOEK", "delete from PISTAC"}) {
            Query(db(), sql).exec();
        }
        // The ID is fixed at 1 because later SQL addresses the row by it. RY is 120 so that it
        // divides evenly into twelve months of 10.
        Query insert(db(), "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ, YEARS, PROFILE, RY) "
                           "values (1, :lpu, 1, 1, 0, 2025, :prf, 120)");
        insert.setParam("lpu", lpu);
        insert.setParam("prf", profile());
        insert.exec();
        // Fills the months of plan 1 from its yearly figures: 120 bed-days become 10 a month. The
        // month grid and the split dialog depend on these rows.
        Query(db(), "execute procedure upd_month(1)").exec();
    }

    // Takes the lowest profile number, so repeated calls give the same profile and rows inserted
    // by different tests share it.
    int profile() {
        return static_cast<int>(
            Query(db(), "select min(TIP_PROF) from PROFIL").open().integer(0, 0));
    }
    // Reads the first column of the first row with a query of its own, so the answer comes from
    // the database and not from the page's models.
    qint64 scalar(const QString& sql) { return Query(db(), sql).open().integer(0, 0); }
};

} // namespace

TEST_F(PlanPagesTest, PlanRowEditsMonthsAndRecomputes) {
    form->prepare(10, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    // An assertion that stops the test, because the steps below address row 0 and later row 1
    // directly.
    ASSERT_EQ(page->planModel->rowCount(), 1);
    EXPECT_EQ(page->monthModel->rowCount(), 12);
    // The totals column of bed-days: 120.
    EXPECT_EQ(page->planModel->data(page->planModel->index(0, 11)).toLongLong(), 120);

    // A new row without a profile is refused and stays.
    page->addPlan->click();
    ASSERT_EQ(page->planModel->rowCount(), 2);
    // Only RY (column 7) is filled in, so the row has a figure but still no profile, and the post
    // must be refused.
    page->planModel->setData(page->planModel->index(1, 7), 10);
    responder.clear();
    EXPECT_FALSE(page->postPlanRow());
    EXPECT_EQ(responder.lastText(),
              "Перед записью планового показателя необходимо заполнить все поля");
    EXPECT_EQ(page->planModel->rowCount(), 2);
    // The refused row is still pending in the model; it is cancelled so that the month edit below
    // starts with the stored plan alone.
    page->planModel->cancel(1);

    // A month changed, then the months left: the year follows them.
    page->grPlanDetail->setCurrentSourceRow(0);
    page->monthModel->setData(page->monthModel->index(0, 5), 100); // RY_M of January
    // Calls the handler for leaving the month grid directly. January went from 10 to 100 and
    // eleven months keep 10, so the year becomes 100 + 110 = 210, both in the table and in the row
    // on the page.
    page->grPlanDetailExit();
    EXPECT_EQ(scalar("select RY from PLANINDEX where ID = 1"), 210);
    EXPECT_EQ(page->planModel->data(page->planModel->index(0, 7)).toLongLong(), 210);
}

TEST_F(PlanPagesTest, SplitDialogClampsSavesAndColoursTheMonth) {
    core::runState().setWorkYear(2025);
    form->prepare(10, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    page->grPlanDetail->setCurrentSourceRow(0);
    int shown = 0;
    {
        // The handler stands in for the user while the modal dialog is open, and its return value
        // becomes the dialog's result. It must exist before the click and is confined to this
        // block, so the comment dialog further down gets its own handler.
        platform::ui::ScopedModalHandler modal([&shown](QDialog& dialog) {
            auto& div = static_cast<Tdiv_form&>(dialog);
            ++shown;
            EXPECT_TRUE(div.v_ry->isEnabled());
            EXPECT_FALSE(div.v_gy->isEnabled()); // no bed-days of level Г
            div.v_ry->setValue(120);             // more than the month's 10
            // The argument names the field just left: that one is held to the month's figure and
            // the other takes the rest. 120 is cut to 10, leaving 0; then 4 in d_ry leaves 10 - 4
            // = 6 in v_ry.
            div.DBEdit4Exit(div.v_ry);
            EXPECT_EQ(div.v_ry->value(), 10);
            EXPECT_EQ(div.d_ry->value(), 0);
            div.d_ry->setValue(4);
            div.DBEdit4Exit(div.d_ry);
            EXPECT_EQ(div.v_ry->value(), 6);
            // Extends the split from the selected month to the whole year, hence the twelve
            // PLAN_DIV rows counted below.
            div.cbAll->setChecked(true);
            return int(Tdiv_form::Saved);
        });
        page->grPlanDetailColumns0EditButtonClick();
    }
    // The checks inside the handler run only if the dialog opens; the counter makes the test fail
    // when it does not.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(scalar("select count(*) from PLAN_DIV"), 12);
    EXPECT_EQ(page->splitMonthList().size(), 12);
    // A numeric change of a split month brings the reminder; a comment alone does not.
    page->grPlanDetail->setCurrentSourceRow(1);
    {
        platform::ui::ScopedModalHandler modal([](QDialog& dialog) {
            static_cast<TfmEditVal&>(dialog).memo->setPlainText("уточнить");
            return int(QDialog::Accepted);
        });
        responder.clear();
        page->grPlanDetailColumns7EditButtons0Click();
        EXPECT_TRUE(responder.messages().isEmpty());
    }
    EXPECT_TRUE(page->monthModel->setData(page->monthModel->index(1, 5), 11));
    // Posts the number after the comment was entered on the same month, and the two queries show
    // that both are stored: neither edit undoes the other.
    page->postMonth();
    EXPECT_EQ(scalar("select RY_M from PLAN2MONTH where PLAN_IDX = 1 and N_MONTH = 2"), 11);
    EXPECT_EQ(Query(db(), "select COMMENTS from PLAN2MONTH where PLAN_IDX = 1 and N_MONTH = 2")
                  .open()
                  .text(0, 0),
              "уточнить");
    EXPECT_TRUE(responder.lastText().startsWith("Для обновления данных по финансированию"));
}

TEST_F(PlanPagesTest, GeneralPlanIsWrittenWhenTheWindowCloses) {
    form->prepare(11, QString(), 0, QDate());
    TPistacPage* page = form->pistacPage;
    // One figure has a decimal comma and the other a decimal point; both must be read as numbers
    // for the total to be 1.5 + 2.25 = 3.75.
    page->edit("STFIN1")->setText("1,5");
    page->edit("STFIN2")->setText("2.25");
    page->edit("MEDFIO")->setText("Иванов И.И.");
    page->DBEdit27Exit();
    EXPECT_DOUBLE_EQ(page->total(), 3.75);
    // Closing the window is what writes the record; no save button is pressed before it. The
    // second prepare then has to bring the name and the total back from the table.
    form->finish();
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from PISTAC where LPU = %1 and TS = 1").arg(lpu)),
        1);
    form->prepare(11, QString(), 0, QDate());
    EXPECT_EQ(page->edit("MEDFIO")->text(), "Иванов И.И.");
    EXPECT_EQ(page->CETotal->text(), "3.75");
}

// What is typed, what is stored and the totals under it read alike: counts
// whole, money grouped by thousands with two decimals.
TEST_F(PlanPagesTest, FiguresReadAlikeInCellsTotalsAndEdits) {
    // The underscore stands for the no-break space U+00A0 between thousands, which would look like
    // an ordinary space in the expected texts.
    const auto grouped = [](QString text) { return text.replace('_', QChar(0x00A0)); };
    form->prepare(10, QString(), 0, QDate());
    TPlanPage* plan = form->planPage;
    EditableBookModel& model = *plan->planModel;
    // The typed forms vary on purpose: decimal comma, decimal point and thousands split by plain
    // spaces. Counts come back as typed, while amounts get two decimals, so 9,5 reads 9.50.
    const struct {
        const char* field;
        const char* typed;
        const char* shown;
    } cells[] = {
        {"YEARMIDBED", "30", "30"},
        {"RY", "1500", "1500"},
        {"SUM_RY", "1385261,87", "1_385_261.87"},
        {"SUM_SY", "2 770 523.74", "2_770_523.74"},
        {"LONGTIMEILL", "9,5", "9.50"},
    };
    for (const auto& cell : cells) {
        const QModelIndex index = model.index(0, model.columnOf(cell.field));
        ASSERT_TRUE(model.setData(index, QString::fromUtf8(cell.typed))) << cell.field;
        EXPECT_EQ(model.data(index).toString(), grouped(cell.shown)) << cell.field;
    }
    // The plan has a single row, so each footer total must equal the cell above it, format
    // included.
    EXPECT_EQ(plan->DBGridPlan->footerText(model.columnOf("SUM_RY")), grouped("1_385_261.87"));
    EXPECT_EQ(plan->DBGridPlan->footerText(model.columnOf("RY")), "1500");
    // Posting must not alter how the figures read, so the same cells are compared again
    // afterwards.
    ASSERT_TRUE(plan->postPlanRow());
    EXPECT_EQ(scalar("select YEARMIDBED from PLANINDEX where ID = 1"), 30);
    EXPECT_EQ(model.data(model.index(0, model.columnOf("YEARMIDBED"))).toString(), "30");
    EXPECT_EQ(model.data(model.index(0, model.columnOf("SUM_RY"))).toString(),
              grouped("1_385_261.87"));

    form->prepare(11, QString(), 0, QDate());
    TPistacPage* general = form->pistacPage;
    general->edit("STFIN1")->setText("1385261,87");
    general->edit("STFIN2")->setText("2 770 523.74");
    general->DBEdit27Exit();
    // 1385261.87 + 2770523.74 = 4155785.61. The total is checked once from typed values and again
    // from stored ones after the window is closed and prepared anew.
    EXPECT_EQ(general->CETotal->text(), grouped("4_155_785.61"));
    form->finish();
    form->prepare(11, QString(), 0, QDate());
    EXPECT_EQ(general->edit("STFIN1")->text(), grouped("1_385_261.87"));
    EXPECT_EQ(general->CETotal->text(), grouped("4_155_785.61"));
}

// The bed plan lists every plan row of the profile: the reserve-fund one
// carries the mark the plan print gives it.
TEST_F(PlanPagesTest, BedPlanMarksTheReserveRowOfAProfile) {
    // Same institution, profile and year as the fixture's plan; the row differs in NSZ = 1, so the
    // two names can differ only by the mark.
    Query insert(db(), "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ, YEARS, PROFILE, RY) "
                       "values (2, :lpu, 1, 1, 1, 2025, :prf, 30)");
    insert.setParam("lpu", lpu);
    insert.setParam("prf", profile());
    insert.exec();
    form->prepare(30, QString(), 0, QDate());
    const EditableBookModel& model = *form->planPage->planModel;
    ASSERT_EQ(model.rowCount(), 2);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.data(model.index(row, 0)).toString();
    }
    ASSERT_NE(names[0], names[1]);
    // The order of the two rows is not assumed. If neither name has the mark, row 1 is chosen and
    // the name comparison below fails, so a missing mark cannot pass.
    const int reserve = names[0].endsWith(" (НСЗ)") ? 0 : 1;
    EXPECT_EQ(model.rowValues(reserve).value("NSZ").toInt(), 1);
    EXPECT_EQ(names[reserve], names[1 - reserve] + " (НСЗ)");
}

TEST_F(PlanPagesTest, BedPeriodsFollowTheLatestStart) {
    form->prepare(30, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    // SetUp emptied PLAN_KOEK, and with no periods the latest start is an invalid date, not some
    // default day.
    EXPECT_FALSE(page->latestBedStart().isValid());
    int row = page->bedModel->appendRow();
    page->bedModel->setData(page->bedModel->index(row, 0), 20);
    page->bedModel->setData(page->bedModel->index(row, 2), QString("01.02.2025"));
    EXPECT_TRUE(page->postBedPeriod());
    EXPECT_EQ(page->latestBedStart(), QDate(2025, 2, 1));
    // The same start again is refused, and says why.
    row = page->bedModel->appendRow();
    // This row has no bed count either, so the message is checked for the date: it must name the
    // repeated start as the reason.
    page->bedModel->setData(page->bedModel->index(row, 2), QString("01.02.2025"));
    responder.clear();
    EXPECT_FALSE(page->postBedPeriod());
    EXPECT_TRUE(responder.lastText().contains("01.02.2025"));
    EXPECT_EQ(scalar("select count(*) from PLAN_KOEK"), 1);
}

// A number the files hold only rounded is asked about, with its record;
// "No" writes no file and says so, "Yes" writes them all.
TEST_F(PlanPagesTest, PlanExportAsksBeforeRoundingAndNoWritesNothing) {
    form->prepare(30, QString(), 0, QDate());
    Query(db(), "update PLAN2MONTH set SUM_R = 1234567.89 where PLAN_IDX = 1").exec();
    // 1/3 has to come out as a fraction, as in Firebird SQL dialect 1; whole-number division would
    // give 0 and nothing to round. The 1234567.89 in the other months fits the file exactly, so
    // one rounding is expected.
    Query(db(), "update PLAN2MONTH set SUM_R = 1/3 where PLAN_IDX = 1 and N_MONTH = 2").exec();
    const QStringList roundings = planExportRoundings(db());
    ASSERT_EQ(roundings.size(), 1);
    EXPECT_TRUE(roundings.at(0).contains("запись 2, поле SUM_R")) << roundings.at(0).toStdString();

    // A fresh folder, so that finding no files in it after "No" proves the export wrote none.
    testsupport::TempDir out;
    responder.clear();
    // Answers are queued in the order the page asks: first the folder, then the button for the
    // rounding question.
    responder.answerFile(out.path()).answer(platform::ui::Button::No);
    form->planPage->BitBtn7Click();
    ASSERT_EQ(responder.messages().size(), 2);
    EXPECT_EQ(responder.messages().at(0).text, planExportRoundingQuestion(roundings));
    EXPECT_EQ(responder.messages().at(1).text,
              "Выгрузка плановых показателей отменена, файлы не записаны.");
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());

    responder.clear();
    responder.answerFile(out.path()).answer(platform::ui::Button::Yes);
    form->planPage->BitBtn7Click();
    EXPECT_TRUE(responder.lastText().startsWith("Выгрузка плановых показателей прошла успешно"))
        << responder.lastText().toStdString();
    for (const QString& name : planFileNames()) {
        EXPECT_TRUE(QFile::exists(out.file(name))) << name.toStdString();
    }
}

TEST_F(PlanPagesTest, PlanImportSaysBeforehandWhatItRemovesAndStopsOnNo) {
    form->prepare(30, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    // The files are written before plan 2 is added, so the database holds one row they lack. With
    // the order reversed the import would have nothing to remove.
    exportPlanFiles(db(), folder.path());
    Query added(db(), "insert into PLANINDEX (ID, LPU, TS, OPLAT, YEARS, PROFILE) values (2, :lpu, "
                      "2, 1, 2025, :prf)");
    added.setParam("lpu", lpu);
    added.setParam("prf", profile());
    added.exec();

    responder.clear();
    responder.answerFile(folder.file("ProfPlan.dbf")).answer(platform::ui::Button::No);
    page->BitBtn8Click();
    ASSERT_EQ(responder.messages().size(), 1);
    // The whole text is compared with the one built from a fresh summary, and the check after it
    // fixes the counts independently: plan 2 is one row, and no months were made for it.
    EXPECT_EQ(responder.messages().at(0).text,
              planImportQuestion(summarizePlanImport(db(), folder.file("ProfPlan.dbf"),
                                                     core::runState().workYear()),
                                 folder.path()));
    EXPECT_TRUE(responder.messages().at(0).text.contains(
        "Будут удалены (их нет в файлах): строк плана 1, месяцев 0"));
    EXPECT_EQ(scalar("select count(*) from PLANINDEX where ID = 2"), 1);

    responder.clear();
    responder.answerFile(folder.file("ProfPlan.dbf")).answer(platform::ui::Button::Yes);
    page->BitBtn8Click();
    EXPECT_EQ(responder.lastText(), "Плановые показатели успешно загружено");
    // Plan 2 is gone and plan 1, which the files contain, remains.
    EXPECT_EQ(scalar("select count(*) from PLANINDEX"), 1);
}

// A refused period used to be cancelled twice (the grid's row change, fired
// while the row was being removed, posted it again): the grid lost a stored
// row, and the next new period corrupted the heap.
TEST_F(PlanPagesTest, RefusedBedPeriodLeavesTheStoredOnesAndThePageUsable) {
    // The ID is drawn from the generator, so the generator will not hand the same number out again
    // for a period added later.
    Query stored(db(), "insert into PLAN_KOEK (ID, LPU, TS, PROFIL, KOLVO, DET_KOLVO, DATEBEG) "
                       "values (gen_id(GEN_PLAN_KOEK_ID, 1), :lpu, 1, :prf, 30, 5, '01.01.2025')");
    stored.setParam("lpu", lpu);
    stored.setParam("prf", profile());
    stored.exec();
    form->prepare(30, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    page->DBGridPlan->setCurrentSourceRow(0);
    ASSERT_EQ(page->bedModel->rowCount(), 1);

    // Taken from the clock because the page compares the start with the current date; a fixed date
    // would one day stop being in the future.
    const QString tomorrow = QDate::currentDate().addDays(1).toString("dd.MM.yyyy");
    page->addBed->click();
    ASSERT_EQ(page->bedModel->rowCount(), 2);
    EXPECT_EQ(page->DBGridPlanKoek->currentSourceRow(), 1);
    page->bedModel->setData(page->bedModel->index(1, 2), tomorrow);
    responder.clear();
    page->saveBed->click();
    // Exactly one message shows that the row was posted once, even though its removal changes the
    // grid's current row.
    EXPECT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.lastText(), "Период не записан: дата начала позже текущей даты");
    // The page shows what is stored.
    ASSERT_EQ(page->bedModel->rowCount(), 1);
    EXPECT_EQ(page->bedModel->data(page->bedModel->index(0, 2)).toString(), "01.01.2025");

    // And stays usable: a new period is offered and stored.
    page->addBed->click();
    ASSERT_EQ(page->bedModel->rowCount(), 2);
    EXPECT_TRUE(page->bedModel->isNew(1));
    page->bedModel->setData(page->bedModel->index(1, 0), 40);
    page->bedModel->setData(page->bedModel->index(1, 2), QString("01.02.2025"));
    responder.clear();
    page->saveBed->click();
    EXPECT_TRUE(responder.messages().isEmpty());
    // Another empty period can be started right after the save. It is never posted, so the page
    // has three rows while the table has two.
    page->addBed->click();
    EXPECT_EQ(page->bedModel->rowCount(), 3);
    EXPECT_EQ(scalar("select count(*) from PLAN_KOEK"), 2);
    EXPECT_EQ(scalar("select KOLVO from PLAN_KOEK where DATEBEG = '01.02.2025'"), 40);
}

// Two users on one plan: a change the other user stored since the page read
// the row is neither overwritten nor lost silently, and a row the other user
// holds in an open edit is refused after a short wait with the typed values
// kept for another try.
TEST_F(PlanPagesTest, AnotherUsersChangeIsNeitherOverwrittenNorWaitedForEndlessly) {
    // A second connection to the same database plays the other user.
    platform::fb::Database other;
    other.attach(db().params());
    form->prepare(10, QString(), 0, QDate());
    TPlanPage* page = form->planPage;
    ASSERT_EQ(page->planModel->rowCount(), 1);

    page->planModel->setData(page->planModel->index(0, 7), 150); // RY
    // Stored after the page read 120 and before it posts 150. The post must notice the difference,
    // keep 130 in the table, drop the typed value and show 130.
    Query(other, "update PLANINDEX set RY = 130 where ID = 1").exec();
    responder.clear();
    EXPECT_FALSE(page->postPlanRow());
    EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим"))
        << responder.lastText().toStdString();
    EXPECT_EQ(scalar("select RY from PLANINDEX where ID = 1"), 130);
    EXPECT_FALSE(page->planModel->isModified(0));
    EXPECT_EQ(page->planModel->data(page->planModel->index(0, 7)).toLongLong(), 130);

    page->grPlanDetail->setCurrentSourceRow(0);
    page->monthModel->setData(page->monthModel->index(0, 5), 50); // RY_M of January
    // The same conflict on a month row: January was read as 10, 50 is typed and the other user
    // stores 33, which must win in the table and on the page.
    Query(other, "update PLAN2MONTH set RY_M = 33 where PLAN_IDX = 1 and N_MONTH = 1").exec();
    responder.clear();
    page->postMonth();
    EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим"));
    EXPECT_EQ(scalar("select RY_M from PLAN2MONTH where PLAN_IDX = 1 and N_MONTH = 1"), 33);
    EXPECT_EQ(page->monthModel->data(page->monthModel->index(0, 5)).toLongLong(), 33);

    platform::fb::Transaction open(other);
    // Passing the transaction keeps this update uncommitted, so the row stays locked until the
    // commit below.
    Query(other, "update PLANINDEX set KY = 1 where ID = 1").exec(&open);
    page->planModel->setData(page->planModel->index(0, 8), 7); // SY
    responder.clear();
    EXPECT_FALSE(page->postPlanRow());
    EXPECT_TRUE(responder.lastText().startsWith("Запись сейчас изменяет пользователь"))
        << responder.lastText().toStdString();
    // Unlike the earlier conflict, the typed 7 is kept, because nothing newer has been stored yet
    // and the user may try again.
    EXPECT_TRUE(page->planModel->isModified(0));
    open.commit();
    // With the lock released the same edit goes through without being retyped. It stores SY = 7
    // and leaves the other user's KY = 1 in place.
    EXPECT_TRUE(page->postPlanRow());
    EXPECT_EQ(scalar("select SY from PLANINDEX where ID = 1"), 7);
    EXPECT_EQ(scalar("select KY from PLANINDEX where ID = 1"), 1);
}

// An export that would change a name is asked about first; "No" writes nothing.
TEST_F(PlanPagesTest, GeneralPlanExportAsksBeforeChangingText) {
    form->prepare(11, QString(), 0, QDate());
    Query(db(), "insert into PISTAC (ID, LPU, TS, MEDFIO) values (1, 7, 1, 'Иванов — зав.')")
        .exec();
    responder.clear();
    responder.answerFile(folder.path()).answer(platform::ui::Button::No);
    form->pistacPage->BitBtn9Click();
    // One message only: after "No" this export ends without the cancellation notice that the
    // export of plan figures gives.
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.messages().at(0).text,
              planExportChangesQuestion(planCommonExportChanges(db())));
    EXPECT_FALSE(QFile::exists(folder.file("PlanCommon.dbf")));

    // The answers given for the first click are used up, so the folder and the button are queued
    // again; this time the file must appear.
    responder.clear();
    responder.answerFile(folder.path()).answer(platform::ui::Button::Yes);
    form->pistacPage->BitBtn9Click();
    EXPECT_TRUE(responder.lastText().startsWith("Выгрузка плановых показателей прошла успешно"));
    EXPECT_TRUE(QFile::exists(folder.file("PlanCommon.dbf")));
}
