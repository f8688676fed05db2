/*
 * Shows a book's rows as a flat Qt table whose columns are field names. Nothing is copied here:
 * each read looks the field up in the book's table and turns dates and amounts into display text,
 * so repointing a column only changes which name the next read uses. Resets of the book's data
 * source are passed on to the views.
 */
#include "refbooks/kit/FieldColumnsModel.h"

#include "platform/widgets/NumberText.h"
#include "refbooks/kit/BookTable.h"

namespace refbooks {

FieldColumnsModel::FieldColumnsModel(BookTable& book, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), book_(book), columns_(std::move(columns)) {
    auto* source = book.dataSource();
    // Qt needs the two halves of a reset paired around the change, so both are forwarded; the
    // views then drop their old indexes.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

void FieldColumnsModel::setField(int column, const QString& field) {
    columns_[column].field = field;
    // Only the cells are announced as changed; the column keeps its caption.
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int FieldColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : book_.rowCount();
}

int FieldColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant FieldColumnsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const auto& table = book_.table();
    const int column = table.columnIndex(columns_.at(index.column()).field);
    // A field the table does not have gives an empty cell, just as a null does.
    if (column < 0 || table.isNull(index.row(), column)) {
        return {};
    }
    const QVariant value = table.value(index.row(), column);
    // Only the display role becomes text: 5 March 2024 shows as 05.03.2024, while the edit role
    // still returns the QDateTime.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    }
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::Double) {
        // Costs in roubles and kopecks.
        return platform::widgets::moneyText(value.toDouble());
    }
    return value;
}

QVariant FieldColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns_.size()) {
        return columns_.at(section).caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace refbooks
