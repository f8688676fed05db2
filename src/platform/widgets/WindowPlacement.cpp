#include "platform/widgets/WindowPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::widgets {
namespace {

// Title bar and borders a window manager adds around the client area.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

QScreen* screenOf(const QWidget& window) {
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (parent && parent->isVisible() && parent->screen()) {
        return parent->screen();
    }
    if (window.screen()) {
        return window.screen();
    }
    return QGuiApplication::primaryScreen();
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
            if (!size_.isValid()) {
                size_ = dialog_.sizeHint();
            }
            const QSize wanted = size_.expandedTo(dialog_.minimumSizeHint());
            dialog_.resize(boundedSize(wanted, availableArea(dialog_)));
            centreOnParent(dialog_);
        } else if (event->type() == QEvent::Hide && dialog_.isWindow()) {
            size_ = dialog_.size();
        }
        return false;
    }

private:
    QDialog& dialog_;
    QSize size_;
};

} // namespace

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
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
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

} // namespace platform::widgets
