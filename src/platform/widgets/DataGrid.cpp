/*
 * Shows a table model as a grid with an optional row of column sums under it and an optional set
 * of columns that stay put at the left. The rows go from the owner's model through a filtering and
 * styling proxy to the main view, and the frozen view shares that proxy and the main view's
 * selection. Callers speak in source rows, which are mapped at the edges. The main view's header
 * is the authority on widths, order and hidden columns: the footer and the frozen view copy from
 * it. Sorting is left to the owner, who hears of title clicks and sets the arrow.
 */
#include "platform/widgets/DataGrid.h"

#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/NumberText.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::widgets {

// Hides rows by the owner's predicate and answers the colour roles from the
// owner's styler; everything else passes through unchanged.
class DataGridProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Called with a row of the source model, not a shown row. When empty, every row passes.
    DataGrid::RowFilter filter;
    DataGrid::CellStyler styler;

    // Only the row filter is evaluated again. The owner must ask for this when the data its
    // predicate reads has changed, since the proxy cannot notice that.
    void refilter() { invalidateRowsFilter(); }
    // Announces only the style roles, so the grid's dataChanged slot leaves the sums alone. With
    // no rows or columns there is no valid corner index to name, hence the check.
    void restyle() {
        if (rowCount() > 0 && columnCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                             {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
        }
    }

    // The styler gets source coordinates and is asked once per style role. Where it sets nothing
    // for the role, the call falls through to the source model's own answer, so a style can change
    // the background and leave the model's font as it is.
    QVariant data(const QModelIndex& index, int role) const override {
        if (styler &&
            (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole)) {
            const QModelIndex source = mapToSource(index);
            const CellStyle style = styler(source.row(), source.column());
            if (role == Qt::BackgroundRole && style.background.isValid()) {
                return style.background;
            }
            if (role == Qt::ForegroundRole && style.foreground.isValid()) {
                return style.foreground;
            }
            if (role == Qt::FontRole && style.bold) {
                // Only the weight is set on this font; the standard delegate resolves it against
                // the view's font and takes family and size from there.
                QFont font;
                font.setBold(true);
                return font;
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // The predicate knows top-level rows only, so rows under a parent are accepted without asking
    // it.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override {
        return !filter || parent.isValid() || filter(sourceRow);
    }
};

namespace {

// The header property holding the order the owner set the arrow to.
constexpr const char* kOwnersOrder = "ownersSortOrder";

// Whole sums are shown as counts and others as money: 1500.0 goes to countText, 12.5 to moneyText.
// The 1e15 bound keeps the cast within qint64 and within the range where a double still holds
// whole numbers exactly. Infinity and NaN fail the test and go to moneyText.
QString defaultFooterText(int, double sum) {
    if (std::floor(sum) == sum && std::fabs(sum) < 1e15) {
        return countText(static_cast<qint64>(sum));
    }
    return moneyText(sum);
}

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), proxy_(new DataGridProxy(this)), view_(new QTableView(this)),
      footer_(new QTableView(this)), footerModel_(new QStandardItemModel(1, 0, this)),
      formatter_(defaultFooterText), refit_(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);

    // The view keeps this proxy for its whole life, and setModel swaps only the proxy's source.
    // The selection model created here therefore stays the same one, which the connection to it
    // below and the frozen view rely on.
    view_->setModel(proxy_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view must not sort by itself: a click on a title is only passed on as titleClicked.
    view_->setSortingEnabled(false);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->verticalHeader()->hide();
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);

    footer_->setModel(footerModel_);
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setFixedHeight(view_->verticalHeader()->defaultSectionSize() + 4);
    footer_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    footer_->hide();

    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // The header moves its arrow to whatever title is clicked; a click here
    // may mean a selection, so the arrow goes back to the owner's order.
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this, header](int column, Qt::SortOrder order) {
                // If the owner's arrow is on column 2 and column 4 is clicked, the arrow jumps to
                // 4 and this slot sends it back to 2. That emits the signal again, but now column
                // and order both match, so the recursion ends. A negative sortColumn_ means the
                // owner has set no arrow and nothing is restored.
                const auto owners = header->property(kOwnersOrder).value<Qt::SortOrder>();
                if (sortColumn_ >= 0 && (column != sortColumn_ || order != owners)) {
                    header->setSortIndicator(sortColumn_, owners);
                }
            });
    connect(header, &QHeaderView::sectionResized, this, [this] { syncFooterGeometry(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { syncFooterGeometry(); });
    // The footer has no scroll bar of its own to drag, so it only follows the view.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A detached grid keeps quiet about the current row, which may jump about while
                // the owner changes the model.
                if (!detached_) {
                    emit currentRowChanged(current.isValid() ? proxy_->mapToSource(current).row()
                                                             : -1);
                }
            });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit rowActivated(proxy_->mapToSource(index).row());
    });
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, [this] { updateFooter(); });
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, [this] { updateFooter(); });
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, [this] { updateFooter(); });
    connect(proxy_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // By Qt's convention an empty role list means that anything may have changed, so
                // it counts as a change of values.
                if (roles.isEmpty() || roles.contains(Qt::EditRole) ||
                    roles.contains(Qt::DisplayRole)) {
                    updateFooter();
                }
            });
    // Connected after the footer's own slots, so that a fit sees the new sums.
    keepColumnsFitted(*view_, [this](int column) { return footerWidth(column); });
    // With an interval of 0 the fit runs when control returns to the event loop. Starting a timer
    // that is already running only restarts it, so ten columns hidden in a row cost one fit.
    refit_->setSingleShot(true);
    refit_->setInterval(0);
    connect(refit_, &QTimer::timeout, this, &DataGrid::fitColumns);
}

