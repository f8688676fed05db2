/*
 * Each cell is held as a null flag plus one entry in the list that fits its column's type, with
 * dates, times and booleans sharing the integer list. Building goes row by row: appendRow adds a
 * null placeholder to every column, then the setters overwrite that last row. The readers test the
 * null flag first, then pick the list by column type and convert where the requested type differs.
 * Overloads that take a column name resolve it to an index and call the index version.
 */
#include "platform/fb/ResultTable.h"

#include "platform/fb/EngineError.h"

namespace platform::fb {
namespace {

// 86,400,000 milliseconds a day times 10 ticks each.
constexpr qint64 kTicksPerDay = 864000000; // 100-microsecond ticks
constexpr qint64 kTicksPerMs = 10;
// Julian day of 17 November 1858, the engine's day 0.
constexpr qint64 kEpochJulianDay = 2400001;

} // namespace

// columns_ is declared before storage_, so it is filled first. The storage must be sized from the
// member, because the parameter has already been moved from.
ResultTable::ResultTable(QList<ColumnInfo> columns)
    : columns_(std::move(columns)), storage_(columns_.size()) {}

// A linear scan in which the first match wins when two columns share a name. Loops over many rows
// do better to look the index up once.
int ResultTable::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int ResultTable::requireColumn(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0) {
        throw EngineError::ofOwn(QStringLiteral("Field '%1' not found").arg(name), -206);
    }
    return index;
}

bool ResultTable::isNull(int row, int column) const {
    return storage_.at(column).nulls.at(row);
}

// Whole days and the time of day are counted separately. 19 November 1858 06:00 is 2 days and
// 21,600,000 ms, giving 2 * 864000000 + 216000000 = 1944000000.
qint64 ResultTable::ticksOf(const QDateTime& value) {
    const qint64 days = value.date().toJulianDay() - kEpochJulianDay;
    return days * kTicksPerDay + qint64(value.time().msecsSinceStartOfDay()) * kTicksPerMs;
}

// Reverses ticksOf: 1944000000 gives day 2 and a remainder of 216000000 ticks, which is 06:00.
// Dividing by kTicksPerMs drops the part below a millisecond, so code that needs the exact value
// must use ticks.
QDateTime ResultTable::dateTimeOf(qint64 ticks) {
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + ticks / kTicksPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((ticks % kTicksPerDay) / kTicksPerMs));
    return QDateTime(date, time);
}

QVariant ResultTable::value(int row, int column) const {
    const Storage& s = storage_.at(column);
    if (s.nulls.at(row)) {
        return {};
    }
    // The type decides which list has an entry for this row; the other lists of the column stay
    // empty, so reading one of them would be out of range.
    switch (columns_.at(column).type) {
    case ColumnType::Integer:
        return QVariant::fromValue<qlonglong>(s.integers[row]);
    case ColumnType::Number:
        return s.numbers[row];
    case ColumnType::Text:
        return s.texts[row];
    case ColumnType::Timestamp:
        return dateTimeOf(s.integers[row]);
    case ColumnType::Date:
        return dateTimeOf(s.integers[row]).date();
    case ColumnType::Time:
        return QTime::fromMSecsSinceStartOfDay(int(s.integers[row] / kTicksPerMs));
    case ColumnType::Boolean:
        return s.integers[row] != 0;
    case ColumnType::Bytes:
        return s.bytes[row];
    }
    return {};
}

QVariant ResultTable::value(int row, const QString& column) const {
    return value(row, requireColumn(column));
}

QString ResultTable::text(int row, int column) const {
    if (isNull(row, column)) {
        return {};
    }
    switch (columns_.at(column).type) {
    case ColumnType::Text:
        return storage_[column].texts[row];
    case ColumnType::Number: {
        const double v = storage_[column].numbers[row];
        const int scale = columns_.at(column).scale;
        // A scaled column keeps its trailing zeros, so 12.5 with scale 2 reads "12.50". Without a
        // scale, up to 15 significant digits are shown and 12.5 stays "12.5".
        return scale > 0 ? QString::number(v, 'f', scale) : QString::number(v, 'g', 15);
    }
    case ColumnType::Timestamp: {
        const QDateTime dt = dateTime(row, column);
        // Midnight counts as having no time part, so a timestamp exactly at 00:00 prints as a bare
        // date.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case ColumnType::Date:
        return date(row, column).toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value(row, column).toString();
    }
}

QString ResultTable::text(int row, const QString& column) const {
    return text(row, requireColumn(column));
}

qint64 ResultTable::integer(int row, int column) const {
    if (isNull(row, column)) {
        return 0;
    }
    switch (columns_.at(column).type) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return storage_[column].integers[row];
    case ColumnType::Number:
        // Rounds to the nearest whole number instead of truncating: 2.6 gives 3.
        return qRound64(storage_[column].numbers[row]);
    default:
        return value(row, column).toLongLong();
    }
}

qint64 ResultTable::integer(int row, const QString& column) const {
    return integer(row, requireColumn(column));
}

double ResultTable::number(int row, int column) const {
    if (isNull(row, column)) {
        return 0.0;
    }
    switch (columns_.at(column).type) {
    case ColumnType::Number:
        return storage_[column].numbers[row];
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return double(storage_[column].integers[row]);
    default:
        return value(row, column).toDouble();
    }
}

