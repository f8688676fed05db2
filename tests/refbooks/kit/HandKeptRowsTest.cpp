/*
 * Drives the add, save and delete buttons of the reference-book grids and checks the outcome with
 * SQL counts against the test database. A test opens a book with `form->prepare`, takes its
 * `RowButtons` and the `EditableColumnsModel` behind them, and then types, clicks and counts. The
 * row being added exists only in the model, at index `newRow()`, until a save or the closing of
 * the window settles it; -1 means no such row is waiting. `form->finish()` is therefore part of
 * the behaviour under test and not mere cleanup. `responder` supplies the user's answers and keeps
 * the messages shown, so an answer has to be set before the click that asks.
 */
#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/kit/RowButtons.h"
#include "refbooks/lists/DrugsPage.h"
#include "refbooks/lists/HolidaysPage.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>

using namespace refbooks;
using platform::fb::Query;
using platform::ui::Button;

namespace {

class HandKeptRowsTest : public refbookstest::RefBooksWindowTest {
protected:
    // Reads the first column of the first row, so the statement has to return a row; the
    // aggregates used here return one even for an empty table.
    QVariant scalar(const QString& sql) { return Query(db(), sql).open().value(0, 0); }
    // The default condition is true for every row, which lets one statement serve both the whole
    // table and a filtered count.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1")) {
        return scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }

    // The model row whose cell shows `text`, or -1.
    static int rowShowing(const EditableColumnsModel& model, int column, const QString& text) {
        // Compares the text the cell shows, not the stored value, so a date must be given as
        // displayed, such as "31.12.2031". With duplicates the topmost row wins.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, column)).toString() == text) {
                return row;
            }
        }
        return -1;
    }
};

// One book's scenario as data. The buttons are reached through a function because they are looked
// up on the form after `prepare` has opened the book.
struct RowCase {
    const char* book;
    int code;
    std::function<RowButtons*(TRefBooksForm&)> rows;
    QString table;
    // What the user types into the new row, by column.
    QList<std::pair<int, QVariant>> typed;
    // The column and shown text that find the stored row again.
    int findColumn;
    // Has to be text no other row shows in that column, or the test would go on to edit and delete
    // the wrong row.
    QString findText;
    int editColumn;
    QVariant editValue;
    // Must match nothing but the edited row: the count is expected to be exactly 1 after the edit
    // and 0 after the delete.
    QString editedWhere;
    // The key the database gives a new row, if any.
    QString generatedKey;
};

} // namespace

