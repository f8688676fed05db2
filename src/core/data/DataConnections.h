#pragma once

#include "core/startup/StartupSettings.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/os/IniFile.h"

#include <QChar>
#include <QList>
#include <QString>

namespace core {

class ConnectionList;

// ibTr: reads see committed work and a lock conflict fails at once, so the
// maintenance commands never hang on another workstation's update.
platform::fb::TransactionOptions IbTrOptions();

// The data module's connections and the settings file that names them: what
// every other part of the module stands on. A window that only runs
// statements on the databases of the run needs nothing more.
class DataConnections {
public:
    // programFolder holds "trellant.ini", "no_auth.key" and "trellant.key".
    explicit DataConnections(QString programFolder = {});
    virtual ~DataConnections();
    DataConnections(const DataConnections&) = delete;
    DataConnections& operator=(const DataConnections&) = delete;

    platform::fb::Database& MainSDB() { return mainSDB_; }
    // The second connection, prepared after every connection of MainSDB and
    // attached by the commands that need it.
    platform::fb::Database& ibDB() { return ibDB_; }
    // What ConnectIBX attaches ibDB with (its path aside).
    const platform::fb::ConnectParams& ibDBParams() const { return ibDBParams_; }
    void setIbDBParams(const platform::fb::ConnectParams& params) { ibDBParams_ = params; }
    // The run goes on with the user's new password.
    void setIbDBPassword(const QString& password) { ibDBParams_.password = password; }
    // The maintenance commands and the analyses give ibq1, ibq33 and ibq34 a
    // whole text of their own each time and run them in ibTr.
    platform::fb::Transaction& ibTr() { return ibTr_; }
    platform::fb::Query& ibq1() { return ibq1_; }
    platform::fb::Query& ibq33() { return ibq33_; }
    platform::fb::Query& ibq34() { return ibq34_; }
    // Current attachments of the main database, read on ibDB; owned by the
    // data module.
    ConnectionList* lstConn() const { return lstConn_; }

    const platform::os::IniFile& IniFile() const { return iniFile_; }
    // Changes a value of the settings file in memory; saveSettings writes it.
    void setSetting(const QString& section, const QString& key, const QString& value);
    // Writes the settings file when this run changed it.
    void saveSettings();
    // Which kinds of expertise this workstation handles (Who_Detail).
    int WhoDetail() const { return whoDetail_; }
    void setWhoDetail(int kinds) { whoDetail_ = kinds; }
    // The folder of the sanction file; the settings dialog changes it.
    const QString& StacionarPath() const { return stacionarPath_; }
    // Whether the folder was changed in this run and must go back to the
    // settings file.
    bool StacionarPathChanged() const { return stacionarPathChanged_; }
    // Takes another folder of the sanction file and marks the setting for
    // saving; the same folder changes nothing.
    void changeStacionarPath(const QString& path);
    // Takes Who_Detail and StacionarPath from the settings file, adding an
    // empty StacionarPath when it has none.
    void readWorkstationSettings();

    // The year databases of the settings file.
    const QList<rPath>& DataBaseList() const { return dataBaseList_; }
    int DataBaseCount() const { return dataBaseCount_; }
    void setDataBaseList(const QList<rPath>& databases);
    // Of a server connection; empty when embedded.
    const QString& ServerVersion() const { return serverVersion_; }

    // Connects ibDB to a database with the run's own user, password and role;
    // false on any error.
    bool ConnectIBX(const QString& path);
    // The same as the administrator, for the commands that need the rights
    // of one: the list of every attachment of the server (lstConn).
    bool ConnectIBXAsAdministrator(const QString& path);
    // ConnectIBX to the first database entry of the year; false when none.
    bool ConnectYearDB(int year);
    // One journal event through SP_AUDIT; errors go to the caller.
    void AuditPrint(QChar action, const QString& comment, int printType);

    QString programFolder() const { return programFolder_; }

protected:
    // The start reads these and fills them in.
    platform::os::IniFile iniFile_;
    ConnectionList* lstConn_ = nullptr;
    QString serverVersion_;
    QString programFolder_;
    // What MainSDB was last attached with; an empty user, password or role
    // of a reconnection keeps the one before.
    platform::fb::ConnectParams mainParams_;

private:
    platform::fb::Database mainSDB_;
    platform::fb::Database ibDB_;
    platform::fb::Transaction ibTr_{ibDB_, IbTrOptions()};
    platform::fb::Query ibq1_{ibDB_};
    platform::fb::Query ibq33_{ibDB_};
    platform::fb::Query ibq34_{ibDB_};
    platform::fb::ConnectParams ibDBParams_;
    QList<rPath> dataBaseList_;
    int dataBaseCount_ = 0;
    int whoDetail_ = 1;
    QString stacionarPath_;
    bool stacionarPathChanged_ = false;
};

} // namespace core
