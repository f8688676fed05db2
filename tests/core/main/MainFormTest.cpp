/*
 * Drives the main window against a populated year database and checks its report list, menus,
 * companion programs, saved paths and the history and register buttons. A window test calls start,
 * which writes a settings file into a temporary folder, answers the year dialog and builds the
 * window. Clicks then change the shared run state and the lists held by ZrDBase, where the results
 * are read back. Messages go to a scripted responder, and the launcher and later modal dialogs are
 * replaced in the tests that reach them. The last test needs no window and calls the rule
 * functions directly.
 */
#include "core/data/RunState.h"
#include "core/main/MainFormRules.h"
#include "core/main/MainFormU.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SelectYearU.h"
#include "platform/fb/Query.h"
#include "platform/os/IniFile.h"
#include "platform/os/Launcher.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/NumberText.h"
#include "support/SettingsFile.h"
#include "support/TestData.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

using namespace core;
namespace ui = platform::ui;
namespace os = platform::os;

namespace {

// The first district hospital of the generated test data.
constexpr int kDistrictHospital = 1;

// The main window started on a copy of the populated year database, with a
// program folder whose settings file names it.
class MainFormTest : public ::testing::Test {
protected:
    testsupport::TestDataDatabases data;
    testsupport::TempDir folder;
    ui::ScriptedResponder responder;
    // Declared after the responder it refers to, so it is destroyed first and never points at a
    // dead object.
    ui::ScopedResponder responderScope{responder};
    // The last member is destroyed first, so the window goes while its database, folder and
    // responder still exist.
    std::unique_ptr<TMainForm> form;

    void SetUp() override {
        if (!testsupport::TestDataDatabases::available()) {
            // A skip in SetUp also keeps the test body from running, so no test meets a missing
            // database.
            GTEST_SKIP() << "the build has not made the test data databases (db_testdata)";
        }
        // The run state is reached through a free function and outlives a single test; without the
        // reset the care type or payment kind of the previous test would leak in.
        ResetRunState();
        data.year().detach(); // the start attaches it itself
    }

    // Writes the settings file that names the year database. The extra text is added while the
    // Params section is still open, so it must hold keys of that section; several keys can be
    // passed in one string joined by a line break, as the companion program test does. The name
    // Y2025 in DataBases leads to the section of the same name with the path and year.
    void writeIni(const QString& extraParams = {}) {
        QStringList lines{"[Params]", "ExcelPath=C:\\Шаблоны\\", "DefaultDatabase=0"};
        if (!extraParams.isEmpty()) {
            lines << extraParams;
        }
        lines << "[DataBases]"
              << "Y2025=База 2025 года"
              << "[Y2025]"
              << "MainSDB=" + data.yearPath() << "Year=2025";
        testsupport::writeSettingsFile(folder.file("trellant.ini"), lines);
    }

    // Builds and shows the window. The constructor runs the year dialog, so the modal handler has
    // to be in place before it and is needed no longer than this call. A ProgramExit is reported
    // and thrown on, because the test could not continue with an empty form pointer.
    void start(const QString& extraParams = {}) {
        writeIni(extraParams);
        ui::ScopedModalHandler modal([](QDialog& dialog) {
            // The cast relies on the year choice being the modal dialog that opens here. Clicking
            // its button runs the real opening code, and the dialog's own result is then handed
            // back.
            static_cast<TSelectYearForm&>(dialog).ButtonOpen->click();
            return dialog.result();
        });
        try {
            form = std::make_unique<TMainForm>(folder.path());
        } catch (const ProgramExit& e) {
            ADD_FAILURE() << "exit " << e.code();
            // The messages shown before the exit tell why the start failed, so they are copied
            // into the test output.
            for (const auto& m : responder.messages()) {
                ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
            }
            throw;
        }
        form->show();
        // The report list follows the current institution, so this choice decides which reports
        // reportRows returns.
        form->ZrDBase->LPUSQL()->locate("ID", kDistrictHospital);
    }