// Each hand-kept book gets a row from what was typed (its key from the
// database where it has one), edits it in place and deletes it only once the
// user agrees.
TEST_F(HandKeptRowsTest, EachBookAddsEditsAndDeletesRows) {
    // The exception row refers to a day type and an institution, so both codes are taken from rows
    // that exist instead of being written in as constants.
    const QVariant dayType = scalar("select min(CODE) from DAY_TYPE");
    const QVariant institution = scalar("select min(ID) from LPU");
    const QList<RowCase> cases{
        {"holidays",
         rcHolidays,
         [](TRefBooksForm& f) { return f.holidaysPage->holidayRows; },
         "HOLIDAY",
         {{0, "31.12.2031"}, {1, "Проверочный праздник"}},
         0,
         "31.12.2031",
         1,
         "Другой праздник",
         "HOLINAME = 'Другой праздник'",
         {}},
        {"exceptions",
         rcHolidays,
         [](TRefBooksForm& f) { return f.holidaysPage->exceptionRows; },
         "HOLIDAY_EXCEPT",
         {{0, institution}, {1, "15.06.2031"}, {2, dayType}},
         1,
         "15.06.2031",
         1,
         QDate(2031, 6, 16),
         "EXCEPT_DAY = '16.06.2031'",
         "ID"},
        {"diagnosis groups",
         rcDiagGroups,
         [](TRefBooksForm& f) { return f.diagRows; },
         "DIAGNOZ",
         {{0, "Проверочная группа"}, {1, "A00"}},
         0,
         "Проверочная группа",
         1,
         "A00,B01",
         "MKB = 'A00,B01'",
         "ID"},
        {"drugs",
         rcDrugs,
         [](TRefBooksForm& f) { return f.drugsPage->rows; },
         "SPR_LEKAR_TRN",
         {{1, "Проверочный препарат"}, {2, "Remedium"}},
         1,
         "Проверочный препарат",
         2,
         "Remedium novum",
         "NAME_LATIN = 'Remedium novum'",
         "ID"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.book);
        ASSERT_TRUE(form->prepare(c.code, {}, 0, {}));
        RowButtons* rows = c.rows(*form);
        EditableColumnsModel* model = rows->model();
        const int before = count(c.table);
        // Taken before the add, so the new key can be compared with it. An empty table gives 0
        // through `coalesce`, and a book without a generated key skips the comparison.
        const QVariant highestKey =
            c.generatedKey.isEmpty() ? QVariant()
                                     : scalar(QStringLiteral("select coalesce(max(%1), 0) from %2")
                                                  .arg(c.generatedKey, c.table));

        rows->addClick();
        // Kept in a variable because `newRow()` falls back to -1 once the row is saved.
        const int added = model->newRow();
        ASSERT_GE(added, 0);
        EXPECT_EQ(rows->grid()->currentSourceRow(), added);
        for (const auto& [column, value] : c.typed) {
            ASSERT_TRUE(model->setData(model->index(added, column), value)) << column;
        }
        EXPECT_EQ(count(c.table), before) << "nothing is written cell by cell";
        rows->saveClick();
        EXPECT_EQ(model->newRow(), -1);
        EXPECT_EQ(count(c.table), before + 1);
        // The saved row is searched for again by its text, since its place in the list need not be
        // the index it was typed at.
        const int stored = rowShowing(*model, c.findColumn, c.findText);
        ASSERT_GE(stored, 0) << "the book shows the stored row";
        if (!c.generatedKey.isEmpty()) {
            const qlonglong key = model->book().table().value(stored, c.generatedKey).toLongLong();
            EXPECT_GT(key, highestKey.toLongLong()) << "a fresh key past every stored one";
        }

        // Unlike the new row, a stored row is written as soon as a cell is set: the count below is
        // right without any `saveClick`.
        ASSERT_TRUE(model->setData(model->index(stored, c.editColumn), c.editValue));
        EXPECT_EQ(count(c.table, c.editedWhere), 1);

        // The exceptions case edits the very column it searches by: 15.06.2031 becomes 16.06.2031,
        // so the old text would no longer be found. The other cases edit a different column and
        // keep their search text.
        const int edited = c.findColumn == c.editColumn
                               ? rowShowing(*model, c.findColumn, "16.06.2031")
                               : rowShowing(*model, c.findColumn, c.findText);
        ASSERT_GE(edited, 0);
        // Deleting acts on the grid's current row, so the row is selected explicitly first.
        rows->grid()->setCurrentSourceRow(edited);
        responder.answer(Button::No);
        rows->deleteClick();
        EXPECT_EQ(count(c.table), before + 1) << "a refused question keeps the row";
        responder.answer(Button::Yes);
        rows->deleteClick();
        EXPECT_EQ(count(c.table), before);
        EXPECT_EQ(count(c.table, c.editedWhere), 0);
        form->finish();
    }
    EXPECT_TRUE(responder.problems().isEmpty()) << responder.problems().join("; ").toStdString();
}

// A holiday the key already has is refused by the engine: the user reads why,
// the stored list stays as it was and the typed row waits to be corrected.
TEST_F(HandKeptRowsTest, ARefusedRowLeavesTheBookAsItWasWithAMessage) {
    // Inserted before the book opens and before `before` is counted, so the row is part of the
    // starting state and its date is already taken.
    Query(db(), "insert into HOLIDAY (HOLIDAY, HOLINAME) values ('01.01.2031', 'Новый год')")
        .exec();
    ASSERT_TRUE(form->prepare(rcHolidays, {}, 0, {}));
    RowButtons* rows = form->holidaysPage->holidayRows;
    EditableColumnsModel* model = rows->model();
    const int before = count("HOLIDAY");

    rows->addClick();
    const int added = model->newRow();
    model->setData(model->index(added, 0), "01.01.2031");
    model->setData(model->index(added, 1), "Дубль");
    // Drops earlier messages so that `lastText()` can only come from the save.
    responder.clear();
    rows->saveClick();
    EXPECT_TRUE(responder.lastText().startsWith("Не удалось добавить запись"))
        << responder.lastText().toStdString();
    EXPECT_EQ(count("HOLIDAY"), before);
    EXPECT_EQ(count("HOLIDAY", "HOLINAME = 'Новый год'"), 1);
    ASSERT_EQ(model->newRow(), added);
    EXPECT_EQ(model->data(model->index(added, 1)).toString(), "Дубль");

    // A second "Добавить" first tries the waiting row again and stops there.
    responder.clear();
    rows->addClick();
    // The waiting row is the last one, so a row count of `added + 1` shows that no second blank
    // row was appended.
    EXPECT_EQ(model->rowCount(), added + 1);
    EXPECT_FALSE(responder.lastText().isEmpty());

    // Closing the window drops what cannot be stored, after saying so.
    responder.clear();
    form->finish();
    EXPECT_FALSE(responder.lastText().isEmpty());
    EXPECT_EQ(model->newRow(), -1);
    EXPECT_EQ(count("HOLIDAY"), before);
}

