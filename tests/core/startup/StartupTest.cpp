/*
 * Drives the program's start with real settings files, databases and dialogs, and checks what the
 * user would see and how the start ends. The fixture writes a settings file into a temporary
 * folder, a modal handler plays the user in the database dialog, and ZrDBaseCreate then connects,
 * returns with a message, or throws ProgramExit with a code. Message boxes go to a scripted
 * responder that keeps them for the checks. The run state is reached through a free function, so
 * it is reset before a start that must not inherit values. The plain tests cover the helper rules,
 * the layout of the database dialog and the splash.
 */
#include "core/data/DbfLayouts.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/MainFormU.h"
#include "core/startup/ConnectU.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SelectYearU.h"
#include "core/startup/StartupDialogs.h"
#include "core/startup/StartupSettings.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/EngineError.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FirebirdServer.h"
#include "support/SettingsFile.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <ibase.h>

using namespace core;
using platform::fb::EngineError;
using platform::fb::ErrorEntry;
namespace ui = platform::ui;

namespace {

// Both flags start as false, so a false value at the end does not tell a call with false from no
// call at all.
struct RecordingHooks : MainWindowHooks {
    bool n49 = false;
    bool n59 = false;
    QString name;
    void setAnalysisN49Visible(bool visible) override { n49 = visible; }
    void setInputDataN59Visible(bool visible) override { n59 = visible; }
    void setDatabaseName(const QString& text) override { name = text; }
};

// A program folder with a settings file whose database list points at a
// private copy of the empty year database.
class StartupTest : public ::testing::Test {
protected:
    testsupport::TempDir folder;
    testsupport::YearDatabase year;
    ui::ScriptedResponder responder;
    // Holds a reference to responder, so it must be declared after it: members are destroyed in
    // reverse order, and the scope has to end while the responder still exists.
    ui::ScopedResponder responderScope{responder};
    StartupDialogs startup;
    RecordingHooks hooks;

    void SetUp() override {
        // The run state outlives a single test; without the reset a value set by an earlier start
        // could satisfy a check here.
        ResetRunState();
        year.db().detach(); // the start attaches it itself
    }

    // Lines of the settings file; "{db}" stands for the database path. The
    // DataBases values are written in the OEM code page, as the fund keeps them.
    void writeIni(QStringList lines) {
        // The list was passed by value, so the replacement in place does not reach the caller. A
        // list without "{db}" goes through unchanged, which lets a test put in a path of its own
        // first.
        lines.replaceInStrings(QStringLiteral("{db}"), year.path());
        testsupport::writeSettingsFile(folder.file("trellant.ini"), lines);
    }

    // The extra text lands at the end of [Params], before the next section. It may hold several
    // lines joined by "\r\n", and may even open a section of its own, as "[Ext]\r\nGVV=1" does.
    QStringList standardIni(const QString& extra = {}) {
        QStringList lines{"[Params]", "ExcelPath=C:\\Шаблоны\\", "DefaultDatabase=1"};
        if (!extra.isEmpty()) {
            lines << extra;
        }
        // [Y2025] must stay the last section, because a test that appends a line to the result
        // means it for that entry. It has no Year, so that the fallback to the current year can be
        // checked.
        lines << "[DataBases]"
              << "Y2024=База 2024 года"
              << "Y2025=База 2025 года"
              << "[Y2024]"
              << "MainSDB=/nowhere/2024.fdb"
              << "Year=2024"
              << "[Y2025]"
              << "MainSDB={db}";
        return lines;
    }
};

// Acts on the database dialog like a user and records what it showed.
struct DialogScript {
    QStringList items;
    // A combo box without a selection reports -1, so -2 can only mean that the dialog was not
    // shown.
    int shownIndex = -2;
    // Starts as true so that a check for false fails when the handler did not run.
    bool authVisible = true;
    // By default the user accepts the preselected entry. A replacement has to finish the dialog
    // too, because the handler returns the form's result right after it.
    std::function<void(TSelectYearForm&)> act = [](TSelectYearForm& d) { d.ButtonOpen->click(); };

