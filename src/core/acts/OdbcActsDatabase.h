#pragma once

#include "core/acts/SqlActsDatabase.h"
#include "platform/acts/OdbcConnection.h"

#include <memory>

namespace core::acts {

// A statement as ODBC takes it: "?" in place of each :name, values in order.
struct OdbcStatement {
    QString sql;
    QList<QVariant> values;
};
// Throws ActsError when the text names a parameter the values lack.
OdbcStatement odbcStatementOf(const QString& sql, const Params& params);

class OdbcSession;

// The acts database on Microsoft SQL Server (db/acts/mssql), reached through
// unixODBC and FreeTDS. The questionnaire table lives in the catalogue
// "Anketa" of the same server, reached with the same string.
class OdbcActsDatabase final : public SqlActsDatabase {
public:
    // The value of AKTConStr, an ADO or ODBC connection string.
    explicit OdbcActsDatabase(QString aktConStr);
    ~OdbcActsDatabase() override;

    Backend backend() const override { return Backend::SqlServer; }
    QString description() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
    bool hasQuestionnaire() const override;

protected:
    ActsSession& session() override;
    void withQuestionnaire(const std::function<void(ActsSession&)>& work) override;

private:
    static void connect(OdbcConnection& connection, const QString& aktConStr);

    QString aktConStr_;
    OdbcConnection connection_;
    std::unique_ptr<OdbcSession> session_;
};

} // namespace core::acts
