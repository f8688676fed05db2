// The analysis window offscreen: its checks before a calculation, the
// options it hands over, marks, copying, and a run that writes a workbook.
#include "analysis/AnalysisFixture.h"

#include "analysis/window/AnalysisInstall.h"
#include "analysis/window/MainAnalizFormU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/os/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Drives the analysis window through its own widgets and reads the outcome from the log memo, the
// grids, the recorded messages and the saved workbooks. SetUp fixes the run state, attaches a data
// module to the fixture's database and builds the window on it. A test then picks a page with
// PrepareForItem, sets options and months, and presses the calculation button. Finished books
// arrive through showWorkbook, which saves them and lists their paths in shown, so an empty list
// means that no book was made. The last test goes through the main window's menu instead and works
// inside the modal dialog.
class MainAnalizFormTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;
    testsupport::NoMainWindowHooks hooks;
    testsupport::TempDir folder;
    // Answers the window's message boxes and records them. The record runs on through a whole test
    // unless clear() is called, so counts of messages are cumulative.
    platform::ui::ScriptedResponder responder;
    // Declared after the responder it refers to, so that it is destroyed first.
    platform::ui::ScopedResponder scope{responder};
    // The data module is built on hooks and the folder's path, both declared above it and so
    // destroyed after it. The window in turn holds on to the module, which makes the order of
    // these members matter.
    std::unique_ptr<core::TZrDBase> zr;
    std::unique_ptr<TMainAnalizForm> form;
    // Paths of the workbooks handed to showWorkbook, in the order they came.
    QStringList shown;

    // The run state comes first, then the data module, then the window built on it. Year 2025,
    // care type 1 and pay mode 1 are the starting point of each test here; a test that needs
    // others changes them itself.
    void SetUp() override {
        core::ResetRunState();
        core::runState().setWorkYear(2025);
        core::runState().setCareType(1);
        core::runState().switchPayMode(1);
        core::runState().setMtlPaySplit(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        zr = std::make_unique<core::TZrDBase>(hooks, folder.path());
        // The fixture gives up its own connection before the data module attaches to the same
        // database path.
        fixture.db().detach();
        platform::fb::ConnectParams params;
        params.path = fixture.path();
        zr->MainSDB().attach(params);
        zr->LPUSQL()->open(zr->MainSDB());
        form = std::make_unique<TMainAnalizForm>(*zr);
        // Stands in for showing the book: it is saved to the temporary folder, numbered by how
        // many are already listed, so the first is shown0.xlsx and the next shown1.xlsx. The path
        // listed is the one saveAs returns, which the tests later open.
        form->showWorkbook = [this](platform::sheet::Workbook& book) {
            const QString path =
                book.saveAs(folder.file(QStringLiteral("shown%1.xlsx").arg(shown.size())));
            shown << path;
            return path;
        };
        form->PrepareForItem(QStringLiteral("N23"), 1);
        form->show();
    }

    // The window goes before the data module it was built on. Resetting the run state keeps a
    // changed year, pay mode or template path from reaching the next test.
    void TearDown() override {
        form.reset();
        zr.reset();
        core::ResetRunState();
    }

    // Takes calendar months from 1 to 12, while the combo boxes count from 0: period(1, 3) selects
    // indexes 0 and 2, January to March.
    void period(int from, int to) {
        form->DBLCBFrom->setCurrentIndex(from - 1);
        form->DBLCBTo->setCurrentIndex(to - 1);
    }

    // Splitting an empty log still gives one empty line, so first() and last() can be called on
    // the result even when nothing was logged.
    QStringList memoLines() const { return form->MemoRezCalc->toPlainText().split(u'\n'); }

    // A button left disabled ignores click() without a word, and a later run in the same test
    // would then do nothing. That is why the tests ask this after refused, failed and finished
    // runs alike.
    bool controlsEnabled() const {
        return form->SpeedButtonCalc->isEnabled() && form->PCAnaliz->isEnabled() &&
               form->GroupBox1->isEnabled() && form->DBGridLPUA->isEnabled();
    }
};

