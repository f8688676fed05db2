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

    platform::fb::Database MainSDB;
    // The second connection, prepared after every connection of MainSDB and
    // attached by the commands that need it.
    platform::fb::Database ibDB;
    platform::fb::ConnectParams ibDBParams;
    // The maintenance commands and the analyses give ibq1, ibq33 and ibq34 a
    // whole text of their own each time and run them in ibTr.
    platform::fb::Transaction ibTr{ibDB, IbTrOptions()};
    platform::fb::Query ibq1{ibDB};
    platform::fb::Query ibq33{ibDB};
    platform::fb::Query ibq34{ibDB};
    // Current attachments of the main database, read on ibDB; owned by the
    // data module.
    ConnectionList* lstConn = nullptr;

    platform::os::IniFile IniFile;
    // Which kinds of expertise this workstation handles (Who_Detail).
    int WhoDetail = 1;
    // The folder of the sanction file; the settings dialog changes it.
    QString StacionarPath;
    bool StacionarPathChanged = false;

    QList<rPath> DataBaseList;
    int DataBaseCount = 0;
    QString ServerVersion; // of a server connection; empty when embedded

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
    QString programFolder_;
    // What MainSDB was last attached with; an empty user, password or role
    // of a reconnection keeps the one before.
    platform::fb::ConnectParams mainParams_;
};

} // namespace core