    // Makes the window active and lets the pending events run, so that the work done on activation
    // is finished before the caller checks it. Naming the active window to the application as well
    // avoids depending on the desktop to grant focus.
    void activate() {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }

    // Every row of the report list, as (TIP_STAC, OPLAT, SEE1, SEE2, LPU).
    QList<QList<qint64>> reportRows() {
        // Rows are read from the loaded table by number, which leaves the current record of the
        // list where it was.
        const auto& table = form->ZrDBase->Reports()->table();
        QList<QList<qint64>> rows;
        for (int row = 0; row < table.rowCount(); ++row) {
            QList<qint64> values;
            for (const char* column : {"TIP_STAC", "OPLAT", "SEE1", "SEE2", "LPU"}) {
                values << table.integer(row, QString::fromLatin1(column));
            }
            rows << values;
        }
        return rows;
    }

    // Compares each listed report with the expected care type and payment kind. An empty list
    // passes unnoticed, so callers also check the number of rows or that there are some.
    void expectEveryReport(qint64 careType, qint64 payMode) {
        const auto rows = reportRows();
        for (const auto& row : rows) {
            EXPECT_EQ(row, (QList<qint64>{careType, payMode, 1, 1, kDistrictHospital}));
        }
    }
};

} // namespace

TEST_F(MainFormTest, StartsOnRoundTheClockCareWithTheDatabaseVersion) {
    start();
    EXPECT_EQ(runState().careType(), 1);
    EXPECT_EQ(runState().dbVersion(), RequiredDBVersion);
    EXPECT_TRUE(form->RadioButtonS1->isChecked());
    EXPECT_TRUE(form->ZrDBase->LPUSQL()->isOpen());
    EXPECT_TRUE(form->ZrDBase->MONTH()->isOpen());
    ASSERT_FALSE(reportRows().isEmpty());
    expectEveryReport(1, runState().payMode());

    // Only the listed columns are shown, with their captions, in their order.
    const auto shownColumns = [](const QTableView* grid) {
        const QHeaderView* header = grid->horizontalHeader();
        QStringList shown;
        // Columns can be moved in the header, so the walk goes by visual position and maps each to
        // its model column; going by model column would miss a wrong order on screen.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!grid->isColumnHidden(column)) {
                shown << grid->model()->headerData(column, Qt::Horizontal).toString();
            }
        }
        return shown;
    };
    EXPECT_EQ(shownColumns(form->DBGridRep),
              (QStringList{"Месяц", "Иногор.", "Принят", "Случаев", "К/Д", "Сумма листов"}));
    EXPECT_EQ(shownColumns(form->DBGridLPU), (QStringList{"Код ЛПУ", "Наименование ЛПУ"}));

    // The sheets' sum in the form money has in every window: grouped, two
    // decimals.
    const QAbstractItemModel& reports = *form->DBGridRep->model();
    // The column is looked up by caption, so the check does not depend on its place in the model;
    // -1 remains if no caption matches and stops the test below.
    int sum = -1;
    for (int column = 0; column < reports.columnCount(); ++column) {
        if (reports.headerData(column, Qt::Horizontal).toString() == "Сумма листов") {
            sum = column;
        }
    }
    ASSERT_GE(sum, 0);
    const QVariant stored = form->ZrDBase->Reports()->table().value(0, QStringLiteral("OCNCOST"));
    EXPECT_EQ(reports.index(0, sum).data().toString(),
              platform::widgets::moneyText(stored.toDouble()));
    // The groups are separated by a no-break space, which a sum below 1000 does not contain, hence
    // the second condition.
    EXPECT_TRUE(reports.index(0, sum).data().toString().contains(QChar(0x00A0)) ||
                stored.toDouble() < 1000);
}

