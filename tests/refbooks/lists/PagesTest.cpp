/*
 * Drives three pages of the reference book window much as a user would and checks the outcome on
 * the form and in the database. The number given to prepare() decides which page is shown; the
 * test then sets fields, triggers the buttons and lets prepared answers stand in for the dialogs.
 * responder answers file dialogs and collects messages, while datesAnswer fills in the date dialog
 * that the veterans page opens. The answers must be in place before the click, because the dialog
 * runs inside it.
 */
#include "core/data/CommonU.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/dated/FormMESWorkU.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/lists/DrugsPage.h"
#include "refbooks/lists/RequisitesPage.h"
#include "refbooks/lists/VeteransPage.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace refbooks;
using platform::fb::Query;
using platform::ui::FileDialogKind;

namespace {

using ListPagesTest = refbookstest::RefBooksWindowTest;

// Answers the date dialog with a date (and the box "Удалить все записи").
platform::ui::ModalHandler datesAnswer(const QDate& date, bool all = false,
                                       QString* caption = nullptr) {
    // The lambda copies the caption pointer, not the string, so the string has to outlive the
    // handler.
    return [=](QDialog& dialog) {
        // The cast is unchecked: while this handler is installed, the modal dialogs that open must
        // be of type TFormMESWork.
        auto& dates = static_cast<TFormMESWork&>(dialog);
        // Read before the answers are set. isVisibleTo(&dates) tells whether the box would show
        // together with the dialog, so it works even if the dialog itself is not on screen.
        if (caption) {
            *caption = dates.PageControlMES->tabText(TFormMESWork::Veterans) + "|" +
                       dates.LVOV->text() + "|" +
                       (dates.CBEraseVOV->isVisibleTo(&dates) ? "box" : "no box");
        }
        dates.dtVOV->setDate(date);
        dates.CBEraseVOV->setChecked(all);
        if (const QString path = qEnvironmentVariable("TRELLANT_SCREENSHOT_DIR"); !path.isEmpty()) {
            // Static, so the number goes on rising over separate handlers and later pictures of
            // the same run do not overwrite earlier ones.
            static int shot = 0;
            dates.grab().save(path + QStringLiteral("/refbooks-vov-%1.png").arg(++shot));
        }
        dialog.accept();
        return dialog.result();
    };
}

} // namespace

TEST_F(ListPagesTest, VeteransPageLoadsShowsFindsAndRemovesAMonth) {
    TVeteransPage* page = form->veteransPage;
    form->prepare(24, QString(), 0, QDate());
    EXPECT_EQ(form->visiblePages(), QStringList{"Реестр ветеранов ВОВ"});
    EXPECT_EQ(page->deActVet->date(), core::FirstDayOfPrevMonth());

    const QString file = folder.file("vov.dbf");
    {
        platform::dbf::DbfWriter dbf(file,
                                     QStringList{"FAM;C;30", "IM;C;30", "OT;C;30", "W;C;10",
                                                 "DR;D;8", "SERIA;C;10", "NUMBER;C;20",
                                                 "ADRES;C;100", "SS;C;20", "DS;D;8"},
                                     platform::text::CodePage::Win1251);
        // Five of the ten fields are given; SERIA to DS are left without a value.
        dbf.appendRecord(QVariantList{"Смирнов", "Олег", "Ильич", "У", QDate(1926, 3, 2)});
        dbf.appendRecord(QVariantList{"Кузнецов", "Иван", "", "У", QDate(1923, 7, 7)});
        dbf.commit();
    }

    // 01.05.2010 is within the dates the register allows, but has no month.
    QString caption;
    {
        platform::ui::ScopedModalHandler dates(datesAnswer(QDate(2010, 5, 1), false, &caption));
        responder.clear();
        page->BitBtn5Click();
    }
    EXPECT_EQ(caption, "Обновление реестра ветеранов ВОВ|Загрузить справочник ветеранов "
                       "ВОВ,\nдействующий с даты:|no box");
    // The date is refused before a file is asked for, so no file request may have been recorded.
    EXPECT_TRUE(responder.fileRequests().isEmpty());
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_TRUE(responder.lastText().contains("январь - апрель"));

    {
        platform::ui::ScopedModalHandler dates(datesAnswer(QDate(2010, 2, 15)));
        // Cleared first, so that the messages and file requests checked below belong to this click
        // alone.
        responder.clear();
        responder.answerFile(file);
        page->BitBtn5Click();
    }
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
    ASSERT_EQ(responder.fileRequests().size(), 1);
    EXPECT_EQ(responder.fileRequests().at(0).kind, FileDialogKind::Open);

    // The page date picks the month shown.
    BookTable* list = form->book("VETERAN");
    // The rows were loaded for February, so March is empty. Setting 1 February finds them although
    // 15 February was entered for the load, because the month decides the column, not the day.
    page->deActVet->setDate(QDate(2010, 3, 10));
    EXPECT_EQ(list->rowCount(), 0);
    page->deActVet->setDate(QDate(2010, 2, 1));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->table().text(0, "FAMILY"), "Кузнецов"); // in name order

    responder.clear();
    page->EFamily->setText("смирнов");
    page->SpeedButton19Click();
    EXPECT_EQ(list->value("FAMILY").toString(), "Смирнов");
    // The family box still holds "смирнов", but the person of that name is called Олег, so the
    // pair matches nobody and the current row must stay where it was.
    page->EName->setText("Иван");
    page->SpeedButton19Click();
    EXPECT_EQ(responder.lastText(), "Не найдено");
    EXPECT_EQ(list->value("FAMILY").toString(), "Смирнов");
    screenshot("refbooks-veterans.png");

    {
        // The erase box stays unticked, so only February is removed. Neither person has a mark in
        // another month, which is why the whole table ends up empty.
        platform::ui::ScopedModalHandler dates(datesAnswer(QDate(2010, 2, 1), false, &caption));
        responder.clear();
        page->BitBtn6Click();
    }
    EXPECT_EQ(caption,
              "Удаление из реестра ветеранов ВОВ|Удалить записи, действующие на дату:|box");
    EXPECT_EQ(responder.lastText(), "Удаление успешно выполнено");
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(Query(db(), "select count(*) from VETERAN").open().integer(0, 0), 0);
}

