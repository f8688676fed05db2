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

bool DataConnections::ConnectIBX(const QString& path) {
    try {
        ibDB.detach();
        platform::fb::ConnectParams params = ibDBParams;
        params.path = path;
        if (params.role.isEmpty()) {
            params.role = runState().role();
        }
        ibDB.attach(params);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DataConnections::ConnectIBXAsAdministrator(const QString& path) {
    try {
        ibDB.detach();
        ibDB.attach(platform::fb::ConnectParams{path, QStringLiteral("SYSDBA"),
                                                ReadAdminPassword(programFolder()), QString()});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DataConnections::ConnectYearDB(int year) {
    for (const rPath& entry : DataBaseList) {
        if (entry.Year == year) {
            return ConnectIBX(entry.Path);
        }
    }
    return false;
}

void DataConnections::AuditPrint(QChar action, const QString& comment, int printType) {
    Query audit(MainSDB, QStringLiteral("execute procedure SP_AUDIT :U_ACT, :COMMENT, :TYPE_P"));
    audit.setParam(QStringLiteral("U_ACT"), QString(action));
    audit.setParam(QStringLiteral("COMMENT"), comment.trimmed().left(250));
    audit.setParam(QStringLiteral("TYPE_P"), printType);
    audit.exec();
}

} // namespace core
