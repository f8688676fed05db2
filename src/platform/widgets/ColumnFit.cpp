#include "platform/widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <vector>

namespace platform::widgets {
namespace {

// Past this many rows a fit reads only the first ones: the user sees the
// top of a long list first, and a reload must stay quick.
constexpr int kMeasuredRows = 20000;
// A grid that keeps itself fitted measures this many rows before the window
// shows and the rest a slice at a time while the user already works: a
// month of a region's register would otherwise keep the window shut for
// seconds while fifty columns of every row are formatted.
constexpr int kFirstRows = 1000;
constexpr int kSliceRows = 400;

QFont cellFont(const QTableView& view, const QModelIndex& index) {
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() ? font.value<QFont>().resolve(view.font()) : view.font();
}

// What the item delegate adds around the text: the focus frame margin on
// both sides, plus the grid line.
int cellPadding(const QTableView& view) {
    const QStyle* style = view.style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return 2 * margin + (view.showGrid() ? 1 : 0) + 4;
}

// The widest value of rows [from, to) of a column, or `widest` when none is
// wider.
int widestValue(const QTableView& view, int column, int from, int to, int widest) {
    const QAbstractItemModel* model = view.model();
    const QFontMetrics plain(view.font());
    QFont boldFont = view.font();
    boldFont.setBold(true);
    // No character is wider than this, so a text too short to beat the
    // widest one found needs no measuring.
    const int widestChar = std::max(QFontMetrics(boldFont).maxWidth(), plain.maxWidth());
    for (int row = from; row < to; ++row) {
        const QModelIndex index = model->index(row, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || text.size() * widestChar <= widest) {
            continue;
        }
        const QVariant font = index.data(Qt::FontRole);
        const int width = font.isValid()
                              ? QFontMetrics(cellFont(view, index)).horizontalAdvance(text)
                              : plain.horizontalAdvance(text);
        widest = std::max(widest, width);
    }
    return widest;
}

int measuredRows(const QTableView& view) {
    return std::min(view.model()->rowCount(), kMeasuredRows);
}

// The width that shows the caption and a value `value` pixels wide.
int widthFor(const QTableView& view, int column, int value, int cap) {
    const int caption = view.horizontalHeader()->sectionSizeHint(column);
    const int content = std::max(caption, value > 0 ? value + cellPadding(view) : 0);
    return std::clamp(content, view.horizontalHeader()->minimumSectionSize(),
                      std::max(cap, caption));
}

} // namespace

int columnWidthCap(const QAbstractItemView& view) {
    return view.fontMetrics().averageCharWidth() * 50;
}

int fittedColumnWidth(const QTableView& view, int column, int cap) {
    if (!view.model()) {
        return 0;
    }
    return widthFor(view, column, widestValue(view, column, 0, measuredRows(view), 0), cap);
}

namespace {

// The fitted widths of the last fit live on the header, so that a resize of
// the view can widen the last column without measuring again.
const char* const kFittedLast = "trellantFittedLast";

void fillLastColumn(QTableView& view) {
    QHeaderView* header = view.horizontalHeader();
    const QVariant fitted = header->property(kFittedLast);
    if (!fitted.isValid()) {
        return;
    }
    const QPoint lastAndWidth = fitted.toPoint();
    const int last = lastAndWidth.x();
    if (last < 0 || last >= header->count() || header->isSectionHidden(last)) {
        return;
    }
    int others = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column != last && !header->isSectionHidden(column)) {
            others += header->sectionSize(column);
        }
    }
    const int room = view.viewport()->width() - others;
    header->resizeSection(last, std::max(lastAndWidth.y(), room));
}

// Sizes the visible columns for the widest values that valueOf gives. With
// growOnly a column only widens: the user may have sized it since.
void applyFit(QTableView& view, const MinimumWidth& atLeast,
              const std::function<int(int column)>& valueOf, bool growOnly) {
    QHeaderView* header = view.horizontalHeader();
    const int cap = columnWidthCap(view);
    const QVariant before = header->property(kFittedLast);
    int last = -1;
    int lastWidth = 0;
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (header->isSectionHidden(column)) {
            continue;
        }
        int width = widthFor(view, column, valueOf(column), cap);
        if (atLeast) {
            width = std::max(width, atLeast(column));
        }
        last = column;
        lastWidth = width;
        if (!growOnly || width > header->sectionSize(column)) {
            header->resizeSection(column, width);
        }
    }
    // The last column is wider than its fit whenever it fills the view, so
    // its own fitted width is what may only grow.
    if (growOnly && before.isValid() && before.toPoint().x() == last) {
        lastWidth = std::max(lastWidth, before.toPoint().y());
    }
    header->setProperty(kFittedLast, QPoint(last, lastWidth));
    fillLastColumn(view);
}

