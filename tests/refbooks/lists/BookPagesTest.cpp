/*
 * Drives the pages for editing tables, holidays and extra KSG costs by calling their click
 * handlers directly and reading the result from the page, its model and the database. A
 * ScriptedResponder stands in for the user: a test queues the file to choose before the click, and
 * afterwards reads the last message shown. The tests cover what the file loads cannot show by
 * themselves: who may edit or load, which controls are hidden, and whether a list is read again
 * after a change. Most use a local year database, but the test of an ordinary user's rights needs
 * a Firebird server, and the last one runs inside the whole window.
 */
#include "core/admin/AdminGuard.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/lists/AllTablesPage.h"
#include "refbooks/lists/BookFileLoads.h"
#include "refbooks/lists/HolidaysPage.h"
#include "refbooks/lists/KsgExtraPage.h"
#include "refbooks/lists/TableEditModel.h"
#include "refbooks/window/RefBooksU.h"
#include "support/FirebirdServer.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace refbooks;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

// Finds a column by its field name, so the tests do not depend on the order of the columns in the
// table.
int columnOf(const TableEditModel& model, const QString& field) {
    return model.table().columnIndex(field);
}

} // namespace

// Table names become part of the SQL text, so only capitals, digits, underscore and dollar sign
// appear in the accepted examples. Lower case, quotes, spaces and an empty name are refused. A
// system table's name passes this check; keeping such tables out of the list is a separate matter.
TEST(AllTablesPage, OnlyPlainNamesOfTheListReachAStatement) {
    const std::pair<const char*, bool> names[] = {
        {"SPEZ", true},      {"KSG_COST_2", true}, {"RDB$RELATIONS", true},
        {"spez", false},     {"SPEZ S", false},    {"SPEZ;DELETE FROM SPEZ", false},
        {"\"SPEZ\"", false}, {"", false},
    };
    for (const auto& [name, plain] : names) {
        EXPECT_EQ(isPlainTableName(name), plain) << name;
    }
    testsupport::YearDatabase year;
    TableEditModel model(year.db());
    // This text would be valid SQL after "select * from", so a model that pasted names in
    // unchecked would open an empty table here instead of throwing.
    EXPECT_THROW(model.openTable("SPEZ where 1=0"), platform::fb::EngineError);
    EXPECT_FALSE(model.isOpen());
}

TEST(AllTablesPage, TheAdministratorEditsAChosenTableAndLoadsItsFile) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into SPEZ (KOD_ST, NAME_ST) values ('1', 'Терапия')");
    ui::ScriptedResponder responder;
    // Installs the responder for the life of the scope. It is declared before the page, so the
    // page is destroyed first and never outlives it.
    ui::ScopedResponder scope(responder);
    TAllTablesPage page(year.db());
    // This click fills the list of tables without opening one; a table is opened only when it is
    // chosen below.
    page.SpeedButton5Click();
    EXPECT_GE(page.CBTables->findText("SPEZ"), 0);
    // findText gives -1 for a name that is not in the list.
    EXPECT_LT(page.CBTables->findText("RDB$RELATIONS"), 0) << "no system tables";
    EXPECT_FALSE(page.model->isOpen());

    page.CBTables->setCurrentText("HOLIDAY");
    EXPECT_EQ(page.model->tableName(), "HOLIDAY");
    // isHidden is asked and not isVisible, because the page itself is never shown and isVisible
    // would be false for both tables. The button is hidden for HOLIDAY and comes back for SPEZ.
    EXPECT_TRUE(page.SpeedButton9->isHidden());
    page.CBTables->setCurrentText("SPEZ");
    EXPECT_FALSE(page.SpeedButton9->isHidden());
    ASSERT_EQ(page.model->rowCount(), 1);
    EXPECT_EQ(page.model->keyFields(), QStringList{"KOD_ST"});
    const QModelIndex name = page.model->index(0, columnOf(*page.model, "NAME_ST"));
    ASSERT_TRUE(page.model->flags(name) & Qt::ItemIsEditable);
    // The edit goes to the database at once: the query on the next line finds the new text without
    // any separate saving step.
    EXPECT_TRUE(page.model->setData(name, "Общая терапия"));
    EXPECT_EQ(Query(year.db(), "select NAME_ST from SPEZ").open().text(0, 0), "Общая терапия");
    EXPECT_EQ(page.model->data(name).toString(), "Общая терапия")
        << "the grid shows what is stored";

    {
        platform::dbf::DbfWriter file(folder.file("spez2006.dbf"),
                                      QStringList{"KOD_ST;C;3;0", "NAME_ST;C;100;0"},
                                      platform::text::CodePage::Win1251);
        file.appendRecord(QVariantList{"7", "Хирургия"});
        file.appendRecord(QVariantList{"8", "Неврология"});
        file.commit();
    }
    // The answer is queued before the click because the handler asks for the file while it runs.
    responder.answerFile(folder.file("spez2006.dbf"));
    page.SpeedButton9Click();
    // The message ends with the number of rows loaded. The book's former code 1 is not in the
    // file, so two rows in the grid, not three, show that the book was replaced.
    EXPECT_EQ(responder.lastText(), QString::fromUtf8(listtext::specialitiesDone) + "2");
    EXPECT_EQ(page.model->rowCount(), 2) << "the shown table is reopened";
}

