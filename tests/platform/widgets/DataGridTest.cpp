/*
 * Drives DataGrid over a small item model and checks how it translates between source rows,
 * numbered by the model, and shown rows, those the filter leaves. The filter, the styler and the
 * current row signal speak in source rows, while the view's model and the footer sums cover shown
 * rows. Changes in the model take effect by themselves; changes in what a filter reads elsewhere
 * need refilter(). Columns keep their model number wherever they are moved.
 */
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using platform::widgets::CellStyle;
using platform::widgets::DataGrid;

namespace {

// Four rows: name, days, cost (cost of row 2 is 0.5 to show the decimals).
class DataGridTest : public ::testing::Test {
protected:
    // Declared before the grid, so it is destroyed after the grid that uses it.
    QStandardItemModel model{0, 3};
    DataGrid grid;

    void SetUp() override {
        model.setHorizontalHeaderLabels({"Имя", "Дни", "Стоимость"});
        const QList<std::tuple<QString, int, double>> rows{
            {"Анна", 3, 100.0}, {"Борис", 5, 200.0}, {"Вера", 7, 0.5}, {"Глеб", 11, 1000.0}};
        for (const auto& [name, days, cost] : rows) {
            auto* n = new QStandardItem(name);
            auto* d = new QStandardItem;
            // Stored as numbers, not text, so that the footer can add them and the filters can
            // compare them.
            d->setData(days, Qt::EditRole);
            auto* c = new QStandardItem;
            c->setData(cost, Qt::EditRole);
            model.appendRow({n, d, c});
        }
        grid.setModel(&model);
    }
};

} // namespace

TEST_F(DataGridTest, FooterSumsFollowTheRowFilterAndTheModel) {
    grid.setFooterSum(1, true);
    grid.setFooterSum(2, true);
    EXPECT_TRUE(grid.isFooterVisible());
    EXPECT_EQ(grid.footerText(1), "26");
    // 100 + 200 + 0.5 + 1000 = 1300.5, shown with two decimals and a no-break space between
    // thousands. The whole-number column above gets no decimals.
    EXPECT_EQ(grid.footerText(2), "1\u00A0300.50");
    EXPECT_EQ(grid.footerText(0), "");

    // Only rows with more than 4 days; the sums are over the rows shown.
    grid.setRowFilter(
        [this](int row) { return model.item(row, 1)->data(Qt::EditRole).toInt() > 4; });
    // Source rows 1, 2 and 3 stay, with 5 + 7 + 11 = 23 days. Shown row 0 is therefore source row
    // 1, and the filtered-out source row 0 maps to -1.
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.sourceRow(0), 1);
    EXPECT_EQ(grid.shownRow(0), -1);
    EXPECT_EQ(grid.footerText(1), "23");
    EXPECT_DOUBLE_EQ(grid.footerSum(2), 1200.5);

    // A changed value and a new row reach the footer.
    model.item(3, 1)->setData(1, Qt::EditRole);
    // The filter is applied again to the changed value: 1 is not above 4, so the row drops out and
    // 5 + 7 = 12 remains.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.footerText(1), "12");
    // What the predicate reads beyond the model takes effect on refilter().
    int minimum = 0;
    // Captured by reference, and run at once with a minimum of 0, which lets all four rows
    // through. Raising it to 2 changes nothing until refilter() runs the predicate again.
    grid.setRowFilter([&minimum](int row) { return row >= minimum; });
    minimum = 2;
    EXPECT_EQ(grid.rowCount(), 4);
    grid.refilter();
    EXPECT_EQ(grid.rowCount(), 2);
    // Source rows 2 and 3 are left: 7 days plus the 1 set above.
    EXPECT_EQ(grid.footerText(1), "8");
    grid.setFooterFormatter([](int, double sum) { return QString("Σ%1").arg(sum); });
    EXPECT_EQ(grid.footerText(1), "Σ8");

    grid.setFooterSum(1, false);
    grid.setFooterSum(2, false);
    // The footer is visible only while some column has a sum, so switching off the last one hides
    // it.
    EXPECT_FALSE(grid.isFooterVisible());
}

