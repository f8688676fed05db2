/*
 * Drives the reference-book window over the test database and checks which pages, rows, columns
 * and dates it shows. Tests mostly call prepare() with a book code, a text, a number and a date,
 * then read the result through book(), the page objects or the grids; finish() ends a showing and
 * undoes what it changed outside the window. The payment mode and care type live in the shared run
 * state, which the window both reads and, through its payment switches, writes. A test that
 * depends on another mode therefore sets it before prepare(). Where a test opens the window
 * through the menu or the core hook, a modal handler closes it again.
 */
#include "core/data/RunState.h"
#include "core/main/RefBookEntry.h"
#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "refbooks/RefBooksWindowFixture.h"
#include "refbooks/dated/DateBox.h"
#include "refbooks/kit/BookTable.h"
#include "refbooks/kit/FieldColumnsModel.h"
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/standards/StandardsPages.h"
#include "refbooks/window/RefBooksU.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

using namespace refbooks;
using platform::fb::Query;

namespace {

class RefBooksFormTest : public refbookstest::RefBooksWindowTest {
protected:
    void SetUp() override {
        RefBooksWindowTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be asked for
        // here before the run state is touched.
        if (IsSkipped()) {
            return;
        }
        // Sets a known starting point, as the window picks its columns and plan rows by these
        // values. Tests for payment modes 2 and 6 switch away from it themselves.
        core::runState().switchPayMode(1);
        core::runState().setCareType(1);
    }
};

} // namespace

TEST_F(RefBooksFormTest, DispatchShowsTheBooksPagesOnly) {
    struct Case {
        int code;
        QStringList pages;
    } cases[] = {
        {3, {"МЭС"}},
        {5, {"\"koiki.dbf\""}},
        {17, {"МЭС реанимации"}},
        {6, {"Реквизиты ЛПУ", "Остальные реквизиты ЛПУ (продолжение)"}},
        {10, {"Плановые показатели (по профилям) ОМС"}},
        {27, {}}, // no page handles it
        {29, {}},
    };
    for (const Case& c : cases) {
        form->prepare(c.code, QString(), 0, QDate());
        // Compares the whole list, so an extra page left visible from the previous code fails as
        // well as a missing one. Code 27 must give an empty list and still become the current
        // code.
        EXPECT_EQ(form->visiblePages(), c.pages) << c.code;
        EXPECT_EQ(form->currentCode(), c.code);
        form->finish();
    }
}

TEST_F(RefBooksFormTest, StandardsOnADatePositionOnTheAskedCode) {
    // A standard whose code begins with 0, valid only in 2025.
    Query(db(), "insert into MES (KOD, SROK, DATEFROM, DATETO) values "
                "('0101001', 9, '01.01.2025', '31.12.2025')")
        .exec();
    // The code travels as an int, so the standard 0101001 is asked for as 101001, and the window
    // has to find the row whose stored text has the leading zero. Writing 0101001 here would be an
    // octal literal, 33281.
    form->prepare(3, QString(), 101001, QDate(2025, 6, 1));
    BookTable* mes = form->book("MES");
    // Without this the loop over the rows would pass on an empty book.
    ASSERT_GT(mes->rowCount(), 0);
    EXPECT_EQ(mes->value("KOD").toString().trimmed(), "0101001");
    for (int row = 0; row < mes->rowCount(); ++row) {
        const QDate from = mes->table().date(row, "DATEFROM");
        const QDate to = mes->table().date(row, "DATETO");
        // Both ends of the period count as valid. An empty DATETO reads as an invalid QDate and
        // means the standard has no end.
        ASSERT_TRUE(from <= QDate(2025, 6, 1) && (!to.isValid() || to >= QDate(2025, 6, 1)));
    }
    // A code not valid on the date leaves the first row current.
    form->prepare(3, QString(), 101001, QDate(2026, 6, 1));
    EXPECT_NE(mes->value("KOD").toString().trimmed(), "0101001");
    // The row count decides the expected position: row 0 where other standards are valid in 2026,
    // or -1 where the book is empty and has no current row.
    EXPECT_EQ(mes->currentRow(), mes->rowCount() > 0 ? 0 : -1);
}

