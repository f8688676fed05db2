/*
 * Tests the load of one-channel costs with its progress reports and its rollback, and the window
 * that offers the load, the deletion and the KSG search. A dBase file is written into a temporary
 * folder and loaded into ONECH_COST, whose rows are then read back to see which periods were
 * closed. The window tests run on the same data module, with a scripted responder and a modal
 * handler in place of the user.
 */
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "refbooks/data/DMU.h"
#include "refbooks/data/NewRefU.h"
#include "refbooks/data/OneChannelLoad.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/kit/LoadError.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace refbooks;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

// year comes before dm and responder before scope, because the later member is built on the
// earlier one and must be destroyed before it.
class DataModuleTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    TDM dm{year.db()};
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope{responder};
};

} // namespace

// One story told in steps, each needing the rows the previous one left: judge an empty table, load
// it, judge two further starts, then load with closing. The end date is null throughout, so the
// new rows stay open.
TEST_F(DataModuleTest, OneChannelLoadRule) {
    const QString file = folder.file("onech_cost.dbf");
    {
        platform::dbf::DbfWriter writer(file,
                                        QStringList{"LPU;N;5;0", "TIP_STAC;N;1;0", "COST;N;12;2"},
                                        platform::text::CodePage::Win1251);
        writer.appendRecord({1, 1, 1500.5});
        writer.appendRecord({1, 2, 700});
        writer.commit();
    }
    // An empty table: straight to the load.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 1, 1), QDate()), OneChannelVerdict::Load);
    // Collects every report to check the sequence and not just the last value: two records give 1
    // of 2, then 2 of 2.
    QList<QPair<int, int>> steps;
    EXPECT_EQ(loadOneChannel(year.db(), file, QDate(2025, 1, 1), QDate(), false,
                             [&](int done, int total) {
                                 steps.append({done, total});
                             }),
              2);
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    // A start on the first stored day cuts nothing although rows reach it.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 1, 1), QDate()),
              OneChannelVerdict::Forbidden);
    // A later start cuts the open rows.
    EXPECT_EQ(judgeOneChannelLoad(year.db(), QDate(2025, 7, 1), QDate()),
              OneChannelVerdict::CloseAndLoad);
    // Institution 2 is not in the file: its row stays open.
    year.run("insert into ONECH_COST (LPU, TIP_STAC, COST, DATEFROM) "
             "values (2, 1, 10, '01.01.2025')");
    // The new start is 1 July, so the stored rows of institution 1 end on 30 June. The two records
    // of the file then go in as open rows.
    EXPECT_EQ(loadOneChannel(year.db(), file, QDate(2025, 7, 1), QDate(), true), 2);
    auto rows = Query(year.db(), "select LPU, TIP_STAC, DATEFROM, DATETO from ONECH_COST "
                                 "order by LPU, TIP_STAC, DATEFROM")
                    .open();
    // 2 old rows, 2 new and 1 of institution 2. The start date is the last sort key, so each
    // closed row stands just before its successor: 0 before 1, 2 before 3.
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.date(0, "DATETO"), QDate(2025, 6, 30));
    EXPECT_TRUE(rows.isNull(1, rows.columnIndex("DATETO")));
    EXPECT_EQ(rows.date(2, "DATETO"), QDate(2025, 6, 30));
    EXPECT_TRUE(rows.isNull(4, rows.columnIndex("DATETO"))); // institution 2

    // A file that cannot be read changes nothing, closing included.
    EXPECT_THROW(
        loadOneChannel(year.db(), folder.file("none.dbf"), QDate(2026, 1, 1), QDate(), true),
        std::exception);
    EXPECT_EQ(Query(year.db(), "select count(*) from ONECH_COST where DATETO is null")
                  .open()
                  .integer(0, 0),
              3);
}

