/*
 * Keeps the workstation's settings in memory and moves the second connection, ibDB_, from one
 * database to another. The Connect methods drop the present attachment first and turn a
 * std::exception into false, while AuditPrint works on mainSDB_ and lets errors through.
 * setSetting changes memory only, until saveSettings writes the file.
 */
#include "core/data/DataConnections.h"

#include "core/data/RunState.h"

namespace core {

using platform::fb::Query;

platform::fb::TransactionOptions IbTrOptions() {
    platform::fb::TransactionOptions options;
    options.isolation = platform::fb::TransactionOptions::Isolation::ReadCommitted;
    options.recordVersion = true;
    options.wait = false;
    return options;
}

DataConnections::DataConnections(QString programFolder)
    : programFolder_(std::move(programFolder)) {}

DataConnections::~DataConnections() = default;

void DataConnections::setSetting(const QString& section, const QString& key, const QString& value) {
    iniFile_.setValue(section, key, value);
}

void DataConnections::saveSettings() {
    if (iniFile_.isModified()) {
        iniFile_.save();
    }
}

void DataConnections::changeStacionarPath(const QString& path) {
    if (path != stacionarPath_) {
        // Only the member and the flag change here; iniFile_ still holds the folder it had.
        stacionarPath_ = path;
        stacionarPathChanged_ = true;
    }
}

void DataConnections::readWorkstationSettings() {
    const QString params = QStringLiteral("Params");
    whoDetail_ = iniFile_.intValue(params, QStringLiteral("Who_Detail"), 1);
    if (!iniFile_.contains(params, QStringLiteral("StacionarPath"))) {
        iniFile_.setValue(params, QStringLiteral("StacionarPath"), QString());
    }
    // Assigned directly and not through changeStacionarPath, so that loading does not mark the
    // folder as changed.
    stacionarPath_ = iniFile_.value(params, QStringLiteral("StacionarPath"));
}

void DataConnections::setDataBaseList(const QList<rPath>& databases) {
    dataBaseList_ = databases;
    dataBaseCount_ = static_cast<int>(databases.size());
}

bool DataConnections::ConnectIBX(const QString& path) {
    try {
        // The old attachment goes before the new one is tried, so a false result does not leave
        // ibDB_ on the previous database.
        ibDB_.detach();
        // The path and the fallback role go into a copy; ibDBParams_ stays as it was set, and an
        // empty role there is looked up again at the next connection.
        platform::fb::ConnectParams params = ibDBParams_;
        params.path = path;
        if (params.role.isEmpty()) {
            params.role = runState().role();
        }
        ibDB_.attach(params);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DataConnections::ConnectIBXAsAdministrator(const QString& path) {
    try {
        ibDB_.detach();
        // ibDBParams_ is not touched, so the next ConnectIBX goes back to the user's own account.
        ibDB_.attach(platform::fb::ConnectParams{path, QStringLiteral("SYSDBA"),
                                                 ReadAdminPassword(programFolder()), QString()});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DataConnections::ConnectYearDB(int year) {
    for (const rPath& entry : dataBaseList_) {
        if (entry.Year == year) {
            return ConnectIBX(entry.Path);
        }
    }
    return false;
}

void DataConnections::AuditPrint(QChar action, const QString& comment, int printType) {
    Query audit(mainSDB_, QStringLiteral("execute procedure SP_AUDIT :U_ACT, :COMMENT, :TYPE_P"));
    audit.setParam(QStringLiteral("U_ACT"), QString(action));
    // Trimming comes first, so that leading spaces do not use up the 250 characters kept.
    audit.setParam(QStringLiteral("COMMENT"), comment.trimmed().left(250));
    audit.setParam(QStringLiteral("TYPE_P"), printType);
    audit.exec();
}

} // namespace core
