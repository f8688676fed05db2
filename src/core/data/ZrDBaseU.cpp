/*
 * Runs the start-up of the data module: it reads the settings file, tries the acts database, lets
 * the user choose a main database, connects it, checks its kind, takes the user's role and brings
 * the schema up to date. ZrDBaseCreate drives these steps in a fixed order, because each leaves
 * results in runState(), iniFile_ or mainParams_ that later ones read. Messages go through
 * prompts_, which is set only during the start. ProgramExit ends the program from within a step,
 * with code 1 after a reported failure and 0 when the user stops or may not enter.
 */
#include "core/data/ZrDBaseU.h"

#include "core/data/ZrDBaseConnections.h"

#include "core/acts/ActsBackend.h"
#include "core/data/CommonU.h"
#include "core/data/LpuSql.h"
#include "core/data/RunState.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SchemaConversion.h"
#include "core/startup/StartupPrompts.h"
#include "core/startup/StartupSettings.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/Session.h"
#include "platform/os/AppRegistry.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/TerminationSignals.h"

#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>

namespace core {

using platform::fb::EngineError;
using platform::fb::Query;

namespace {

const QString kParams = QStringLiteral("Params");
const QString kConnectionTitle = QStringLiteral("Ошибка подключения");

// A termination signal that came while the start ran no event loop.
void endIfTerminationRequested() {
    // Checked just before the steps that can hold the start for long (the two connections and the
    // choice dialog), so that a pending signal ends the program before the wait and not after it.
    if (platform::os::terminationRequested()) {
        throw ProgramExit(0);
    }
}

} // namespace

// DataConnections is not among the direct bases of the class, so it can be named here only as a
// virtual base: the most derived class constructs the single copy that its parts share. Nothing is
// connected yet; that waits for ZrDBaseCreate.
TZrDBase::TZrDBase(MainWindowHooks& mainForm, QString programFolder, QObject* owner)
    : DataConnections(std::move(programFolder)), QObject(owner), mainForm_(mainForm) {
    setObjectName(QStringLiteral("ZrDBase"));
    lstConn_ = new ConnectionList(this);
    lstConn_->setObjectName(QStringLiteral("lstConn"));
    // The context is built anew on each call, so the lists see the acts database that
    // openActsDatabase sets later.
    createSharedLists(this, [this] {
        return ReportRulesContext{&MainSDB(), con1(), AktDBConfigured()};
    });
    createSanctionLists(this);
}

TZrDBase::~TZrDBase() = default;

// Does nothing when no start is running, which lets ConnectMainDB be called at other times as
// well.
void TZrDBase::showStep(const QString& step) {
    if (prompts_) {
        prompts_->showStep(step);
    }
}

void TZrDBase::failure(const QString& text, const QString& title) {
    if (prompts_) {
        prompts_->showFailure(text, title);
    }
}

void TZrDBase::ZrDBaseCreate(StartupPrompts& prompts) {
    // The guard below also runs when ProgramExit leaves this method, so no pointer to the caller's
    // prompts outlives the call.
    prompts_ = &prompts;
    // The prompts belong to this start only.
    const auto forget = qScopeGuard([this] { prompts_ = nullptr; });
    // The fund's domain is a setting of the installation kept in the settings
    // file, so the file is read before login mode is decided.
    const QString settingsFile = programFolder_ + QStringLiteral("/trellant.ini");
    if (!iniFile_.load(settingsFile)) {
        // Read as empty it would look like a file without database entries.
        failure(QStringLiteral("Не удаётся прочитать файл настроек «%1».\nПроверьте, что он "
                               "существует и доступен для чтения.")
                    .arg(settingsFile),
                QStringLiteral("Ошибка"));
        throw ProgramExit(1);
    }
    runState().setFundDomainName(ReadFundDomain(iniFile_));

    runState().setLoginMode(loginModeProbe_ ? loginModeProbe_() : IsDomainLogon());
    SetBDEInterbaseDefaults();
    runState().setAppRegistry(platform::os::AppRegistry::open());
    openActsDatabase();
    readWorkstationSettings();
    testInsuredPersonsFolder();
    // The key file can only turn login mode off, never on. This has to come before chooseDatabase,
    // which uses the mode both for the dialog and to decide between the entered login and the
    // administrator's.
    if (runState().loginMode() &&
        QFileInfo::exists(programFolder_ + QStringLiteral("/no_auth.key"))) {
        runState().setLoginMode(false);
    }

    QString chosenKey;
    // The user has already been told that the file lists no databases. The settings below are not
    // read in that case.
    if (!chooseDatabase(chosenKey)) {
        return;
    }

    // The default is a text asking the user to enter the path in the ini file. With the key
    // absent, the run state therefore holds that sentence and not a path; the next two settings
    // work the same way.
    runState().setKavelPath(
        iniFile_.value(kParams, QStringLiteral("KavelPath"),
                       QStringLiteral("укажите в ini файле путь к программе kavel")));
    runState().setReportsPath(
        iniFile_.value(kParams, QStringLiteral("ReportsPath"),
                       QStringLiteral("укажите в ini файле путь к программе reports")));
    runState().setExcelPath(WithoutTrailingBackslash(
        iniFile_.value(kParams, QStringLiteral("ExcelPath"),
                       QStringLiteral("укажите в ini файле путь к шаблонам Excel"))));
    runState().setLicenseGuardJournal(
        WithoutTrailingBackslash(iniFile_.value(kParams, QStringLiteral("LicenseGuardJournal"))));
    // Without an Ext section the main window keeps its own setting. With one, only GVV=1 shows the
    // item; a missing GVV reads as 0 and hides it.
    if (iniFile_.sectionExists(QStringLiteral("Ext"))) {
        mainForm_.setAnalysisN49Visible(
            iniFile_.intValue(QStringLiteral("Ext"), QStringLiteral("GVV"), 0) == 1);
    }
    runState().setComputerName(LocalComputerName());
    runState().setMayEditLicences(MayEditLicencesOn(
        runState().computerName(), iniFile_.value(kParams, QStringLiteral("LicenseManagerComp"))));

    // Checked before the entry's year is used and before any connection is made.
    if (const QString problem = ChosenEntryYearProblem(iniFile_, chosenKey); !problem.isEmpty()) {
        failure(problem, QStringLiteral("Ошибка"));
        throw ProgramExit(1);
    }
    const rPath chosen = ChosenEntry(iniFile_, chosenKey, QDate::currentDate().year());
    runState().setWorkYear(static_cast<quint16>(chosen.Year));
    const QString inputData = platform::os::mapWindowsPath(
        iniFile_.value(QStringLiteral("Ext"), QStringLiteral("InputDataPath"),
                       QStringLiteral("P:\\ОтчетЛПУ\\Ввод данных.xls")));
    // All three conditions must hold. The year test is strict: 2010 hides the item, 2011 can show
    // it.
    mainForm_.setInputDataN59Visible(QFileInfo::exists(inputData) && runState().payMode() == 1 &&
                                     runState().workYear() > 2010);
    // Work year 2005 gives 0 and 2006 gives 1.
    runState().setMtlPaySplit(runState().workYear() > 2005 ? 1 : 0);

    showStep(QStringLiteral("Подключение к базе данных"));
    // No role is given yet, because it is looked up in the database itself. takeRole needs this
    // first connection and then makes a second one with the role.
    ConnectMainDB(chosen.Path, runState().user(), runState().password(), QString());
    refuseOtherKindOfDatabase(chosenKey, chosen.Path);
    takeRole(chosen.Path);
    BringSchemaUpToDate();

    // Lower case is for the display and the registry only; the connection above used the path as
    // written in the settings, where case may matter.
    const QString shownPath = chosen.Path.toLower();
    mainForm_.setDatabaseName(shownPath);
    if (runState().appRegistry()) {
        runState().appRegistry()->setValue(QStringLiteral("DataBase"), shownPath);
    }
    setLpuWhere(QString::fromLatin1(LpuWhereWithHospital));
}

// The acts database is optional: without a connection string nothing is tried, and an ActsError
// does not stop the start. Other exceptions pass through to the caller. It uses prompts_ untested,
// so it may run only inside ZrDBaseCreate.
void TZrDBase::openActsDatabase() {
    configureActsDatabase(iniFile_.value(kParams, QStringLiteral("AKTConStr")));
    if (!AktDBConfigured()) {
        return;
    }
    // The connection may take a while (a server that does not answer holds
    // it up to its timeout); the user sees why nothing else appears yet.
    prompts_->openSplash();
    const auto closeSplash = qScopeGuard([this] { prompts_->closeSplash(); });
    prompts_->showStep(QStringLiteral("Подключение к базе актов"));
    endIfTerminationRequested();
    try {
        // The object is handed over before it is opened. If opening then fails, con1() still
        // exists and can be tried again later.
        setActsDatabase(core::acts::createActsDatabase(AktConnectionString()));
        if (con1()) {
            core::acts::ActsDatabase& acts = *con1();
            prompts_->waitOrEnd(
                QStringLiteral("Ожидание базы актов"),
                QStringLiteral("Подключение к базе актов %1 длится дольше обычного: сервер не "
                               "отвечает, или база занята другой запущенной программой.\nМожно "
                               "подождать или прервать запуск программы.")
                    .arg(acts.description()),
                [&acts] { acts.open(); });
        }
    } catch (const platform::acts::ActsError&) {
        // Left closed: the sanction windows test the connection when they need it.
    }
}

// Offers the databases of the settings file and stores the login and pay mode that the user chose.
// Returns false only when the file has no entries; a cancelled dialog ends the program.
bool TZrDBase::chooseDatabase(QString& chosenKey) {
    const QList<DatabaseEntry> entries = ReadDatabaseEntries(iniFile_);
    if (entries.isEmpty()) {
        failure(QStringLiteral("В файле конфигурации нет ссылок на БД"), QStringLiteral("Ошибка"));
        return false;
    }
    DatabaseChoiceRequest request;
    request.loginMode = runState().loginMode();
    // New entries are added to whatever the list already holds. ConnectYearDB later searches this
    // list by year.
    QList<rPath> databases = DataBaseList();
    for (const DatabaseEntry& entry : entries) {
        // Captions are added in the order of the entries, so the index the dialog returns can be
        // used on entries directly: with two databases, index 1 means the second caption and the
        // second key.
        request.captions << entry.caption;
        databases.append(entry.path);
    }
    setDataBaseList(databases);
    request.preselected = iniFile_.intValue(kParams, QStringLiteral("DefaultDatabase"), 0);
    if (runState().appRegistry()) {
        request.userName = runState().appRegistry()->value(QStringLiteral("UserName"));
    }

    endIfTerminationRequested();
    const DatabaseChoice choice = prompts_->chooseDatabase(request);
    if (!choice.accepted) {
        throw ProgramExit(0);
    }
    runState().setStartPayMode(choice.payMode);
    // Outside login mode the dialog's user name and password are ignored and the administrator's
    // login is used.
    if (runState().loginMode()) {
        runState().setLogin(choice.userName, choice.password);
    } else {
        runState().setLogin(QStringLiteral("SYSDBA"), ReadAdminPassword(programFolder_));
    }
    prompts_->openSplash();
    const int index = choice.index;
    // An accepted dialog may still carry no valid selection. With two entries 0 and 1 pass, while
    // -1 or 2 ends the program quietly; at() below must not get such an index.
    if (index < 0 || index >= entries.size()) {
        throw ProgramExit(0);
    }
    chosenKey = entries.at(index).key;
    return true;
}

// Gives the user's connection its role. The administrator needs none, and outside login mode the
// login is the administrator's, so both cases return early.
void TZrDBase::takeRole(const QString& path) {
    if (!runState().loginMode() || runState().user().toUpper() == QLatin1String("SYSDBA")) {
        return;
    }
    Query getRole(MainSDB(), QString::fromLatin1(startupsql::getRole));
    getRole.setParam(QStringLiteral("username"), runState().user());
    const auto roles = getRole.open();
    if (roles.rowCount() == 0) {
        failure(QStringLiteral("Пользователю %1 не назначена ни одна из ролей. Вход в систему не "
                               "возможен")
                    .arg(runState().user()),
                QStringLiteral("Ошибка"));
        throw ProgramExit(0);
    }
    // With several roles the first row counts, and the query sets no order. Names in the system
    // tables can be padded with blanks, hence the trimming.
    runState().setRole(roles.text(0, QStringLiteral("UserRole")).trimmed());
    // A role is fixed when a connection is attached, so the database is connected a second time.
    ConnectMainDB(path, runState().user(), runState().password(), runState().role());
}

void TZrDBase::ConnectMainDB(const QString& path, const QString& user, const QString& password,
                             const QString& role) {
    // The old connection goes first, and mainParams_ is changed before the attempt. After a
    // failure neither the previous connection nor the previous parameters are there to return to.
    MainSDB().detach();
    mainParams_.path = path;
    if (!user.isEmpty()) {
        mainParams_.user = user;
    }
    if (!password.isEmpty()) {
        mainParams_.password = password;
    }
    if (!role.isEmpty()) {
        mainParams_.role = role;
    }
    endIfTerminationRequested();
    try {
        // Only this copy loses its password for an embedded database; mainParams_ keeps it for a
        // later connection to a server path.
        platform::fb::ConnectParams params = mainParams_;
        if (!platform::fb::Database::isServerPath(params.path)) {
            // The embedded engine checks no password: none is sent.
            params.password.clear();
        }
        // The embedded engine waits without limit while another process
        // holds the database's lock; a server may not answer for long.
        const auto attach = [this, &params] { MainSDB().attach(params); };
        if (prompts_) {
            prompts_->waitOrEnd(
                QStringLiteral("Ожидание базы данных"),
                QStringLiteral("Подключение к базе данных «%1» длится дольше обычного: она может "
                               "быть занята другой запущенной программой, или сервер не "
                               "отвечает.\nМожно подождать или прервать запуск программы.")
                    .arg(params.path),
                attach);
        } else {
            attach();
        }
        // Stands inside the try so that an error in its queries is reported as a failed connection
        // too.
        MainSDBAfterConnect();
    } catch (const EngineError& error) {
        QString reason = ConnectionFailureReason(error);
        // The key file matters only when its password was really sent: outside login mode, as
        // SYSDBA, and to a server.
        if (!runState().loginMode() && mainParams_.user.toUpper() == QLatin1String("SYSDBA") &&
            platform::fb::Database::isServerPath(mainParams_.path)) {
            // The password came from the key file: a refusal most often
            // means the file is missing or unfit, which the user can mend.
            const QString keyProblem = AdminKeyProblem(programFolder_);
            if (!keyProblem.isEmpty()) {
                reason += QStringLiteral("\n") + keyProblem;
            }
        }
        failure(QStringLiteral("Ошибка подключения: \n\r") + reason, kConnectionTitle);
        throw ProgramExit(1);
    } catch (const ProgramExit&) {
        // Keeps an exit requested during the wait out of the handler below, which would report it
        // as an unknown error.
        throw;
    } catch (const std::exception& error) {
        // The runtime_error that MainSDBAfterConnect throws for a failed version query also
        // arrives here.
        failure(QStringLiteral("Произошла неизвестная ошибка\n\rТекст ошибки: ") +
                    QString::fromUtf8(error.what()),
                kConnectionTitle);
        runState().setLoginMode(false);
        throw ProgramExit(1);
    }
}

void TZrDBase::refuseOtherKindOfDatabase(const QString& entryKey, const QString& path) {
    // Start-up writes to the database it opens (a grant, the schema
    // conversion); an entry pointing at another database (the acts
    // database, say) must not get that far.
    bool yearDatabase = false;
    try {
        // An engine error during the check counts as a no, so a database that cannot be examined
        // is refused as well.
        yearDatabase = IsYearDatabase(MainSDB());
    } catch (const EngineError&) {
        yearDatabase = false;
    }
    if (yearDatabase) {
        return;
    }
    failure(QStringLiteral("База данных «%1» (раздел [%2] файла настроек trellant.ini) не "
                           "является базой стационара: в ней нет таблиц реестров.\nПроверьте "
                           "ссылку MainSDB этого раздела.")
                .arg(path, entryKey),
            kConnectionTitle);
    throw ProgramExit(1);
}

// Runs after every successful attach, so twice in a start that takes a role. It prepares the
// parameters of the second connection without attaching it; ConnectIBX does that when needed.
void TZrDBase::MainSDBAfterConnect() {
    runState().setDbConnected(true);
    // The second connection follows the main one in every mode: the commands
    // that need it attach with the run's own user.
    ibDB().detach();
    setIbDBParams(platform::fb::ConnectParams{mainParams_.path, runState().user(),
                                              runState().password(), QString()});
    if (!runState().loginMode()) {
        return;
    }
    const auto user = Query(MainSDB(), QString::fromLatin1(startupsql::GetCurrentUser)).open();
    // The name as the server knows it replaces the one typed: 'clerk' may come back as 'CLERK'.
    // takeRole, the second connection and the registry then use this form. The query always yields
    // one row, since rdb$database holds exactly one.
    runState().setUser(user.text(0, QStringLiteral("USERNAME")).trimmed());
    platform::fb::ConnectParams params = ibDBParams();
    params.user = runState().user();
    setIbDBParams(params);
    if (platform::os::AppRegistry* registry = runState().appRegistry()) {
        registry->setValue(QStringLiteral("PATH"), platform::os::programFile());
        // The time is set to midnight, so only the day of the start is recorded.
        registry->setDateTimeValue(QStringLiteral("LastStart"),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        registry->setValue(QStringLiteral("UserName"), runState().user());
    }
    // Cleared first, so that a path without a server name does not keep the version of an earlier
    // connection.
    serverVersion_.clear();
    if (!ServerNameOf(mainParams_.path).isEmpty()) {
        try {
            serverVersion_ = platform::fb::serverVersion(MainSDB());
        } catch (const EngineError& error) {
            // Counts as a failure of the connection that is not the engine's own.
            throw std::runtime_error(platform::fb::engineErrorText(error).toStdString());
        }
    }
}

} // namespace core