    // The handler captures this, so the script must outlive the ScopedModalHandler that holds it.
    // The tests therefore declare the script first.
    ui::ModalHandler handler() {
        return [this](QDialog& dialog) {
            // The cast is unchecked: the handler fits only a start whose modal dialog is the
            // database dialog.
            auto& form = static_cast<TSelectYearForm&>(dialog);
            for (int i = 0; i < form.ComboBoxYears->count(); ++i) {
                items << form.ComboBoxYears->itemText(i);
            }
            // The state is read before act runs, since act closes the dialog and a child of a
            // closed dialog no longer counts as visible.
            shownIndex = form.ComboBoxYears->currentIndex();
            authVisible = form.gbAuth->isVisible();
            act(form);
            return form.result();
        };
    }
};

} // namespace

TEST_F(StartupTest, ConnectsToTheChosenYear) {
    writeIni(standardIni());
    DialogScript script;
    script.act = [](TSelectYearForm& d) {
        // The choice of rb2 is what has to arrive in the run state as pay mode 2.
        d.rb2->setChecked(true);
        d.ButtonOpen->click();
    };
    ui::ScopedModalHandler modal(script.handler());
    TZrDBase data(hooks, folder.path());
    data.ZrDBaseCreate(startup);

    EXPECT_EQ(script.items, QStringList({"База 2024 года", "База 2025 года"}));
    // DefaultDatabase counts from zero: the value 1 preselects the second entry, the 2025
    // database, which is the one that exists on disk.
    EXPECT_EQ(script.shownIndex, 1);
    EXPECT_FALSE(script.authVisible);
    EXPECT_TRUE(data.MainSDB().isAttached());
    EXPECT_EQ(runState().user(), "SYSDBA");
    EXPECT_EQ(runState().payMode(), 2);
    EXPECT_EQ(runState().workYear(),
              QDate::currentDate().year());       // Year missing in the chosen entry
    EXPECT_EQ(data.DataBaseList().at(1).Year, 0); // while the list holds 0
    EXPECT_EQ(data.DataBaseList().at(0).Year, 2024);
    // The settings file holds the folder with a trailing backslash; the run state keeps it without
    // one.
    EXPECT_EQ(runState().excelPath(), "C:\\Шаблоны");
    // The window gets the path in lower case, while the connection parameters below keep it as
    // written, which matters where file names are case-sensitive.
    EXPECT_EQ(hooks.name, year.path().toLower());
    EXPECT_EQ(data.LpuWhere(), "where is_stac = 1");
    EXPECT_TRUE(runState().dbConnected());
    EXPECT_EQ(runState().mtlPaySplit(), 1);
    EXPECT_EQ(data.ibDBParams().path, year.path());
    // The splash is still open when the start returns; the main window drops it later, when it is
    // shown.
    ASSERT_TRUE(startup.splash());
    EXPECT_TRUE(responder.messages().isEmpty());
    // A missing StacionarPath is written (empty) into the settings file.
    EXPECT_TRUE(data.IniFile().contains("Params", "StacionarPath"));
}

// Giving no database is the user's decision and not a failure, so the start ends with code 0,
// where a refused or failed connection ends with code 1.
TEST_F(StartupTest, EndsWhereTheUserGivesNoDatabase) {
    struct Case {
        const char* what;
        QStringList ini;
        std::function<void(TSelectYearForm&)> act;
        int exitCode;
    };
    // Two entries have the indexes 0 and 1, so a default of 5 selects nothing, and a click on the
    // open button then has no database to open. The lambda is called at once so that the list can
    // be const.
    const QStringList outOfRange = [&] {
        QStringList lines = standardIni();
        lines.replaceInStrings("DefaultDatabase=1", "DefaultDatabase=5");
        return lines;
    }();
    const Case cases[] = {
        {"dialog closed", standardIni(), [](TSelectYearForm& d) { d.reject(); }, 0},
        {"nothing selected", outOfRange, [](TSelectYearForm& d) { d.ButtonOpen->click(); }, 0},
    };
    for (const Case& c : cases) {
        writeIni(c.ini);
        DialogScript script;
        script.act = c.act;
        ui::ScopedModalHandler modal(script.handler());
        // Created outside the try block, so that it survives the exception and its connection can
        // still be examined afterwards.
        TZrDBase data(hooks, folder.path());
        try {
            data.ZrDBaseCreate(startup);
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would return from the
            // whole test.
            ADD_FAILURE() << c.what << ": went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code(), c.exitCode) << c.what;
        }
        EXPECT_FALSE(data.MainSDB().isAttached()) << c.what;
    }
}