// Refits on every reload and widens the last column with the view. The
// first rows are measured at once, the rest in slices from the event loop.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView& view, MinimumWidth atLeast)
        : QObject(&view), view_(view), atLeast_(std::move(atLeast)) {
        for (QTimer* timer : {&pending_, &rest_}) {
            timer->setSingleShot(true);
            timer->setInterval(0);
        }
        connect(&pending_, &QTimer::timeout, this, [this] { refit(); });
        connect(&rest_, &QTimer::timeout, this, [this] { measureSlice(kSliceRows, true); });
        view.viewport()->installEventFilter(this);
    }

    void watch(QAbstractItemModel* model) {
        if (!model) {
            return;
        }
        auto now = [this] { refit(); };
        auto soon = [this] { pending_.start(); };
        connect(model, &QAbstractItemModel::modelReset, this, now);
        connect(model, &QAbstractItemModel::layoutChanged, this, now);
        connect(model, &QAbstractItemModel::rowsInserted, this, soon);
        connect(model, &QAbstractItemModel::rowsRemoved, this, soon);
        connect(model, &QAbstractItemModel::columnsInserted, this, soon);
        connect(model, &QAbstractItemModel::headerDataChanged, this, soon);
    }

    void refit() {
        pending_.stop();
        rest_.stop();
        widest_.clear();
        measured_ = 0;
        measureSlice(kFirstRows, false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type goes first: the viewport still sends events while the view
        // is being destroyed, when the view must not be asked for anything.
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize && watched == view_.viewport()) {
            fillLastColumn(view_);
        } else if (type == QEvent::ToolTip && watched == view_.viewport()) {
            return showCutValue(*static_cast<QHelpEvent*>(event));
        }
        return false;
    }

private:
    // A column no wider than the cap cuts a longer value with "…": hovering
    // over the cell shows it whole. A model's own tooltip goes first.
    bool showCutValue(const QHelpEvent& help) {
        const QModelIndex index = view_.indexAt(help.pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) {
            return false;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = view_.visualRect(index);
        const int width = QFontMetrics(cellFont(view_, index)).horizontalAdvance(text);
        if (text.isEmpty() || width + cellPadding(view_) <= cell.width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help.globalPos(), text, view_.viewport(), cell);
        return true;
    }

    void measureSlice(int rows, bool growOnly) {
        if (!view_.model()) {
            return;
        }
        const int total = measuredRows(view_);
        const int end = std::min(total, measured_ + rows);
        const QHeaderView* header = view_.horizontalHeader();
        widest_.resize(static_cast<size_t>(std::max(0, view_.model()->columnCount())), 0);
        for (int column = 0; column < static_cast<int>(widest_.size()); ++column) {
            if (!header->isSectionHidden(column)) {
                int& widest = widest_[static_cast<size_t>(column)];
                widest = widestValue(view_, column, measured_, end, widest);
            }
        }
        measured_ = end;
        applyFit(
            view_, atLeast_,
            [this](int column) {
                return column < static_cast<int>(widest_.size())
                           ? widest_[static_cast<size_t>(column)]
                           : 0;
            },
            growOnly);
        if (measured_ < total) {
            rest_.start();
        }
    }

    QTableView& view_;
    MinimumWidth atLeast_;
    QTimer pending_;
    QTimer rest_;
    std::vector<int> widest_;
    int measured_ = 0;
};

} // namespace

void fitColumns(QTableView& view, const MinimumWidth& atLeast) {
    if (!view.model()) {
        return;
    }
    const int rows = measuredRows(view);
    applyFit(
        view, atLeast, [&view, rows](int column) { return widestValue(view, column, 0, rows, 0); },
        false);
}

void keepColumnsFitted(QTableView& view, MinimumWidth atLeast) {
    auto* fitter = new ColumnFitter(view, atLeast);
    fitter->watch(view.model());
    fitter->refit();
}

} // namespace platform::widgets