// The engine would let the user change and replace the rows; the page still
// does not: the grid is read-only and the loads are refused by the command
// itself, not only by the hidden button.
TEST(AllTablesPage, AnOrdinaryUserNeitherEditsNorLoads) {
    TRELLANT_REQUIRE_FB_SERVER();
    testsupport::ServerDatabase server;
    testsupport::TempDir folder;
    // Firebird keeps users per server and not per database, so the process number keeps test runs
    // at the same time from sharing a name.
    const QString user = QStringLiteral("TA%1").arg(getpid());
    testsupport::FirebirdServer::createUser(server.db(), user, "tables1");
    server.run("insert into SPEZ (KOD_ST, NAME_ST) values ('1', 'Терапия')");
    // The user gets full rights on both tables, so a refusal below cannot come from the engine and
    // must come from the page.
    for (const char* table : {"SPEZ", "NR_PENSION"}) {
        server.grant("select, insert, update, delete", table, user);
    }
    {
        platform::dbf::DbfWriter file(folder.file("spez2006.dbf"),
                                      QStringList{"KOD_ST;C;3;0", "NAME_ST;C;100;0"},
                                      platform::text::CodePage::Win1251);
        file.appendRecord(QVariantList{"7", "Хирургия"});
        file.commit();
    }
    {
        platform::dbf::DbfWriter file(folder.file("reestrsv.dbf"),
                                      QStringList{"SNILS;C;14;0", "FAMILY;C;40;0", "NAME;C;40;0",
                                                  "FATHER;C;40;0", "BIRTHDAY;C;10;0"},
                                      platform::text::CodePage::Cp866);
        file.appendRecord(QVariantList{"123-456-789 01", "Иванов", "Иван", "Иванович", ""});
        file.commit();
    }
    {
        ui::ScriptedResponder responder;
        ui::ScopedResponder scope(responder);
        const auto attachment = server.attach(user, "tables1");
        TAllTablesPage page(*attachment);
        page.SpeedButton5Click();
        page.CBTables->setCurrentText("SPEZ");
        ASSERT_EQ(page.model->rowCount(), 1);
        const QModelIndex name = page.model->index(0, columnOf(*page.model, "NAME_ST"));
        // The flag only tells the view not to open an editor; setData is tried as well because
        // code can call it without looking at the flags.
        EXPECT_FALSE(page.model->flags(name) & Qt::ItemIsEditable);
        EXPECT_FALSE(page.model->setData(name, "Хирургия"));

        const std::pair<const char*, const char*> loads[] = {{"SPEZ", "spez2006.dbf"},
                                                             {"NR_PENSION", "reestrsv.dbf"}};
        for (const auto& [table, file] : loads) {
            page.CBTables->setCurrentText(table);
            EXPECT_TRUE(page.SpeedButton9->isHidden()) << table;
            // Clearing drops the message and file requests of the previous table, so the checks
            // below speak of this click alone.
            responder.clear();
            responder.answerFile(folder.file(file));
            page.SpeedButton9Click();
            EXPECT_EQ(responder.lastText(), core::AdministratorOnlyText()) << table;
            // A file was queued and would have been handed over, so an empty list of requests
            // shows that the rights are checked before the dialog.
            EXPECT_TRUE(responder.fileRequests().isEmpty()) << table << ": no file is asked for";
        }
    }
    // Read through the owner's connection, both tables must be as they were: the old name in SPEZ
    // and no row in NR_PENSION.
    EXPECT_EQ(Query(server.db(), "select list(NAME_ST) from SPEZ").open().text(0, 0), "Терапия");
    EXPECT_EQ(Query(server.db(), "select count(*) from NR_PENSION").open().integer(0, 0), 0);
    Query drop(server.db(), "drop user " + user);
    drop.setRawText(true);
    drop.exec();
}

