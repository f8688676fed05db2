#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QProgressBar;
class QWidget;

namespace platform::widgets {
class DataGrid;
}

// Small pieces the books' pages share.
namespace refbooks {

class BookTable;

platform::widgets::DataGrid* makeBookGrid(QWidget* parent, QAbstractItemModel* model,
                                          const QString& name);
// Keeps the grid's current row and the book's in step.
void followBookRow(platform::widgets::DataGrid* grid, BookTable* book);
// Steps a progress bar and lets the window repaint.
void stepProgress(QProgressBar* bar, int done, int total);

} // namespace refbooks
