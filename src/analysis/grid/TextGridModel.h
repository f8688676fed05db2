#pragma once

#include "analysis/grid/TextGrid.h"

#include <QAbstractTableModel>

namespace analysis {

// Shows a text grid in a view. The grid's own header rows and columns are
// ordinary rows and columns of the view (painted as headers), as the
// window's tables have always shown them; the view's headers stay hidden.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TextGridModel(TextGrid& grid, QObject* parent = nullptr);

    TextGrid& grid() { return grid_; }
    // Call after the grid changed (size or cells).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    TextGrid& grid_;
};

} // namespace analysis
