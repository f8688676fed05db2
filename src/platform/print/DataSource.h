#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace platform::print {

// The rows a band is repeated over. Reports only read through it, so query
// results and rows assembled in memory print the same way.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    // Case-insensitive; -1 when the source has no such field.
    virtual int fieldIndex(const QString& name) const = 0;
    // A null value is an invalid QVariant.
    virtual QVariant value(int row, int field) const = 0;
    // The text a data-aware control shows for the value.
    virtual QString text(int row, int field) const;
};

// How values read as text when nobody asked for a format: dates in the short
// date format, a midnight time stamp as its date, null as empty text.
QString displayText(const QVariant& value);

// One row of a source, as the elements of a band see it. A record without a
// row (an empty source, a report without data) reads every field as null, but
// a field the source does not have is still an error.
class Record {
public:
    Record() = default;
    Record(const DataSource* source, int row) : source_(source), row_(row) {}

    bool isValid() const;
    const DataSource* source() const { return source_; }
    int row() const { return row_; }

    QVariant value(const QString& field) const;
    QString text(const QString& field) const;

private:
    // Throws PrintError when the source lacks the field.
    int requireField(const QString& field) const;

    const DataSource* source_ = nullptr;
    int row_ = -1;
};

// Decides per record whether something prints.
using Predicate = std::function<bool(const Record&)>;

// Rows held in memory, for prints whose rows are computed rather than read.
class MemorySource final : public DataSource {
public:
    explicit MemorySource(QStringList fields);

    // Values in field order; missing trailing values are null.
    MemorySource& addRow(QVariantList values);

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
};

// One row of another source, standing alone: the current row of a list that
// a single-record print shows.
class SingleRowSource final : public DataSource {
public:
    SingleRowSource(const DataSource& source, int row) : source_(source), row_(row) {}

    int rowCount() const override;
    int fieldIndex(const QString& name) const override { return source_.fieldIndex(name); }
    QVariant value(int, int field) const override { return source_.value(row_, field); }
    QString text(int, int field) const override { return source_.text(row_, field); }

private:
    const DataSource& source_;
    int row_;
};

} // namespace platform::print
