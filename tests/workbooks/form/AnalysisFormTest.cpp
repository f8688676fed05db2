// The analysis form offscreen: its preparation for every number, the
// period check, the run context, the institution selection, the care-type
// boxes, and a run from the main window's item.
#include "workbooks/WorkbookFixture.h"

#include "workbooks/form/AnGUZOForm.h"
#include "workbooks/form/AnalysisNumbers.h"
#include "workbooks/form/Generators.h"
#include "workbooks/form/RadioGroup.h"
#include "workbooks/form/WorkbooksInstall.h"

#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/MainMenusU.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/DataGrid.h"
#include "support/BuildPaths.h"
#include "support/MainWindowStart.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// Drives the analysis form without showing it, from its preparation for a number to the workbook
// of a full run. The form works on a data module attached to the fixture's database, and its
// messages land in a scripted responder. Tests usually call Prepare first, then set months,
// institutions or boxes, and then start the run or read the resulting state. Run state and the
// list of shown files are shared by the process, so SetUp resets them. A new form is made where
// settings left by an earlier number could blur the next check.
class AnalysisFormTest : public ::testing::Test {
protected:
    WorkbookFixture fixture;
    testsupport::NoMainWindowHooks hooks;
    testsupport::TempDir folder;
    platform::ui::ScriptedResponder dialogs;
    // Refers to dialogs, so it is declared after it and is destroyed before it.
    platform::ui::ScopedResponder scope{dialogs};
    std::unique_ptr<core::TZrDBase> zr;
    // The care type the main window would report. The hook reads this member when it is called, so
    // a test can change it before the next Prepare.
    int mainCareKind = 1;
    std::unique_ptr<TfmAnGUZO> form;

    void SetUp() override {
        core::ResetRunState();
        core::runState().setWorkYear(2025);
        core::runState().switchPayMode(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
        zr = std::make_unique<core::TZrDBase>(hooks, folder.path());
        // The fixture gives up its connection before the module attaches to the same database file
        // by path.
        fixture.db().detach();
        platform::fb::ConnectParams params;
        params.path = fixture.path();
        zr->MainSDB().attach(params);
        // Institutions and months are opened before the form is built on the module; selectRowOf()
        // also searches this open institution query.
        zr->LPUSQL()->open(zr->MainSDB());
        zr->MONTH()->open(zr->MainSDB());
        form = makeForm();
    }

    // The form was built on the data module and goes first, then the module, while the folder and
    // the fixture's database still exist.
    void TearDown() override {
        form.reset();
        zr.reset();
        core::ResetRunState();
    }

    // Supplies the care-type hook and leaves the other one empty.
    std::unique_ptr<TfmAnGUZO> makeForm() {
        return std::make_unique<TfmAnGUZO>(*zr, WorkbookHooks{[this] { return mainCareKind; }, {}});
    }

    // Months count from 1 and the combo rows from 0, so month 3 is row 2. The combos must keep one
    // row per month, January first.
    void months(int from, int to) {
        form->DBCFrom->setCurrentIndex(from - 1);
        form->DBCTo->setCurrentIndex(to - 1);
    }

    // Moves the query to the institution and calls the double-click handler directly, as a click
    // on that row would. A failed search ends this helper but not the calling test.
    void selectRowOf(int id) {
        ASSERT_TRUE(zr->LPUSQL()->locate(QStringLiteral("ID"), id));
        form->DBGridLPUADbClick();
    }

    // The form is not on screen here, so isVisible() would be false for all its controls.
    // isHidden() tells whether the control itself was hidden; a control inside a hidden group can
    // still count as shown. An unknown name gives false.
    bool shown(const char* name) const {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
        return widget != nullptr && !widget->isHidden();
    }
    bool ticked(const char* name) const {
        auto* box = form->findChild<QCheckBox*>(QString::fromLatin1(name));
        return box != nullptr && box->isChecked();
    }
    // Qt also reports a control as disabled when a parent of it is, so disabling a whole group
    // satisfies this for the controls inside it.
    bool enabled(const char* name) const {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
        return widget != nullptr && widget->isEnabled();
    }
};

// Guards the table that the form and the generators are looked up by: its size, its rising order,
// the link to the menu, a number it does not hold, and two numbers that share one generator.
TEST_F(AnalysisFormTest, TheTableOfNumbers) {
    const auto& table = AnalysisNumbers();
    ASSERT_EQ(table.size(), 44u);
    QList<int> numbers;
    for (const AnalysisNumber& entry : table) {
        numbers << entry.number;
        // Every number's item is one of the main window's, carrying it.
        const core::MainMenuItem* item = core::FindMainMenuItem(entry.item);
        // Numbers 1 and 2 are left out of the menu check; from there on the item must exist and
        // its tag must equal the number.
        if (entry.number > 2) {
            ASSERT_NE(item, nullptr) << entry.number;
            EXPECT_EQ(item->tag, entry.number);
        }
    }
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(FindAnalysisNumber(3), nullptr);
    EXPECT_EQ(FindAnalysisNumber(24)->generator, FindAnalysisNumber(50)->generator);

    const struct {
        int number;
        const char* caption;
    } captions[] = {{1, "Анализ исполнения плана койко-дней"},
                    {13, "Количественные показатели"},
                    {23, "Стоимость нозологий за законченный случай лечения"},
                    {52, "Свод по дополнительному финансированию за соответствие МЭС"},
                    {78, "Анализ выполнения государственного задания"},
                    // Without a caption of their own: the menu item's.
                    {79, "Реализация ТПГГ"},
                    {81, "Заполнение данных о лекарствах"},
                    {128, "Кол-во и стоимость абортов"}};
    // A new form for each number, so that a title left by the previous one cannot pass for the
    // right one.
    for (const auto& c : captions) {
        form = makeForm();
        form->Prepare(c.number);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption)) << c.number;
    }
}

