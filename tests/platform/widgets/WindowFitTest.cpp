/*
 * Shows real dialogs, a button bar and tables, and checks the geometry they end up with. Windows
 * grow with their content up to the available screen area; what still does not fit scrolls, wraps
 * onto another row or is given in a tooltip. Expected widths come from font metrics and size
 * hints, so the checks do not depend on one font. settle() runs between a show or resize and
 * reading the geometry, as layouts may finish in later events.
 */
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace widgets = platform::widgets;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// A form whose boxes are filled as it shows, as the program's cards are.
class FilledOnShow : public QDialog {
public:
    // Both boxes must be set before the first show, because showEvent dereferences them.
    QLineEdit* document = nullptr;
    QLineEdit* series = nullptr;
    QString documentText;

protected:
    // The values arrive only during the show, so a size measured beforehand would be that of empty
    // boxes.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        document->setText(documentText);
        series->setText(QStringLiteral("3720"));
    }
};

} // namespace

TEST(WindowFit, ALongValueGetsItsRoomAndShowsItsStart) {
    FilledOnShow dialog;
    auto* grid = new QGridLayout(&dialog);
    QHash<QString, QLineEdit*> boxes;
    widgets::captionedRow(
        *grid, QStringLiteral("5. Документ"), {"DOC", "SERIA"},
        [&](const QString& key) { return boxes[key] = widgets::valueBox(&dialog, key); });
    dialog.document = boxes["DOC"];
    dialog.series = boxes["SERIA"];
    dialog.documentText = QStringLiteral("Паспорт гражданина Российской Федерации");
    // No size is given here, so the size has to come from the content.
    widgets::keepDialogPlacement(dialog);

    dialog.show();
    settle();
    const QFontMetrics metrics(dialog.document->font());
    EXPECT_GE(dialog.document->width(), metrics.horizontalAdvance(dialog.documentText))
        << "the first opening is measured with the values it shows";
    // Room is shared out by content: the long document name gets more than the four-digit series.
    EXPECT_GT(dialog.document->width(), dialog.series->width());
    EXPECT_TRUE(dialog.document->isReadOnly());
    dialog.hide();

    // A value longer than the window: its start is what shows, the whole
    // text is the tooltip.
    dialog.documentText = QStringLiteral("Свидетельство о рождении, выданное за пределами ") +
                          QStringLiteral("Российской Федерации ").repeated(6);
    dialog.show();
    settle();
    // QLineEdit puts the cursor at the end on setText and scrolls there; position 0 is what keeps
    // the start of the value in view.
    EXPECT_EQ(dialog.document->cursorPosition(), 0);
    EXPECT_EQ(dialog.document->toolTip(), dialog.documentText);
    dialog.hide();
}

TEST(WindowFit, ContentTallerThanTheScreenScrollsInsideTheWindow) {
    QDialog dialog;
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    // Two hundred boxes are far taller than a usual screen.
    for (int row = 0; row < 200; ++row) {
        rows->addWidget(widgets::valueBox(content, QStringLiteral("Box%1").arg(row)));
    }
    auto* layout = new QVBoxLayout(&dialog);
    QScrollArea* area = widgets::scrollable(content, &dialog);
    // The stretch gives the area all the spare height. The button sits outside it and so does not
    // scroll away with the content.
    layout->addWidget(area, 1);
    layout->addWidget(new QPushButton(QStringLiteral("Закрыть")));
    widgets::keepDialogPlacement(dialog);

    dialog.show();
    settle();
    const QRect screen = widgets::availableArea(dialog);
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
    // The content keeps its full height behind a smaller viewport, which means that it scrolls and
    // is not squeezed.
    EXPECT_GT(content->height(), area->viewport()->height());
    dialog.hide();

    // Content that fits asks for its whole size: nothing scrolls.
    QDialog small;
    auto* few = new QWidget;
    (new QVBoxLayout(few))->addWidget(widgets::valueBox(few, QStringLiteral("One")));
    (new QVBoxLayout(&small))->addWidget(widgets::scrollable(few, &small));
    widgets::keepDialogPlacement(small);
    small.show();
    settle();
    // At least the content's preferred height, although a scroll area by itself would accept much
    // less.
    EXPECT_GE(small.height(), few->sizeHint().height());
}

