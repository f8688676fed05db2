#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <vector>

namespace platform::fb {

enum class ColumnType {
    Integer,   // SMALLINT, INTEGER, BIGINT without scale
    Number,    // DOUBLE PRECISION, FLOAT, and scaled integers (NUMERIC/DECIMAL)
    Text,      // CHAR, VARCHAR, text BLOBs
    Timestamp, // dialect-1 DATE and TIMESTAMP
    Date,      // dialect-3 DATE
    Time,
    Boolean,
    Bytes, // binary BLOBs and OCTETS text
};

struct ColumnInfo {
    QString name;     // the alias (or field name) as the statement returns it
    QString field;    // the underlying column, empty for expressions
    QString relation; // the table, empty for expressions
    ColumnType type = ColumnType::Text;
    int scale = 0;  // decimals of a NUMERIC/DECIMAL column
    int length = 0; // characters of a text column
};

// The rows of a result, fetched whole and stored column by column in their
// own types. Timestamps come back as QDateTime in local time without a zone.
// CHAR values lose their trailing blanks (VARCHAR values are kept as stored).
class ResultTable {
public:
    ResultTable() = default;
    explicit ResultTable(QList<ColumnInfo> columns);

    int rowCount() const { return rowCount_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const ColumnInfo& column(int index) const { return columns_.at(index); }
    const QList<ColumnInfo>& columns() const { return columns_; }
    // Case-insensitive; -1 when absent.
    int columnIndex(const QString& name) const;
    // Like columnIndex, but throws EngineError when absent.
    int requireColumn(const QString& name) const;

    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // Conversions in the way a data-aware field reads them: null gives 0 / "" / invalid.
    QString text(int row, int column) const;
    QString text(int row, const QString& column) const;
    qint64 integer(int row, int column) const;
    qint64 integer(int row, const QString& column) const;
    double number(int row, int column) const;
    double number(int row, const QString& column) const;
    QDateTime dateTime(int row, int column) const;
    QDate date(int row, int column) const;
    QDate date(int row, const QString& column) const;
    // A timestamp, date or time as stored: ticks of 100 microseconds since
    // the engine's epoch (see setTicks), without a round trip through the
    // local time zone; 0 for null and for columns of other types.
    qint64 ticks(int row, int column) const;

    // Building (the fetch, and callers that assemble tables of their own).
    void appendRow();
    void setNull(int column);
    void setInteger(int column, qint64 value);
    void setNumber(int column, double value);
    void setText(int column, QString value);
    void setBytes(int column, QByteArray value);
    // Ticks of 100 microseconds since 17 November 1858 (the engine's own epoch).
    void setTicks(int column, qint64 ticks);
    // Sets a value of any type on the last row, converting to the column's type.
    void setValue(int column, const QVariant& value);
    // Gives a column another name, for the names a statement cannot give
    // itself (no alias may be a reserved word such as COUNT).
    void renameColumn(int column, const QString& name) { columns_[column].name = name; }
    // Changes a stored value (grids that edit in place).
    void setValueAt(int row, int column, const QVariant& value);

    static qint64 ticksOf(const QDateTime& value);
    static QDateTime dateTimeOf(qint64 ticks);

private:
    // Qt's lists, not std::vector: they know a QString may be moved as
    // plain bytes and grow by reallocating in place, where a vector moves a
    // long result's strings one by one on every growth.
    struct Storage {
        QList<qint64> integers; // Integer, Timestamp, Date, Time, Boolean
        QList<double> numbers;
        QList<QString> texts;
        QList<QByteArray> bytes;
        QList<bool> nulls;
    };
    void store(Storage& storage, ColumnType type, int row, const QVariant& value);

    QList<ColumnInfo> columns_;
    std::vector<Storage> storage_;
    int rowCount_ = 0;
};

} // namespace platform::fb