TEST_F(MainFormTest, TypeOfCareAndPaymentKindFilterTheReports) {
    start();
    ASSERT_EQ(runState().payMode(), 1);
    // One day-stay report of the district hospital becomes a high-tech one.
    platform::fb::Query(
        form->ZrDBase->MainSDB(),
        "update reports set oplat = 6 where lpu = 1 and tip_stac = 2 and see1 = 1 and see2 = 1"
        " and repn = (select min(repn) from reports where lpu = 1 and tip_stac = 2"
        " and see1 = 1 and see2 = 1)")
        .exec();
    form->RadioButtonS2->click();
    EXPECT_EQ(runState().careType(), 2);
    expectEveryReport(2, 1);
    EXPECT_EQ(reportRows().size(), 10);

    // Both filters apply together: care type 2 with payment kind 6 leaves just the one report
    // changed above.
    form->rbVMP->click();
    EXPECT_EQ(runState().payMode(), 6);
    expectEveryReport(2, 6);
    EXPECT_EQ(reportRows().size(), 1);
    EXPECT_TRUE(form->SpeedButton2->isEnabled());

    form->rbBud->click();
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    // Changing the care type keeps the chosen payment kind, so the list now holds type 1 with kind
    // 2.
    form->RadioButtonS1->click();
    expectEveryReport(1, 2);
    EXPECT_EQ(reportRows().size(), 11);

    // The kind already chosen does not read the list again.
    int resets = 0;
    // A reload shows itself as a model reset, so counting resets tells whether the second click on
    // the same button read the list again.
    QObject::connect(form->ZrDBase->Reports()->dataSource(), &QAbstractItemModel::modelReset,
                     [&resets] { ++resets; });
    form->rbBud->click();
    EXPECT_EQ(resets, 0);
}