// A row left half-made when the window closes is stored, not lost; an empty
// one is no row at all.
TEST_F(HandKeptRowsTest, ClosingTheWindowStoresTheRowBeingAdded) {
    ASSERT_TRUE(form->prepare(rcDiagGroups, {}, 0, {}));
    EditableColumnsModel* model = form->diagRows->model();
    const int before = count("DIAGNOZ");
    form->diagRows->addClick();
    // Only the name is filled in; the row is stored on closing with its other column left
    // untouched.
    model->setData(model->index(model->newRow(), 0), "Оставленная группа");
    screenshot("refbooks-rows-diagnoz.png");
    form->finish();
    EXPECT_EQ(count("DIAGNOZ", "NAME = 'Оставленная группа'"), 1);

    ASSERT_TRUE(form->prepare(rcDiagGroups, {}, 0, {}));
    form->diagRows->addClick();
    form->finish();
    // The one extra row is the named one from the first opening; the blank row of the second
    // opening added nothing.
    EXPECT_EQ(count("DIAGNOZ"), before + 1);
}

// The exception's institution and day type are picked by name; a new
// exception reopens the list, so it takes its ordered place.
TEST_F(HandKeptRowsTest, ANewExceptionIsChosenFromListsAndTakesItsPlace) {
    ASSERT_TRUE(form->prepare(rcHolidays, {}, 0, {}));
    THolidaysPage* page = form->holidaysPage;
    page->btHolidayClick();
    RowButtons* rows = page->exceptionRows;
    EditableColumnsModel* model = rows->model();
    rows->addClick();
    const int added = model->newRow();
    QTableView* view = page->exceptionGrid->view();
    for (int column : {0, 2}) {
        const QModelIndex cell = model->index(added, column);
        // `createEditor` leaves the widget to its caller, so the pointer frees each editor at the
        // end of its pass, while its parent view still exists.
        std::unique_ptr<QWidget> editor(
            view->itemDelegateForIndex(cell)->createEditor(view, QStyleOptionViewItem(), cell));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(box, nullptr) << column;
        ASSERT_GT(box->count(), 0);
        // Picks the last entry, which needs a non-empty list: with no entries the index would be
        // -1 and nothing would be chosen.
        box->setCurrentIndex(box->count() - 1);
        view->itemDelegateForIndex(cell)->setModelData(box, model, cell);
        EXPECT_FALSE(model->data(cell).toString().isEmpty()) << "shown by its name";
    }
    model->setData(model->index(added, 1), "01.01.1990");
    rows->saveClick();
    ASSERT_EQ(model->newRow(), -1);
    EXPECT_EQ(count("HOLIDAY_EXCEPT", "EXCEPT_DAY = '01.01.1990'"), 1);
    const int stored = rowShowing(*model, 1, "01.01.1990");
    ASSERT_GE(stored, 0);
    const auto& list = model->book().table();
    for (int row = 1; row < list.rowCount(); ++row) {
        // Pairs compare by institution first and by day only when institutions are equal: (1,
        // 2031) comes before (2, 1990). Checking neighbours is enough to prove the whole order.
        const auto key = [&](int r) {
            return std::make_pair(list.value(r, "LPU_CODE").toInt(),
                                  list.value(r, "EXCEPT_DAY").toDateTime());
        };
        EXPECT_LE(key(row - 1), key(row)) << "ordered by institution and day";
    }
    screenshot("refbooks-rows-exceptions.png");
}

// Without the right to edit, the buttons are off and do nothing.
TEST_F(HandKeptRowsTest, WithoutTheRightNothingIsAddedOrDeleted) {
    ASSERT_TRUE(form->prepare(rcDrugs, {}, 0, {}));
    RowButtons* rows = form->drugsPage->rows;
    const int before = count("SPR_LEKAR_TRN");
    rows->model()->setEditingAllowed(false);
    // Called after each change of the model's flag to bring the buttons into line with it.
    rows->updateRights();
    EXPECT_FALSE(rows->SBAdd->isEnabled());
    EXPECT_FALSE(rows->SBDelete->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler itself has to refuse.
    rows->addClick();
    EXPECT_EQ(rows->model()->newRow(), -1);
    rows->grid()->setCurrentSourceRow(0);
    // With a "yes" ready, an unchanged count cannot be put down to a declined question.
    responder.answer(Button::Yes);
    rows->deleteClick();
    EXPECT_EQ(count("SPR_LEKAR_TRN"), before);
    rows->model()->setEditingAllowed(true);
    rows->updateRights();
    screenshot("refbooks-rows-drugs.png");
}
