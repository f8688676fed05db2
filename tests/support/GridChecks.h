#pragma once

#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>

namespace testsupport {

// Every visible column of a grid shows its caption and its widest value
// whole (within the grid's cap), and its caption is a title, not a field
// name.
inline void expectColumnsWhole(const platform::widgets::DataGrid& grid, const char* what) {
    QApplication::processEvents(); // fits wait for a loading pass to end
    const QTableView& view = *grid.view();
    const QAbstractItemModel& model = *view.model();
    const int cap = view.fontMetrics().averageCharWidth() * 50;
    static const QRegularExpression fieldName(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
    for (int column = 0; column < model.columnCount(); ++column) {
        if (view.isColumnHidden(column)) {
            continue;
        }
        const QString title = model.headerData(column, Qt::Horizontal).toString();
        EXPECT_FALSE(fieldName.match(title).hasMatch())
            << what << ": caption " << title.toStdString();
        int widest = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, column);
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view.font());
            widest = std::max(widest, metrics.horizontalAdvance(index.data().toString()));
        }
        EXPECT_GE(view.columnWidth(column), std::min(widest, cap))
            << what << ": column " << title.toStdString();
        EXPECT_GE(view.columnWidth(column), view.horizontalHeader()->sectionSizeHint(column))
            << what << ": caption of " << title.toStdString();
    }
}

} // namespace testsupport