// Each row lists the controls worth checking for its number, and a control that is not listed is
// not checked. Number 999 stands for one without presets: the plain care-type group is shown, the
// boxes are hidden and several institutions cannot be chosen.
TEST_F(AnalysisFormTest, PresetsOfTheNumbers) {
    const struct {
        int number;
        std::vector<const char*> shownControls;
        std::vector<const char*> hiddenControls;
        std::vector<const char*> tickedBoxes;
        std::vector<const char*> disabled;
        bool multi;
        bool exclusive;
    } cases[] = {
        {1,
         {"rgTS", "GroupBox1"},
         {"gbTS", "cbMest", "cbOplat1", "pb1", "cbAllLpu"},
         {},
         {},
         false,
         false},
        {22, {"cbAllLpu"}, {}, {}, {"rgTS"}, false, false},
        {24,
         {"cbOplat1", "cbOplat2", "cbOplat3", "cboplat4", "cboplat5"},
         {},
         {},
         {},
         false,
         false},
        {25, {}, {"rgTS"}, {}, {"rgTS"}, true, false},
        {37, {"cbAllLpu"}, {"DBCTo", "Label1", "Label2"}, {}, {"rgTS"}, false, false},
        {53,
         {"gbTS", "cbMest", "cbInog", "cbOplat1", "cboplat4", "cbOplat3", "rgTip", "pb1"},
         {"rgTS", "cbOplat2"},
         {"cbTS1", "cbMest", "cbInog", "cbOplat1", "cboplat4", "cbOplat3"},
         {},
         true,
         true},
        {55,
         {"cbMest", "cbInog"},
         {"gbTS", "rgTS"},
         {"cbMest", "cbOplat1"},
         {"cbMest", "cbInog", "cboplat4", "cboplat5"},
         true,
         false},
        {56, {}, {"rgTS"}, {}, {"DBCFrom", "DBCTo"}, true, false},
        {58, {"cboplat5"}, {"GroupBox1"}, {"cbOplat1", "cboplat4", "cboplat5"}, {}, true, false},
        {80,
         {"rgTS", "cbOplat2", "cboplat5"},
         {"cbOplat1", "cbOplat3", "cboplat4"},
         {"cbOplat2", "cboplat5", "cbMest"},
         {"rgTS"},
         true,
         false},
        {81,
         {"gbTS", "cbMest", "cbInog"},
         {"rgTS"},
         {"cbTS1", "cbMest", "cbInog"},
         {},
         false,
         false},
        {999, {"rgTS"}, {"gbTS"}, {}, {}, false, false},
    };
    for (const auto& c : cases) {
        // Made anew so that what one number hides, ticks or disables does not carry over to the
        // next row.
        form = makeForm();
        form->Prepare(c.number);
        for (const char* name : c.shownControls) {
            EXPECT_TRUE(shown(name)) << c.number << " " << name;
        }
        for (const char* name : c.hiddenControls) {
            EXPECT_FALSE(shown(name)) << c.number << " " << name;
        }
        for (const char* name : c.tickedBoxes) {
            EXPECT_TRUE(ticked(name)) << c.number << " " << name;
        }
        for (const char* name : c.disabled) {
            EXPECT_FALSE(enabled(name)) << c.number << " " << name;
        }
        EXPECT_EQ(form->MultiSelectLpu, c.multi) << c.number;
        EXPECT_EQ(form->ExclusiveCareTypes, c.exclusive) << c.number;
    }
    // Analyses 56 and 58 run for the whole year; 53's boxes leave the other
    // care types unticked; 51 lists payment kinds.
    form = makeForm();
    form->Prepare(56);
    EXPECT_EQ(form->Options().fromMonth, 1);
    EXPECT_EQ(form->Options().toMonth, 12);
    form = makeForm();
    form->Prepare(53);
    EXPECT_FALSE(ticked("cbTS2"));
    EXPECT_EQ(form->rgTip->itemIndex(), 0);
    form = makeForm();
    form->Prepare(51);
    // For this number the care-type group is reused for payment kinds, with other items and
    // another title, so its item index is no longer a care type.
    EXPECT_EQ(form->rgTS->title(), QStringLiteral("Вид оплаты"));
    EXPECT_EQ(form->rgTS->items().last(), QStringLiteral("ОМС+Бюджет"));
}

