/*
 * Presents a TextGrid to Qt views as a flat table without editing; the grid is held by reference,
 * so it must outlive the model.
 */
#include "analysis/grid/TextGridModel.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

namespace analysis {

TextGridModel::TextGridModel(TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

void TextGridModel::refresh() {
    // A full reset makes attached views reread the size and the cells; they also lose their
    // selection and current index.
    beginResetModel();
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.rowCount();
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const bool fixed = index.row() < grid_.fixedRows() || index.column() < grid_.fixedCols();
    switch (role) {
    case Qt::DisplayRole:
        // Qt's index names the row first, while the grid takes the column first.
        return grid_.cell(index.column(), index.row());
    case Qt::BackgroundRole:
        return fixed ? QVariant(QPalette().brush(QPalette::Button)) : QVariant();
    case Qt::FontRole:
        if (index.row() < grid_.fixedRows()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

} // namespace analysis