TEST_F(RefBooksFormTest, BudgetPaymentShowsBudgetColumnsAndKeepsPayMode) {
    core::runState().switchPayMode(2);
    form->prepare(3, QString(), 0, QDate());
    const auto& columns = form->mesPage->columns->columns();
    // For budget payment the cost columns read the field with a B added, COSTTOWNG becoming
    // COSTTOWNGB. Columns 3 and 22, the term and the start date, have no budget twin and must keep
    // their names.
    EXPECT_EQ(columns.at(4).field, "COSTTOWNGB");
    EXPECT_EQ(columns.at(13).field, "COSTTOWNGIB");
    EXPECT_EQ(columns.at(3).field, "SROK");
    EXPECT_EQ(columns.at(22).field, "DATEFROM");
    EXPECT_TRUE(form->mesPage->rbMesBud->isChecked());
    form->prepare(5, QString(), 0, QDate());
    EXPECT_EQ(form->koikiPage->columns->columns().at(3).field, "KL_YRH_B");
    EXPECT_TRUE(form->koikiPage->rbKBud->isChecked());
    // Opening the two pages checks their budget buttons from the mode; doing so must not write a
    // mode back.
    EXPECT_EQ(core::runState().payMode(), 2);

    // The switches: budget twice keeps one B; ОМС takes it off and sets the payment mode.
    form->mesPage->rbMesBudClick();
    EXPECT_EQ(form->mesPage->columns->columns().at(4).field, "COSTTOWNGB");
    form->mesPage->rbMesOMSClick();
    EXPECT_EQ(core::runState().payMode(), 1);
    EXPECT_EQ(form->mesPage->columns->columns().at(4).field, "COSTTOWNG");
    form->koikiPage->rbKOMSClick(); // the mode already 1: nothing changes
    EXPECT_EQ(form->koikiPage->columns->columns().at(3).field, "KL_YRH_B");
}

TEST_F(RefBooksFormTest, BedDaysFromTheRegisterShowOneProfileAndCareKind) {
    // Any row with both values will do. Its own profile, care kind and start date are asked for
    // below, so at least that row is expected in the book.
    const auto some = Query(db(), "select first 1 TIP_KOIKI, TIP_STAC, DATEFROM from KOIKI "
                                  "where TIP_KOIKI is not null and TIP_STAC is not null")
                          .open();
    ASSERT_EQ(some.rowCount(), 1) << "the test data has bed-day costs";
    const int profile = static_cast<int>(some.integer(0, 0));
    const int careKind = static_cast<int>(some.integer(0, 1));
    const QDate day = some.date(0, 2);
    // For bed-day costs the profile goes in as text and the care kind in the number argument,
    // which for standards carries the code.
    form->prepare(5, QString::number(profile), careKind, day);
    BookTable* koiki = form->book("KOIKI");
    ASSERT_GT(koiki->rowCount(), 0);
    for (int row = 0; row < koiki->rowCount(); ++row) {
        EXPECT_EQ(koiki->table().integer(row, "TIP_KOIKI"), profile);
        EXPECT_EQ(koiki->table().integer(row, "TIP_STAC"), careKind);
    }
    EXPECT_EQ(koiki->param("ONDATE").toDate(), day);
}

TEST_F(RefBooksFormTest, InstitutionCardLeavesTheInsurerListAsItFoundIt) {
    auto* comp = mainForm->ZrDBase->Comp();
    // Both starting states are needed: a finish() that simply switched the filter off would pass
    // with false alone, and one that left it on would pass with true alone.
    for (const bool before : {false, true}) {
        comp->setFiltered(before);
        // The insurer list belongs to the main window's data module, so the filter switched on
        // here is seen outside this window until finish() puts it back.
        ASSERT_TRUE(form->prepare(6, QString(), 0, QDate()));
        EXPECT_TRUE(comp->filtered());
        form->finish();
        EXPECT_EQ(comp->filtered(), before);
    }
}