DataGrid::~DataGrid() {
    // The views die in QWidget's destructor, when this is no longer a
    // DataGrid: the signals they send on the way out must not reach it.
    view_->removeEventFilter(this);
    for (QObject* sender : {static_cast<QObject*>(view_), static_cast<QObject*>(proxy_),
                            static_cast<QObject*>(view_->horizontalHeader()),
                            static_cast<QObject*>(view_->selectionModel())}) {
        if (sender)
            QObject::disconnect(sender, nullptr, this, nullptr);
    }
    // The frozen view is made on first use and may not exist. Its scroll bars are connected to the
    // view's bars, not to this object, so they need no disconnecting here.
    if (frozen_) {
        QObject::disconnect(frozen_, nullptr, this, nullptr);
        QObject::disconnect(frozen_->horizontalHeader(), nullptr, this, nullptr);
    }
}

// model_ has to change before the proxy's source does: the proxy resets during setSourceModel, and
// its signal runs updateFooter at once, which reads columns and values from model_. A null model
// leaves the footer without columns.
void DataGrid::setModel(QAbstractItemModel* model) {
    model_ = model;
    proxy_->setSourceModel(model);
    updateFooter();
}

void DataGrid::setRowFilter(RowFilter filter) {
    proxy_->filter = std::move(filter);
    refilter();
}

void DataGrid::refilter() {
    proxy_->refilter();
    updateFooter();
}

void DataGrid::setCellStyler(CellStyler styler) {
    proxy_->styler = std::move(styler);
    restyle();
}

void DataGrid::restyle() {
    proxy_->restyle();
    view_->viewport()->update();
}

int DataGrid::rowCount() const {
    return proxy_->rowCount();
}

// A shown row out of range gives an invalid index and so -1.
int DataGrid::sourceRow(int shownRow) const {
    return proxy_->mapToSource(proxy_->index(shownRow, 0)).row();
}

// The inverse of sourceRow. If the filter hides source rows 0 and 1, sourceRow(0) is 2 and
// shownRow(2) is 0, while shownRow(1) is -1 because a filtered row maps to an invalid index.
int DataGrid::shownRow(int sourceRow) const {
    if (!model_ || sourceRow < 0 || sourceRow >= model_->rowCount()) {
        return -1;
    }
    return proxy_->mapFromSource(model_->index(sourceRow, 0)).row();
}

int DataGrid::currentSourceRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? proxy_->mapToSource(current).row() : -1;
}

// A row that is out of range or filtered out clears the current cell instead of leaving the old
// one. Otherwise the current column is kept where possible, so only the row moves.
void DataGrid::setCurrentSourceRow(int sourceRow) {
    const int row = shownRow(sourceRow);
    if (row < 0) {
        view_->setCurrentIndex({});
        return;
    }
    int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    // The current cell must be in a shown column, or the view refuses it.
    const QList<int> order = columnOrder();
    if (isColumnHidden(column) && !order.isEmpty()) {
        column = order.first();
    }
    view_->setCurrentIndex(proxy_->index(row, column));
}

