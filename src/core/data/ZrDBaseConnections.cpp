/*
 * Shows who is attached to a database and fills in host names as they are found. A refresh reads
 * all rows in a short transaction, swaps them into the model, then starts one thread-pool task per
 * distinct address. Answers return through future watchers to the list's own thread, so the name
 * table and the counters need no lock. A generation number ties each answer to the refresh that
 * asked for it.
 */
#include "core/data/ZrDBaseConnections.h"

#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace core {

using platform::fb::Query;
using platform::fb::Transaction;
using platform::fb::TransactionOptions;

ConnectionList::ConnectionList(QObject* parent)
    : QAbstractTableModel(parent), resolver_([](const QString& ip) { return IPToHostName(ip); }) {}

ConnectionList::~ConnectionList() = default;

// Tasks already started keep their own copy of the old resolver; the new one serves from the next
// refresh on.
void ConnectionList::setResolver(std::function<QString(const QString&)> resolver) {
    resolver_ = std::move(resolver);
}

void ConnectionList::clear() {
    beginResetModel();
    table_ = {};
    names_.clear();
    ++generation_; // look-ups still running answer a list that is gone
    pending_ = 0;
    endResetModel();
}

void ConnectionList::refresh(platform::fb::Database& database) {
    TransactionOptions options;
    options.wait = false;
    // Firebird keeps its monitoring tables stable within a transaction, so each refresh needs a
    // new one to see new attachments.
    Transaction transaction(database, options);
    // The rows are read before the model is touched: if this throws, the old rows, names and
    // running look-ups stay valid.
    platform::fb::ResultTable rows =
        Query(database, QString::fromLatin1(lstConnSql)).open(&transaction);
    transaction.commit();

    beginResetModel();
    table_ = std::move(rows);
    names_.clear();
    // With generation 3 on screen, this makes it 4, and late answers tagged 3 are ignored. They
    // must not lower the pending count, which starts again from 0.
    ++generation_;
    pending_ = 0;
    endResetModel();

    const int hostColumn = table_.columnIndex(QStringLiteral("USERHOST"));
    QStringList addresses;
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QString address = table_.text(row, hostColumn).trimmed();
        // Several users on one address share one look-up. If no address is left, no task starts
        // and resolved() is not emitted.
        if (!address.isEmpty() && !addresses.contains(address)) {
            addresses << address;
        }
    }
    for (const QString& address : addresses) {
        // The watcher belongs to the list: when the list goes first, the
        // answer of a slow look-up is dropped with it.
        auto* watcher = new QFutureWatcher<QString>(this);
        const quint64 generation = generation_;
        connect(watcher, &QFutureWatcher<QString>::finished, this,
                [this, watcher, generation, address] {
                    hostResolved(generation, address, watcher->result());
                    watcher->deleteLater();
                });
        // QPromise cannot be copied; the shared pointer lets the lambda that holds it be copied.
        auto promise = std::make_shared<QPromise<QString>>();
        // Set after the connect, so that the finished signal of a quick look-up cannot be missed.
        watcher->setFuture(promise->future());
        ++pending_;
        // The task captures copies and never the list itself, so it may outlive the list.
        QThreadPool::globalInstance()->start([promise, resolver = resolver_, address] {
            promise->start();
            promise->addResult(resolver(address));
            promise->finish();
        });
    }
}

void ConnectionList::hostResolved(quint64 generation, const QString& address, const QString& name) {
    if (generation != generation_) {
        return;
    }
    --pending_;
    // An empty name is stored too; hostName() then falls back to the address.
    names_.insert(address, name.left(40));
    if (table_.rowCount() > 0) {
        // One address can stand on several rows, so the whole column is repainted.
        emit dataChanged(index(0, HostName), index(table_.rowCount() - 1, HostName));
    }
    if (pending_ == 0) {
        emit resolved();
    }
}

QString ConnectionList::hostName(int row) const {
    // Trimmed as in refresh(), or the key would not match.
    const QString address = table_.text(row, QStringLiteral("USERHOST")).trimmed();
    const QString name = names_.value(address);
    return name.isEmpty() ? address : name;
}

int ConnectionList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ConnectionList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectionList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || table_.rowCount() == 0) {
        return {};
    }
    switch (index.column()) {
    case UserName:
        return table_.text(index.row(), QStringLiteral("USERNAME"));
    case HostName:
        return hostName(index.row());
    case UserHost:
        return table_.text(index.row(), QStringLiteral("USERHOST"));
    case UserTime:
        return table_.text(index.row(), QStringLiteral("USERTIME"));
    default:
        return {};
    }
}

QVariant ConnectionList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The order must follow the Column enum, whose values index this array.
    static const char* const names[] = {"USERNAME", "HOST_NAME", "USERHOST", "USERTIME"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace core
