/*
 * Keeps one fetched result and answers a Qt view's questions about it: counts, cell contents and
 * headers all come from table_. Replacing the table resets the model, while new titles only
 * announce changed headers. The titles are kept apart from the table, so they survive setTable and
 * are looked up by field name whenever a header is drawn.
 */
#include "platform/fb/ResultTableModel.h"

namespace platform::fb {

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultTableModel::setTable(ResultTable table) {
    // The reset must enclose the swap: views drop their indexes and reread both counts once it
    // ends.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

void ResultTableModel::setTitles(const QHash<QString, QString>& titles) {
    titles_.clear();
    for (auto it = titles.begin(); it != titles.end(); ++it) {
        // Keys differing only in case fall together here, and the one visited last wins.
        titles_.insert(it.key().toUpper(), it.value());
    }
    // Without columns the last section would be -1, so nothing is announced.
    if (table_.columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, table_.columnCount() - 1);
    }
}

bool ResultTableModel::hasTitle(int column) const {
    return column >= 0 && column < table_.columnCount() &&
           titles_.contains(table_.column(column).name.toUpper());
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return table_.text(index.row(), index.column());
    case Qt::EditRole:
        return table_.value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const ColumnType type = table_.column(index.column()).type;
        const bool numeric = type == ColumnType::Integer || type == ColumnType::Number;
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section >= table_.columnCount()) {
            return {};
        }
        const QString name = table_.column(section).name;
        // Falls back to the field name in its own spelling, not the upper-case key.
        return titles_.value(name.toUpper(), name);
    }
    return section + 1;
}

} // namespace platform::fb