// Each case breaks one condition and expects exactly one message. The menu item stays N23
// throughout and only the page number changes, so it is the page that decides which checks apply:
// page 2 wants a variant, while pages 0, 3, 13 and 16 want a payment source.
TEST_F(MainAnalizFormTest, ChecksBeforeACalculation) {
    struct Case {
        int page;
        int from; // 0: no month chosen
        int to;
        int variant;
        bool anyPayment;
        const char* message;
    } cases[] = {
        {1, 0, 3, -1, true, "Выберите месяц, за который требуется произвести расчет"},
        {1, 3, 0, -1, true, "Выберите месяц, за который требуется произвести расчет"},
        {1, 3, 2, -1, true,
         "Для расчета требуется задать корректный период, соответствующий хронологической "
         "последовательности времени"},
        {2, 1, 3, -1, true, "Выберите вид расчитываемых показателей"},
        {3, 1, 3, -1, false,
         "Отметьте хотя бы один источник оплаты, по которому требуется произвести расчет"},
        {0, 1, 3, -1, false,
         "Отметьте хотя бы один источник оплаты, по которому требуется произвести расчет"},
        {13, 1, 3, -1, false,
         "Отметьте хотя бы один источник оплаты, по которому требуется произвести расчет"},
        {16, 1, 3, -1, false,
         "Отметьте хотя бы один источник оплаты, по которому требуется произвести расчет"},
    };
    // The window is shared by all cases, so each one sets every input again and clears the
    // messages of the case before.
    for (const Case& c : cases) {
        responder.clear();
        form->PrepareForItem(QStringLiteral("N23"), c.page);
        // Month 0 becomes index -1, which leaves a combo box without a selection. The case 3 to 2
        // becomes indexes 2 and 1, March to February, and is refused as a reversed period.
        form->DBLCBFrom->setCurrentIndex(c.from - 1);
        form->DBLCBTo->setCurrentIndex(c.to - 1);
        form->CBTypeCalc->setCurrentIndex(c.variant);
        form->cbOpl1->setChecked(c.anyPayment);
        form->CBExcel->setChecked(true);
        form->SpeedButtonCalc->click();
        ASSERT_EQ(responder.messages().size(), 1) << c.message;
        EXPECT_EQ(responder.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(responder.messages()[0].title, QStringLiteral("Информация"));
        // A refused check still ends the log with the closing line, so that line alone does not
        // prove that anything was calculated.
        EXPECT_EQ(memoLines().last(), QStringLiteral("Все расчеты завершены"));
        EXPECT_TRUE(controlsEnabled());
        EXPECT_TRUE(shown.isEmpty()) << "no workbook after a refused check";
    }
}

// Pay mode 6 differs on purpose from the source ticked for the run. Figures of source 1 together
// with an unchanged mode 6 show that the calculation reads the boxes and does not write its choice
// back to the shared state.
TEST_F(MainAnalizFormTest, RunTakesItsPaymentFromTheBoxesAndLeavesPayModeAlone) {
    core::runState().switchPayMode(6);
    form->FormActivate(); // ticks "ВМП"
    EXPECT_TRUE(form->cbOpl3->isChecked());
    // The box ticked on activation has to be cleared by hand: setChecked does not emit clicked, so
    // ticking another box this way cannot be relied on to clear it.
    form->cbOpl3->setChecked(false);
    form->cbOpl1->setChecked(true);
    form->CB5->setChecked(true);
    period(1, 3);
    form->SpeedButtonCalc->click();

    EXPECT_EQ(core::runState().payMode(), 6);
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
    const QStringList lines = memoLines();
    EXPECT_EQ(lines.first(),
              QStringLiteral("Запуск расчета средней длительности пребывания в стационаре"));
    EXPECT_EQ(lines.last(), QStringLiteral("Все расчеты завершены"));
    // Source 1 figures of institution 1 (EconTest works them out).
    EXPECT_EQ(form->SGKD().cell(2, 4), QStringLiteral("21"));
    // Grid cells are addressed column first, sheet cells row first. Row 4 of the grid thus holds
    // 21 bed-days in column 2 and the average stay in column 4: 21 days at 7.00 each make 3 stays.
    EXPECT_EQ(form->SGKD().cell(4, 4), QStringLiteral("7.00"));
    ASSERT_EQ(shown.size(), 1);
    auto book = platform::sheet::Workbook::open(shown[0]);
    EXPECT_EQ(book->activeSheet().cell(3, 1).text(),
              QStringLiteral("ЦРБ Первая, январь - март 2025, местные"));
    EXPECT_TRUE(controlsEnabled());

    // Each calculation writes a workbook of its own.
    form->SpeedButtonCalc->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(shown[0], shown[1]);
}

TEST_F(MainAnalizFormTest, TheLogNamesARegisterOfAnInstitutionMissingFromTheBook) {
    // The register is of care type 1 and payment source 1 and lies in February, inside the period
    // calculated below, so it is its unknown institution that the log has to name.
    platform::fb::Query(zr->MainSDB(),
                        "INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                        "DATE_END, SEE1, SEE2) VALUES (990, 99, 1, 1, '0', '01.02.2025', "
                        "'28.02.2025', 1, 1)")
        .exec();
    form->CB5->setChecked(true);
    form->cbOpl1->setChecked(true);
    period(1, 3);
    form->SpeedButtonCalc->click();
    const QStringList lines = memoLines();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("- реестр 990 (ЛПУ 99) не учтён: ЛПУ нет в справочнике ЛПУ")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Все расчеты завершены"));
}

// ЭКОН 14 from its menu item: a parent's sheet without a cost level in
// register 990 of code 99, which the book lacks, has no level to go under.
TEST_F(MainAnalizFormTest, TheParentStayLogNamesARegisterItCannotPlace) {
    // The four rows hang together by register 990 and case 9900: the register, the stay in it, the
    // sheet of that stay and the parent. The sheet gives no cost level.
    for (const char* sql :
         {"INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) VALUES (990, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1)",
          "INSERT INTO STACION (ID_ILL, REPN) VALUES (9900, 990)",
          "INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KDOMS) "
          "VALUES (90, 9900, 990, 1, 1, 5, 3)",
          "INSERT INTO PARENTS (ID, ID_ILL, REPN, FAMILY) VALUES (1, 9900, 990, 'Мать')"}) {
        platform::fb::Query(zr->MainSDB(), sql).exec();
    }
    form->PrepareForItem(QStringLiteral("N70"), 17);
    form->CB5->setChecked(true);
    period(1, 3);
    form->SpeedButtonCalc->click();
    const QStringList lines = memoLines();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("- реестр 990 (ЛПУ 99) не учтён: ЛПУ нет в справочнике ЛПУ")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Все расчеты завершены"));
}

TEST_F(MainAnalizFormTest, ControlsComeBackAfterAFailedCalculation) {
    // The folder named here is never created, so the run cannot find its templates.
    core::runState().setExcelPath(folder.file(QStringLiteral("no-templates")));
    form->CB5->setChecked(true);
    period(1, 3);
    // The handler is called directly and not through click(), because an exception must not travel
    // through Qt's signal delivery. This way it reaches the macro that expects it.
    EXPECT_ANY_THROW(form->SpeedButtonCalcClick());
    EXPECT_TRUE(controlsEnabled());
}

TEST_F(MainAnalizFormTest, EveryFurtherPageRunsFromItsMenuItemIntoAWorkbook) {
    const std::pair<const char*, int> items[] = {{"N110", 0},  {"N113", 16}, {"N71", 12},
                                                 {"N891", 13}, {"N32", 11},  {"N35", 15},
                                                 {"N70", 17},  {"N151", 18}};
    // Marks, options and months are set once, before the loop. The headings checked further down
    // still read January to March after several calls of PrepareForItem, so changing the page must
    // keep the months.
    form->MarkedLPUs = {1, 2};
    form->CB1->setChecked(true);
    form->cbOpl1->setChecked(true);
    form->CBExcel->setChecked(true);
    period(1, 3);
    for (const auto& [item, page] : items) {
        // Emptied for each item so that the size below counts this run alone. The messages are not
        // cleared, so one from an early item fails the items after it too; the first item reported
        // is the one to look at.
        shown.clear();
        form->PrepareForItem(QString::fromLatin1(item), page);
        form->SpeedButtonCalc->click();
        EXPECT_TRUE(responder.messages().isEmpty()) << item << responder.lastText().toStdString();
        // The fixture has no overlapping stays: ЭКСП6 says so in its log and
        // writes no book of headings alone.
        const bool findsNothing = QLatin1String(item) == QLatin1String("N35");
        ASSERT_EQ(shown.size(), findsNothing ? 0 : 1) << item;
        EXPECT_EQ(memoLines().last(), QStringLiteral("Все расчеты завершены")) << item;
        EXPECT_TRUE(controlsEnabled()) << item;
    }
    // ЭКОН1 from 2010 writes institution blocks from row 4.
    form->PrepareForItem(QStringLiteral("N110"), 0);
    form->SpeedButtonCalc->click();
    // From here on shown is no longer emptied, and the newest book is the last in the list.
    auto plan = platform::sheet::Workbook::open(shown.last());
    EXPECT_TRUE(plan->activeSheet().cell(4, 1).text().startsWith(QStringLiteral("ЦРБ Первая, ")));
    // The indicators keep the period line under the heading.
    form->PrepareForItem(QStringLiteral("N891"), 13);
    form->SpeedButtonCalc->click();
    auto indicators = platform::sheet::Workbook::open(shown.last());
    EXPECT_TRUE(indicators->activeSheet().cell(2, 1).text().startsWith(
        QStringLiteral("январь - март 2025, стационар круглосуточный (местные)")));
    EXPECT_EQ(indicators->activeSheet().cell(4, 2).text(), QStringLiteral("ЦРБ Первая"));

    // Before 2010 the page fills its grid and adds the bed-count column.
    core::runState().setWorkYear(2009);
    // The page is prepared again after the year changes, so that both the preparation and the run
    // work with 2009.
    form->PrepareForItem(QStringLiteral("N110"), 0);
    form->SpeedButtonCalc->click();
    auto old = platform::sheet::Workbook::open(shown.last());
    EXPECT_EQ(old->activeSheet().cell(2, 3).text(), QStringLiteral("Количество коек"));
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
}

// With the export box cleared the results exist only in the grids, which are read directly.
TEST_F(MainAnalizFormTest, Econ6AndEcon345FromTheWindowWithoutExport) {
    form->CBExcel->setChecked(false);
    form->MarkedLPUs = {1};
    period(1, 3);
    form->PrepareForItem(QStringLiteral("N61"), 3);
    form->SpeedButtonCalc->click();
    EXPECT_EQ(form->SGLevel().cell(3, 3), QStringLiteral("14"));
    form->PrepareForItem(QStringLiteral("N3451"), 2);
    // Page 2 refuses to run while no variant is chosen, so one is selected after the page is
    // prepared.
    form->CBTypeCalc->setCurrentIndex(0);
    form->SpeedButtonCalc->click();
    EXPECT_EQ(form->SGOneKD().cell(2, 3), QStringLiteral("1600.00"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
}

// Institution 2 has no register in March: ЭКОН6 says so and writes no book
// of headings alone; with a register the book comes as before.
TEST_F(MainAnalizFormTest, Econ6WithoutARegisterSaysSoAndWritesNoBook) {
    form->CBExcel->setChecked(true);
    form->MarkedLPUs = {2};
    // The same month at both ends is a valid period of one month; only an end before the start is
    // refused.
    period(3, 3);
    form->PrepareForItem(QStringLiteral("N61"), 3);
    form->SpeedButtonCalc->click();
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.lastText(), QStringLiteral("За выбранный период по выбранным ЛПУ не "
                                                   "найдено ни одного отчета. Книга не "
                                                   "сформирована."));
    EXPECT_TRUE(controlsEnabled());
    period(2, 2);
    form->SpeedButtonCalc->click();
    EXPECT_EQ(shown.size(), 1);
    // The count stays at 1 because the first message is still on record: the February run added
    // none.
    EXPECT_EQ(responder.messages().size(), 1);
}

TEST_F(MainAnalizFormTest, OmsWorkbooksFromTheWindow) {
    // A plan of 30 for month 2 only. The run covers January to March, so the 30 expected in the
    // plan column comes from this single row.
    platform::fb::Query(zr->MainSDB(), QStringLiteral("insert into PLAN2MONTH (ID, PLAN_IDX, "
                                                      "N_MONTH, RY_M) values (1, 1, 2, 30)"))
        .exec();
    form->MarkedLPUs = {1, 2};
    period(1, 3);
    form->PrepareForItem(QStringLiteral("N26"), 7);
    form->SpeedButtonCalc->click();
    EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
    EXPECT_EQ(memoLines().first(), QStringLiteral("Запуск расчета структуры и объема деятельности "
                                                  "стационарной помощи (по профилям)"));
    ASSERT_EQ(shown.size(), 1);
    {
        auto book = platform::sheet::Workbook::open(shown[0]);
        platform::sheet::Worksheet& sheet = book->activeSheet();
        // Heads in row 3 with the plan columns; the February plan of
        // institution 1 against its 17 bed-days.
        EXPECT_EQ(sheet.cell(3, 6).text(), QStringLiteral("План к/д"));
        EXPECT_EQ(sheet.cell(5, 2).text(), QStringLiteral("ЦРБ Первая"));
        EXPECT_EQ(sheet.cell(5, 6).text(), QStringLiteral("30"));
        EXPECT_TRUE(sheet.cell(2, 1).isMerged());
    }

    form->PrepareForItem(QStringLiteral("N62"), 14);
    form->SpeedButtonCalc->click();
    ASSERT_EQ(shown.size(), 2);
    {
        auto book = platform::sheet::Workbook::open(shown[1]);
        platform::sheet::Worksheet& sheet = book->activeSheet();
        EXPECT_EQ(sheet.cell(2, 1).text(), QStringLiteral("за январь - март 2025г."));
        EXPECT_EQ(sheet.cell(4, 2).text(), QStringLiteral("ЦРБ Первая"));
    }

    // ОМС1 starts in column B of its template: the output starts in A.
    form->PrepareForItem(QStringLiteral("N112"), 6);
    form->SpeedButtonCalc->click();
    ASSERT_EQ(shown.size(), 3);
    // The same profile name is looked up twice: in column 1, row 4 of the grid, and in row 8,
    // column A of the saved sheet.
    EXPECT_EQ(form->pageGrid(6).cell(1, 4), QStringLiteral("Терапевтические"));
    auto book = platform::sheet::Workbook::open(shown[2]);
    EXPECT_EQ(book->activeSheet().cell(8, 1).text(), QStringLiteral("Терапевтические"));
}

TEST_F(MainAnalizFormTest, MarksByDoubleClickAndClearing) {
    form->DBGridLPUA->setCurrentIndex(form->DBGridLPUA->model()->index(1, 0));
    form->DBGridLPUADblClick();
    // The second row of the list is institution 2. The set holds institution codes, not row
    // numbers, which count from 0.
    EXPECT_EQ(form->MarkedLPUs, QSet<int>({2}));
    EXPECT_EQ(
        form->DBGridLPUA->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
        QColor(0x80, 0x80, 0x80));
    // An unmarked row returns no background at all, which leaves the colour to the view.
    EXPECT_FALSE(form->DBGridLPUA->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    // A second double click on the same row takes the mark off again.
    form->DBGridLPUADblClick();
    EXPECT_TRUE(form->MarkedLPUs.isEmpty());
    form->MarkedLPUs = {1, 2};
    form->N3->trigger();
    EXPECT_TRUE(form->MarkedLPUs.isEmpty());
}

TEST_F(MainAnalizFormTest, SelectAllAndCopyTakeTheHeaderRows) {
    form->N2->trigger();
    form->N1->trigger();
    // Before any calculation the grid has only its two header rows. Five cells make four tabs a
    // row, so the empty second row is four tabs, and each row ends in CR LF, the last one
    // included.
    EXPECT_EQ(platform::os::clipboardText(),
              QStringLiteral("№ п/п\tПрофиль отделений (коек)\tК-д ф.\tКол-во бол. ф.\tСр. длит. "
                             "госпит. ф.\r\n\t\t\t\t\r\n"));
}

// Uses click() where a handler should react and setChecked() where only a starting state is
// wanted, since only click() emits clicked.
TEST_F(MainAnalizFormTest, OptionHandlers) {
    form->CB7->setVisible(true);
    form->CB7->click();
    form->CB1->click();
    EXPECT_TRUE(form->CB1->isChecked());
    EXPECT_FALSE(form->CB7->isChecked());
    form->CB7->click();
    EXPECT_FALSE(form->CB1->isChecked());

    // Boxes 2 and 3 exclude each other in both directions, while clicking box 4 leaves box 3
    // ticked.
    form->cbOpl3->setChecked(true);
    form->cbOpl2->click();
    EXPECT_FALSE(form->cbOpl3->isChecked());
    form->cbOpl3->click();
    EXPECT_FALSE(form->cbOpl2->isChecked());
    form->cbOpl4->click();
    EXPECT_TRUE(form->cbOpl3->isChecked());

    form->rgTip->setVisible(true);
    form->rgTipItems[1]->click();
    EXPECT_TRUE(form->chk_MEE->isEnabled());
    form->chk_MEE->setChecked(true);
    // Going back to the first choice must clear the box as well as disable it; otherwise an option
    // the user can no longer reach would stay on.
    form->rgTipItems[0]->click();
    EXPECT_FALSE(form->chk_MEE->isEnabled());
    EXPECT_FALSE(form->chk_MEE->isChecked());

    form->CBExcel->click(); // clearing says nothing
    EXPECT_TRUE(responder.messages().isEmpty());
    form->CBExcel->click();
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_TRUE(responder.lastText().startsWith(QStringLiteral("Во время экспорта")));
}

// The window reached from the main window's menu, on the test-scale year.
class AnalysisMenuTest : public testsupport::MainWindowTest {};

// The items are expected to be enabled once the window is installed. The list of institutions must
// stand on the same row after the dialog as before it.
TEST_F(AnalysisMenuTest, Econ2FromItsMenuItem) {
    TMainAnalizForm* analysisForm = InstallAnalysisWindow(*mainForm);
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N23"))->isEnabled());
    EXPECT_TRUE(mainForm->menuItem(QStringLiteral("N61"))->isEnabled());
    for (const char* item : {"N110", "N113", "N71", "N891", "N32", "N35", "N70", "N151"}) {
        EXPECT_TRUE(mainForm->menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    }
    // No workbook is wanted here, so the hook returns an empty path.
    analysisForm->showWorkbook = [](platform::sheet::Workbook&) { return QString(); };
    const int before = mainForm->ZrDBase->LPUSQL()->currentRow();
    // Set only inside the dialog handler. It stays false both when the menu item opens no dialog
    // and when the calculation adds no rows.
    bool ran = false;
    // The handler runs in place of the modal loop, and its return value serves as the dialog's
    // result.
    platform::ui::ScopedModalHandler modal([&](QDialog& dialog) {
        auto& f = static_cast<TMainAnalizForm&>(dialog);
        EXPECT_TRUE(f.PCAnaliz->isTabVisible(1));
        EXPECT_FALSE(f.PCAnaliz->isTabVisible(0));
        f.DBLCBFrom->setCurrentIndex(0);
        f.DBLCBTo->setCurrentIndex(11);
        f.CB5->setChecked(true);
        f.CBExcel->setChecked(false);
        f.SpeedButtonCalc->click();
        // Two rows are the empty grid's headers, so more than two means that the calculation
        // filled in results.
        ran = f.SGKD().rowCount() > 2;
        return int(QDialog::Accepted);
    });
    mainForm->menuItem(QStringLiteral("N23"))->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(mainForm->ZrDBase->LPUSQL()->currentRow(), before);
}

} // namespace
