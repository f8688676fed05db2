/*
 * Builds the program's real forms and dialogs, lets Qt lay them out and compares widget sizes, so
 * that cut titles, hidden rows or uneven buttons fail a test. Modal dialogs are measured inside a
 * ScopedModalHandler, which runs while the dialog is open and answers Rejected to end it; the
 * tests that use one open the dialog twice and compare the two geometries. Forms that read data
 * are built on zr from the data module fixture, while the main window tests work on mainForm.
 * Geometry is read after settle(), because resizes and layout requests reach the widgets through
 * the event queue.
 */
#include "core/main/MainFormU.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/reestr/ColumnsU.h"
#include "register/search/FormMove2U.h"
#include "register/sheets/StatCardFormU.h"
#include "register/sheets/uLekar.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <climits>

namespace ui = platform::ui;

namespace {

// Handling one layout request can post another, as when a resized child changes what its parent
// asks for, so a single pass may leave sizes half updated. The number of passes is fixed; nothing
// checks that the queue is empty afterwards.
void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents();
    }
}

// The register's column titles, the long ones among them, as the register
// hands them to its chooser.
QStringList registerTitles() {
    // "Экспертиза" stands here twice, so a chooser that merged equal titles would list 27 rows
    // instead of 28 and fail the count check.
    QStringList titles{"Серия",
                       "Номер",
                       "№ ист. бол.",
                       "Экспертиза",
                       "Экспертиза",
                       "Фамилия",
                       "Имя",
                       "Отчество",
                       "Пол",
                       "Дата рожд.",
                       "МКБ-10",
                       "Расшифровка диагноза",
                       "МТЛ*",
                       "К-д всего",
                       "К-д опл.",
                       "Стоимость, р",
                       "Модерн. ФФ",
                       "Модерн. ТФ",
                       "Перепод.",
                       "Одноканал.",
                       "Район",
                       "Страх. компания",
                       "Операций",
                       "Н.п.",
                       "ФИО лечащего врача",
                       "ЛПУ",
                       "Вид оплаты",
                       "Тип стац."};
    return titles;
}

TEST(ColumnsChooserFit, ShowsEveryColumnWithoutScrollingAndOpensAlike) {
    reg::TfmColumns chooser;
    // Laid out once before it is filled, as its owner's window lays it out.
    chooser.layout()->activate();
    const QStringList titles = registerTitles();
    const QList<bool> visible(titles.size(), true);
    QList<QRect> geometries;
    // The handler captures this by reference and reads it when the dialog opens, so changing it
    // between the two calls changes the count expected of the second.
    qsizetype offered = titles.size();
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        settle();
        const QListWidget& list = *chooser.ColList;
        EXPECT_EQ(list.count(), offered);
        // A scroll bar's maximum is the part of the content that does not fit the viewport, so 0
        // means that nothing has to be scrolled.
        EXPECT_EQ(list.verticalScrollBar()->maximum(), 0) << "rows hidden below the list";
        EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "titles cut";
        EXPECT_LE(dialog.frameGeometry().height(),
                  platform::widgets::availableArea(dialog).height());
        geometries << dialog.geometry();
        return int(QDialog::Rejected);
    });
    // The handler rejects the dialog, and a rejected choice has to come back as an empty list.
    EXPECT_TRUE(chooser.Choose(titles, visible).isEmpty());
    // Fewer columns another time do not shrink the dialog under the user.
    offered = 5;
    chooser.Choose(titles.mid(0, offered), visible.mid(0, offered));
    // The checks above run inside the handler, so they would pass unnoticed if no dialog opened.
    // Two recorded geometries prove that it ran both times, and make the two at() calls below
    // valid.
    ASSERT_EQ(geometries.size(), 2);
    EXPECT_EQ(geometries.at(1), geometries.at(0));
}

class CardAndFrequencyFit : public testsupport::DataModuleTest {
protected:
    void SetUp() override { openDataModule(); }
};