// The exceptions store only codes, and the grid shows the names found in two lookup lists. Here
// each list is a one-row select from rdb$database, with 7 and 2 matching the codes of the inserted
// exception.
TEST(HolidaysPage, ExceptionsShowNamesAndReopenAfterAChange) {
    testsupport::YearDatabase year;
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope(responder);
    year.run("insert into HOLIDAY_EXCEPT (ID, LPU_CODE, EXCEPT_DAY, DAY_TYPE) values "
             "(1, 7, '01.05.2025', 2)");
    core::SharedList institutions(
        "LPUSQL", "select 7 as ID, 'Городская больница номер семь с очень длинным названием "
                  "учреждения' as NAME from rdb$database");
    core::SharedList dayTypes("DAY_TYPE", "select 2 as CODE, 'Рабочий день по переносу' as NAIM "
                                          "from rdb$database");
    institutions.open(year.db());
    dayTypes.open(year.db());
    BookTable holidays("HOLIDAY", "select * from HOLIDAY");
    BookTable exceptions("HOLIDAY_EXCEPT", "select * from HOLIDAY_EXCEPT");
    THolidaysPage page(year.db(), holidays, exceptions, institutions, dayTypes);
    exceptions.open(year.db());

    // The button names the list it would switch to, not the one on show, so its text changes with
    // each click.
    EXPECT_EQ(page.btHoliday->text(), "Справочник исключений");
    page.btHolidayClick();
    EXPECT_TRUE(page.showsExceptions());
    EXPECT_EQ(page.btHoliday->text(), "Справочник праздников");
    auto* model = page.exceptionGrid->model();
    // The institution's name is expected cut to 50 characters and the name of the day type to 15,
    // so long names do not widen the grid.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(),
              "Городская больница номер семь с очень длинным назв");
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), "Рабочий день по");

    // Another session adds an exception; a change of ours brings it in.
    year.run("insert into HOLIDAY_EXCEPT (ID, LPU_CODE, EXCEPT_DAY, DAY_TYPE) values "
             "(2, 7, '02.05.2025', 2)");
    // Moving exception 1 from 1 May to 3 May puts it behind the new one of 2 May. It is therefore
    // looked for in row 1 below, although it was edited in row 0; code that keeps a row number
    // across an edit would point at another record.
    EXPECT_TRUE(model->setData(model->index(0, 1), QDate(2025, 5, 3)));
    EXPECT_EQ(exceptions.rowCount(), 2);
    EXPECT_EQ(exceptions.table().date(1, "EXCEPT_DAY"), QDate(2025, 5, 3))
        << "the list stays ordered by institution and day";

    page.btHolidayClick();
    EXPECT_FALSE(page.showsExceptions());
    EXPECT_EQ(page.btHoliday->text(), "Справочник исключений");
    page.setExceptionsAvailable(false);
    EXPECT_TRUE(page.exceptionsPanel->isHidden());
}

// Success is said only when the file was written.
TEST(HolidaysPage, ExportTellsWhetherTheFileWasWritten) {
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    year.run("insert into HOLIDAY (HOLIDAY, HOLINAME) values ('01.01.2025', 'Новый год')");
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope(responder);
    // The page needs lookup lists to be built, but this test never turns to the exceptions, so one
    // dummy list serves for both.
    core::SharedList none("NONE", "select 1 as ID, '' as NAME from rdb$database");
    BookTable holidays("HOLIDAY", "select * from HOLIDAY");
    BookTable exceptions("HOLIDAY_EXCEPT", "select * from HOLIDAY_EXCEPT");
    THolidaysPage page(year.db(), holidays, exceptions, none, none);

    responder.answerFile(folder.file("holiday.dbf"));
    page.SpeedButton13Click();
    EXPECT_EQ(responder.lastText(), QString::fromUtf8(listtext::holidaysExported));
    EXPECT_TRUE(QFile::exists(folder.file("holiday.dbf")));

    // The folder "gone" does not exist, so the file cannot be created. The message need only begin
    // with the fixed text, which leaves room for a cause after it.
    responder.answerFile(folder.file("gone/holiday.dbf"));
    page.SpeedButton13Click();
    EXPECT_TRUE(responder.lastText().startsWith(QString::fromUtf8(listtext::holidaysCreate)))
        << responder.lastText().toStdString();
}