TEST_F(MainFormTest, BudgetReportsAreBlueWithWhiteText) {
    start();
    form->rbBud->click();
    const auto* model = form->DBGridRep->model();
    ASSERT_GT(model->rowCount(), 0);
    const QModelIndex cell = model->index(0, 0);
    // The colours are asked from the model by role, so nothing has to be painted for the check.
    EXPECT_EQ(model->data(cell, Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(model->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
}

TEST_F(MainFormTest, ActivationShowsVersionsAndAddsTheCaptionSuffixOnce) {
    start();
    // This version is later than the required one, so the advice is to update the program and not
    // the database. It is set before activation because that is when the labels are filled.
    runState().setDbVersion("ZrUpd!_2018.01.01_0000700");
    // The kind is switched behind the window's back; activation must bring the radio button and
    // SpeedButton2 into line with it.
    runState().switchPayMode(2);
    activate();
    const QString caption = form->windowTitle();
    EXPECT_EQ(form->LVersionDB->text(), runState().dbVersion());
    EXPECT_EQ(form->LVersionDBReq->text(), RequiredDBVersion);
    EXPECT_EQ(form->LabelUpdDB->text(), "Обновите программу!");
    EXPECT_TRUE(form->rbBud->isChecked());
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    EXPECT_EQ(caption.count(" (v."), 1) << caption;

    // A second showing and activation must leave the caption as it is; appending the suffix each
    // time would make it grow.
    form->hide();
    form->show();
    activate();
    EXPECT_EQ(form->windowTitle(), caption);
}

TEST_F(MainFormTest, MenusFollowTheirRulesWhenTheyOpen) {
    start();
    // Windows of later work stay disabled; the companion programs work.
    EXPECT_FALSE(form->menuItem("N1")->isEnabled());
    EXPECT_TRUE(form->menuItem("N12")->isEnabled());
    EXPECT_TRUE(form->menuItem("N20")->isEnabled());
    EXPECT_EQ(form->menuItem("N3")->text(), "справочник МЭСов");

    runState().switchPayMode(1);
    // The rules are applied directly here; below, emitting aboutToShow reaches them through the
    // menu's signal without opening a menu on screen.
    form->ApplyMenuOpenRules(MainMenuId::Analiz);
    EXPECT_TRUE(form->N59->isVisible());
    EXPECT_TRUE(form->menuItem("N79")->isVisible());

    runState().switchPayMode(2);
    emit form->PMAnaliz->aboutToShow();
    for (const char* name :
         {"N75", "N1381", "N70", "N161", "N59", "N171", "N23081", "N79", "N91", "N1461"}) {
        EXPECT_FALSE(form->menuItem(name)->isVisible()) << name;
    }

    {
        // N19 needs both keys. The block ends this override before the next one, with only one key
        // held, takes its place.
        os::KeyStateOverride keys({true, true});
        emit form->PMRefBook->aboutToShow();
        EXPECT_TRUE(form->menuItem("N19")->isVisible());
    }
    os::KeyStateOverride keys({false, true});
    emit form->PMRefBook->aboutToShow();
    EXPECT_FALSE(form->menuItem("N19")->isVisible());
    EXPECT_FALSE(form->menuItem("N107")->isVisible());
    // Outside login mode neither the user nor the administrator menu is there.
    EXPECT_FALSE(form->menuItem("N60")->isVisible());
    EXPECT_FALSE(form->menuItem("N64")->isVisible());
}

TEST_F(MainFormTest, OwnDialogsOpenFromTheirMenuItems) {
    start();
    const struct {
        const char* item;
        const char* dialog; // object name of the dialog that must open
    } cases[] = {{"N105", "TfmProp"}, {"N106", "TClearForm"}, {"N67", "TfmDellpu"}};
    for (const auto& c : cases) {
        QAction* action = form->menuItem(c.item);
        ASSERT_NE(action, nullptr) << c.item;
        EXPECT_TRUE(action->isEnabled()) << c.item;
        QStringList opened;
        {
            // The handler stands in for running the dialog: it notes which one was opened and
            // answers Rejected, so the dialog's work is not carried out.
            ui::ScopedModalHandler modal([&](QDialog& dialog) {
                // The class name is compared without its namespace: core::TfmProp would become
                // TfmProp.
                opened << QString::fromLatin1(dialog.metaObject()->className())
                              .section(QStringLiteral("::"), -1);
                return int(QDialog::Rejected);
            });
            action->trigger();
        }
        // Comparing the whole list also proves that exactly one dialog opened.
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.dialog)}) << c.item;
    }
    for (const char* item : {"N63", "N65", "N66", "N72"}) {
        EXPECT_TRUE(form->menuItem(item)->isEnabled()) << item;
    }
}

TEST_F(MainFormTest, CompanionProgramsStartWithTheirFolderOrAreReportedMissing) {
    // An empty file is enough, because only its existence matters: the recording launcher notes
    // the request and starts nothing.
    QFile program(folder.file("kavel.exe"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    start("KavelPath=" + folder.file("kavel.exe") + "\r\nReportsPath=/nowhere/reports.exe");
    os::RecordingLauncher launcher;
    os::ScopedLauncher scope(launcher);

    form->menuItem("N12")->trigger();
    ASSERT_EQ(launcher.requests().size(), 1);
    EXPECT_EQ(launcher.requests().at(0).file, folder.file("kavel.exe"));
    EXPECT_EQ(launcher.requests().at(0).arguments, QStringList{"KAVEL"});
    // The companion gets its own folder as working folder, here the temporary folder that holds
    // kavel.exe.
    EXPECT_EQ(launcher.requests().at(0).workingFolder, folder.path());
    EXPECT_TRUE(responder.messages().isEmpty());

    form->menuItem("N13")->trigger();
    // The count stays at one: a missing file is found before anything is handed to the launcher.
    EXPECT_EQ(launcher.requests().size(), 1);
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.messages().at(0).text, "Не найден файл /nowhere/reports.exe");
    EXPECT_EQ(responder.messages().at(0).title, "Ошибка");
    EXPECT_FALSE(form->isMinimized());
}

// The address fill returns why it did not run; the window is what tells it.
TEST_F(MainFormTest, AddressFillRefusalIsToldByTheWindow) {
    start();
    // Drops whatever the start may have reported, so the single message counted below comes from
    // the menu item.
    responder.clear();
    form->menuItem("N118")->trigger();
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.lastText(), "Не указан путь к базе застрахованных");
    EXPECT_EQ(responder.messages().at(0).title, "Информация");
}

