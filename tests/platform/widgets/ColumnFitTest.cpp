#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::widgets::DataGrid;

namespace {

// Values of the kinds that were cut: a 16-digit policy number, a date,
// money with two decimals, and a long institution name past the cap.
void fill(QStandardItemModel& model, int rows, const QString& longest) {
    model.clear();
    model.setColumnCount(5);
    model.setHorizontalHeaderLabels(
        {"Полис", "Дата поступления", "Сумма, р", "Пол", "Наименование ЛПУ"});
    for (int row = 0; row < rows; ++row) {
        auto* money = new QStandardItem(QString::number(1234567.89 + row, 'f', 2));
        money->setData(1234567.89 + row, Qt::EditRole);
        money->setText(QString::number(1234567.89 + row, 'f', 2));
        model.appendRow({new QStandardItem(QString::number(7712345678901230LL + row)),
                         new QStandardItem(QStringLiteral("01.02.2025")), money,
                         new QStandardItem(row % 2 ? QStringLiteral("М") : QStringLiteral("Ж")),
                         new QStandardItem(row == rows - 1 ? longest : QStringLiteral("ГБУЗ"))});
    }
}

// Appended rows are fitted once the model settles, as after a window's
// loading pass.
void settle() {
    QApplication::processEvents();
}

int widestText(const QTableView& view, int column) {
    const QFontMetrics metrics(view.font());
    int widest = 0;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        widest = std::max(
            widest, metrics.horizontalAdvance(view.model()->index(row, column).data().toString()));
    }
    return widest;
}

void expectWhole(const DataGrid& grid, int exceptColumn = -1) {
    const QTableView& view = *grid.view();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        if (column == exceptColumn || view.isColumnHidden(column)) {
            continue;
        }
        EXPECT_GE(view.columnWidth(column), widestText(view, column)) << column;
        EXPECT_GE(view.columnWidth(column), view.horizontalHeader()->sectionSizeHint(column))
            << column;
    }
}

} // namespace

TEST(ColumnFit, ColumnsShowTheirWidestValueOnFirstShowAndAfterAReload) {
    QStandardItemModel model;
    fill(model, 3, QStringLiteral("Областная"));
    DataGrid grid;
    grid.setModel(&model);
    grid.setFooterSum(2, true);
    grid.resize(400, 300);
    grid.show();
    settle();
    expectWhole(grid);

    // A reload with longer values: the columns follow at once.
    const QString name = QStringLiteral("Городская клиническая больница № 2");
    fill(model, 40, name);
    settle();
    expectWhole(grid);
    // The footer's sum is wider than any one value; it is shown whole too.
    const QFont bold = [&] {
        QFont f = grid.view()->font();
        f.setBold(true);
        return f;
    }();
    EXPECT_GE(grid.columnWidth(2), QFontMetrics(bold).horizontalAdvance(grid.footerText(2)));
}

// A long list shows at once, fitted to its first rows; the rest is measured
// while the window is idle, and no value is left cut once it is.
TEST(ColumnFit, ALongListIsFittedWholeOnceTheWindowIsIdle) {
    QStandardItemModel model;
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(400, 300);
    grid.show();
    settle();
    // Its widest name is the very last row, far past what is measured first.
    fill(model, 3000, QStringLiteral("Городская клиническая больница № 2"));
    for (int pass = 0; pass < 50; ++pass) {
        QApplication::processEvents();
    }
    expectWhole(grid);
}

TEST(ColumnFit, LongTextsAreCappedAndTheLastColumnFillsTheGrid) {
    QStandardItemModel model;
    DataGrid grid;
    grid.setModel(&model);
    grid.resize(1600, 300);
    grid.show();
    fill(model, 2, QString(300, u'Ш'));
    settle();
    const QTableView& view = *grid.view();
    const int cap = platform::widgets::columnWidthCap(view);
    // The last column: capped, then widened to the free room of the grid.
    int used = 0;
    for (int column = 0; column < 4; ++column) {
        used += view.columnWidth(column);
    }
    EXPECT_LT(platform::widgets::fittedColumnWidth(view, 4, cap), widestText(view, 4));
    EXPECT_GE(view.columnWidth(4), view.viewport()->width() - used);

    // A hidden last column hands the filling to the one before.
    grid.setColumnHidden(4, true);
    grid.fitColumns();
    EXPECT_EQ(view.horizontalHeader()->sectionViewportPosition(3) + view.columnWidth(3),
              view.viewport()->width());
}

TEST(ColumnFit, FrozenColumnsStayInPlaceWithTheirWidths) {
    QStandardItemModel model;
    fill(model, 5, QStringLiteral("ГБУЗ"));
    DataGrid grid;
    grid.setModel(&model);
    grid.setFrozenColumns(2);
    grid.resize(300, 200);
    grid.show();
    settle();
    QTableView* frozen = grid.frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    EXPECT_EQ(frozen->columnWidth(1), grid.columnWidth(1));
    EXPECT_EQ(frozen->width(), grid.columnWidth(0) + grid.columnWidth(1));
    // A reload refits; the frozen part follows.
    fill(model, 5, QStringLiteral("ГБУЗ"));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("01.02.2025 — 28.02.2025")));
    settle();
    EXPECT_EQ(frozen->columnWidth(1), grid.columnWidth(1));
    EXPECT_EQ(frozen->selectionModel(), grid.view()->selectionModel());
}

TEST(WindowPlacement, ADialogOpensAtOneSizeCentredOnItsParent) {
    QWidget parent;
    parent.setGeometry(100, 100, 900, 700);
    parent.show();
    QDialog dialog(&parent);
    auto* label = new QLabel(QStringLiteral("Коротко"), &dialog);
    label->setWordWrap(true);
    (new QVBoxLayout(&dialog))->addWidget(label);
    platform::widgets::keepDialogPlacement(dialog, QSize(420, 260));

    dialog.show();
    const QRect first = dialog.geometry();
    EXPECT_EQ(first.size(), QSize(420, 260));
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - parent.frameGeometry().center().x()),
              2);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - parent.frameGeometry().center().y()),
              2);
    dialog.hide();

    // Other content at the second opening does not change the size.
    label->setText(QStringLiteral("Основание: ") +
                   QStringLiteral("длинная строка основания санкции ").repeated(6));
    dialog.show();
    EXPECT_EQ(dialog.geometry(), first);
    dialog.hide();
}

TEST(WindowPlacement, NoWindowOpensLargerThanTheScreen) {
    QWidget window;
    const QRect area = platform::widgets::availableArea(window);
    platform::widgets::placeWindow(window, QSize(area.width() * 2, area.height() * 2));
    EXPECT_LE(window.width(), area.width());
    EXPECT_LE(window.height(), area.height());
    EXPECT_TRUE(area.contains(window.pos()));
}