TEST_F(AnalysisFormTest, PresetInstitutionAndCareType) {
    // 27: institution 25 and "При стационаре", whatever was current.
    zr->LPUSQL()->locate(QStringLiteral("ID"), 3);
    form->Prepare(27);
    EXPECT_EQ(zr->LPUSQL()->value(QStringLiteral("ID")).toInt(), 25);
    EXPECT_EQ(form->rgTS->itemIndex(), 3);
    // 41 from the first care type: "При поликлинике", care type 2.
    form = makeForm();
    form->Prepare(41);
    EXPECT_EQ(form->rgTS->itemIndex(), 1);
    // 51 has three items: the fourth care type chooses the last.
    mainCareKind = 4;
    form = makeForm();
    form->Prepare(51);
    // A care type of 4 would be item 3, but the last of three items is 2, so the index is held to
    // that.
    EXPECT_EQ(form->rgTS->itemIndex(), 2);
    // Otherwise the main window's kind; no kind leaves no item.
    form = makeForm();
    form->Prepare(1);
    EXPECT_EQ(form->rgTS->itemIndex(), 3);
    mainCareKind = 0;
    form = makeForm();
    form->Prepare(1);
    EXPECT_EQ(form->rgTS->itemIndex(), -1);
    // A care type of 0 gives back the third argument, here 2. A care type of 4 among 3 items gives
    // the last index, 2, and the third argument is not used.
    EXPECT_EQ(CareTypeItem(0, 4, 2), 2);
    EXPECT_EQ(CareTypeItem(4, 3, 0), 2);
}

// Walks through missing, reversed and valid periods on one form. Month 0 becomes combo row -1,
// which is Qt's way of choosing nothing.
TEST_F(AnalysisFormTest, PeriodCheckAndRunContext) {
    form->Prepare(20);
    const struct {
        int from; // 0: no month chosen
        int to;
        bool valid;
        int months;
    } cases[] = {
        {0, 3, false, 0}, {3, 0, false, 0}, {5, 3, false, 0}, {4, 4, true, 1}, {1, 12, true, 12}};
    for (const auto& c : cases) {
        // Messages are counted afresh for each period, so exactly one is expected whether the
        // period is refused or the template is missing.
        dialogs.clear();
        form->DBCFrom->setCurrentIndex(c.from - 1);
        form->DBCTo->setCurrentIndex(c.to - 1);
        core::runState().setExcelPath(
            folder.file(QStringLiteral("none"))); // no workbook is wanted here
        form->BitBtn2Click();
        // Read after the click. One message is expected for both calls together, so reading the
        // context must not raise a second one.
        const std::optional<RunContext> context = form->CheckedRunContext();
        ASSERT_EQ(context.has_value(), c.valid) << c.from << "-" << c.to;
        if (!c.valid) {
            ASSERT_EQ(dialogs.messages().size(), 1) << c.from << "-" << c.to;
            EXPECT_EQ(dialogs.messages()[0].text, QString::fromUtf8(kPeriodMessage));
            EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Внимание"));
            EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Information);
        } else {
            // Both end months count: April to April is 1 month and January to December is 12.
            EXPECT_EQ(context->periodMonths, c.months);
            EXPECT_EQ(context->periodStart, QDate(2025, c.from, 1));
            EXPECT_EQ(context->analysisNumber, 20);
            // Care type 1 is what the hook reports in this test.
            EXPECT_EQ(context->analysisCareType, 1);
            // The missing template is named; nothing is shown.
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("t31.xlt")));
        }
    }
    EXPECT_TRUE(platform::sheet::Workbook::shownFiles().isEmpty());
}