// While detached, the view does not repaint, currentRowChanged is not sent and updateFooter skips
// the sums. Attaching again recomputes nothing here: the sums follow at the next updateFooter,
// such as the one after a model reset.
void DataGrid::setDetached(bool detached) {
    detached_ = detached;
    view_->setUpdatesEnabled(!detached);
}

void DataGrid::setFooterSum(int column, bool on) {
    if (on) {
        footerColumns_.insert(column);
    } else {
        footerColumns_.remove(column);
    }
    footer_->setVisible(!footerColumns_.isEmpty());
    updateFooter();
}

// Adds up the shown rows afresh on each call, whether or not the column has a sum in the footer.
// It reads the edit role from the source model, so it sums values and not their formatted text; a
// value that is no number counts as 0.
double DataGrid::footerSum(int column) const {
    if (!model_) {
        return 0;
    }
    double sum = 0;
    const int rows = proxy_->rowCount();
    for (int row = 0; row < rows; ++row) {
        sum += model_->index(sourceRow(row), column).data(Qt::EditRole).toDouble();
    }
    return sum;
}

// Returns the text of the last updateFooter. A column the footer has no item for gives an empty
// string.
QString DataGrid::footerText(int column) const {
    const QStandardItem* item = footerModel_->item(0, column);
    return item ? item->text() : QString();
}

// An empty formatter brings back the default one, so formatter_ can be called without a check.
void DataGrid::setFooterFormatter(FooterFormatter formatter) {
    formatter_ = formatter ? std::move(formatter) : FooterFormatter(defaultFooterText);
    updateFooter();
}

// Answers from the set of summed columns and not from the widget, so it is also true while the
// grid itself is not on screen.
bool DataGrid::isFooterVisible() const {
    return !footerColumns_.isEmpty();
}

// Rebuilds the whole footer row: match the column count, sum the shown rows, write one item per
// column, then align with the header. The proxy's signals and the setters that affect the sums all
// end here.
void DataGrid::updateFooter() {
    const int columns = model_ ? model_->columnCount() : 0;
    if (footerModel_->columnCount() != columns) {
        footerModel_->setColumnCount(columns);
    }
    // The old texts stay in place in this case, but the geometry is still brought up to date.
    if (footerColumns_.isEmpty() || detached_) {
        syncFooterGeometry();
        return;
    }
    // Every summed column in one pass over the rows shown: a row's place in
    // the model is looked up once, not once per column.
    QList<int> summed = footerColumns_.values();
    // Sums may be requested for columns the model does not have at present. With 5 columns and
    // requests for 1 and 7, only 1 is summed; 7 stays in footerColumns_ and is picked up once the
    // model has it.
    summed.removeIf([columns](int column) { return column < 0 || column >= columns; });
    std::sort(summed.begin(), summed.end());
    // Runs parallel to summed: with summed columns 2 and 5, sums[1] belongs to column 5.
    std::vector<double> sums(summed.size(), 0.0);
    const int rows = proxy_->rowCount();
    for (int row = 0; row < rows; ++row) {
        const int source = sourceRow(row);
        for (qsizetype i = 0; i < summed.size(); ++i) {
            sums[size_t(i)] += model_->index(source, summed.at(i)).data(Qt::EditRole).toDouble();
        }
    }
    for (int column = 0; column < columns; ++column) {
        // Columns without a sum get an empty item, and the formatter is not called for them.
        const qsizetype at = summed.indexOf(column);
        const QString text = at >= 0 ? formatter_(column, sums[size_t(at)]) : QString();
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        // The footer model takes ownership of the new item and deletes the one it replaces.
        footerModel_->setItem(0, column, item);
    }
    syncFooterGeometry();
}

