#include "platform/widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace platform::widgets {
namespace {

// Past this many rows a fit reads only the first ones: the user sees the
// top of a long list first, and a reload must stay quick.
constexpr int kMeasuredRows = 20000;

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

int widestValue(const QTableView& view, int column) {
    const QAbstractItemModel* model = view.model();
    const int rows = std::min(model->rowCount(), kMeasuredRows);
    const QFontMetrics plain(view.font());
    QFont boldFont = view.font();
    boldFont.setBold(true);
    // No character is wider than this, so a text too short to beat the
    // widest one found needs no measuring.
    const int widestChar = std::max(QFontMetrics(boldFont).maxWidth(), plain.maxWidth());
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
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

} // namespace

int columnWidthCap(const QAbstractItemView& view) {
    return view.fontMetrics().averageCharWidth() * 50;
}

int fittedColumnWidth(const QTableView& view, int column, int cap) {
    if (!view.model()) {
        return 0;
    }
    const int caption = view.horizontalHeader()->sectionSizeHint(column);
    const int value = widestValue(view, column);
    const int content = std::max(caption, value > 0 ? value + cellPadding(view) : 0);
    return std::clamp(content, view.horizontalHeader()->minimumSectionSize(),
                      std::max(cap, caption));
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

// Refits on every reload and widens the last column with the view.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView& view, MinimumWidth atLeast)
        : QObject(&view), view_(view), atLeast_(std::move(atLeast)) {
        pending_.setSingleShot(true);
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, [this] { fitColumns(view_, atLeast_); });
        view.viewport()->installEventFilter(this);
    }

    void watch(QAbstractItemModel* model) {
        if (!model) {
            return;
        }
        auto now = [this] {
            pending_.stop();
            fitColumns(view_, atLeast_);
        };
        auto soon = [this] { pending_.start(); };
        connect(model, &QAbstractItemModel::modelReset, this, now);
        connect(model, &QAbstractItemModel::layoutChanged, this, now);
        connect(model, &QAbstractItemModel::rowsInserted, this, soon);
        connect(model, &QAbstractItemModel::rowsRemoved, this, soon);
        connect(model, &QAbstractItemModel::columnsInserted, this, soon);
        connect(model, &QAbstractItemModel::headerDataChanged, this, soon);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == view_.viewport()) {
            fillLastColumn(view_);
        }
        return false;
    }

private:
    QTableView& view_;
    MinimumWidth atLeast_;
    QTimer pending_;
};

} // namespace

void fitColumns(QTableView& view, const MinimumWidth& atLeast) {
    if (!view.model()) {
        return;
    }
    QHeaderView* header = view.horizontalHeader();
    const int cap = columnWidthCap(view);
    int last = -1;
    int lastWidth = 0;
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (header->isSectionHidden(column)) {
            continue;
        }
        lastWidth = fittedColumnWidth(view, column, cap);
        if (atLeast) {
            lastWidth = std::max(lastWidth, atLeast(column));
        }
        header->resizeSection(column, lastWidth);
        last = column;
    }
    header->setProperty(kFittedLast, QPoint(last, lastWidth));
    fillLastColumn(view);
}

void keepColumnsFitted(QTableView& view, MinimumWidth atLeast) {
    auto* fitter = new ColumnFitter(view, atLeast);
    fitter->watch(view.model());
    fitColumns(view, atLeast);
}

} // namespace platform::widgets