TEST(WindowFit, AButtonBarRunsOnOverRowsInANarrowWindow) {
    QWidget window;
    auto* bar = new widgets::FlowLayout(&window);
    QList<QPushButton*> buttons;
    for (const char* caption : {"Условия", "Отметки", "Сортировка", "Доп.фильтры", "Сброс ф-ра",
                                "Ст. карта", "Движение", "Печать", "Ошибки"}) {
        buttons << new QPushButton(QString::fromUtf8(caption));
        bar->addWidget(buttons.last());
    }
    bar->addStretch();
    auto* settings = new QPushButton(QStringLiteral("Настройки"));
    bar->addWidget(settings);

    // The hint is the width of all the buttons side by side. The 40 pixels added below leave the
    // stretch some room to fill.
    const int oneRow = bar->sizeHint().width();
    window.resize(oneRow + 40, bar->heightForWidth(oneRow + 40));
    window.show();
    settle();
    EXPECT_EQ(buttons.first()->y(), settings->y()) << "all in one row when it fits";
    // QRect::right() is left + width - 1, so the last pixel column of the window is width() - 1.
    EXPECT_EQ(settings->geometry().right(), window.width() - 1 - bar->contentsMargins().right())
        << "the stretch pushes what follows it to the right end";

    // Half of the one-row width cannot hold all the buttons, so the layout has to wrap and needs
    // more height.
    const int narrow = oneRow / 2;
    window.resize(narrow, bar->heightForWidth(narrow));
    settle();
    EXPECT_GT(bar->heightForWidth(narrow), bar->heightForWidth(oneRow + 40));
    for (QPushButton* button : buttons) {
        // Never squeezed below the caption's width, always inside the window.
        EXPECT_EQ(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_LE(button->geometry().right(), narrow);
    }
    // Proves the wrap itself: the last button lies on a lower row than the first.
    EXPECT_GT(buttons.last()->y(), buttons.first()->y());
}

TEST(WindowFit, AGridWiderThanItsWindowWidensItWithinTheScreen) {
    // The cells stay empty, so the twelve long headings alone make the columns wider than the 400
    // pixels asked for.
    QStandardItemModel model(3, 12);
    for (int column = 0; column < 12; ++column) {
        model.setHorizontalHeaderItem(
            column, new QStandardItem(QStringLiteral("Средства модернизации %1").arg(column)));
    }
    QDialog dialog;
    auto* view = new QTableView(&dialog);
    view->setModel(&model);
    widgets::keepColumnsFitted(*view);
    (new QVBoxLayout(&dialog))->addWidget(view);
    widgets::keepDialogPlacement(dialog, QSize(400, 300));

    dialog.show();
    settle();
    const QRect screen = widgets::availableArea(dialog);
    EXPECT_GT(dialog.width(), 400);
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    // The second opening must neither widen the window again nor shift it.
    const QRect first = dialog.geometry();
    dialog.hide();
    dialog.show();
    settle();
    EXPECT_EQ(dialog.geometry(), first) << "the same size at every opening";
}

TEST(WindowFit, AValueLongerThanItsCappedColumnShowsWholeOnHover) {
    const QString longName = QStringLiteral("Филиал общества с ограниченной ответственностью ") +
                             QStringLiteral("«Страховая медицинская компания» в области");
    QStandardItemModel model(2, 2);
    model.setItem(0, 0, new QStandardItem(longName));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("АО «СК»")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("2778")));
    QTableView view;
    view.setModel(&model);
    widgets::keepColumnsFitted(view);
    view.resize(1200, 300);
    view.show();
    settle();
    // A precondition: if the whole name fitted its column, the hover checks would say nothing
    // about cut values.
    ASSERT_LT(view.columnWidth(0), view.fontMetrics().horizontalAdvance(longName))
        << "the column is capped";

    // A hidden tooltip lingers for a moment: the cells that need none come
    // before the one that shows it.
    auto hover = [&](int row, int column) {
        const QPoint at = view.visualRect(model.index(row, column)).center();
        // Takes the position twice, in viewport and in screen coordinates, and goes to the
        // viewport because that is where a table view receives its tooltip events.
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        settle();
        // An empty result means that no tooltip is up, so text left over from an earlier one is
        // not mistaken for an answer.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(1, 0), QString()) << "a whole value needs no tooltip";
    EXPECT_EQ(hover(0, 1), QString());
    EXPECT_EQ(hover(0, 0), longName);
}
