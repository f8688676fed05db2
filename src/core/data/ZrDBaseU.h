#pragma once

// The data module whole. A window includes the part it uses instead:
// DataConnections.h (the connections and the settings file), SharedLists.h
// (the lists the windows share), ReportQueries.h (the lists with the
// statements of the analyses and report forms, the cost certificate),
// ActsLink.h (the acts database and the sanction lists) or
// InsuredRegister.h (the insured-persons register).

#include "core/data/ActsLink.h"
#include "core/data/InsuredRegister.h"
#include "core/data/ReportQueries.h"

#include <QObject>

#include <functional>

namespace core {

class StartupPrompts;

// What the start needs of the main window, which exists (hidden) while the
// data module connects.
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    virtual void setAnalysisN49Visible(bool visible) = 0;
    virtual void setInputDataN59Visible(bool visible) = 0;
    virtual void setDatabaseName(const QString& name) = 0;
};

// The data module: it owns every database connection of the run, the
// settings file, the shared lists and the start-up sequence that connects
// them. It shows no window of its own: the start's questions go to the
// prompts it is given.
class TZrDBase : public QObject, public ReportQueries, public ActsLink, public InsuredRegister {
    Q_OBJECT
public:
    // programFolder holds "trellant.ini", "no_auth.key" and "trellant.key".
    TZrDBase(MainWindowHooks& mainForm, QString programFolder, QObject* owner = nullptr);
    ~TZrDBase() override;

    // The whole connection sequence of the start, asking through prompts.
    // Throws ProgramExit where the program must end; returns with MainSDB
    // closed when there is no database to offer.
    void ZrDBaseCreate(StartupPrompts& prompts);
    // (Re)connects the main database; an empty user, password or role keeps
    // the one of the previous connection. Ends the program on failure.
    void ConnectMainDB(const QString& path, const QString& user, const QString& password,
                       const QString& role);
    void MainSDBAfterConnect();

    // Decides login mode at the start in place of the domain logon; tests
    // give a fixed answer.
    void setLoginModeProbe(std::function<bool()> probe) { loginModeProbe_ = std::move(probe); }

    // ---- Schema conversion and field upgrades (ZrDBaseSchema.cpp).
    // The rest of the start's schema work, after the role is taken: the grant
    // on role memberships, the conversion of an older database (asked; a
    // refusal throws ProgramExit), the field upgrades of the administrator
    // and, in login mode, the role procedure. Errors of a script go to the
    // caller.
    void BringSchemaUpToDate();
    // Runs the script when the column is missing; true when it ran.
    bool AddFieldIfMissing(const QString& table, const QString& field, const QString& script);
    // The field upgrades; returns the names of the scripts that ran.
    QStringList UpgradeSchema();
    // N_ST and D_ST of REPORTS through the second connection. True when the
    // columns were added; `failure` gets the text that tells why they could
    // not be (empty when nothing failed).
    bool AddReportsNSt(const QString& table, const QString& field, QString& failure);
    // Asks and converts; false when the user refused.
    bool ConvertSchema();

private:
    void openActsDatabase();
    bool chooseDatabase(QString& chosenKey);
    void takeRole(const QString& path);
    // Ends the start (ProgramExit 1) when the database just attached is not
    // a year's database, before anything is written to it.
    void refuseOtherKindOfDatabase(const QString& entryKey, const QString& path);
    void showStep(const QString& step);
    // Tells the user an error of the start (after most of them it ends).
    void failure(const QString& text, const QString& title);

    std::function<bool()> loginModeProbe_;
    MainWindowHooks& mainForm_;
    // Set while the start runs.
    StartupPrompts* prompts_ = nullptr;
};

// The query texts the start runs.
namespace startupsql {
inline constexpr const char* getRole =
    "select rdb$relation_name AS UserRole from rdb$user_privileges"
    " where UPPER(RDB$user)=UPPER(:username) and rdb$privilege='M'";
inline constexpr const char* GetCurrentUser = "select user as USERNAME from rdb$database";
} // namespace startupsql

} // namespace core
