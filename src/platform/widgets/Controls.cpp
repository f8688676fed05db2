/*
 * Builds Qt form controls and gives each named one its object name on the way out. Most makers are
 * one call to named around a new widget; valueBox instead returns a private QLineEdit subclass
 * that recomputes its size hint and tooltip from its text. captionedRow puts boxes from a caller's
 * factory into a grid row, and an event filter reports focus to a callback.
 */
#include "platform/widgets/Controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace platform::widgets {
namespace {

// Past this many characters a value asks for no more room: the row shares
// what is left, and the tooltip shows the rest.
constexpr int kValueChars = 60;

class ValueBox : public QLineEdit {
public:
    explicit ValueBox(QWidget* parent) : QLineEdit(parent) {
        setReadOnly(true);
        connect(this, &QLineEdit::textChanged, this, [this] {
            // setText leaves the cursor, and so the view, at the end.
            setCursorPosition(0);
            // The second, queued call runs once control is back in the event loop, so it has the
            // last word over anything that moves the cursor after this slot returns.
            QMetaObject::invokeMethod(
                this, [this] { setCursorPosition(0); }, Qt::QueuedConnection);
            // The size hint depends on the text, and a layout asks for it again only when told
            // that it changed.
            updateGeometry();
            updateToolTip();
        });
    }

    // The width is at least half of the stock hint and at most kValueChars average characters plus
    // chrome. With a stock hint of 140, characters of 7 and a chrome of 10, a 35 pixel text asks
    // for 70 and a 900 pixel text for 430.
    QSize sizeHint() const override {
        QSize size = QLineEdit::sizeHint();
        const QFontMetrics metrics = fontMetrics();
        const int text = std::min(metrics.horizontalAdvance(this->text()),
                                  metrics.averageCharWidth() * kValueChars);
        size.setWidth(std::max(size.width() / 2, text + chrome()));
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        updateToolTip();
    }

private:
    // Frame and text margins around the text.
    int chrome() const {
        const QMargins margins = textMargins();
        return margins.left() + margins.right() +
               2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 6;
    }

    // Both the text and the width decide whether the value is cut, so a change of either leads
    // here. A text that fits exactly is not cut, and the empty string removes an earlier tooltip.
    void updateToolTip() {
        const bool cut = fontMetrics().horizontalAdvance(text()) + chrome() > width();
        setToolTip(cut ? text() : QString());
    }
};

} // namespace

QLabel* captionedRow(QGridLayout& grid, const QString& caption, const QStringList& keys,
                     const std::function<QWidget*(const QString& key)>& makeBox) {
    // An empty QGridLayout already reports one row, so the first caption added to a fresh grid
    // lands in row 1.
    const int row = grid.rowCount();
    auto* label = new QLabel(caption);
    grid.addWidget(label, row, 0);
    auto* boxes = new QHBoxLayout;
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1Char('~'))) {
            boxes->addWidget(new QLabel(key.mid(1)));
        } else {
            // No stretch factor: the boxes share the row beyond their size
            // hints, so a box with a long value keeps the room it asks for.
            boxes->addWidget(makeBox(key));
        }
    }
    grid.addLayout(boxes, row, 1);
    return label;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption) {
    return named(new QPushButton(caption, parent), name);
}

QPushButton* buttonWithoutDefault(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = pushButton(parent, name, caption);
    button->setAutoDefault(false);
    return button;
}

QToolButton* menuButton(QWidget* parent, const char* name, const QString& caption, QMenu* menu) {
    auto* button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setMenu(menu);
    // The default mode opens the menu only after the button is held down; this one opens it on the
    // press.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    return named(new QLabel(text, parent), name);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption) {
    return named(new QRadioButton(caption, parent), name);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name);
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    return named(new QLineEdit(parent), name);
}

QLineEdit* valueBox(QWidget* parent, const QString& name) {
    auto* box = new ValueBox(parent);
    box->setObjectName(name);
    return box;
}

FocusWatcher::FocusWatcher(QObject* parent, std::function<void()> onFocus)
    : QObject(parent), onFocus_(std::move(onFocus)) {}

bool FocusWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The callback must not be empty, since calling an empty std::function throws.
        onFocus_();
    }
    // The base class returns false, so the control still handles its own focus event.
    return QObject::eventFilter(watched, event);
}

} // namespace platform::widgets