TEST_F(StartupTest, OpensTheActsDatabaseAndTestsTheRegisterFolder) {
    testsupport::ActsDatabase acts;
    acts.db().detach();
    // The underscore is needed because register is a reserved word in C++.
    testsupport::TempDir register_;
    // Both tables are created, empty, with the field lists of the program's own layouts, so the
    // folder passes as a register without holding any records.
    for (const auto* layout : {&polisLayout(), &archiveLayout()}) {
        platform::dbf::DbfWriter::createEmpty(register_.file(layout->fileName), layout->dbfFields(),
                                              platform::text::CodePage::Cp866);
    }
    struct Case {
        QString actsSetting;
        QString polPath;
        bool actsOpen;
        bool polisOpened;
    } cases[] = {
        {acts.path(), register_.path(), true, true},
        {folder.file("missing-acts.fdb"), folder.file("no-register"), false, false},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the test, but each pass of this loop is a start of its own and needs
        // a fresh run state.
        ResetRunState();
        // One extra text carries two settings: the "\r\n" between them makes them separate lines
        // of [Params].
        writeIni(standardIni("AKTConStr=" + c.actsSetting + "\r\nPolPath=" + c.polPath));
        DialogScript script;
        ui::ScopedModalHandler modal(script.handler());
        TZrDBase data(hooks, folder.path());
        data.ZrDBaseCreate(startup);
        // Configured and open are different things: in the second case the setting names a file
        // that does not exist, so the connection object is there but stays closed, and the start
        // still goes through.
        EXPECT_TRUE(data.AktDBConfigured());
        ASSERT_TRUE(data.con1());
        EXPECT_EQ(data.con1()->isOpen(), c.actsOpen) << c.actsSetting;
        EXPECT_EQ(data.PolisOpened(), c.polisOpened) << c.polPath;
        // A folder that could not be used is cleared from the table object, so an empty folder
        // goes together with PolisOpened being false.
        EXPECT_EQ(data.POLIS().folder().isEmpty(), !c.polisOpened);
        // The settings file keeps the folder even when it could not be used.
        EXPECT_EQ(data.IniFile().value("Params", "PolPath"), c.polPath);
    }
}

TEST_F(StartupTest, ReportsAnEmptyDatabaseList) {
    writeIni({"[Params]", "ExcelPath=x"});
    TZrDBase data(hooks, folder.path());
    // With no databases listed the start reports it and returns normally. A ProgramExit thrown
    // here would not be caught and would fail the test.
    data.ZrDBaseCreate(startup);
    EXPECT_FALSE(data.MainSDB().isAttached());
    // ASSERT, not EXPECT: the checks below read element 0, which must not be touched when the list
    // is empty.
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.messages().at(0).text, "В файле конфигурации нет ссылок на БД");
    EXPECT_EQ(responder.messages().at(0).title, "Ошибка");
}

TEST_F(StartupTest, AFailedConnectionEndsWithCodeOne) {
    QStringList lines = standardIni();
    // Index 0 preselects the 2024 entry, whose path /nowhere/2024.fdb does not exist; the default
    // script opens it unchanged.
    lines.replaceInStrings("DefaultDatabase=1", "DefaultDatabase=0");
    writeIni(lines);
    DialogScript script;
    ui::ScopedModalHandler modal(script.handler());
    TZrDBase data(hooks, folder.path());
    try {
        data.ZrDBaseCreate(startup);
        FAIL() << "connected to a missing file";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code(), 1);
    }
    ASSERT_EQ(responder.messages().size(), 1);
    // Only the beginning and the end of the text are checked, so whatever the message says between
    // them is left open.
    EXPECT_TRUE(responder.messages().at(0).text.startsWith(
        "Ошибка подключения: \n\rошибка работы с файлом базы данных"))
        << responder.messages().at(0).text;
    EXPECT_TRUE(responder.messages().at(0).text.endsWith("файл или папка не найдены"))
        << responder.messages().at(0).text;
    EXPECT_EQ(responder.messages().at(0).title, "Ошибка подключения");
}

