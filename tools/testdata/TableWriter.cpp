/*
 * Fills one database table with generated rows through a single prepared insert. The constructor
 * reads the column types from the engine's system tables, chooses a null marker for each supported
 * type and builds the statement. Values then go by column name into the current row, stage()
 * queues that row, and flush() binds and executes the queued rows in the caller's transaction,
 * leaving the commit to the caller. Columns, parameter names and row values share one index, so
 * their order must stay the same throughout.
 */
#include "testdata/TableWriter.h"

#include "platform/fb/Query.h"

#include <QTime>

#include <limits>
#include <stdexcept>

namespace testdata {

namespace {

// Engine type codes of RDB$FIELDS.RDB$FIELD_TYPE.
constexpr int kSmallint = 7;
constexpr int kInteger = 8;
constexpr int kFloat = 10;
constexpr int kDate = 12;
constexpr int kBigint = 16;
constexpr int kDouble = 27;
constexpr int kChar = 14;
constexpr int kTimestamp = 35;
constexpr int kVarchar = 37;

// Null markers: values no generated row holds. An empty text is null too.
constexpr qint64 kNullInteger = -9;
// The statement spells this number out as -1e300; both must stay equal or NULLIF no longer
// matches.
constexpr double kNullNumber = -1e300;
const QDateTime& nullTimestamp() {
    static const QDateTime marker(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
    return marker;
}

} // namespace

TableWriter::TableWriter(platform::fb::Database& database, platform::fb::Transaction& transaction,
                         QString table, const QStringList& columns)
    : transaction_(transaction), table_(std::move(table)) {
    // The trim is needed because system names are padded with blanks. Columns without a character
    // length fall back to their length in bytes.
    platform::fb::Query describe(database,
                                 "select trim(rf.rdb$field_name), f.rdb$field_type, "
                                 "coalesce(f.rdb$field_scale, 0), "
                                 "coalesce(f.rdb$character_length, f.rdb$field_length) "
                                 "from rdb$relation_fields rf "
                                 "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                 "where rf.rdb$relation_name = :TABLE_NAME");
    describe.setParam("TABLE_NAME", table_.toUpper());
    const platform::fb::ResultTable types = describe.open(&transaction_);

    // The statement text is scanned at every execution, so it is kept short:
    // parameters are named by number and the markers are brief.
    QStringList names;
    QStringList values;
    for (const QString& column : columns) {
        const QString upper = column.toUpper();
        int row = -1;
        for (int r = 0; r < types.rowCount(); ++r) {
            if (types.text(r, 0) == upper) {
                row = r;
            }
        }
        if (row < 0) {
            throw std::logic_error("TableWriter: " + table_.toStdString() + " has no column " +
                                   upper.toStdString());
        }
        const int type = int(types.integer(row, 1));
        const int scale = int(types.integer(row, 2));
        const int length = int(types.integer(row, 3));
        // Taken before the column is appended, so the number equals its index: P0, P1 and so on.
        const QString param = QStringLiteral("P%1").arg(columns_.size());
        Column described;
        described.name = upper.toStdString();
        QString cast;
        QString marker;
        // A scaled field is stored as an integer too: NUMERIC(9,2) has type 8 and scale -2, so it
        // falls through to the next branch and travels as a double.
        if ((type == kSmallint || type == kInteger || type == kBigint) && scale == 0) {
            described.kind = Kind::Integer;
            described.nullMarker = qint64(kNullInteger);
            cast = type == kSmallint  ? QStringLiteral("smallint")
                   : type == kInteger ? QStringLiteral("integer")
                                      : QStringLiteral("bigint");
            marker = QString::number(kNullInteger);
        } else if (type == kSmallint || type == kInteger || type == kBigint || type == kDouble ||
                   type == kFloat) {
            described.kind = Kind::Number;
            described.nullMarker = kNullNumber;
            cast = QStringLiteral("double precision");
            marker = QStringLiteral("-1e300");
        } else if (type == kChar || type == kVarchar) {
            described.kind = Kind::Text;
            described.nullMarker = QStringLiteral("");
            cast = QStringLiteral("varchar(%1)").arg(std::max(1, length));
            marker = QStringLiteral("''");
        } else if (type == kTimestamp || type == kDate) {
            described.kind = Kind::Timestamp;
            described.nullMarker = nullTimestamp();
            // In dialect 1 the keyword DATE names the type that also holds a time of day.
            cast = type == kTimestamp ? QStringLiteral("date") : QStringLiteral("timestamp");
            marker = QStringLiteral("'1.1.1800'");
        }
        if (described.kind == Kind::Other) {
            values << QLatin1Char(':') + param; // bound as the layer binds it; never null here
        } else {
            // A VARCHAR(40) at index 2 becomes nullif(cast(:P2 as varchar(40)),'').
            values << QStringLiteral("nullif(cast(:%1 as %2),%3)").arg(param, cast, marker);
        }
        names << upper;
        paramNames_ << param;
        columns_.push_back(std::move(described));
    }
    // Indexed only after the loop: the keys are views into the names inside columns_, and a
    // growing vector would move those strings. columns_ must not change from here on.
    for (int i = 0; i < int(columns_.size()); ++i) {
        columnIndex_.emplace(columns_[i].name, i);
    }
    insert_ = std::make_unique<platform::fb::Query>(
        database, QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table_, names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    current_.resize(columns_.size());
}

// Defined here because the header only declares Query, and unique_ptr needs the complete type to
// delete it.
TableWriter::~TableWriter() = default;

// The match is case-sensitive against upper-case names, so callers must pass the column in
// capitals.
int TableWriter::indexOf(std::string_view column) const {
    const auto found = columnIndex_.find(column);
    if (found == columnIndex_.end()) {
        throw std::logic_error("TableWriter: no column " + std::string(column) + " in the row of " +
                               table_.toStdString());
    }
    return found->second;
}

void TableWriter::set(std::string_view column, const QString& value) {
    current_[indexOf(column)] = value;
}

void TableWriter::set(std::string_view column, int value) {
    current_[indexOf(column)] = value;
}

void TableWriter::set(std::string_view column, qint64 value) {
    current_[indexOf(column)] = value;
}

void TableWriter::set(std::string_view column, double value) {
    current_[indexOf(column)] = value;
}

void TableWriter::set(std::string_view column, QDate value) {
    current_[indexOf(column)] =
        value.isValid() ? QVariant(QDateTime(value, QTime(0, 0), Qt::UTC)) : QVariant();
}

// Keeps the clock reading and only relabels it as UTC: 14:30 local time is stored as 14:30, not
// shifted.
void TableWriter::set(std::string_view column, const QDateTime& value) {
    current_[indexOf(column)] =
        value.isValid() ? QVariant(QDateTime(value.date(), value.time(), Qt::UTC)) : QVariant();
}

// 12345 kopecks become 123.45.
void TableWriter::set(std::string_view column, Kopecks money) {
    current_[indexOf(column)] = double(money.value) / 100.0;
}

void TableWriter::setText(std::string_view column, const QString& value) {
    current_[indexOf(column)] = value.isEmpty() ? QVariant() : QVariant(value);
}

// The next row starts from a fresh vector of nulls, so no value carries over from the row just
// queued.
void TableWriter::stage() {
    staged_.push_back(std::move(current_));
    current_ = std::vector<QVariant>(columns_.size());
}

// Converts to the column's kind whatever overload set the value, so that a parameter keeps one
// type from row to row; an int set into a Number column goes out as a double.
QVariant TableWriter::bound(const Column& column, const QVariant& value) const {
    if (value.isNull()) {
        return column.nullMarker;
    }
    switch (column.kind) {
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Number:
        return value.toDouble();
    case Kind::Text:
        return value.toString();
    case Kind::Timestamp:
        if (value.userType() == QMetaType::QDateTime) {
            return value;
        }
        // A date of local time would consult the time zone files for every
        // value, which costs more than the insert.
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case Kind::Other:
        break;
    }
    return value;
}

void TableWriter::flush() {
    for (const std::vector<QVariant>& row : staged_) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            insert_->setParam(paramNames_[qsizetype(i)], bound(columns_[i], row[i]));
        }
        insert_->exec(&transaction_);
        ++written_;
    }
    // Reached only when every insert succeeded; if one throws, the queue is left as it was.
    staged_.clear();
}

} // namespace testdata
