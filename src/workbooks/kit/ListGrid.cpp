/*
 * Shows a shared list in a grid through a proxy model that changes only the column titles; rows
 * and values pass through as they are. ShowListColumns puts the model in place, and
 * FollowSharedList then ties the two current rows together. The connections and the cell styler
 * keep a reference to the list, so the list must outlive their use.
 */
#include "workbooks/kit/ListGrid.h"

#include "core/data/ZrDBaseLookups.h"
#include "platform/widgets/DataGrid.h"

#include <QColor>
#include <QIdentityProxyModel>

namespace workbooks {

namespace {

class ColumnTitles : public QIdentityProxyModel {
public:
    ColumnTitles(QList<ListColumn> columns, QObject* parent)
        : QIdentityProxyModel(parent), columns_(std::move(columns)) {}

    // Asks the source model for the field name, because this proxy's own header already gives the
    // translated title. Null means the column is not among those to show.
    const ListColumn* columnOf(int section) const {
        const QString field =
            sourceModel()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        for (const ListColumn& column : columns_) {
            if (field.compare(column.first, Qt::CaseInsensitive) == 0) {
                return &column;
            }
        }
        return nullptr;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (const ListColumn* column = columnOf(section)) {
                return column->second;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QList<ListColumn> columns_;
};

} // namespace

void ShowListColumns(platform::widgets::DataGrid* grid, core::SharedList& list,
                     const QList<ListColumn>& columns, QObject* owner) {
    auto* titles = new ColumnTitles(columns, owner);
    // The proxy is a child of `owner` and lives as long as it does; the grid is only given the
    // pointer.
    titles->setSourceModel(list.dataSource());
    grid->setModel(titles);
    // Columns are hidden once, for those present now; the new model must already be set on the
    // grid.
    for (int c = 0; c < titles->columnCount(); ++c) {
        grid->setColumnHidden(c, titles->columnOf(c) == nullptr);
    }
}

void FollowSharedList(platform::widgets::DataGrid* grid, core::SharedList& list, QObject* owner) {
    grid->setCurrentSourceRow(list.currentRow());
    QObject::connect(grid, &platform::widgets::DataGrid::currentRowChanged, owner,
                     [&list](int row) {
                         // A negative row means the grid has no current row and leaves the list
                         // where it is. The comparison ends the echo: the list's move emits a
                         // signal that finds both rows equal and stops.
                         if (row >= 0 && row != list.currentRow()) {
                             list.setCurrentRow(row);
                         }
                     });
    // With the grid as context, Qt drops this connection when the grid is destroyed, so the
    // captured pointer is not used afterwards.
    QObject::connect(&list, &core::SharedList::scrolled, grid, [grid, &list] {
        if (grid->currentSourceRow() != list.currentRow()) {
            grid->setCurrentSourceRow(list.currentRow());
        }
    });
}

void GreyMarkedRows(platform::widgets::DataGrid* grid, const core::SharedList& list,
                    std::function<bool(const QVariant& id)> marked) {
    grid->setCellStyler([&list, marked = std::move(marked)](int sourceRow, int) {
        platform::widgets::CellStyle style;
        const QVariant id = list.table().value(sourceRow, QStringLiteral("ID"));
        // An ID that cannot be read leaves the row in its plain style, and `marked` is not asked
        // about it.
        if (id.isValid() && marked(id)) {
            style.background = QColor(128, 128, 128);
            style.foreground = Qt::white;
        }
        return style;
    });
}

} // namespace workbooks