TEST_F(AnalysisFormTest, FebruaryAndTheForcedDecember) {
    // Both combos start at February: 29 days in a leap working year.
    core::runState().setWorkYear(2024);
    // The working year is set before Prepare and the run, and the last day of the period follows
    // from it: 29 February for 2024.
    form->Prepare(21);
    EXPECT_EQ(form->Options().fromMonth, 2);
    form->BitBtn2Click();
    ASSERT_TRUE(form->CheckedRunContext());
    EXPECT_EQ(form->CheckedRunContext()->periodEnd, QDate(2024, 2, 29));

    // 37 and 38: any reporting month runs to December.
    core::runState().setWorkYear(2025);
    for (int number : {37, 38}) {
        form = makeForm();
        form->Prepare(number);
        // November to March would be refused as a reversed period for other numbers. Here the end
        // is moved to December, so the period holds November and December, 2 months.
        months(11, 3);
        form->BitBtn2Click();
        const std::optional<RunContext> context = form->CheckedRunContext();
        ASSERT_TRUE(context) << number;
        EXPECT_EQ(context->periodEnd, QDate(2025, 12, 31)) << number;
        EXPECT_EQ(context->periodMonths, 2) << number;
    }
}

// A double click adds the institution to the list, and a second one on the same row takes it out,
// so 3 is gone at the end. The list is ordered as text and not by number, hence 10, 25, 9.
TEST_F(AnalysisFormTest, SelectionByDoubleClick) {
    form->Prepare(20); // no multi-select: a double click only moves
    selectRowOf(9);
    EXPECT_TRUE(form->SelectedLpus.isEmpty());

    form = makeForm();
    form->Prepare(25);
    for (int id : {9, 10, 25, 3}) {
        selectRowOf(id);
    }
    selectRowOf(3); // twice: removed again
    EXPECT_EQ(form->SelectedLpus,
              (QStringList{QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("9")}));
    // A fresh preparation empties the list.
    form->Prepare(25);
    EXPECT_TRUE(form->SelectedLpus.isEmpty());
}

// In the exclusive mode the first box and the other three shut each other out: ticking the second
// clears the first, while the second and fourth may stand together, and ticking the first clears
// the rest. click() is used because it toggles the box as a user's click does.
TEST_F(AnalysisFormTest, ExclusiveCareTypeBoxes) {
    form->Prepare(53);
    auto click = [this](QCheckBox* box) { box->click(); };
    click(form->cbTS2);
    click(form->cbTS4);
    EXPECT_FALSE(form->cbTS1->isChecked());
    EXPECT_TRUE(form->cbTS2->isChecked());
    EXPECT_TRUE(form->cbTS4->isChecked());
    click(form->cbTS1);
    EXPECT_TRUE(form->cbTS1->isChecked());
    EXPECT_FALSE(form->cbTS2->isChecked() || form->cbTS3->isChecked() || form->cbTS4->isChecked());
    click(form->cbTS1); // unticking changes nothing else
    EXPECT_FALSE(form->cbTS1->isChecked() || form->cbTS2->isChecked());

    // Any other number: four independent boxes.
    form = makeForm();
    form->Prepare(81);
    click(form->cbTS2);
    // Prepare ticked the first box for this number, and ticking the second leaves it so.
    EXPECT_TRUE(form->cbTS1->isChecked());
    EXPECT_TRUE(form->cbTS2->isChecked());
}

TEST_F(AnalysisFormTest, RunFromTheFormShowsTheWorkbook) {
    zr->LPUSQL()->locate(QStringLiteral("ID"), 27);
    // Enter2Analiz opens the form as a modal dialog, so the months and clicks have to happen
    // inside this handler. It is installed before the call and ends the dialog by returning a
    // result.
    platform::ui::ScopedModalHandler modal([this](QDialog& dialog) {
        EXPECT_EQ(&dialog, form.get());
        EXPECT_EQ(dialog.windowTitle(),
                  QStringLiteral("Количество пролеченных в разрезе уровней МЭС"));
        months(1, 3);
        form->BitBtn2->click();
        // The run is over when click() returns, and the button is enabled again. Were it still
        // disabled, the next click would do nothing and one file would be missing below.
        EXPECT_FALSE(form->isRunning());
        EXPECT_TRUE(form->BitBtn2->isEnabled());
        form->BitBtn2->click(); // a second run after the first
        return static_cast<int>(QDialog::Rejected);
    });
    form->Enter2Analiz(14);
    const QStringList files = platform::sheet::Workbook::shownFiles();
    // Two runs, two entries, though the institution and the period were the same.
    ASSERT_EQ(files.size(), 2);
    auto book = platform::sheet::Workbook::open(files.first());
    EXPECT_EQ(book->sheet(1).range(QStringLiteral("C6")).text(), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// These lookups go by analysis number; a generator that is no longer registered gives null here.
TEST_F(AnalysisFormTest, MainWindowItemsOfBuiltGenerators) {
    EXPECT_NE(FindGenerator(81), nullptr);
    EXPECT_NE(FindGenerator(11), nullptr);
    EXPECT_NE(FindGenerator(24), nullptr);
    EXPECT_NE(FindGenerator(53), nullptr);
}

} // namespace