TEST_F(ListPagesTest, DrugsPageReadsThroughAnOpenDialogAndSaysWhenThereIsNothingToWrite) {
    Query(db(), "delete from SPR_LEKAR_TRN").exec();
    form->prepare(28, QString(), 0, QDate());
    responder.clear();
    responder.answerFile(folder.file("drugs.dbf"));
    form->drugsPage->btn2Click();
    // The file dialog is shown even though the book is empty, but the chosen path gets no file,
    // only a message is given.
    ASSERT_EQ(responder.fileRequests().size(), 1);
    EXPECT_EQ(responder.fileRequests().at(0).kind, FileDialogKind::Save);
    EXPECT_TRUE(responder.lastText().contains("пуст")) << responder.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file("drugs.dbf")));

    Query(db(), "insert into SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN) values (4, 'Йод', 'Iodum')")
        .exec();
    responder.clear();
    responder.answerFile(folder.file("drugs.dbf"));
    form->drugsPage->btn2Click();
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
    // Deleted after the export, so the row found at the end can only come from drugs.dbf.
    Query(db(), "delete from SPR_LEKAR_TRN").exec();

    responder.clear();
    responder.answerFile(folder.file("drugs.dbf"));
    form->drugsPage->btn1Click();
    EXPECT_EQ(responder.fileRequests().at(0).kind, FileDialogKind::Open);
    // No second prepare() is called: the page itself has to refresh the list after the load.
    ASSERT_EQ(form->book("SPR_LEKAR_TRN")->rowCount(), 1);
    EXPECT_EQ(form->book("SPR_LEKAR_TRN")->value("NAME_RUS").toString(), "Йод");
    screenshot("refbooks-drugs.png");
}

TEST_F(ListPagesTest, RequisitesArePostedOnlyWhenClosedWithRecord) {
    // A known name in row 4, the row that prepare(19) edits, gives the dropped edit something to
    // be compared with.
    Query(db(), "update ZIZAD set NAME = 'Старое' where ID = 4").exec();
    form->prepare(19, QString(), 0, QDate());
    TRequisitesPage* page = form->requisitesPage;
    EXPECT_EQ(form->visiblePages(), QStringList{"Реквизиты ГУЗО"});
    EXPECT_EQ(page->editor("NAME")->text(), "Старое");

    // Closed without "Записать": the edit is dropped.
    page->editor("NAME")->setText("Не записано");
    form->finish();
    EXPECT_EQ(Query(db(), "select NAME from ZIZAD where ID = 4").open().text(0, 0), "Старое");
    EXPECT_EQ(page->editor("NAME")->text(), "Старое");

    form->prepare(19, QString(), 0, QDate());
    page->editor("NAME")->setText("ГУЗО области");
    page->editor("BIKBANK")->setText("044525225");
    page->editor("PHONE")->clear();
    screenshot("refbooks-requisites.png");
    // Shown first, so that isVisible() being false afterwards proves that the button closed the
    // form.
    form->show();
    page->SBSaveReq->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    form->finish();
    const auto row = Query(db(), "select NAME, BIKBANK, PHONE from ZIZAD where ID = 4").open();
    EXPECT_EQ(row.text(0, 0), "ГУЗО области");
    EXPECT_EQ(row.text(0, 1), "044525225");
    // A cleared box is stored as null, not as an empty text.
    EXPECT_TRUE(row.isNull(0, 2));
    // Other rows keep theirs.
    EXPECT_EQ(
        Query(db(), "select count(*) from ZIZAD where NAME = 'ГУЗО области'").open().integer(0, 0),
        1);

    // A missing row leaves nothing to edit: the edit must not land on the
    // row that happened to be current.
    Query(db(), "delete from ZIZAD where ID = 5").exec();
    form->prepare(25, QString(), 0, QDate());
    EXPECT_EQ(form->visiblePages(), QStringList{"Реквизиты"});
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(page->editor("NAME")->text(), "");
    page->editor("NAME")->setText("Чужая правка");
    // Accepted on purpose: even a closing that would normally post the edit must write nothing
    // when row 5 is missing.
    form->accept();
    form->finish();
    EXPECT_EQ(
        Query(db(), "select count(*) from ZIZAD where NAME = 'Чужая правка'").open().integer(0, 0),
        0);
}