double ResultTable::number(int row, const QString& column) const {
    return number(row, requireColumn(column));
}

QDateTime ResultTable::dateTime(int row, int column) const {
    if (isNull(row, column)) {
        return {};
    }
    const ColumnType type = columns_.at(column).type;
    if (type == ColumnType::Timestamp || type == ColumnType::Date) {
        return dateTimeOf(storage_[column].integers[row]);
    }
    return value(row, column).toDateTime();
}

QDate ResultTable::date(int row, int column) const {
    // Straight from the day number: a QDateTime would look up the local time
    // zone for every value, which costs more than reading a long result.
    if (!isNull(row, column)) {
        const ColumnType type = columns_.at(column).type;
        if (type == ColumnType::Timestamp || type == ColumnType::Date) {
            return QDate::fromJulianDay(kEpochJulianDay +
                                        storage_[column].integers[row] / kTicksPerDay);
        }
    }
    // Nulls also arrive here, and dateTime turns them into an invalid date.
    return dateTime(row, column).date();
}

QDate ResultTable::date(int row, const QString& column) const {
    return date(row, requireColumn(column));
}

qint64 ResultTable::ticks(int row, int column) const {
    if (isNull(row, column)) {
        return 0;
    }
    switch (columns_.at(column).type) {
    case ColumnType::Timestamp:
    case ColumnType::Date:
    case ColumnType::Time:
        return storage_[column].integers[row];
    default:
        return 0;
    }
}

// Every column grows by one flag and one value, which keeps row numbers aligned across columns
// even when a setter is never called. Such a cell stays null.
void ResultTable::appendRow() {
    for (int c = 0; c < columns_.size(); ++c) {
        Storage& s = storage_[c];
        s.nulls.push_back(true);
        switch (columns_.at(c).type) {
        case ColumnType::Number:
            s.numbers.push_back(0.0);
            break;
        case ColumnType::Text:
            s.texts.emplace_back();
            break;
        case ColumnType::Bytes:
            s.bytes.emplace_back();
            break;
        default:
            s.integers.push_back(0);
            break;
        }
    }
    ++rowCount_;
}

// Only the flag changes. The old value remains in its list, unseen because the readers check the
// flag first.
void ResultTable::setNull(int column) {
    storage_[column].nulls.back() = true;
}

// This and the other typed setters write to the last row through back(), so appendRow must have
// been called before.
void ResultTable::setInteger(int column, qint64 value) {
    Storage& s = storage_[column];
    s.nulls.back() = false;
    // A Number column has no integer entries, so the value has to go into the doubles.
    if (columns_.at(column).type == ColumnType::Number) {
        s.numbers.back() = double(value);
    } else {
        s.integers.back() = value;
    }
}

// No type check here: the column must be a Number column, since only those have entries in this
// list. setText and setBytes likewise need Text and Bytes columns.
void ResultTable::setNumber(int column, double value) {
    Storage& s = storage_[column];
    s.nulls.back() = false;
    s.numbers.back() = value;
}

void ResultTable::setText(int column, QString value) {
    Storage& s = storage_[column];
    s.nulls.back() = false;
    s.texts.back() = std::move(value);
}

void ResultTable::setBytes(int column, QByteArray value) {
    Storage& s = storage_[column];
    s.nulls.back() = false;
    s.bytes.back() = std::move(value);
}

void ResultTable::setTicks(int column, qint64 ticks) {
    Storage& s = storage_[column];
    s.nulls.back() = false;
    s.integers.back() = ticks;
}

// rowCount_ - 1 is the row most recently appended.
void ResultTable::setValue(int column, const QVariant& value) {
    store(storage_[column], columns_.at(column).type, rowCount_ - 1, value);
}

void ResultTable::setValueAt(int row, int column, const QVariant& value) {
    store(storage_[column], columns_.at(column).type, row, value);
}

// Shared by setValue and setValueAt; the row must already exist, as entries are replaced and never
// added. A value that will not convert to a number is stored as 0 and not as null.
void ResultTable::store(Storage& s, ColumnType type, int row, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        s.nulls[row] = true;
        return;
    }
    s.nulls[row] = false;
    switch (type) {
    case ColumnType::Integer:
        s.integers[row] = value.toLongLong();
        break;
    case ColumnType::Boolean:
        s.integers[row] = value.toBool() ? 1 : 0;
        break;
    case ColumnType::Number:
        s.numbers[row] = value.toDouble();
        break;
    case ColumnType::Text:
        s.texts[row] = value.toString();
        break;
    case ColumnType::Bytes:
        s.bytes[row] = value.toByteArray();
        break;
    case ColumnType::Timestamp:
    case ColumnType::Date:
        // A plain QDate is placed at midnight, giving a whole number of days. A QDateTime keeps
        // its time of day in the ticks even in a Date column, where value and date return just the
        // day.
        s.integers[row] =
            ticksOf(value.userType() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                         : value.toDateTime());
        break;
    case ColumnType::Time:
        s.integers[row] = qint64(value.toTime().msecsSinceStartOfDay()) * kTicksPerMs;
        break;
    }
}

} // namespace platform::fb