void DataGrid::syncFooterGeometry() {
    const QHeaderView* header = view_->horizontalHeader();
    QHeaderView* footerHeader = footer_->horizontalHeader();
    const int columns = footerModel_->columnCount();
    // The footer model and the header can differ in column count while a model is being changed,
    // so the loop stops at the shorter of the two.
    for (int column = 0; column < columns && column < header->count(); ++column) {
        footer_->setColumnHidden(column, view_->isColumnHidden(column));
        footer_->setColumnWidth(column, header->sectionSize(column));
        const int from = footerHeader->visualIndex(column);
        const int to = header->visualIndex(column);
        // visualIndex is -1 for a section the header does not know, and moveSection needs two real
        // positions.
        if (from != to && from >= 0 && to >= 0) {
            footerHeader->moveSection(from, to);
        }
    }
    // The range goes first because setValue clamps to it: with a range of 0 to 0, a value of 120
    // would end up as 0 and the sums would stand under the wrong columns.
    footer_->horizontalScrollBar()->setRange(view_->horizontalScrollBar()->minimum(),
                                             view_->horizontalScrollBar()->maximum());
    footer_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->value());
}

// The column and the order are recorded before the arrow moves. Otherwise the sortIndicatorChanged
// slot would take the owner's own change for a click and put the old arrow back.
void DataGrid::setSortIndicator(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    QHeaderView* header = view_->horizontalHeader();
    header->setProperty(kOwnersOrder, QVariant::fromValue(order));
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    syncFrozenColumns();
}

// Forgetting the column first keeps the sortIndicatorChanged slot from restoring the arrow that is
// being removed.
void DataGrid::clearSortIndicator() {
    sortColumn_ = -1;
    QHeaderView* header = view_->horizontalHeader();
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
}

int DataGrid::sortIndicatorColumn() const {
    return sortColumn_;
}

void DataGrid::setColumnHidden(int column, bool hidden) {
    // An unchanged state returns early, so repeated calls do not schedule a fit that would
    // overwrite widths set by hand.
    if (view_->isColumnHidden(column) == hidden) {
        return;
    }
    view_->setColumnHidden(column, hidden);
    syncFooterGeometry();
    // The last column shown may be another one now; owners hide columns in
    // runs, so the fit waits for the run to end.
    refit_->start();
}

bool DataGrid::isColumnHidden(int column) const {
    return view_->isColumnHidden(column);
}

void DataGrid::setColumnWidth(int column, int width) {
    view_->setColumnWidth(column, width);
}

int DataGrid::columnWidth(int column) const {
    return view_->columnWidth(column);
}

// moveSection works on positions, so the column's present position is looked up first. Both
// positions count hidden columns too.
void DataGrid::moveColumn(int column, int toPosition) {
    QHeaderView* header = view_->horizontalHeader();
    header->moveSection(header->visualIndex(column), toPosition);
}

int DataGrid::columnPosition(int column) const {
    return view_->horizontalHeader()->visualIndex(column);
}

// Lists the shown columns from left to right. With the header order 2, 0, 1 and column 0 hidden,
// the result is 2, 1.
QList<int> DataGrid::columnOrder() const {
    QList<int> order;
    const QHeaderView* header = view_->horizontalHeader();
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (!header->isSectionHidden(column)) {
            order << column;
        }
    }
    return order;
}

QString DataGrid::columnTitle(int column) const {
    return model_ ? model_->headerData(column, Qt::Horizontal).toString() : QString();
}

// The room a sum needs, handed to the column fit as a minimum; 0 means the footer asks for
// nothing.
int DataGrid::footerWidth(int column) const {
    if (!footerColumns_.contains(column)) {
        return 0;
    }
    const QString text = footerText(column);
    if (text.isEmpty()) {
        return 0;
    }
    // Measured in bold because updateFooter draws the sums in bold; the plain font would come out
    // too narrow. A text of 80 pixels with a focus margin of 2 needs 80 + 2 * 3 + 5 = 91.
    QFont bold = footer_->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text) +
           2 * (footer_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, footer_) + 1) +
           5;
}

void DataGrid::fitColumns() {
    // A pending delayed fit would only repeat this one.
    refit_->stop();
    // The qualified name is needed, since the member function hides the free one inside this
    // class.
    platform::widgets::fitColumns(*view_, [this](int column) { return footerWidth(column); });
}

