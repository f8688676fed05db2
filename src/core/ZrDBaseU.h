#pragma once

#include "core/StartupSettings.h"
#include "platform/acts/ActsDatabase.h"
#include "platform/fb/Database.h"
#include "platform/os/IniFile.h"

#include <QObject>

#include <functional>
#include <memory>

namespace core {

class TfmConnect;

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
// settings file and the start-up sequence that connects them.
class TZrDBase : public QObject {
    Q_OBJECT
public:
    // programFolder holds "trellant.ini", "no_auth.key" and "trellant.key".
    TZrDBase(MainWindowHooks& mainForm, QString programFolder, QObject* owner = nullptr);
    ~TZrDBase() override;

    // The whole connection sequence of the start. Throws ProgramExit where
    // the program must end; returns with MainSDB closed when there is no
    // database to offer.
    void ZrDBaseCreate();
    // (Re)connects the main database; an empty user, password or role keeps
    // the one of the previous connection. Ends the program on failure.
    void ConnectMainDB(const QString& path, const QString& user, const QString& password,
                       const QString& role);
    void MainSDBAfterConnect();

    platform::fb::Database MainSDB;
    // The second connection, prepared after every connection of MainSDB and
    // attached by the commands that need it.
    platform::fb::Database ibDB;
    platform::fb::ConnectParams ibDBParams;

    // The acts database; null when the settings name none. It stays closed
    // when it could not be opened at the start.
    std::unique_ptr<platform::acts::ActsDatabase> con1;

    // Decides login mode at the start; tests put a fixed answer here.
    std::function<bool()> LoginModeProbe;

    platform::os::IniFile IniFile;
    bool AktDBConfigured = false;
    QString AktConnectionString;
    int WhoDetail = 1;
    QString StacionarPath;
    bool StacionarPathChanged = false;
    bool PolPathChanged = false;
    bool PolisOpened = false;
    QString PolPath; // folder of the insured-persons register for this run
    QList<rPath> DataBaseList;
    int DataBaseCount = 0;
    QString LpuWhere;
    QString ServerVersion; // of a server connection; empty when embedded

    // The splash of the start; the main window frees it when first shown.
    std::unique_ptr<TfmConnect> fmConnect;

    QString programFolder() const { return programFolder_; }

private:
    void openSettings();
    void openActsDatabase();
    void testInsuredPersonsFolder();
    bool chooseDatabase(QString& chosenKey);
    void takeRole(const QString& path);
    void showStep(const QString& step);

    MainWindowHooks& mainForm_;
    QString programFolder_;
    platform::fb::ConnectParams mainParams_;
};

// The query texts the start runs.
namespace startupsql {
inline constexpr const char* getRole =
    "select rdb$relation_name AS UserRole from rdb$user_privileges"
    " where UPPER(RDB$user)=UPPER(:username) and rdb$privilege='M'";
inline constexpr const char* GetCurrentUser = "select user as USERNAME from rdb$database";
inline constexpr const char* SP_EXISTS =
    "select * from rdb$procedures where UPPER(rdb$procedure_name)=UPPER(:sp_name)";
inline constexpr const char* Fld_exists =
    "select rdb$field_name from rdb$relation_fields"
    " where rdb$relation_name = UPPER(:table) and rdb$field_name = UPPER(:field)";
} // namespace startupsql

} // namespace core