TEST_F(CardAndFrequencyFit, SickLeaveCaptionsGoWithTheirDates) {
    reg::TStatCardForm card(*zr);
    struct Case {
        const char* opened;
        int page;
        bool shown;
    };
    // The cases share one card and run in this order, so each starts from the state the one before
    // it left: the second has to hide what the first showed.
    const Case cases[] = {
        {"01.03.2024", 0, true},
        {"30.12.1899", 0, false}, // the zero date: no sick leave
        {"01.03.2024", 1, false}, // the dates belong to the first page
    };
    for (const Case& c : cases) {
        card.box("BL1_START")->setText(QString::fromLatin1(c.opened));
        card.TabbedNotebook1->setCurrentIndex(c.page);
        // Called directly because setCurrentIndex signals only a change of page. The second case
        // stays on page 0 with a new date, and without this call nothing would look at that date
        // again.
        card.TabbedNotebook1Change();
        const std::string what = std::string(c.opened) + " page " + std::to_string(c.page);
        // The test does not show the card, so isVisible() would be false for its children in every
        // case. isHidden() tells the widget's own state whatever its parent's is.
        EXPECT_EQ(!card.box("BL1_START")->isHidden(), c.shown) << what;
        EXPECT_EQ(!card.box("BL1_END")->isHidden(), c.shown) << what;
        EXPECT_EQ(!card.LabelBLStart->isHidden(), c.shown) << what;
        EXPECT_EQ(!card.LabelBLEnd->isHidden(), c.shown) << what;
    }
}

TEST_F(CardAndFrequencyFit, FrequencyCommandsAreOneColumnWide) {
    reg::TFormMove2 form(*zr);
    // Until a form is shown and laid out its buttons have provisional sizes, and comparing those
    // would say nothing about the column.
    form.show();
    settle();
    const int width = form.BitBtn2->width();
    EXPECT_EQ(form.RxSpeedButton2->width(), width) << "Excel";
    EXPECT_EQ(form.RxSpeedButton3->width(), width);
    form.hide();
}

// Three medicines on one sheet: the list opens showing a whole panel, and at
// the same size the next time whatever it lists.
TEST_F(CardAndFrequencyFit, MedicinesListShowsWholePanels) {
    // MTL row 7 gets three LEKAR rows and row 8 only one, so the two openings below list different
    // amounts. They belong to the same STACION row and share the lookup rows for name, form and
    // measure, which are inserted before the LEKAR rows that refer to them.
    year.run("insert into LPU (ID, NAME) values (10, 'Больница');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN) values (1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (7, 1, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (8, 1, 1, 2, 1);"
             "insert into SPR_LEKAR_TRN (ID, NAME_RUS) values (1, 'Клопидогрел');"
             "insert into SPR_LEKAR_FORM (ID, NAME_FULL, NAME_SHORT) values (1, "
             "'Таблетки, покрытые пленочной оболочкой', 'Табл.');"
             "insert into SPR_LEKAR_MEASURE (ID, NAME) values (1, 'мг');"
             "insert into LEKAR (ID, MTL_ID, TNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, "
             "DEND) values (1, 7, 1, 1, 75, 1, 6, 1, '01.03.2024', '03.03.2024');"
             "insert into LEKAR (ID, MTL_ID, TNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, "
             "DEND) values (2, 7, 1, 1, 75, 1, 4, 1, '02.03.2024', '02.03.2024');"
             "insert into LEKAR (ID, MTL_ID, TNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, "
             "DEND) values (3, 7, 1, 1, 75, 1, 2, 1, '03.03.2024', '03.03.2024');"
             "insert into LEKAR (ID, MTL_ID, TNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, "
             "DEND) values (4, 8, 1, 1, 75, 1, 2, 1, '03.03.2024', '03.03.2024');");
    reg::TfmLekar lekar(*zr);
    QList<QRect> geometries;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        settle();
        const auto* area = lekar.findChild<QScrollArea*>();
        // The panel is reached through a field inside it: the first NAME_RUS found under Panels,
        // then that field's parent.
        const auto* panel = lekar.Panels->findChild<QWidget*>("NAME_RUS")->parentWidget();
        EXPECT_GE(area->viewport()->height(), panel->height()) << "a medicine cut in half";
        // The width is compared with the size hint, not with the panel's present width, because a
        // panel already squeezed into the viewport would always seem to fit.
        EXPECT_GE(area->viewport()->width(), panel->sizeHint().width()) << "names cut";
        geometries << dialog.geometry();
        return int(QDialog::Rejected);
    });
    // The fuller list opens first, so a dialog that sized itself to its content would come out
    // smaller the second time and fail the comparison below.
    lekar.Enter2Lekar(7);
    lekar.Enter2Lekar(8);
    ASSERT_EQ(geometries.size(), 2);
    EXPECT_EQ(geometries.at(1), geometries.at(0));
}

