#pragma once

#include <QColor>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QStandardItemModel;
class QTimer;

namespace platform::widgets {

class DataGridProxy;

// How one cell is drawn; an invalid colour keeps the grid's own.
struct CellStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
};

// A grid over any table model: rows can be hidden by a predicate without
// touching the model, cells coloured by a callback, sums of chosen columns
// shown in a footer row under the columns, and column titles report clicks
// (the owner decides what a click means; the grid only shows the indicator).
// Columns are the model's columns; their visibility and order belong to the
// grid. Rows are addressed by their model row ("source row").
class DataGrid : public QWidget {
    Q_OBJECT
public:
    using RowFilter = std::function<bool(int sourceRow)>;
    using CellStyler = std::function<CellStyle(int sourceRow, int column)>;
    using FooterFormatter = std::function<QString(int column, double sum)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The model is not owned; it must outlive the grid or be replaced first.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }
    QTableView* view() const { return view_; }

    // Rows for which the filter returns false are not shown; call refilter()
    // when what the filter reads has changed.
    void setRowFilter(RowFilter filter);
    void refilter();
    // Called for every painted cell; call restyle() when its answers changed.
    void setCellStyler(CellStyler styler);
    void restyle();

    int rowCount() const; // rows shown
    int sourceRow(int shownRow) const;
    int shownRow(int sourceRow) const; // -1 when hidden by the filter
    int currentSourceRow() const;      // -1 when there is no current row
    void setCurrentSourceRow(int sourceRow);
    // While detached the grid neither repaints nor reports row changes (long
    // passes over every row).
    void setDetached(bool detached);

    // Footer: the sum of a column over the rows shown (its Qt::EditRole
    // values as numbers), updated whenever rows or the filter change.
    void setFooterSum(int column, bool on);
    double footerSum(int column) const;
    QString footerText(int column) const;
    void setFooterFormatter(FooterFormatter formatter);
    bool isFooterVisible() const;

    // Title clicks only emit titleClicked; the indicator is the owner's to set.
    void setSortIndicator(int column, Qt::SortOrder order);
    void clearSortIndicator();
    int sortIndicatorColumn() const; // -1 when none

    // Column visibility, width and order (by model column).
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void moveColumn(int column, int toPosition);
    int columnPosition(int column) const;
    QList<int> columnOrder() const; // model columns in the order shown
    QString columnTitle(int column) const;

    // Columns are fitted to their caption, their widest value and their
    // footer on every reload; a width the owner sets holds until the next.
    void fitColumns();
    // The first columns shown stay in place while the rest scroll sideways.
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenCount_; }
    QTableView* frozenView() const { return frozen_; }

signals:
    void titleClicked(int column);
    void currentRowChanged(int sourceRow);
    void rowActivated(int sourceRow); // double click

private:
    void updateFooter();
    void syncFooterGeometry();
    void syncFrozenColumns();
    void placeFrozenView();
    int footerWidth(int column) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QAbstractItemModel* model_ = nullptr;
    DataGridProxy* proxy_;
    QTableView* view_;
    QTableView* footer_;
    QStandardItemModel* footerModel_;
    QSet<int> footerColumns_;
    FooterFormatter formatter_;
    bool detached_ = false;
    int sortColumn_ = -1;
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    QTimer* refit_;
};

} // namespace platform::widgets