TEST_F(MainFormTest, CloseWritesBackOnlyChangedPathsAndFillsKavelIni) {
    start("KavelPath=" + folder.file("kavel.exe"));
    form->ZrDBase->changeStacionarPath("/data/stac");
    QFile kavel(folder.file("Kavel.ini"));
    ASSERT_TRUE(kavel.open(QIODevice::WriteOnly));
    // The key exists but is empty, the state in which closing fills it in.
    kavel.write("[Options]\r\nStacionarPath=\r\n");
    kavel.close();

    form->close();
    // Opened only after the close, so that it reads what was saved.
    os::IniFile settings(folder.file("trellant.ini"));
    EXPECT_EQ(settings.value("Params", "StacionarPath"), "/data/stac");
    // The other path was not changed in this run, so no key for it may appear in the settings.
    EXPECT_FALSE(settings.contains("Params", "PolPath"));
    EXPECT_EQ(os::IniFile(folder.file("Kavel.ini")).value("Options", "StacionarPath"),
              "/data/stac");

    // A path the acceptance program already has is kept.
    form->ZrDBase->changeStacionarPath("/other");
    form->close();
    EXPECT_EQ(os::IniFile(folder.file("Kavel.ini")).value("Options", "StacionarPath"),
              "/data/stac");
}

TEST_F(MainFormTest, InstitutionListAndReportLookup) {
    start();
    form->menuItem("N126")->trigger();
    EXPECT_EQ(form->ZrDBase->LpuWhere(), "");
    // The unfiltered count is taken first as the upper limit for the filtered list below.
    const int all = form->ZrDBase->LPUSQL()->rowCount();
    form->menuItem("N125")->trigger();
    EXPECT_EQ(form->ZrDBase->LpuWhere(), "where is_stac = 1");
    EXPECT_TRUE(form->ZrDBase->LPUSQL()->isOpen());
    EXPECT_LE(form->ZrDBase->LPUSQL()->rowCount(), all);

    // The current institution is chosen again after the list has changed, so that there are
    // reports to look up.
    form->ZrDBase->LPUSQL()->locate("ID", kDistrictHospital);
    ASSERT_FALSE(form->ZrDBase->Reports()->isEmpty());
    int entered = 0;
    // The callback is replaced by a counter, which shows that the button enters the register once
    // without opening it.
    form->EnterReestr = [&] { ++entered; };
    form->SpeedButtonReestr->click();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(form->ZrDBase->ReportsAll()->value("REPN"), form->ZrDBase->Reports()->value("REPN"));
}