using MainWindowFit = testsupport::MainWindowTest;

// A name of the length the fund's institutions have, more than the
// institution grid has room for beside the reports.
TEST_F(MainWindowFit, InstitutionNamesWrapWhole) {
    core::TZrDBase& zr = *mainForm->ZrDBase;
    platform::fb::Query rename(zr.MainSDB(),
                               "update LPU set NAME = :name where ID = (select min(ID) "
                               "from LPU)");
    rename.setParam("name", "ГБУЗ «Новоалександровская центральная районная больница»");
    rename.exec();
    // Reopening runs the select again, so that the grid's model holds the new name before anything
    // is measured.
    zr.LPUSQL()->close();
    zr.LPUSQL()->open(zr.MainSDB());
    // A narrow window leaves the name column too little room for the long name on one line; the
    // count of wrapped names at the end confirms it.
    mainForm->resize(700, 600);
    settle();
    const QTableView& grid = *mainForm->DBGridLPU;
    const QAbstractItemModel& model = *grid.model();
    auto columnTitled = [&](const QString& title) {
        for (int column = 0; column < model.columnCount(); ++column) {
            // Hidden columns are passed over, since their width says nothing about what the user
            // sees. A title that is not found gives -1, which the assertions below stop before it
            // is used as an index.
            if (!grid.isColumnHidden(column) &&
                model.headerData(column, Qt::Horizontal).toString() == title) {
                return column;
            }
        }
        return -1;
    };
    const int nameColumn = columnTitled("Наименование ЛПУ");
    const int codeColumn = columnTitled("Код ЛПУ");
    ASSERT_GE(nameColumn, 0);
    ASSERT_GE(codeColumn, 0);
    ASSERT_GT(model.rowCount(), 0);
    const QFontMetrics metrics(grid.font());
    // The delegate's margin on either side of the text.
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // With a focus margin of 2 pixels the two sides take 2 * (2 + 1) = 6, so a column 200 wide
    // leaves 194 for text.
    const int room = grid.columnWidth(nameColumn) - margin;
    int wrapped = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = model.index(row, nameColumn).data().toString();
        // The rectangle is as wide as the text's room and practically endless in height, so the
        // result's height is that of the name with all its wrapped lines.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room, INT_MAX), Qt::TextWordWrap, name);
        EXPECT_LE(needed.height(), grid.rowHeight(row)) << name.toStdString();
        // Counts the names too wide for a single line. If there were none, rows one line high
        // would pass the height check and the test would prove nothing.
        wrapped += metrics.horizontalAdvance(name) > room ? 1 : 0;
    }
    EXPECT_GT(wrapped, 0) << "no name long enough to show the fault in " << room;
    // The code keeps to its own width and leaves the rest to the names.
    EXPECT_LT(grid.columnWidth(codeColumn), grid.columnWidth(nameColumn));
}

// The drop-down commands stand in the columns of the push buttons and take
// their width, not just their text's.
TEST_F(MainWindowFit, DropDownCommandsAreAsWideAsTheirNeighbours) {
    settle();
    EXPECT_EQ(mainForm->SpeedButtonAnaliz->width(), mainForm->SpeedButtonReestr->width());
    EXPECT_EQ(mainForm->BitBtn4->width(), mainForm->SBHistory->width());
    EXPECT_EQ(mainForm->SBReports->width(), mainForm->SBHistory->width());
}

} // namespace