// The stored row has the same institution and kind as the first record, so the closing would end
// it on 30 June. The load must undo that together with its own inserts when a later record fails.
TEST_F(DataModuleTest, OneChannelLoadFailingMidwayKeepsTheStoredCosts) {
    year.run("insert into ONECH_COST (LPU, TIP_STAC, COST, DATEFROM) "
             "values (1, 1, 10, '01.01.2025')");
    // Lets the closing pass and the engine refuse the third record.
    year.run("alter table ONECH_COST add constraint CK_ONECH_COST_TEST check (COST < 1000)");
    const QString file = folder.file("onech_cost.dbf");
    {
        platform::dbf::DbfWriter writer(file,
                                        QStringList{"LPU;N;5;0", "TIP_STAC;N;1;0", "COST;N;12;2"},
                                        platform::text::CodePage::Win1251);
        writer.appendRecord({1, 1, 150});
        writer.appendRecord({1, 2, 70});
        // 5000 breaks the limit of 1000, while the stored 10 and the first two costs, 150 and 70,
        // keep it. The failure therefore comes with the closing and two inserts already done.
        writer.appendRecord({2, 1, 5000});
        writer.commit();
    }
    int reported = 0;
    try {
        loadOneChannel(year.db(), file, QDate(2025, 7, 1), QDate(), true,
                       [&](int done, int) { reported = done; });
        FAIL() << "the third record must stop the load";
    } catch (const LoadError& error) {
        EXPECT_TRUE(error.detail().startsWith("Файл onech_cost.dbf, запись 3")) << error.detail();
    }
    // A record is reported only after it is stored, so the refused third one leaves the count at
    // 2.
    EXPECT_EQ(reported, 2);
    // Neither the closing nor the first two rows stay.
    auto rows = Query(year.db(), "select DATETO from ONECH_COST").open();
    // The one row is the stored one, open again; either of the first two records would have made
    // the number larger.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_TRUE(rows.isNull(0, rows.columnIndex("DATETO")));
}

TEST_F(DataModuleTest, OneChannelWindowLoadsAndDeletesOnADate) {
    TFormMESWork dates;
    TfmNewRef window(dm, dates);
    window.Enter2NewRef(TfmNewRef::OneChannelPage, "Одноканальное финансирование");
    EXPECT_EQ(window.windowTitle(), "Одноканальное финансирование");
    EXPECT_EQ(window.onechDA->date(), QDate::currentDate());
    year.run("insert into LPU (ID, NAME) values (1, 'Больница А')");
    const QString file = folder.file("onech_cost.dbf");
    {
        platform::dbf::DbfWriter writer(file,
                                        QStringList{"LPU;N;5;0", "TIP_STAC;N;1;0", "COST;N;12;2"},
                                        platform::text::CodePage::Win1251);
        writer.appendRecord({1, 1, 1500});
        writer.commit();
    }
    QString loadText;
    // Answers each opening of the dates dialog with the same entries, so the second click asks for
    // the start that is already stored. The null end date makes the loaded row open-ended, which
    // is why it still covers 1 March, the day used for the deletion.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        auto& form = static_cast<TFormMESWork&>(dialog);
        loadText = form.LLoadMES->text();
        form.DEFrom->setDate(QDate(2025, 1, 1));
        form.DETo->setDate(QDate());
        form.DEEraseMES->setDate(QDate(2025, 3, 1));
        return int(QDialog::Accepted);
    });
    responder.answerFile(file);
    window.BitBtn11Click();
    EXPECT_EQ(loadText, "Загрузить стоимости, действующие в период");
    EXPECT_EQ(dates.LLoadMES->text(), "Загрузить МЭСы, действующие в период"); // put back
    EXPECT_EQ(responder.lastText(), "Стоимости были успешно добавлены в базу");
    EXPECT_EQ(dm.qONECDS.rowCount(), 1);
    // The file has one record, so the progress bar stops at 1.
    EXPECT_EQ(window.PBOnech->value(), 1);

    responder.clear();
    window.BitBtn11Click(); // the same start again: forbidden
    EXPECT_EQ(responder.lastText(),
              "Заперещено менять справочники внутри\rуже используемого периода");

    // clear drops the earlier messages, so that the next check cannot pass on an old text; the
    // confirmation for the deletion is scripted after it, not before.
    responder.clear();
    responder.answer(ui::Button::Yes);
    window.BitBtn10Click();
    EXPECT_EQ(Query(year.db(), "select count(*) from ONECH_COST").open().integer(0, 0), 0);
}

// The bad text is put in by setText, whose textChanged signal reaches the check without any key
// press. Message, field and query parameter are compared together, because the field and the KSG
// parameter must agree after the reset to 0.
TEST_F(DataModuleTest, KsgNumberMustBeWhole) {
    TFormMESWork dates;
    TfmNewRef window(dm, dates);
    window.Enter2NewRef(TfmNewRef::KsgPage, "Справочник КСГ");
    EXPECT_EQ(window.deKSG->date(), QDate::currentDate());
    window.EditKSG->setText("12a");
    EXPECT_EQ(responder.lastText(), "В номере КСГ допускаются только числа");
    EXPECT_EQ(window.EditKSG->text(), "0");
    EXPECT_EQ(dm.qKSG.param("KSG").toInt(), 0);
}