// The count is of header positions from the left, and a negative one is taken as 0. Turning the
// freeze off only hides the second view, so that its connections are made once and it can be shown
// again.
void DataGrid::setFrozenColumns(int count) {
    frozenCount_ = std::max(0, count);
    if (frozenCount_ == 0) {
        if (frozen_) {
            frozen_->hide();
        }
        return;
    }
    if (!frozen_) {
        // A second view over the same rows and selection, laid over the left
        // edge of the grid, shows the frozen columns while the grid scrolls.
        frozen_ = new QTableView(view_);
        frozen_->setObjectName(QStringLiteral("frozenColumns"));
        frozen_->setModel(proxy_);
        // Must follow setModel, which gives the view a selection model of its own. Sharing the
        // grid's one makes a click in either view select the row in both.
        frozen_->setSelectionModel(view_->selectionModel());
        frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozen_->setSelectionMode(QAbstractItemView::SingleSelection);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Keyboard focus stays with the main view, so there is one place that handles the keys.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setDefaultSectionSize(
            view_->verticalHeader()->defaultSectionSize());
        frozen_->horizontalHeader()->setHighlightSections(false);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A scroll bar's value counts rows or pixels depending on this mode, so the two bars can
        // be tied together only if the modes agree.
        frozen_->setVerticalScrollMode(view_->verticalScrollMode());
        frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        view_->viewport()->stackUnder(frozen_);
        // The bars drive each other in both directions. This does not loop, because setValue with
        // the value a bar already has emits nothing.
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &DataGrid::titleClicked);
        connect(frozen_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            emit rowActivated(proxy_->mapToSource(index).row());
        });
        QHeaderView* header = view_->horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, [this] { syncFrozenColumns(); });
        connect(header, &QHeaderView::sectionMoved, this, [this] { syncFrozenColumns(); });
        connect(header, &QHeaderView::geometriesChanged, this, [this] { placeFrozenView(); });
        // This view may take new columns after the grid has fitted them: the
        // widths are copied again once the model has settled.
        auto syncSoon = [this] { QTimer::singleShot(0, this, [this] { syncFrozenColumns(); }); };
        connect(proxy_, &QAbstractItemModel::modelReset, this, syncSoon);
        connect(proxy_, &QAbstractItemModel::layoutChanged, this, syncSoon);
        connect(proxy_, &QAbstractItemModel::columnsInserted, this, syncSoon);
        // The grid may fit its columns before this view has taken the new ones.
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
                [this] { syncFrozenColumns(); });
        // Lets eventFilter see the view's resizes, after which the overlay needs a new height.
        view_->installEventFilter(this);
    }
    frozen_->show();
    syncFrozenColumns();
}

// Copies visibility, widths and the sort arrow from the main header, then places the overlay. It
// does nothing while no columns are frozen, so callers need not check.
void DataGrid::syncFrozenColumns() {
    if (!frozen_ || frozenCount_ == 0) {
        return;
    }
    const QHeaderView* header = view_->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int position = header->visualIndex(column);
        // A hidden column still uses up its position. With a count of 2 and column 1 hidden at
        // position 1, only the column at position 0 is frozen; the one at position 2 does not move
        // up.
        const bool frozen = position < frozenCount_ && !header->isSectionHidden(column);
        frozen_->setColumnHidden(column, !frozen);
        if (frozen) {
            frozen_->setColumnWidth(column, header->sectionSize(column));
        }
    }
    frozen_->horizontalHeader()->setSortIndicatorShown(header->isSortIndicatorShown());
    frozen_->horizontalHeader()->setSortIndicator(header->sortIndicatorSection(),
                                                  header->sortIndicatorOrder());
    placeFrozenView();
}

// Makes the overlay exactly as wide as the shown frozen columns and tall enough to cover the
// header and the rows.
void DataGrid::placeFrozenView() {
    if (!frozen_ || frozenCount_ == 0) {
        return;
    }
    const QHeaderView* header = view_->horizontalHeader();
    int width = 0;
    for (int position = 0; position < frozenCount_ && position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (!header->isSectionHidden(column)) {
            width += header->sectionSize(column);
        }
    }
    const int frame = view_->frameWidth();
    // Starts inside the view's frame so that both headers line up. With a frame of 1, columns of
    // 80 and 120, a viewport of 400 and a header of 24, the overlay sits at 1, 1 and measures 200
    // by 424.
    frozen_->setGeometry(frame, frame, width, view_->viewport()->height() + header->height());
    // After the geometry: laying the view out again may reset its sections.
    for (int position = 0; position < frozenCount_ && position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        frozen_->setColumnWidth(column, header->sectionSize(column));
    }
}

// Only watches: the event goes on to the view, because the base class returns false.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) {
        placeFrozenView();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::widgets
