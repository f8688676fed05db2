#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/ui/ScriptedResponder.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/EditableColumnsModel.h"
#include "refbooks/kit/RefusalMessages.h"
#include "refbooks/lists/TableEditModel.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace refbooks;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

// A grid that writes each edited cell at once, as another user of the same
// database sees it.
struct GridCase {
    const char* name;
    // The grid over the one row of DIAGNOZ; its NAME column is edited.
    std::function<QAbstractItemModel*(platform::fb::Database&, BookTable&)> open;
};

QAbstractItemModel* columnsModel(platform::fb::Database& db, BookTable& book) {
    book.open(db);
    auto* model =
        new EditableColumnsModel(book, {{"ID", "Код"}, {"NAME", "Название"}}, db,
                                 QStringLiteral("DIAGNOZ"), QStringLiteral("ID"), {"NAME"});
    showRefusals(model); // as the window that shows the grid does
    return model;
}

QAbstractItemModel* tableModel(platform::fb::Database& db, BookTable&) {
    auto* model = new TableEditModel(db);
    model->setEditingAllowed(true);
    model->openTable(QStringLiteral("DIAGNOZ"));
    showRefusals(model);
    return model;
}

int nameColumn(const QAbstractItemModel& model) {
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == "NAME" ||
            model.headerData(column, Qt::Horizontal).toString() == "Название") {
            return column;
        }
    }
    return -1;
}

} // namespace

// A cell another user changed after the grid read it is not overwritten: the
// user is told, and the grid shows what is stored. A cell another user holds
// in an open edit is refused with his name after a few seconds' wait.
TEST(OtherUsersEdits, CellGridsNeitherOverwriteNorHang) {
    const GridCase cases[] = {{"a book's editable columns", columnsModel},
                              {"the all-tables grid", tableModel}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::YearDatabase year;
        year.run("insert into DIAGNOZ (ID, NAME, MKB) values (1, 'Первая группа', 'A00')");
        platform::fb::ConnectParams path;
        path.path = year.path();
        platform::fb::Database other;
        other.attach(path);
        ui::ScriptedResponder responder;
        ui::ScopedResponder scope(responder);
        BookTable book(QStringLiteral("DIAGNOZ"), QStringLiteral("select * from DIAGNOZ"));
        std::unique_ptr<QAbstractItemModel> model(c.open(year.db(), book));
        const int column = nameColumn(*model);
        ASSERT_GE(column, 0);
        const QModelIndex cell = model->index(0, column);

        Query(other, "update DIAGNOZ set NAME = 'Чужая правка' where ID = 1").exec();
        EXPECT_FALSE(model->setData(cell, "Моя правка"));
        EXPECT_TRUE(responder.lastText().startsWith("Запись изменена или удалена другим "
                                                    "пользователем"))
            << responder.lastText().toStdString();
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Чужая правка");
        EXPECT_EQ(model->data(model->index(0, column)).toString().trimmed(), "Чужая правка");

        // Read again, the edit goes through.
        EXPECT_TRUE(model->setData(model->index(0, column), "Моя правка"));
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Моя правка");

        platform::fb::Transaction open(other);
        Query(other, "update DIAGNOZ set MKB = 'B00' where ID = 1").exec(&open);
        responder.clear();
        EXPECT_FALSE(model->setData(model->index(0, column), "Третья правка"));
        EXPECT_TRUE(responder.lastText().startsWith("Запись сейчас изменяет пользователь"))
            << responder.lastText().toStdString();
        open.commit();
        EXPECT_EQ(Query(year.db(), "select NAME from DIAGNOZ").open().text(0, 0), "Моя правка");
    }
}
