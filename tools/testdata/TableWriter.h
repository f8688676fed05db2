#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::fb {
class Database;
class Query;
class Transaction;
} // namespace platform::fb

namespace testdata {

// Money as whole kopecks, so that sums add up exactly before they reach the
// database (where NUMERIC(15,2) of dialect 1 is a double).
struct Kopecks {
    qint64 value = 0;
};

// Inserts rows into one table through one prepared statement executed again
// and again. Rows are staged and written by flush(), so a caller can finish
// a parent row after its children and still write the parent first.
//
// The layer lays out a statement's input anew whenever a parameter turns
// null or back, which costs more than the insert itself. So no parameter is
// ever null: each is cast to its column's type and compared with a marker
// that stands for null (NULLIF), and every value travels in the column's
// own kind. The markers are values the generator never writes: -9 for
// integers, -1e300 for other numbers, an empty text, and 1 January 1800.
class TableWriter {
public:
    TableWriter(platform::fb::Database& database, platform::fb::Transaction& transaction,
                QString table, const QStringList& columns);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Values of the row being built; columns not set are null. An unknown
    // column name is a programming error (std::logic_error).
    void set(std::string_view column, const QString& value);
    void set(std::string_view column, int value);
    void set(std::string_view column, qint64 value);
    void set(std::string_view column, double value);
    void set(std::string_view column, QDate value);
    void set(std::string_view column, const QDateTime& value);
    void set(std::string_view column, Kopecks money);
    // Null when the text is empty.
    void setText(std::string_view column, const QString& value);

    // Ends the row being built and queues it.
    void stage();
    // Writes the queued rows in their order.
    void flush();

    const QString& table() const { return table_; }
    qint64 rowsWritten() const { return written_; }

private:
    // How a column's values travel.
    enum class Kind { Integer, Number, Text, Timestamp, Other };
    struct Column {
        std::string name;
        Kind kind = Kind::Other;
        QVariant nullMarker; // sent in place of null
    };
    int indexOf(std::string_view column) const;
    QVariant bound(const Column& column, const QVariant& value) const;

    platform::fb::Transaction& transaction_;
    QString table_;
    QStringList paramNames_;
    std::vector<Column> columns_;
    std::unordered_map<std::string_view, int> columnIndex_;
    std::vector<QVariant> current_;
    std::vector<std::vector<QVariant>> staged_;
    std::unique_ptr<platform::fb::Query> insert_;
    qint64 written_ = 0;
};

} // namespace testdata