TEST_F(RefBooksFormTest, PlanPageFollowsPaymentAndReserve) {
    // A plan of the institution for each payment source and reserve flag.
    const struct {
        int id, payment, reserve;
    } plans[] = {{9001, 2, 0}, {9002, 2, 1}, {9003, 1, 1}, {9004, 1, 0}};
    for (const auto& p : plans) {
        // The rows take the institution and care type in force now, because the window is expected
        // to list them for those. Payment and reserve differ in each row, giving the four
        // combinations of 1 or 2 with 0 or 1.
        Query(db(), QStringLiteral("insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (%1, "
                                   "%2, %3, %4, %5)")
                        .arg(p.id)
                        .arg(institution())
                        .arg(core::runState().careType())
                        .arg(p.payment)
                        .arg(p.reserve))
            .exec();
    }
    // The plan rows shown: all of the chosen source and flag.
    const auto shownPlans = [&](int payment, int reserve) {
        const BookTable* plan = form->book("PLANINDEX");
        QList<qint64> ids;
        for (int row = 0; row < plan->rowCount(); ++row) {
            EXPECT_EQ(plan->table().integer(row, "OPLAT"), payment);
            EXPECT_EQ(plan->table().integer(row, "NSZ"), reserve);
            ids << plan->table().integer(row, "ID");
        }
        return ids;
    };
    core::runState().switchPayMode(2);
    form->prepare(10, QString(), 0, QDate());
    EXPECT_EQ(form->visiblePages(), QStringList{"Плановые показатели (по профилям) Бюджет"});
    EXPECT_FALSE(form->book("PLAN2MONTH")->isOpen()); // no monthly details for the budget
    EXPECT_TRUE(shownPlans(2, 0).contains(9001));
    // setChecked() emits no clicked signal, so the click handler is called by hand to bring the
    // reserve flag and the rows up to date.
    form->cbNSZ->setChecked(true);
    form->cbNSZClick();
    EXPECT_EQ(form->reserveFlag(), 1);
    EXPECT_TRUE(shownPlans(2, 1).contains(9002));
    // Changes the payment source only. The reserve flag stays 1, so plan 9003 is expected, and
    // 9004 with flag 0 would fail the check inside shownPlans().
    form->rbOMSClick();
    EXPECT_EQ(core::runState().payMode(), 1);
    EXPECT_TRUE(shownPlans(1, 1).contains(9003));
    core::runState().switchPayMode(6);
    form->prepare(10, QString(), 0, QDate());
    EXPECT_EQ(form->visiblePages(), QStringList{"Плановые показатели (по профилям) ВМП"});
}

TEST_F(RefBooksFormTest, BedPlanWithoutAPlanRowSaysSo) {
    // Emptying the plan table together with its bed and month details leaves no row that a bed
    // plan could be shown for, whatever the test data held.
    Query(db(), "delete from PLAN_KOEK").exec();
    Query(db(), "delete from PLAN2MONTH").exec();
    Query(db(), "delete from PLANINDEX").exec();
    // Drops messages collected earlier, so the count of one below belongs to this prepare() alone.
    responder.clear();
    form->prepare(30, QString(), 0, QDate());
    EXPECT_FALSE(form->book("PLAN_KOEK")->isOpen());
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_TRUE(responder.lastText().contains("нет плановых показателей"));
}

TEST_F(RefBooksFormTest, MenuItemsAndTheHookOpenTheWindow) {
    int shown = 0;
    QStringList pages;
    // Counts only dialogs that are the reference-book window; another dialog would be closed
    // uncounted. Three menu items and one call through core make the expected 4.
    platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
        if (auto* books = qobject_cast<TRefBooksForm*>(&dialog)) {
            ++shown;
            pages = books->visiblePages();
        }
        return int(QDialog::Rejected);
    });
    QAction* item = mainForm->menuItem("N3");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(pages, QStringList{"МЭС"});
    // The menu gives no date of its own, and the page then stands on today.
    EXPECT_EQ(form->mesPage->DEMES->date(), QDate::currentDate());
    mainForm->menuItem("N5")->trigger();
    EXPECT_EQ(pages, QStringList{"\"koiki.dbf\""});
    mainForm->menuItem("N33")->trigger();
    EXPECT_EQ(pages, QStringList{"МЭС реанимации"});
    // Other windows reach the books through core.
    core::Enter2RefBook(9, "A00");
    EXPECT_EQ(pages, QStringList{"Нозологии"});
    EXPECT_EQ(shown, 4);
}