TEST_F(StartupTest, MainWindowShowsThePathAndDropsTheSplashWhenShown) {
    writeIni(standardIni("[Ext]\r\nGVV=1"));
    DialogScript script;
    ui::ScopedModalHandler modal(script.handler());
    // The constructor runs the whole start, database dialog included, so the modal handler has to
    // be in place before this line.
    TMainForm form(folder.path());
    EXPECT_EQ(form.ZrDBName->text(), year.path().toLower());
    EXPECT_TRUE(form.N49->isVisible());
    EXPECT_FALSE(form.N59->isVisible());
    ASSERT_TRUE(form.startupDialogs.splash());
    form.show();
    EXPECT_FALSE(form.startupDialogs.splash());
}

TEST(StartupRules, ConnectionFailureReasons) {
    // Builds the usual shape of an engine error: a general first entry, then the entry with the
    // SQL code and text that the reason is taken from.
    const auto error = [](int sqlCode, const QString& text) {
        return EngineError({ErrorEntry{0, 0, "General SQL error."}, ErrorEntry{1, sqlCode, text}});
    };
    EXPECT_EQ(ConnectionFailureReason(error(-904, "lock")), "Сервер FireBird не доступен!");
    // The code -902 alone does not mean a wrong password: the network error below carries it too
    // and gets another reason.
    EXPECT_EQ(ConnectionFailureReason(error(-902, "Your user name and password are not defined")),
              "Неверное имя пользователя или пароль");
    // Any other failure: what the engine said, in the user's words where
    // there are some, not an empty reason.
    EXPECT_EQ(ConnectionFailureReason(
                  EngineError({ErrorEntry{0, 0, "General SQL error."},
                               ErrorEntry{isc_network_error,
                                          -902,
                                          "Unable to complete network request to host \"srv\".",
                                          {"srv"}}})),
              "нет связи с сервером базы данных srv");
    // Here the engine code isc_read_only_database leads to the user's wording; the SQL code -901
    // has no fixed reason among these cases.
    EXPECT_EQ(ConnectionFailureReason(
                  EngineError({ErrorEntry{0, 0, "General SQL error."},
                               ErrorEntry{isc_read_only_database, -901,
                                          "attempt to write to a read-only database"}})),
              "база данных открыта только для чтения");
    // The reason draws on two entries: the path is the second argument of the I/O error, and the
    // entry after it tells that another program holds the file.
    EXPECT_EQ(ConnectionFailureReason(EngineError(
                  {ErrorEntry{0, 0, "General SQL error."},
                   ErrorEntry{
                       isc_io_error, -902, "I/O error during \"lock\"", {"lock", "/data/2024.fdb"}},
                   ErrorEntry{isc_already_opened, 0,
                              "Database already opened with engine instance, "
                              "incompatible with current"}})),
              "база данных \"/data/2024.fdb\" открыта другой программой (возможно, ещё одной "
              "копией этой программы); закройте её и повторите");
    // A lone entry gives an empty reason, even with the code -902 that counts when it stands in a
    // second entry.
    EXPECT_EQ(ConnectionFailureReason(EngineError({ErrorEntry{0, -902, "one entry"}})), "");
}

// A Firebird database file, page by page, without the pages the engine
// rewrites for any attachment (the header and the transaction inventory):
// what is left changes only when something is written to the database.
QList<QByteArray> contentPages(const QString& path) {
    QFile file(path);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a list.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int pageSize = 8192;
    QList<QByteArray> pages;
    // A tail shorter than a page is left out: 20000 bytes give the pages at 0 and 8192, and the
    // last 3616 bytes are dropped.
    for (qsizetype at = 0; at + pageSize <= bytes.size(); at += pageSize) {
        const char type = bytes.at(at);
        constexpr char kHeaderPage = 1;
        constexpr char kTransactionPage = 3;
        // A skipped page still adds an empty entry, so the positions of the others hold, and a
        // file that grew by a page gives a longer list and compares as different.
        pages.append(type == kHeaderPage || type == kTransactionPage ? QByteArray()
                                                                     : bytes.mid(at, pageSize));
    }
    return pages;
}

