/*
 * Helpers for the book pages: they build a grid, tie its current row to a book and advance a
 * progress bar.
 */
#include "refbooks/window/PageParts.h"

#include "platform/widgets/DataGrid.h"
#include "refbooks/window/BookTable.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace refbooks {

using platform::widgets::DataGrid;

DataGrid* makeBookGrid(QWidget* parent, QAbstractItemModel* model, const QString& name) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    return grid;
}

void followBookRow(DataGrid* grid, BookTable* book) {
    QObject::connect(book, &core::SharedList::scrolled, grid, [grid, book] {
        // Signals run both ways, so an equal row stops here instead of bouncing back; a negative
        // row leaves the grid alone.
        if (book->currentRow() >= 0 && grid->currentSourceRow() != book->currentRow()) {
            grid->setCurrentSourceRow(book->currentRow());
        }
    });
    QObject::connect(grid, &DataGrid::currentRowChanged, book,
                     [book](int row) { book->setCurrentRow(row); });
}

void stepProgress(QProgressBar* bar, int done, int total) {
    bar->setMaximum(total);
    bar->setValue(done);
    // Clicks and keys stay queued until later, so they cannot interrupt the running work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace refbooks
