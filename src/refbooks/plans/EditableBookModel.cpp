/*
 * Lays typed values over the fetched rows of a book so that a grid can edit them without touching
 * the book. Edits are kept per row number in maps with upper-case field names, and reading a cell
 * merges them over the fetched values. Appended rows are numbered straight after the fetched ones.
 * Both setData and direct callers go through setValue, which repaints the row and announces its
 * first edit. When the book is reset or its data changes, the edits and appended rows are
 * discarded.
 */
#include "refbooks/plans/EditableBookModel.h"

#include "platform/widgets/NumberText.h"
#include "refbooks/kit/BookTable.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace refbooks {

EditableBookModel::EditableBookModel(BookTable& book, QList<EditColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), book_(book), columns_(std::move(columns)) {
    // A reopened book drops whatever was typed into its old rows.
    QAbstractItemModel* source = book_.dataSource();
    connect(source, &QAbstractItemModel::modelReset, this, &EditableBookModel::reset);
    // Edits are tied to row numbers alone, so after a change in the source they could land on the
    // wrong record.
    connect(source, &QAbstractItemModel::dataChanged, this, &EditableBookModel::reset);
}

void EditableBookModel::reset() {
    beginResetModel();
    edits_.clear();
    added_ = 0;
    endResetModel();
}

// Returns -1 for a field that has no column; check it before using the result as an index.
int EditableBookModel::columnOf(const QString& field) const {
    for (int column = 0; column < columns_.size(); ++column) {
        if (columns_.at(column).field.compare(field, Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    return -1;
}

int EditableBookModel::fetchedRows() const {
    // Not isOpen(): the book reports its new rows before it calls itself open.
    return book_.rowCount();
}

QVariantMap EditableBookModel::fetchedValues(int row) const {
    QVariantMap values;
    if (row >= 0 && row < fetchedRows()) {
        const auto& table = book_.table();
        for (int column = 0; column < table.columnCount(); ++column) {
            // Names are upper-cased here and in setValue alike. With mixed case a typed value
            // would sit beside the fetched one instead of replacing it.
            values.insert(table.column(column).name.toUpper(), table.value(row, column));
        }
    }
    return values;
}

QVariantMap EditableBookModel::rowValues(int row) const {
    QVariantMap values = fetchedValues(row);
    const QVariantMap typed = edits_.value(row);
    // A cleared cell is present in the map as a null value, so it hides the fetched value too.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        values.insert(it.key(), it.value());
    }
    return values;
}

int EditableBookModel::appendRow() {
    // Rows count from zero: with 10 fetched and 2 already added, the new row is number 12.
    const int row = fetchedRows() + added_;
    beginInsertRows({}, row, row);
    ++added_;
    // The empty entry makes isModified() true for the new row at once, while editStarted still
    // waits for its first value.
    edits_.insert(row, {});
    endInsertRows();
    return row;
}

void EditableBookModel::cancel(int row) {
    if (isNew(row)) {
        // A view that reacts to the removal (its current row moves) may call
        // back here for the same row: that row is already on its way out.
        if (row >= rowCount() || removing_) {
            return;
        }
        // Set before beginRemoveRows, because views may already react to that call.
        removing_ = true;
        beginRemoveRows({}, row, row);
        edits_.remove(row);
        // Rows added after it move up by one.
        QHash<int, QVariantMap> moved;
        // Keys must follow the row numbers. With 10 fetched rows and added rows 10, 11 and 12,
        // cancelling 11 turns key 12 into 11 and leaves the lower keys alone.
        for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
            moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
        }
        edits_ = moved;
        --added_;
        endRemoveRows();
        removing_ = false;
        return;
    }
    // A fetched row stays in place and shows its fetched values again; it is repainted only if it
    // had an entry.
    if (edits_.remove(row) > 0) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void EditableBookModel::setValue(int row, const QString& field, const QVariant& value) {
    // Must be worked out before the insert below. An appended row has an entry, but an empty one,
    // so it counts as untouched.
    const bool first = !edits_.contains(row) || edits_.value(row).isEmpty();
    edits_[row].insert(field.toUpper(), value);
    // The whole row is repainted because a calculated column may depend on the changed field.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (first) {
        emit editStarted(row);
    }
}

void EditableBookModel::setCaption(int column, const QString& caption) {
    columns_[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int EditableBookModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fetchedRows() + added_;
}

int EditableBookModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant EditableBookModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const EditColumn& column = columns_.at(index.column());
    const QVariantMap row = rowValues(index.row());
    // An edited lookup column shows its name but edits its key.
    const bool shown = column.show && (role == Qt::DisplayRole || !column.editable);
    QVariant value = shown ? column.show(row) : row.value(column.field.toUpper());
    // Formatting is for display alone; the edit role gets the value with its type. A date with
    // time is shown without the time.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDate) {
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::Double) {
        return platform::widgets::moneyText(value.toDouble());
    }
    return value;
}

bool EditableBookModel::isWholeField(const QString& field) const {
    const auto& table = book_.table();
    const int column = table.columnIndex(field);
    return column >= 0 && table.column(column).type == platform::fb::ColumnType::Integer;
}

bool EditableBookModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // Text that is neither a date nor a number stays exactly as typed, since only the copy used
    // for parsing is trimmed.
    QVariant stored = value;
    if (value.typeId() == QMetaType::QString) {
        // Numbers are typed with either separator; an empty cell is null.
        const QString text = value.toString().trimmed();
        const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (text.isEmpty()) {
            stored = QVariant();
        } else if (date.isValid()) {
            stored = date;
        } else {
            if (const auto number = platform::widgets::typedNumber(text)) {
                stored = *number;
                // A count typed into a whole-number field stays a count.
                if (isWholeField(columns_.at(index.column()).field) &&
                    std::trunc(*number) == *number) {
                    // In a whole-number field 12 is stored as an integer, while 12.5 fails the
                    // test above and stays a double.
                    stored = static_cast<qint64>(*number);
                }
            }
        }
    }
    setValue(index.row(), columns_.at(index.column()).field, stored);
    return true;
}

Qt::ItemFlags EditableBookModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && columns_.at(index.column()).editable) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant EditableBookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size()) {
        return columns_.at(section).caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace refbooks
