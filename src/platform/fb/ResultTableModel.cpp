#include "platform/fb/ResultTableModel.h"

namespace platform::fb {

ResultTableModel::ResultTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultTableModel::setTable(ResultTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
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
        return section < table_.columnCount() ? table_.column(section).name : QVariant();
    }
    return section + 1;
}

} // namespace platform::fb