TEST_F(DataGridTest, CellStylesComeFromTheCallbackBySourceRow) {
    grid.setRowFilter([](int row) { return row != 0; });
    grid.setCellStyler([](int row, int column) {
        CellStyle style;
        if (row == 2) {
            style.background = QColor(1, 2, 3);
            style.foreground = Qt::white;
        }
        style.bold = column == 2;
        return style;
    });
    QAbstractItemModel* shown = grid.view()->model();
    // Shown row 1 is source row 2.
    EXPECT_EQ(shown->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(shown->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    // This is source row 1, whose style sets no colour. The role must then be empty rather than
    // hold an invalid colour, so that the view falls back to its own.
    EXPECT_FALSE(shown->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(shown->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(shown->index(0, 1).data(Qt::FontRole).isValid());
    EXPECT_EQ(shown->index(0, 0).data().toString(), "Борис");
}

TEST_F(DataGridTest, TitleClicksAreReportedAndTheIndicatorIsTheOwners) {
    QList<int> clicks;
    QObject::connect(&grid, &DataGrid::titleClicked, [&clicks](int column) { clicks << column; });
    // Emitting the header's signal tests the forwarding alone, and works before the grid has been
    // shown.
    emit grid.view()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicks, QList<int>{2});
    // A click alone does not reorder anything.
    EXPECT_EQ(grid.sourceRow(0), 0);
    EXPECT_EQ(grid.sortIndicatorColumn(), -1);

    grid.setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(grid.sortIndicatorColumn(), 1);
    EXPECT_TRUE(grid.view()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A real click on another title leaves the arrow where the owner put it.
    grid.resize(600, 300);
    grid.show();
    QHeaderView* header = grid.view()->horizontalHeader();
    // The middle of the title, away from the edges where a press would start resizing the column.
    const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                    header->height() / 2);
    // QHeaderView moves its sort arrow itself on a mouse click, which the emitted signal above
    // does not set off, so a real press and release are needed to test that the grid prevents it.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
    EXPECT_EQ(clicks, (QList<int>{2, 2}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    grid.clearSortIndicator();
    EXPECT_EQ(grid.sortIndicatorColumn(), -1);
    EXPECT_FALSE(grid.view()->horizontalHeader()->isSortIndicatorShown());
}

TEST_F(DataGridTest, ColumnsCanBeHiddenAndReordered) {
    EXPECT_EQ(grid.columnOrder(), (QList<int>{0, 1, 2}));
    grid.setColumnHidden(1, true);
    EXPECT_TRUE(grid.isColumnHidden(1));
    // Hidden columns are left out of the order.
    EXPECT_EQ(grid.columnOrder(), (QList<int>{0, 2}));
    // The first argument is the model's column number, the second its new place on screen. Column
    // 2 keeps its number and title after the move.
    grid.moveColumn(2, 0);
    EXPECT_EQ(grid.columnPosition(2), 0);
    EXPECT_EQ(grid.columnOrder(), (QList<int>{2, 0}));
    EXPECT_EQ(grid.columnTitle(2), "Стоимость");
    grid.setColumnWidth(0, 77);
    EXPECT_EQ(grid.columnWidth(0), 77);
}

TEST_F(DataGridTest, CurrentRowIsReportedBySourceRowUnlessDetached) {
    grid.setRowFilter([](int row) { return row != 1; });
    QList<int> changes;
    QObject::connect(&grid, &DataGrid::currentRowChanged, [&changes](int row) { changes << row; });
    grid.setCurrentSourceRow(2);
    EXPECT_EQ(grid.currentSourceRow(), 2);
    // The signal carries source row 2, although the row is shown at position 1.
    EXPECT_EQ(changes, QList<int>{2});

    grid.setDetached(true);
    grid.setCurrentSourceRow(3);
    EXPECT_EQ(grid.currentSourceRow(), 3);
    // While detached the current row still moves, but nothing is emitted.
    EXPECT_EQ(changes.size(), 1);
    grid.setDetached(false);

    // A hidden row cannot become current.
    grid.setCurrentSourceRow(1);
    // Asking for a filtered-out row clears the current row instead of keeping row 3.
    EXPECT_EQ(grid.currentSourceRow(), -1);
}