TEST_F(MainFormTest, HistoryButtonPassesThePaymentItemAndPostsWhatTheHistoryLeft) {
    start();
    EXPECT_TRUE(form->SBHistory->isEnabled());
    ReportList* all = form->ZrDBase->ReportsAll();
    // Two reports are needed: the first is edited by the history, the second is looked up at the
    // end.
    ASSERT_GE(form->ZrDBase->Reports()->rowCount(), 2);
    const QVariant edited = form->ZrDBase->Reports()->value("REPN");
    QList<int> items;
    form->EnterHistory = [&](int item) {
        items << item;
        // The history leaves its record filter and an invoice number in edit.
        all->close();
        // The list is closed, narrowed to the edited report and opened again, and setField then
        // leaves that record unposted. The button has to post it once the callback returns.
        all->setFilter("REPN = " + edited.toString());
        all->setFiltered(true);
        all->open(form->ZrDBase->MainSDB());
        all->setField("N_ST", "С-42");
    };
    form->rbReabil->click();
    form->SBHistory->click();
    EXPECT_FALSE(all->isEditing());
    // A separate query reads the database itself, since the list could show a value that was never
    // stored.
    platform::fb::Query stored(form->ZrDBase->MainSDB(),
                               "select N_ST from REPORTS where REPN = :r");
    stored.setParam("r", edited);
    EXPECT_EQ(stored.open().text(0, 0), "С-42");

    for (QRadioButton* kind : {form->rbOMS, form->rbBud, form->rbVMP}) {
        kind->click();
        form->SBHistory->click();
    }
    // The item is a position in the history's own order, not the payment kind: the high-tech
    // button sets kind 6 but passes 2. The sequence follows the clicks, starting with rbReabil.
    EXPECT_EQ(items, (QList<int>{3, 0, 1, 2}));

    // The main window's own register buttons read the whole list again.
    form->rbOMS->click();
    // A report other than the edited one is chosen, so the lookup can succeed only if the record
    // filter left by the history is dropped.
    form->ZrDBase->Reports()->setCurrentRow(1);
    ASSERT_NE(form->ZrDBase->Reports()->value("REPN"), edited);
    EXPECT_TRUE(form->MakeDetailRep());
    EXPECT_FALSE(all->filtered());
    EXPECT_EQ(all->value("REPN"), form->ZrDBase->Reports()->value("REPN"));
}

TEST(MainFormRules, VersionWarningColoursAndPaths) {
    // The first two versions differ only in their ending, 635 against 633, and the required one
    // lies between them. A text without a version counts as too old.
    EXPECT_EQ(DatabaseVersionWarning("ZrUpd!_2017.12.26_0000635"), "Обновите программу!");
    EXPECT_EQ(DatabaseVersionWarning("ZrUpd!_2017.12.26_0000633"), "Обновите базу!");
    EXPECT_EQ(DatabaseVersionWarning("<не установлена>"), "Обновите базу!");
    EXPECT_EQ(DatabaseVersionWarning(RequiredDBVersion), "");

    const struct {
        QString inogor;
        int oplat;
        // An empty optional means the rule sets no colour. Payment kind 2 takes precedence over
        // the region, so both region codes give blue with white text.
        std::optional<QColor> background;
        std::optional<QColor> text;
    } colours[] = {
        {"0", 1, std::nullopt, std::nullopt},
        {"1", 1, QColor(0, 255, 0), std::nullopt},
        // Every code but "0" is out-of-region.
        {"2", 1, QColor(0, 255, 0), std::nullopt},
        {QString(), 1, QColor(0, 255, 0), std::nullopt}, // no code at all
        {"1", 2, QColor(0, 0, 255), QColor(255, 255, 255)},
        {"0", 2, QColor(0, 0, 255), QColor(255, 255, 255)},
    };
    for (const auto& c : colours) {
        const ReportRowColours got = ReportRowColoursFor(c.inogor, c.oplat);
        EXPECT_EQ(got.background, c.background) << c.inogor.toStdString() << c.oplat;
        EXPECT_EQ(got.text, c.text) << c.inogor.toStdString() << c.oplat;
    }

    EXPECT_EQ(KavelIniPath("C:\\Kavel\\kavel.exe"), "C:\\Kavel\\Kavel.ini");
    EXPECT_EQ(KavelIniPath("/opt/kavel/kavel"), "/opt/kavel/Kavel.ini");
    // A bare file name has no folder to put the ini file in, so the path is empty; otherwise the
    // separator style of the input is kept.
    EXPECT_EQ(KavelIniPath("kavel.exe"), "");
    EXPECT_EQ(HistoryPaymentItem(7), 3);
    // A payment kind without a history item gives -1.
    EXPECT_EQ(HistoryPaymentItem(3), -1);
    // The blank before the closing bracket is part of the expected text.
    EXPECT_EQ(VersionCaptionSuffix("1.2.3", QDate(2025, 3, 4)), " (v.1.2.3 от 04.03.2025 )");
}
