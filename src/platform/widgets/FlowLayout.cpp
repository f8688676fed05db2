/*
 * Wraps layout items into rows, with one routine, arrange(), doing both the measuring and the
 * placing. Qt asks heightForWidth() how tall the rows come out at a given width, and setGeometry()
 * then runs the same pass with placement on, so the two agree as long as both use the same rows
 * and gaps. The size hints are worked out apart from it: the minimum from the largest item, the
 * preferred size from a single row. The item list belongs to the layout, and changes to it call
 * invalidate() so that cached sizes are dropped.
 */
#include "platform/widgets/FlowLayout.h"

#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace platform::widgets {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
    // takeAt() returns null once the list is empty, which ends the loop. Deleting an item does not
    // delete the widget it wraps; that belongs to its parent.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

void FlowLayout::addStretch() {
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // An index out of range gives null, which Qt relies on when it walks a layout until no item
    // comes back.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    // The caller now owns the item.
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

int FlowLayout::heightForWidth(int width) const {
    // The zero height does no harm: arrange() reads only the origin and the width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // One item per row at the least.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything in one row.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty() || item->spacerItem()) {
            continue;
        }
        width += (width > 0 ? gap() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const {
    const int spacing = QLayout::spacing();
    if (spacing >= 0) {
        return spacing;
    }
    const QWidget* owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner)
                 : 6;
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A style may report a negative spacing; clamped, it cannot make items overlap.
    const int space = std::max(gap(), 0);
    // Rows first, then each row placed: a stretch in a row takes what the
    // row leaves over.
    struct Row {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem* item : items_) {
        // A spacer counts as empty, yet it is the stretch.
        if (item->isEmpty() && !item->spacerItem()) {
            continue;
        }
        Row& row = rows.last();
        const int width = item->spacerItem() ? 0 : item->sizeHint().width();
        // With a width of 200, a gap of 6 and items 80, 90 and 50 wide, the second needs 80 + 6 +
        // 90 = 176 and stays, the third 176 + 6 + 50 = 232 and starts a new row. An item wider
        // than the area still gets a row, at its full hint.
        const int needed = row.items.isEmpty() ? width : row.width + space + width;
        if (!row.items.isEmpty() && needed > area.width() && !item->spacerItem()) {
            rows.append(Row{});
        }
        // Taken afresh, since the append may have moved the rows in memory and left the earlier
        // reference dangling.
        Row& target = rows.last();
        if (!item->spacerItem()) {
            target.width = target.items.isEmpty() ? width : target.width + space + width;
        }
        target.height = std::max(target.height, item->sizeHint().height());
        target.items.append(item);
    }
    int y = area.y();
    for (const Row& row : rows) {
        if (row.items.isEmpty()) {
            continue;
        }
        if (apply) {
            const int spare = std::max(0, area.width() - row.width);
            int x = area.x();
            bool first = true;
            for (QLayoutItem* item : row.items) {
                if (item->spacerItem()) {
                    x += spare;
                    continue;
                }
                if (!first) {
                    x += space;
                }
                first = false;
                const QSize size = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (row.height - size.height()) / 2), size));
                x += size.width();
            }
        }
        y += row.height + space;
    }
    // The gap after the last row is taken off: two rows 24 high with a gap of 6 use 54, not 60.
    const int used = y - area.y() - (y > area.y() ? space : 0);
    return used + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace platform::widgets