namespace {

using KsgWindowTest = refbookstest::RefBooksWindowTest;

} // namespace

// The alias above gives this test a suite name of its own while it uses the shared window fixture,
// which supplies mainForm, form and responder.
TEST_F(KsgWindowTest, TheHeaderLineHidesWithThePageAndEnterShowsAnotherDate) {
    auto& db = mainForm->ZrDBase->MainSDB();
    // The table is emptied first so that the row counts below depend only on the rows inserted
    // here.
    Query(db, "delete from KSG_COST_2").exec();
    Query(db, "insert into KSG_COST_2 (ID, KOD_MESS, START_DATE, END_DATE) values "
              "(1, 'old', '01.01.2020', '31.12.2020')")
        .exec();
    // The end date 30.12.1899 marks an open end, so this row is valid on any day from 1 January
    // 2021.
    Query(db, "insert into KSG_COST_2 (ID, KOD_MESS, START_DATE, END_DATE) values "
              "(2, 'open', '01.01.2021', '30.12.1899')")
        .exec();

    form->prepare(26, QString(), 0, QDate());
    EXPECT_FALSE(form->headerLineVisible());
    BookTable* costs = form->book("KSG_COST_2");
    // With no date entered, the page shows what is valid today: ID 1 ended in 2020, which leaves
    // ID 2.
    ASSERT_EQ(costs->rowCount(), 1);
    EXPECT_EQ(costs->table().integer(0, "ID"), 2);

    form->ksgExtraPage->deKSG->setDate(QDate(2020, 6, 1));
    // The signal is sent by hand in place of the Enter key. On 1 June 2020 ID 1 is valid and ID 2
    // has not begun, so the list must swap one row for the other.
    emit form->ksgExtraPage->deKSG->returnPressed();
    ASSERT_EQ(costs->rowCount(), 1);
    EXPECT_EQ(costs->table().integer(0, "ID"), 1);

    form->show();
    EXPECT_FALSE(form->headerLineVisible());
    form->hide(); // the window closes, the page with it
    EXPECT_TRUE(form->headerLineVisible());

    // A load counts the records stored, not the records read, and shows
    // the list of today again.
    testsupport::TempDir files;
    {
        platform::dbf::DbfWriter file(files.file("dopksg.dbf"),
                                      QStringList{"ID;N;6;0", "KOD_MESS;C;20;0", "STAC_DIAGS;C;7;0",
                                                  "COST;N;12;2", "START_DATE;D;8;0",
                                                  "END_DATE;D;8;0"},
                                      platform::text::CodePage::Win1251);
        // ID 3 comes twice, so three records give two stored rows. All have an open end and a
        // start in 2020, which makes the stored ones valid today and visible after the load.
        file.appendRecord(QVariantList{3, "a", "", 1, QDate(2020, 1, 1), QVariant()});
        file.appendRecord(QVariantList{3, "b", "", 1, QDate(2020, 1, 1), QVariant()});
        file.appendRecord(QVariantList{4, "c", "", 1, QDate(2020, 1, 1), QVariant()});
        file.commit();
    }
    responder.answerFile(files.file("dopksg.dbf"));
    form->ksgExtraPage->BitBtn11Click();
    EXPECT_EQ(responder.lastText(), "Операция завершена. Добавлено новых записей: 2");
    // The box still held 1 June 2020 from the step above, so this shows that the load moves it
    // back to today. The two rows counted next are IDs 3 and 4, the former rows having been
    // replaced.
    EXPECT_EQ(form->ksgExtraPage->deKSG->date(), QDate::currentDate());
    EXPECT_EQ(costs->rowCount(), 2);
}
