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
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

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

bool isPlacedWindow(const QWidget& widget) {
    if (!widget.isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The frame a window manager has put around the window, if it has yet.
// Only a window on the screen tells, and only its native window: the widget
// keeps the frame of an earlier showing (sized for its old size), or none,
// until it is moved or resized.
std::optional<QMargins> ownFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !handle->isExposed()) {
        return std::nullopt;
    }
    const QMargins margins = handle->frameMargins();
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0 ||
        margins.bottom() < 0) {
        return std::nullopt;
    }
    return margins;
}

// The frame the window has, or is to have. Under X11 the window manager
// frames a window only after it shows, while its place is chosen as it
// shows; till then the frame of a window it framed already stands in (it
// frames the windows of one program alike), and a generous guess before the
// first.
QMargins frameMargins(const QWidget& window) {
    if (const auto own = ownFrame(window)) {
        return *own;
    }
    if (const QWidget* opener = openerOf(window); opener && opener->isVisible()) {
        if (const auto framed = ownFrame(*opener)) {
            return *framed;
        }
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && isPlacedWindow(*other)) {
            if (const auto framed = ownFrame(*other)) {
                return *framed;
            }
        }
    }
    constexpr int side = kFrameWidth / 2;
    return QMargins(side, kFrameHeight - side, side, side);
}

// Where the window's frame is, or is to be once it is framed.
QRect frameRect(const QWidget& window) {
    return window.geometry().marginsAdded(frameMargins(window));
}

// The frame moved whole within the area, its top-left corner first when it
// is larger.
QPoint withinArea(QRect frame, const QRect& area) {
    frame.moveLeft(std::clamp(frame.left(), area.left(),
                              std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height())));
    return frame.topLeft();
}

// Puts the frame's top-left corner at `corner` by placing the client area
// below and beside it: a move of a window that shows but is not framed yet
// places its client area there, and its title bar would go above the corner.
void moveFrameTo(QWidget& window, QPoint corner) {
    const QMargins margins = frameMargins(window);
    const QRect client(corner + QPoint(margins.left(), margins.top()), window.size());
    if (client != window.geometry()) {
        window.setGeometry(client);
    }
}

void centreOver(QWidget& window, const QWidget* opener);

// Places a window once more when the window manager has framed it: placed
// before, it was placed by an estimate of its frame. A centred window is
// centred again over the window it was opened from, which need not be the
// active one by then.
class PlaceWhenFramed : public QObject {
public:
    static void centre(QWidget& window, const QWidget* opener) {
        if (PlaceWhenFramed* pending = of(window)) {
            pending->centre_ = true;
            pending->opener_ = opener;
        }
    }

    static void fit(QWidget& window) {
        if (PlaceWhenFramed* pending = of(window)) {
            pending->fit_ = true;
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            watchHandle();
            break;
        case QEvent::Hide:
            // Hidden before it was framed: its next showing places it anew.
            setObjectName(QString());
            deleteLater();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            if (!framed_ && ownFrame(window_)) {
                framed_ = true;
                QTimer::singleShot(0, this, [this] { placeAgain(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QString name() { return QStringLiteral("placeWhenFramed"); }

    // The window's pending placement; none when it is framed already.
    static PlaceWhenFramed* of(QWidget& window) {
        if (ownFrame(window)) {
            return nullptr;
        }
        auto* pending = dynamic_cast<PlaceWhenFramed*>(
            window.findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
        return pending != nullptr ? pending : new PlaceWhenFramed(window);
    }

    explicit PlaceWhenFramed(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(name());
        window.installEventFilter(this);
        watchHandle();
    }

    // The window is exposed through its native window, which it gets as it
    // is first shown.
    void watchHandle() {
        if (QWindow* handle = window_.windowHandle(); handle != nullptr && handle != handle_) {
            handle_ = handle;
            handle->installEventFilter(this);
        }
    }

    void placeAgain() {
        setObjectName(QString());
        if (window_.isVisible()) {
            if (centre_) {
                centreOver(window_, opener_.data());
            }
            if (fit_) {
                fitOnScreen(window_);
            }
        }
        deleteLater();
    }

    QWidget& window_;
    QWindow* handle_ = nullptr;
    bool framed_ = false;
    bool centre_ = false;
    bool fit_ = false;
    QPointer<const QWidget> opener_;
};

void centreOver(QWidget& window, const QWidget* opener) {
    const QRect area = availableArea(window);
    const QRect around = opener && opener->isVisible() ? frameRect(*opener) : area;
    QRect frame(QPoint(), window.size().grownBy(frameMargins(window)));
    frame.moveCenter(around.center());
    // Whole on the screen, the title bar first.
    moveFrameTo(window, withinArea(frame, area));
    PlaceWhenFramed::centre(window, opener);
}

// Fits every window as it shows, and once more when the events its showing
// started have run (some windows settle their size only then) and when the
// window manager has framed it. A window without a place of its own opens
// centred over the window it is opened from, as Qt centres a dialog.
class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (isPlacedWindow(*window)) {
                const bool placed = window->testAttribute(Qt::WA_Moved);
                fitOnScreen(*window);
                if (!placed) {
                    centreOnParent(*window);
                }
                PlaceWhenFramed::fit(*window);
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
    moveFrameTo(window, withinArea(window.geometry().marginsAdded(margins), area));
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
    centreOver(window, openerOf(window));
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