TEST_F(RefBooksFormTest, GridsSpeakRussianNotFieldNames) {
    // Matches a title made wholly of Latin capitals, digits and underscores, such as TIP_KOIKI,
    // which is what a column without a caption of its own would show. A title with a Cyrillic
    // letter or a space does not match.
    const QRegularExpression fieldName(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    for (int code : {rcBranches, rcProfiles, rcProfileMatch, rcMESReanim}) {
        form->prepare(code, QString(), 0, QDate(2025, 6, 1));
        const QWidget* page = form->PCRefBooks->currentWidget();
        ASSERT_NE(page, nullptr) << code;
        const auto grids = page->findChildren<platform::widgets::DataGrid*>();
        // A page may hold grids or be one itself. findChildren() returns descendants only, so the
        // page is cast separately here and added to the list below.
        EXPECT_FALSE(grids.isEmpty() && !qobject_cast<const platform::widgets::DataGrid*>(page))
            << code;
        QList<const platform::widgets::DataGrid*> all(grids.begin(), grids.end());
        if (const auto* itself = qobject_cast<const platform::widgets::DataGrid*>(page)) {
            all << itself;
        }
        for (const platform::widgets::DataGrid* grid : all) {
            ASSERT_NE(grid->model(), nullptr) << code;
            EXPECT_GT(grid->model()->columnCount(), 0) << code;
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                // Hidden columns may keep their field names, since the user does not see them.
                if (!grid->isColumnHidden(column)) {
                    EXPECT_FALSE(fieldName.match(grid->columnTitle(column)).hasMatch())
                        << code << ": " << grid->columnTitle(column).toStdString();
                }
            }
        }
        // Ends this book before the next code is prepared on the same form.
        form->finish();
    }
}

TEST_F(RefBooksFormTest, ShownCostBooksHoldTheRowsValidOnTheDate) {
    const QDate day(2025, 6, 1);
    // Counts the valid rows straight from the table, independently of the window's own query. The
    // date is written into the text and must stay equal to day above. The table name is joined in
    // because a query parameter cannot stand for one.
    const auto validOnDay = [&](const QString& table) {
        return Query(db(), "select count(*) from " + table +
                               " where DATEFROM <= '01.06.2025' and "
                               "(DATETO >= '01.06.2025' or DATETO is null)")
            .open()
            .integer(0, 0);
    };
    const qint64 standards = validOnDay("MES");
    const qint64 bedDays = validOnDay("KOIKI");
    // Zero rows in both the table and the grid would make the comparisons below pass without
    // showing anything.
    ASSERT_GT(standards, 0) << "the test data has standards valid on the date";
    ASSERT_GT(bedDays, 0) << "the test data has bed-day costs valid on the date";

    form->prepare(3, QString(), 0, day);
    form->placeWindow();
    form->show();
    EXPECT_TRUE(form->mesPage->DBGridMES->isVisible());
    EXPECT_EQ(form->mesPage->DEMES->date(), day);
    // The grid must hold all the valid rows, not only a first portion of them.
    EXPECT_EQ(form->mesPage->DBGridMES->rowCount(), standards);
    screenshot("refbooks-mes.png");

    // Moves from standards to bed days without finish() between, so the grid shown before has to
    // disappear by the switch of pages itself.
    form->prepare(5, QString(), 0, day);
    form->show();
    EXPECT_TRUE(form->koikiPage->DBGridKoiki->isVisible());
    EXPECT_FALSE(form->mesPage->DBGridMES->isVisible());
    EXPECT_EQ(form->koikiPage->DEKoiki->date(), day);
    EXPECT_EQ(form->koikiPage->DBGridKoiki->rowCount(), bedDays);
    screenshot("refbooks-koiki.png");
    form->hide();
}

TEST_F(RefBooksFormTest, JumpsSearchNozologiesAndTerritories) {
    // The highest code is taken so that, in a book listed by code, a jump that never left the
    // first row would fail.
    const auto noz = Query(db(), "select CODE from NOZOLOG order by CODE desc rows 1").open();
    ASSERT_EQ(noz.rowCount(), 1) << "the test data has nozologies";
    const QString code = noz.text(0, 0).trimmed();
    // Asked in lower case on purpose: the search box turns the text to capitals, and the row found
    // carries the code as stored.
    form->prepare(9, code.toLower(), 0, QDate());
    EXPECT_EQ(form->book("NOZOLOG")->value("CODE").toString().trimmed(), code);
    EXPECT_EQ(form->searchBox("Нозологии")->text(), code.toUpper());

    const auto terr =
        Query(db(), "select TERR_CODE from TERR order by TERR_CODE desc rows 1").open();
    ASSERT_EQ(terr.rowCount(), 1) << "the test data has territories";
    // Territories are looked up by the number argument, with the text left empty, the reverse of
    // nozologies.
    form->prepare(8, QString(), static_cast<int>(terr.integer(0, 0)), QDate());
    EXPECT_EQ(form->book("TERR")->value("TERR_CODE").toLongLong(), terr.integer(0, 0));
}
