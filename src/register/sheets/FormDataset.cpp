/*
 * Keeps a fetched query result in memory with one current row, and reads its columns and a set of
 * calculated fields through one common index. Opening replaces the table, blanks the calculated
 * values and moves to the first row, so calculated values must be set after setTable. Reading
 * outside the rows, or with no current row, gives an empty value.
 */
#include "register/sheets/FormDataset.h"

#include "register/kit/ReestrModel.h"

#include <QDateTime>
#include <QSet>

namespace reg {
namespace {

// The names the data-aware fields give to a result's columns.
QStringList uniqueNames(const platform::fb::ResultTable& table) {
    QStringList names;
    QSet<QString> taken;
    for (const platform::fb::ColumnInfo& column : table.columns()) {
        QString name = column.name.toUpper();
        // Tries suffixes until one is free, so a real column is never shadowed: NAME_1, NAME, NAME
        // becomes NAME_1, NAME, NAME_2.
        for (int n = 1; taken.contains(name); ++n) {
            name = column.name.toUpper() + QLatin1Char('_') + QString::number(n);
        }
        taken.insert(name);
        names << name;
    }
    return names;
}

platform::fb::ResultTable withUniqueNames(platform::fb::ResultTable table) {
    const QStringList names = uniqueNames(table);
    bool renamed = false;
    QList<platform::fb::ColumnInfo> columns = table.columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Names differing only in case are left alone, so a table without duplicates is returned
        // as it came and not copied cell by cell.
        if (columns[i].name.compare(names.at(i), Qt::CaseInsensitive) != 0) {
            columns[i].name = names.at(i);
            renamed = true;
        }
    }
    if (!renamed) {
        return table;
    }
    platform::fb::ResultTable copy(columns);
    for (int row = 0; row < table.rowCount(); ++row) {
        copy.appendRow();
        for (int column = 0; column < columns.size(); ++column) {
            if (table.isNull(row, column)) {
                copy.setNull(column);
            } else {
                copy.setValue(column, table.value(row, column));
            }
        }
    }
    return copy;
}

} // namespace

FormDataset::FormDataset(QStringList calculatedFields)
    : calculatedFields_(std::move(calculatedFields)) {}

void FormDataset::setTable(platform::fb::ResultTable table) {
    table_ = withUniqueNames(std::move(table));
    // One list per row, each value starting invalid, which reads as null.
    calculated_.assign(static_cast<size_t>(table_.rowCount()),
                       QVariantList(calculatedFields_.size()));
    open_ = true;
    current_ = table_.rowCount() > 0 ? 0 : -1;
}

void FormDataset::close() {
    table_ = {};
    calculated_.clear();
    open_ = false;
    current_ = -1;
}

void FormDataset::setCalculated(int row, const QString& field, const QVariant& value) {
    // Calculated fields are numbered after the table's columns: with 30 columns the second one has
    // index 31, giving i = 1. A real column or an unknown name gives a negative i, and the value
    // is silently dropped.
    const int i = fieldIndex(field) - table_.columnCount();
    if (i >= 0 && i < calculatedFields_.size() && row >= 0 &&
        static_cast<size_t>(row) < calculated_.size()) {
        calculated_[static_cast<size_t>(row)][i] = value;
    }
}

void FormDataset::setCurrent(int row) {
    if (count() == 0) {
        current_ = -1;
        return;
    }
    current_ = std::clamp(row, 0, count() - 1);
}

bool FormDataset::next() {
    if (current_ < 0 || current_ + 1 >= count()) {
        return false;
    }
    ++current_;
    return true;
}

bool FormDataset::prior() {
    if (current_ <= 0) {
        return false;
    }
    --current_;
    return true;
}

int FormDataset::fieldIndex(const QString& name) const {
    // Table columns are searched first, so a column hides a calculated field of the same name.
    const int column = table_.columnIndex(name);
    if (column >= 0) {
        return column;
    }
    for (int i = 0; i < calculatedFields_.size(); ++i) {
        if (calculatedFields_.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return table_.columnCount() + i;
        }
    }
    // The columns of a closed dataset are unknown until it opens.
    return -1;
}

QVariant FormDataset::value(int row, int field) const {
    if (row < 0 || row >= count() || field < 0) {
        return {};
    }
    if (field < table_.columnCount()) {
        return table_.isNull(row, field) ? QVariant() : asDate(table_.value(row, field));
    }
    const QVariant& v = calculated_[static_cast<size_t>(row)].value(field - table_.columnCount());
    return v.isNull() ? QVariant() : v;
}

QString FormDataset::text(int row, int field) const {
    if (row < 0 || row >= count() || field < 0) {
        return {};
    }
    if (field < table_.columnCount()) {
        return table_.text(row, field);
    }
    return value(row, field).toString();
}

QVariant FormDataset::field(const QString& name) const {
    // With no rows current_ is -1, which value() answers with an invalid QVariant.
    return value(current_, fieldIndex(name));
}

QString FormDataset::text(const QString& name) const {
    return text(current_, fieldIndex(name));
}

// A null reads as 0; use isNull where the two must differ.
qint64 FormDataset::integer(const QString& name) const {
    const QVariant v = field(name);
    return v.isValid() ? v.toLongLong() : 0;
}

} // namespace reg
