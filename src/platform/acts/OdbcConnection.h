#pragma once

#include "platform/fb/ResultTable.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace platform::acts {

// One connection through unixODBC, spoken in UTF-16 (the driver converts to
// the server's code page). Statements take "?" parameters in order; results
// come back in the database layer's ResultTable. Failures throw ActsError
// with the driver's diagnostics.
class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Throws ActsError::Kind::Connection; the description stands for the
    // target in the message, in place of the string itself.
    void connect(const QString& connectionString, int loginTimeoutSeconds,
                 const QString& description);
    void disconnect();
    bool isConnected() const { return connected_; }

    // The first result set the statement gives.
    fb::ResultTable select(const QString& sql, const QList<QVariant>& values);
    // Returns the rows changed.
    qint64 execute(const QString& sql, const QList<QVariant>& values);

    void setAutoCommit(bool on);
    void commit();
    void rollback();

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    bool connected_ = false;
};

} // namespace platform::acts