TEST_F(StartupTest, RefusesADatabaseOfAnotherKindWithoutWritingToIt) {
    testsupport::ActsDatabase acts;
    acts.db().detach();
    // Taken after the detach and before the start, so that any difference found later comes from
    // the start itself.
    const QList<QByteArray> before = contentPages(acts.path());
    QStringList lines = standardIni();
    // Replaces the placeholder before writeIni sees it, so the preselected 2025 entry leads to the
    // acts database.
    lines.replaceInStrings("MainSDB={db}", "MainSDB=" + acts.path());
    writeIni(lines);
    DialogScript script;
    ui::ScopedModalHandler modal(script.handler());
    {
        // The inner block destroys the object, and its connection with it, before the pages are
        // read a second time.
        TZrDBase data(hooks, folder.path());
        try {
            data.ZrDBaseCreate(startup);
            FAIL() << "went on with the acts database";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code(), 1);
        }
    }
    ASSERT_EQ(responder.messages().size(), 1) << responder.lastText().toStdString();
    EXPECT_TRUE(responder.messages().at(0).text.contains("не является базой стационара"));
    EXPECT_TRUE(responder.messages().at(0).text.contains("[Y2025]"));
    EXPECT_EQ(contentPages(acts.path()), before) << "no grant, no conversion";
}

TEST_F(StartupTest, RefusesAYearThatIsNoYear) {
    // The list covers text, numbers too large or too small, and a four-digit number that is still
    // refused. A written "Year=0" is an error, although a missing Year is held as 0 in the list
    // and accepted. The loop variable hides the fixture's year, but writeIni still uses the
    // member.
    for (const char* year : {"abc", "67561", "-1", "0", "20250", "1066"}) {
        // Messages pile up in the responder, and the check for exactly one message has to count
        // those of this pass alone.
        responder.clear();
        // Appended to the end of the list, the line falls into [Y2025], the entry that
        // DefaultDatabase=1 preselects.
        writeIni(standardIni() << QStringLiteral("Year=%1").arg(QLatin1String(year)));
        DialogScript script;
        ui::ScopedModalHandler modal(script.handler());
        TZrDBase data(hooks, folder.path());
        try {
            data.ZrDBaseCreate(startup);
            ADD_FAILURE() << year << ": went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code(), 1) << year;
        }
        EXPECT_FALSE(data.MainSDB().isAttached()) << year;
        ASSERT_EQ(responder.messages().size(), 1) << year;
        EXPECT_TRUE(responder.messages().at(0).text.contains("[Y2025]")) << year;
        EXPECT_TRUE(responder.messages().at(0).text.contains(
            QStringLiteral("Year=%1").arg(QLatin1String(year))))
            << year;
    }
}

TEST_F(StartupTest, AnUnreadableSettingsFileEndsWithCodeOne) {
    // A folder where the file should be: unreadable even for the superuser.
    ASSERT_TRUE(QDir(folder.path()).mkdir("trellant.ini"));
    TZrDBase data(hooks, folder.path());
    try {
        data.ZrDBaseCreate(startup);
        FAIL() << "went on without settings";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code(), 1);
    }
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_TRUE(responder.messages().at(0).text.startsWith("Не удаётся прочитать файл настроек"))
        << responder.lastText().toStdString();
}

TEST_F(StartupTest, AnActsServerThatNeverAnswersDoesNotHoldTheStart) {
    // Accepts connections (the system does, into the backlog) and never answers.
    QTcpServer silent;
    // Without a port argument the system picks a free one, which serverPort() then gives for the
    // connection string.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    writeIni(standardIni(QStringLiteral("AKTConStr=127.0.0.1/%1:/data/acts.fdb;Connect Timeout=2")
                             .arg(silent.serverPort())));
    DialogScript script;
    ui::ScopedModalHandler modal(script.handler());
    TZrDBase data(hooks, folder.path());
    QElapsedTimer clock;
    clock.start();
    data.ZrDBaseCreate(startup);
    // The client library's own limit is three minutes.
    EXPECT_LT(clock.elapsed(), 60000);
    ASSERT_TRUE(data.con1());
    EXPECT_FALSE(data.con1()->isOpen());
    EXPECT_TRUE(data.MainSDB().isAttached()) << "the acts database is optional";
}

