/*
 * Fills a table through a callback that stages its rows, then flushes the writer and adds the row
 * count to a map the caller owns.
 */
#pragma once

#include "testdata/TableWriter.h"

#include <QStringList>

#include <functional>
#include <map>

namespace testdata {

// Writes whole small tables of the books and counts their rows.
class BookSink {
public:
    BookSink(platform::fb::Database& database, platform::fb::Transaction& transaction,
             std::map<QString, qint64>& rows)
        : database_(database), transaction_(transaction), rows_(rows) {}

    // The count is added, so a table filled in two calls sums both.
    void table(const QString& name, const QStringList& columns,
               const std::function<void(TableWriter&)>& fill) {
        TableWriter writer(database_, transaction_, name, columns);
        fill(writer);
        writer.flush();
        rows_[name] += writer.rowsWritten();
    }

    platform::fb::Database& database() { return database_; }
    platform::fb::Transaction& transaction() { return transaction_; }

private:
    // Held by reference: all three must outlive the sink, which itself never commits.
    platform::fb::Database& database_;
    platform::fb::Transaction& transaction_;
    std::map<QString, qint64>& rows_;
};

} // namespace testdata
