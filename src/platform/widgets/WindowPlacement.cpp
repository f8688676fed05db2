#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform::widgets {
namespace {

// Title bar and borders a window manager adds around the client area.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The window a window opens over: its parent's window or, for a window made
// without a parent, the active window it was opened from.
const QWidget* openerOf(const QWidget& window) {
    if (window.parentWidget()) {
        return window.parentWidget()->window();
    }
    const QWidget* active = QApplication::activeWindow();
    return active != &window ? active : nullptr;
}

QScreen* screenOf(const QWidget& window) {
    const QWidget* parent = openerOf(window);
    if (parent && parent->isVisible() && parent->screen()) {
        return parent->screen();
    }
    if (window.screen()) {
        return window.screen();
    }
    return QGuiApplication::primaryScreen();
}

// The width a grid needs to show its columns without scrolling. The row
// header is counted by what it will take, not by what it takes now: the grid
// lays it out only after its rows have come in.
int neededWidth(const QTableView& view) {
    const QHeaderView* rows = view.verticalHeader();
    const int rowHeader = rows->isHidden() ? 0 : std::max(rows->width(), rows->sizeHint().width());
    const QScrollBar* bar = view.verticalScrollBar();
    const int scrollBar = bar->isVisible() ? bar->width() : 0;
    return view.horizontalHeader()->length() + rowHeader + scrollBar + 2 * view.frameWidth();
}

// Room a title bar needs beside the title: the icon and the window's buttons.
constexpr int kTitleBarControls = 120;

// The width that shows the window's title whole in its title bar. Window
// managers set titles in bold and a size or so larger than the window's
// text: measured in the window's own font, long titles came out cut.
int titleWidth(const QWidget& window) {
    const QString title = window.windowTitle();
    if (title.isEmpty()) {
        return 0;
    }
    QFont font = window.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
}

// Remembers a dialog's size from its first opening and puts it back, centred,
// at each one after.
class DialogPlacement : public QObject {
public:
    DialogPlacement(QDialog& dialog, QSize preferred)
        : QObject(&dialog), dialog_(dialog), size_(preferred) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            if (!opened_) {
                opened_ = true;
                if (!size_.isValid()) {
                    size_ = dialog_.sizeHint();
                }
                // A dialog fills its boxes as it shows; their values decide
                // the size of its first opening, measured once they are in.
                QTimer::singleShot(0, this, [this] { measureFilled(); });
            }
            place(size_);
        } else if (event->type() == QEvent::Hide && dialog_.isWindow()) {
            size_ = dialog_.size();
        }
        return false;
    }

private:
    QSize placedSize(QSize wanted) const {
        wanted = wanted.expandedTo(dialog_.minimumSizeHint())
                     .expandedTo(QSize(std::min(titleWidth(dialog_), dialog_.maximumWidth()), 0));
        return boundedSize(wanted, availableArea(dialog_));
    }

    void place(QSize wanted) {
        dialog_.resize(placedSize(wanted));
        centreOnParent(dialog_);
    }

    void measureFilled() {
        if (!dialog_.isVisible() || dialog_.size() != placedSize(size_)) {
            return; // closed already, or resized by the user
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QSize filled = dialog_.sizeHint().expandedTo(size_);
        // A grid whose fitted columns run past its width widens the window,
        // as far as the screen allows.
        int overflow = 0;
        for (const QTableView* view : dialog_.findChildren<QTableView*>()) {
            if (view->isVisible()) {
                overflow = std::max(overflow, neededWidth(*view) - view->width());
            }
        }
        filled.rwidth() = std::max(filled.width(), dialog_.width() + overflow);
        if (filled != size_) {
            size_ = filled;
            place(size_);
        }
    }

    QDialog& dialog_;
    QSize size_;
    bool opened_ = false;
};

// A scroll area whose size hint is its content's, not Qt's small default.
class ContentScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const QWidget* content = widget();
        if (!content) {
            return QScrollArea::sizeHint();
        }
        // Room for a scroll bar, so that a window bounded by the screen in
        // one direction does not cut the content in the other.
        const int bar = verticalScrollBar()->sizeHint().width();
        return content->sizeHint() + QSize(bar, bar);
    }

    // Content larger than a small screen scrolls in either direction
    // rather than push the window past the screen's edges.
    QSize minimumSizeHint() const override {
        const QWidget* content = widget();
        const QSize least = content ? content->minimumSizeHint() : QSize();
        const int bar = verticalScrollBar()->sizeHint().width();
        return QSize(std::min(least.width() + bar, 400), std::min(least.height() + bar, 120));
    }
};

// The frame a window manager puts around the window, once the window has
// one; an estimate before its first showing.
QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frame != client) {
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    constexpr int side = kFrameWidth / 2;
    return QMargins(side, kFrameHeight - side, side, side);
}

bool isPlacedWindow(const QWidget& widget) {
    if (!widget.isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// Fits every window as it shows, and once more when the events its showing
// started have run: some windows settle their size only then.
class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (isPlacedWindow(*window)) {
                fitOnScreen(*window);
                QTimer::singleShot(0, window, [window] {
                    if (window->isVisible()) {
                        fitOnScreen(*window);
                    }
                });
            }
        }
        return false;
    }
};

} // namespace

void keepWindowsOnScreen(QApplication& app) {
    app.installEventFilter(new ScreenKeeper(&app));
}

void fitOnScreen(QWidget& window) {
    if (window.isMaximized() || window.isFullScreen()) {
        return;
    }
    const QRect area = availableArea(window);
    const QMargins margins = frameMargins(window);
    const QSize room(area.width() - margins.left() - margins.right(),
                     area.height() - margins.top() - margins.bottom());
    QSize size = window.size();
    size.setWidth(std::max(size.width(), std::min(titleWidth(window), window.maximumWidth())));
    size = size.boundedTo(room);
    if (size != window.size()) {
        window.resize(size);
    }
    // The frame whole within the area, its top-left corner first when the
    // window cannot shrink to fit.
    QRect frame(window.pos(), window.size().grownBy(margins));
    frame.moveLeft(std::clamp(frame.left(), area.left(),
                              std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height())));
    if (frame.topLeft() != window.pos()) {
        window.move(frame.topLeft());
    }
}

QRect availableArea(const QWidget& window) {
    const QScreen* screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize boundedSize(QSize preferred, const QRect& area) {
    return QSize(std::min(preferred.width(), area.width() - kFrameWidth),
                 std::min(preferred.height(), area.height() - kFrameHeight));
}

void centreOnParent(QWidget& window) {
    const QRect area = availableArea(window);
    const QWidget* parent = openerOf(window);
    const QRect around = parent && parent->isVisible() ? parent->frameGeometry() : area;
    QRect frame(QPoint(), window.frameGeometry().size().expandedTo(window.size()));
    frame.moveCenter(around.center());
    // Whole on the screen, the title bar first.
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    window.move(frame.topLeft());
}

void placeWindow(QWidget& window, QSize preferred) {
    const QRect area = availableArea(window);
    window.resize(boundedSize(preferred.expandedTo(window.minimumSize()), area)
                      .boundedTo(boundedSize(area.size(), area)));
    centreOnParent(window);
}

void keepDialogPlacement(QDialog& dialog, QSize preferred) {
    new DialogPlacement(dialog, preferred);
}

QScrollArea* scrollable(QWidget* content, QWidget* parent) {
    auto* area = new ContentScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

} // namespace platform::widgets