TEST_F(StartupTest, AServerRefusalNamesTheAdministratorKeyFile) {
    TRELLANT_REQUIRE_FB_SERVER();
    const auto& server = testsupport::FirebirdServer::instance();
    testsupport::ServerDatabase served;
    served.db().detach();
    QStringList lines = standardIni();
    lines.replaceInStrings("MainSDB={db}", "MainSDB=" + served.serverPath());
    writeIni(lines);
    const QString keyFile = folder.file("trellant.key");
    // Opening for writing truncates the file, so each call leaves just the password and a newline.
    // The mode is set last, on the closed file.
    const auto writeKey = [&](QFile::Permissions permissions) {
        QFile key(keyFile);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(server.sysdbaPassword().toUtf8() + "\n");
        key.close();
        key.setPermissions(permissions);
    };
    // Runs one complete start and sums it up as a text: "attached", or the last message shown. The
    // data object is local, so no connection carries over into the next start.
    const auto start = [&]() -> QString {
        responder.clear();
        ResetRunState();
        DialogScript script;
        ui::ScopedModalHandler modal(script.handler());
        TZrDBase data(hooks, folder.path());
        try {
            data.ZrDBaseCreate(startup);
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code(), 1);
        }
        return data.MainSDB().isAttached() ? QStringLiteral("attached") : responder.lastText();
    };

    // No key file has been written yet, so the message must give both the server's refusal and the
    // file it looked for.
    const QString missing = start();
    EXPECT_TRUE(missing.contains("Неверное имя пользователя или пароль")) << missing.toStdString();
    EXPECT_TRUE(missing.contains("Не найден файл пароля администратора «" + keyFile + "»"))
        << missing.toStdString();

    // Owner read and write, group read, others read make 6, 4 and 4, the 644 named in the message.
    // The password inside is already right, so the mode alone causes the refusal.
    writeKey(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString readable = start();
    EXPECT_TRUE(readable.contains("доступен другим пользователям (права 644)"))
        << readable.toStdString();
    EXPECT_TRUE(readable.contains("chmod 600")) << readable.toStdString();

    // Same content with mode 600: now the start gets through.
    writeKey(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(start(), "attached");
}

TEST(StartupRules, PathsAndSettings) {
    // A single letter before the first colon is a drive and not a server. In "srv:C:\\base.fdb"
    // the first colon ends the server name and the second belongs to the drive; spaces around a
    // name are trimmed.
    EXPECT_EQ(ServerNameOf("C:\\base.fdb"), "");
    EXPECT_EQ(ServerNameOf("srv:C:\\base.fdb"), "srv");
    EXPECT_EQ(ServerNameOf(" db1 :/data/x.fdb"), "db1");
    EXPECT_EQ(ServerNameOf("/data/x.fdb"), "");
    EXPECT_EQ(WithoutTrailingBackslash("C:\\Шаблоны\\"), "C:\\Шаблоны");
    EXPECT_EQ(WithoutTrailingBackslash(""), "");
}

TEST(StartupRules, AdminPasswordOnlyFromAnOwnerOnlyFile) {
    testsupport::TempDir dir;
    // No key file yet: the result is an empty password and not an error.
    EXPECT_EQ(ReadAdminPassword(dir.path()), "");
    QFile key(dir.file("trellant.key"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // The newline at the end, which editors usually add, must not become part of the password.
    key.write("s3cret\n");
    key.close();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ReadAdminPassword(dir.path()), "s3cret");
    // Read access for others is enough to make the function return an empty password, though the
    // file still holds the same text.
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_EQ(ReadAdminPassword(dir.path()), "");
}

TEST(StartupRules, AdminKeyProblemsNameTheFileAndTheMode) {
    testsupport::TempDir dir;
    const QString file = dir.file("trellant.key");
    EXPECT_TRUE(AdminKeyProblem(dir.path())
                    .startsWith("Не найден файл пароля администратора «" + file + "»"))
        << AdminKeyProblem(dir.path()).toStdString();
    QFile key(file);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("s3cret\n");
    key.close();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString open = AdminKeyProblem(dir.path());
    EXPECT_TRUE(open.contains("доступен другим пользователям (права 644)")) << open.toStdString();
    EXPECT_TRUE(open.contains("chmod 600 " + file)) << open.toStdString();
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // An empty text means that the key file can be used, so callers can test for a problem by
    // asking whether the text is empty.
    EXPECT_EQ(AdminKeyProblem(dir.path()), "");
}

// Login mode makes room for the name and password group: the radio group, the button and the
// form's height all move by 71, for example from 65 to 136 and from 137 to 208.
TEST(SelectYearForm, LaysOutAndFocusesByMode) {
    struct Case {
        bool login;
        QString user;
        int groupTop, buttonTop, height;
        const char* focus;
    } cases[] = {
        {false, "", 65, 75, 137, "ComboBoxYears"},
        {true, "", 136, 146, 208, "edUserName"},
        {true, "ivanov", 136, 146, 208, "edPassword"},
    };
    for (const Case& c : cases) {
        TSelectYearForm form(c.login);
        // Set before the dialog runs, because the focus depends on it: an empty name puts the
        // cursor into the name field, a known one into the password field.
        form.edUserName->setText(c.user);
        QString focused;
        ui::ScopedModalHandler modal([&](QDialog& d) {
            // The focus is read while the dialog is up. A dialog without a focused widget gives an
            // empty name, which fails the check instead of crashing.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            return 0;
        });
        ui::execModal(form);
        // The dialog has already ended here, so isVisible would be false in either mode;
        // isVisibleTo tells whether the group would show together with its form.
        EXPECT_EQ(form.gbAuth->isVisibleTo(&form), c.login);
        EXPECT_EQ(form.GroupBox1->y(), c.groupTop);
        EXPECT_EQ(form.ButtonOpen->y(), c.buttonTop);
        EXPECT_EQ(form.height(), c.height);
        EXPECT_EQ(focused, c.focus) << c.login << c.user.toStdString();
    }
}

TEST(StartupDialogsTest, ConversionQuestionAndFailureNotice) {
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope{responder};
    StartupDialogs startup;
    for (const auto& [answer, approved] :
         {std::pair{ui::Button::Yes, true}, std::pair{ui::Button::No, false}}) {
        responder.clear();
        // The answer is scripted before the question is asked, since approveConversion returns
        // only once the box has been answered.
        responder.answer(answer);
        EXPECT_EQ(startup.approveConversion("Конвертировать?", "Конвертация схемы"), approved);
        ASSERT_EQ(responder.messages().size(), 1);
        const ui::Message& question = responder.messages().at(0);
        EXPECT_EQ(question.text, "Конвертировать?");
        EXPECT_EQ(question.title, "Конвертация схемы");
        EXPECT_EQ(question.icon, ui::Icon::Information);
        EXPECT_EQ(question.buttons, ui::Button::Yes | ui::Button::No);
    }

    responder.clear();
    startup.showFailure("Нет ссылок", "Ошибка");
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.messages().at(0).icon, ui::Icon::Error);
    EXPECT_EQ(responder.messages().at(0).title, "Ошибка");

    // A step shown before the splash opens goes nowhere; closing frees it.
    startup.showStep("Подключение");
    EXPECT_EQ(startup.splash(), nullptr);
    startup.openSplash();
    startup.showStep("Подключение к базе актов");
    // ASSERT, because the next line reads the label through this pointer.
    ASSERT_NE(startup.splash(), nullptr);
    EXPECT_EQ(startup.splash()->Label1->text(), "Подключение к базе актов");
    startup.closeSplash();
    EXPECT_EQ(startup.splash(), nullptr);
}

// The splash stays on top of every window: a box of the start is shown with
// the splash out of its way, and the splash comes back after it.
TEST(StartupDialogsTest, BoxesOfTheStartAreNotHiddenByTheSplash) {
    // Looks at the splash at the very moment a box is requested; afterwards the splash is back and
    // the difference could no longer be seen. Both startup and an open splash must be set before
    // the first message, because message() follows these pointers unchecked.
    struct SplashWatch final : ui::Responder {
        StartupDialogs* startup = nullptr;
        QList<bool> splashShown;
        ui::Button message(const ui::Message&, QWidget*) override {
            splashShown.append(startup->splash()->isVisible());
            return ui::Button::Yes;
        }
        QString fileDialog(const ui::FileDialogRequest&, QWidget*) override { return {}; }
    };
    StartupDialogs startup;
    SplashWatch watch;
    watch.startup = &startup;
    ui::ScopedResponder scope{watch};
    startup.openSplash();
    startup.showFailure("Нет связи с сервером базы данных", "Ошибка подключения!");
    EXPECT_TRUE(startup.approveConversion("Конвертировать?", "Конвертация схемы"));
    // One entry for each box, the failure notice and the question: the splash was hidden both
    // times.
    EXPECT_EQ(watch.splashShown, (QList<bool>{false, false}));
    // The splash was hidden and shown again, not closed: closing would have left a null pointer
    // here.
    EXPECT_TRUE(startup.splash()->isVisible());
}
