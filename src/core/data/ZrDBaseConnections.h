#pragma once

#include "platform/fb/ResultTable.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>

namespace platform::fb {
class Database;
}

namespace core {

// The current attachments of a database (MON$ATTACHMENTS), one row per user
// and address with the time of the first attachment. The host name of each
// address is looked up off the GUI thread: the list shows the address in
// its place until the name comes (or for good when there is none).
class ConnectionList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { UserName, HostName, UserHost, UserTime, ColumnCount };

    explicit ConnectionList(QObject* parent = nullptr);
    ~ConnectionList() override;

    // Reads the list again (read committed, no wait) and starts the
    // look-ups. Throws platform::fb::EngineError.
    void refresh(platform::fb::Database& database);
    void clear();

    // The look-up used for each address; tests replace it.
    void setResolver(std::function<QString(const QString&)> resolver);

    const platform::fb::ResultTable& table() const { return table_; }
    QString hostName(int row) const;
    // Whether look-ups are still running.
    bool resolving() const { return pending_ > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void resolved();

private:
    void hostResolved(quint64 generation, const QString& address, const QString& name);

    platform::fb::ResultTable table_;
    QHash<QString, QString> names_; // address -> host name
    std::function<QString(const QString&)> resolver_;
    quint64 generation_ = 0;
    int pending_ = 0;
};

// The engine's own attachments (the cache writer, the garbage collector)
// are no users: mon$system_flag leaves them out.
inline constexpr const char* lstConnSql =
    "select trim(mon$user) as UserName,trim(mon$remote_address) as UserHost,\r\n"
    "min(mon$timestamp) as UserTime from mon$attachments\r\n"
    "where mon$system_flag = 0\r\n"
    "group by trim(mon$user),trim(mon$remote_address)\r\n"
    "order by trim(mon$user)";

} // namespace core
