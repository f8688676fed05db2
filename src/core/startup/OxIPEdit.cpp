/*
 * Implements an IPv4 entry box that keeps one address as four octets, as dotted text and as a
 * 32-bit number, beside what its four line edits show. A key goes to the focused field, which asks
 * the box whether the focus should move, reports the key through the box's signals and filters
 * printable characters. What the user edits comes back through fieldEdited, which takes valid
 * numbers over into the octets. The setters go the other way and write the fields. Sizes of
 * fields, dots and box come from one set of font metrics, so that layout and painting agree.
 */
#include "core/startup/OxIPEdit.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace core {

namespace {

// QLineEdit keeps two pixels free on either side of its text; the fields
// are widened by that much so that three digits never scroll out of view.
constexpr int kFieldTextMargins = 4;

// QChar::isDigit would also accept the decimal digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// all_of is true for an empty range, so the empty text has to be refused separately.
bool isNumber(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

} // namespace

// ---- TOxIPMaskEdit ---------------------------------------------------------

TOxIPMaskEdit::TOxIPMaskEdit(TOxIPEdit* box, int index) : QLineEdit(box), box_(box), index_(index) {
    setFrame(false);
    setMaxLength(3);
    // Tab reaches the box through its first field only; the arrows, "." and
    // a full octet move between the fields.
    setFocusPolicy(index == 1 ? Qt::StrongFocus : Qt::ClickFocus);
    // textEdited reports the user's edits and not setText, so the box can rewrite a field without
    // calling fieldEdited again.
    connect(this, &QLineEdit::textEdited, box_, [this] { box_->fieldEdited(); });
}

void TOxIPMaskEdit::keyPressEvent(QKeyEvent* event) {
    // The move is decided from the caret as it stood when the key came, before listeners hear of
    // it; keyDown is emitted also for a key that moved the focus.
    const bool moved = box_->moveByArrow(index_, event->key());
    emit box_->keyDown(event->key(), event->modifiers());
    if (moved) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Backspace is named apart because its text is a control character and not printable. Delete
    // and shortcuts such as Ctrl+V fail this test too and go to the line edit at the end, so
    // pasted text gets past the digit filter and is checked in fieldEdited.
    if (!typed.isEmpty() && (typed.front().isPrint() || event->key() == Qt::Key_Backspace)) {
        const QChar character = event->key() == Qt::Key_Backspace ? QChar(u'\b') : typed.front();
        emit box_->keyPress(character);
        if (isAsciiDigit(character) || character == u'\b') {
            QLineEdit::keyPressEvent(event);
        } else {
            // Other printable characters are accepted without being inserted; the dot serves only
            // as a request to move on.
            if (character == u'.')
                box_->moveToNextField(index_);
            event->accept();
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TOxIPMaskEdit::keyReleaseEvent(QKeyEvent* event) {
    emit box_->keyUp(event->key(), event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

void TOxIPMaskEdit::focusInEvent(QFocusEvent* event) {
    hasFocusFlag_ = true;
    QLineEdit::focusInEvent(event);
    // With the old octet selected, the first digit typed replaces it.
    selectAll();
    update();
}

void TOxIPMaskEdit::focusOutEvent(QFocusEvent* event) {
    hasFocusFlag_ = false;
    QLineEdit::focusOutEvent(event);
    update();
}

void TOxIPMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit box_->clicked();
}

void TOxIPMaskEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit box_->doubleClicked();
}

// ---- TOxIPEdit -------------------------------------------------------------

TOxIPEdit::TOxIPEdit(QWidget* parent)
    : QWidget(parent), color_(QApplication::palette().color(QPalette::Base)),
      colorDisabled_(QApplication::palette().color(QPalette::Button)) {
    for (int i = 0; i < 4; ++i)
        fields_[i] = new TOxIPMaskEdit(this, i + 1);
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the box lands in the first field.
    setFocusProxy(fields_[0]);
    resize(98, 21);
    // The look, the geometry and the size are applied once by hand, because the setters that
    // normally do so return early when a value stays the same.
    applyFieldLook();
    layoutFields();
    applyAutoSize();
}

TOxIPMaskEdit* TOxIPEdit::field(int index) const {
    Q_ASSERT(index >= 1 && index <= 4);
    return fields_[index - 1];
}

void TOxIPEdit::setAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    applyFieldLook();
    update();
}

void TOxIPEdit::setAutoSize(bool autoSize) {
    if (autoSize == autoSize_)
        return;
    autoSize_ = autoSize;
    applyAutoSize();
    update();
}

void TOxIPEdit::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    applyFieldLook();
    update();
}

void TOxIPEdit::setColorDisabled(const QColor& color) {
    if (color == colorDisabled_)
        return;
    colorDisabled_ = color;
    applyFieldLook();
    update();
}

void TOxIPEdit::setCtrl3D(bool ctrl3D) {
    if (ctrl3D == ctrl3D_)
        return;
    ctrl3D_ = ctrl3D;
    update();
}

void TOxIPEdit::setBorderStyle(BorderStyle style) {
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    update();
}

// ---- Address ---------------------------------------------------------------

std::optional<std::uint32_t> TOxIPEdit::parseAddress(const QString& text) {
    // Stricter than inet_addr on purpose: no octal, hex or shortened forms,
    // and 255.255.255.255 is an address, not an error value.
    const QStringList parts = text.trimmed().split(u'.');
    // split keeps empty parts: "1..2.3" passes this count with four parts, and its empty second
    // part is refused below.
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // Three digits at most keep toInt within 999, far from overflow. Leading zeros are read as
        // decimal, so "010" is 10.
        if (part.size() > 3 || !isNumber(part))
            return std::nullopt;
        const int octet = part.toInt();
        if (octet > 255)
            return std::nullopt;
        value |= std::uint32_t(octet) << (8 * i);
    }
    return value;
}

std::uint8_t TOxIPEdit::ip(int index) const {
    Q_ASSERT(index >= 1 && index <= 4);
    return octets_[index - 1];
}

// Returns whether the octet changed and leaves the signal to the caller, so that fieldEdited emits
// once for all four fields. Leading zeros go when the octet changes: "05" typed over a stored 0 is
// kept as 5 and shown as "5".
bool TOxIPEdit::assignOctet(int index, std::uint8_t value) {
    if (octets_[index - 1] == value)
        return false;
    octets_[index - 1] = value;
    const QString number = QString::number(value);
    // Rewriting an equal text would throw the caret to the end mid-typing.
    if (fields_[index - 1]->text() != number)
        fields_[index - 1]->setText(number);
    rebuildFromOctets();
    return true;
}

// Derives the text and the number from the octets; it has to follow a change of octets, or the
// early returns in setText and setIpLong would compare with an old address.
void TOxIPEdit::rebuildFromOctets() {
    text_ = QStringLiteral("%1.%2.%3.%4")
                .arg(octets_[0])
                .arg(octets_[1])
                .arg(octets_[2])
                .arg(octets_[3]);
    ipLong_ = 0;
    for (int i = 0; i < 4; ++i)
        ipLong_ |= std::uint32_t(octets_[i]) << (8 * i);
}

void TOxIPEdit::setIp(int index, std::uint8_t value) {
    Q_ASSERT(index >= 1 && index <= 4);
    if (assignOctet(index, value))
        emit changed();
}

void TOxIPEdit::showAddress(std::uint32_t value) {
    // The cast keeps the low byte of the shifted value: for 16820416 the shifts by 24, 16, 8 and 0
    // give 1, 0, 168 and 192.
    for (int index = 4; index >= 1; --index)
        octets_[index - 1] = std::uint8_t(value >> (8 * (index - 1)));
    rebuildFromOctets();
    for (int i = 0; i < 4; ++i)
        fields_[i]->setText(QString::number(octets_[i]));
}

void TOxIPEdit::clearAddress() {
    octets_.fill(0);
    ipLong_ = 0;
    text_.clear();
    for (TOxIPMaskEdit* field : fields_)
        field->clear();
}

void TOxIPEdit::setIpLong(std::uint32_t value) {
    if (value == ipLong_)
        return;
    showAddress(value);
    emit changed();
}

void TOxIPEdit::setText(const QString& text) {
    if (text == text_)
        return;
    if (text.trimmed().isEmpty()) {
        clearAddress();
        emit changed();
        return;
    }
    const auto address = parseAddress(text);
    // The box is cleared and the change announced before the message appears, so listeners already
    // see the empty address by then.
    if (!address) {
        clearAddress();
        emit changed();
        platform::ui::showMessage({QStringLiteral("Error IP address"), QStringLiteral("Error"),
                                   platform::ui::Icon::Error},
                                  this);
        return;
    }
    showAddress(*address);
    emit changed();
}

// ---- Keyboard and edit rules -------------------------------------------------

bool TOxIPEdit::moveByArrow(int index, int key) {
    TOxIPMaskEdit* current = field(index);
    // With the text selected on entry, the edge towards the arrow counts.
    const int start =
        current->hasSelectedText() ? current->selectionStart() : current->cursorPosition();
    const int end =
        current->hasSelectedText() ? current->selectionEnd() : current->cursorPosition();
    // With "192" wholly selected, start is 0 and end is 3, so an arrow either way leaves at once.
    // With the caret after the 1 both are 1, and the key is left to the line edit, as it is at the
    // outer ends of the box.
    if ((key == Qt::Key_Left || key == Qt::Key_Up) && index > 1 && start == 0) {
        TOxIPMaskEdit* previous = field(index - 1);
        previous->setFocus(Qt::OtherFocusReason);
        // The caret is placed after the focus has moved, because entering a field selects its text
        // and setting the caret drops that selection.
        previous->setCursorPosition(int(previous->text().size()));
        return true;
    }
    if ((key == Qt::Key_Right || key == Qt::Key_Down) && index < 4 &&
        end == current->text().size()) {
        TOxIPMaskEdit* next = field(index + 1);
        next->setFocus(Qt::OtherFocusReason);
        next->setCursorPosition(0);
        return true;
    }
    return false;
}

void TOxIPEdit::moveToNextField(int index) {
    // An empty field keeps the focus, so a dot typed twice does not skip an octet that is still
    // blank.
    if (index < 4 && !field(index)->text().isEmpty())
        field(index + 1)->setFocus(Qt::TabFocusReason);
}

void TOxIPEdit::fieldEdited() {
    for (int index = 1; index <= 4; ++index) {
        TOxIPMaskEdit* edit = field(index);
        const QString typed = edit->text();
        // An erased field keeps its last octet until a digit is typed; the address does not drop
        // to 0 in between.
        if (typed.isEmpty())
            continue;
        // A refused text falls back to the stored octet. Typing "256" stores 2, then 25, and the
        // third digit puts "25" back; pasted letters are undone the same way.
        if (!isNumber(typed) || typed.toInt() > 255)
            edit->setText(QString::number(ip(index)));
        else
            assignOctet(index, std::uint8_t(typed.toInt()));
    }
    // Runs after the correction above, so a refused third digit does not move the focus. The break
    // is needed because the move sets the next field's focus flag: if that field also held three
    // digits, the loop would run on through it.
    for (int index = 1; index <= 4; ++index) {
        if (field(index)->hasFocusFlag() && field(index)->text().size() == 3) {
            moveToNextField(index);
            break;
        }
    }
    // Emitted for the user's edit even when no octet changed, as after erasing a field.
    emit changed();
}

// ---- Look and geometry -----------------------------------------------------

TOxIPEdit::Metrics TOxIPEdit::metricsFor(const QFont& font) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QStringLiteral("666")) + 1 + kFieldTextMargins,
            metrics.height() + 2, metrics.horizontalAdvance(u'.')};
}

QSize TOxIPEdit::autoSizeFor(const QFont& font) {
    const Metrics m = metricsFor(font);
    return {4 * m.digitWidth + 3 * m.dotWidth + 16, m.height + 6};
}

QSize TOxIPEdit::sizeHint() const {
    return autoSizeFor(font());
}

QColor TOxIPEdit::fillColor() const {
    return isEnabled() ? color_ : colorDisabled_;
}

// The fill depends on the enabled state as well as on the colours, so this runs again when either
// changes.
void TOxIPEdit::applyFieldLook() {
    for (TOxIPMaskEdit* edit : fields_) {
        edit->setAlignment(alignment_);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::All, QPalette::Base, fillColor());
        edit->setPalette(palette);
    }
}

void TOxIPEdit::layoutFields() {
    // With fields 26 wide and dots 3 wide, the fields start at 2, 35, 68 and 101; the last ends at
    // 127, two pixels short of the box's 129.
    const Metrics m = metricsFor(font());
    for (int i = 1; i <= 4; ++i)
        field(i)->setGeometry((i - 1) * (m.digitWidth + m.dotWidth) + 4 * i - 2, 3, m.digitWidth,
                              m.height);
}

void TOxIPEdit::applyAutoSize() {
    if (autoSize_) {
        setFixedSize(autoSizeFor(font()));
    } else {
        // setFixedSize set both limits, so both are lifted before the box can be resized again.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TOxIPEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        applyFieldLook();
        update();
    } else if (event->type() == QEvent::FontChange) {
        // The field rectangles and the fixed size were computed from the old font; updateGeometry
        // then tells a surrounding layout that the size hint has changed.
        layoutFields();
        applyAutoSize();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void TOxIPEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QPalette& colors = palette();
    const QColor fill = fillColor();
    const bool border = borderStyle_ == BorderStyle::Single;
    const int right = width() - 1;
    const int bottom = height() - 1;

    // Without a flat border the outline takes the fill colour and so disappears into the
    // background.
    painter.setPen(!ctrl3D_ && border ? colors.color(QPalette::WindowText) : fill);
    painter.setBrush(fill);
    painter.drawRect(0, 0, right, bottom);

    // Two nested outlines make the box look sunken. The order matters at the corners they share:
    // the lighter line wins on the outer outline, the shadow on the inner one.
    if (ctrl3D_ && border) {
        painter.setPen(colors.color(QPalette::Dark));
        painter.drawPolyline(QPolygon({{0, bottom}, {0, 0}, {right, 0}}));
        painter.setPen(colors.color(QPalette::Base));
        painter.drawPolyline(QPolygon({{right, 0}, {right, bottom}, {0, bottom}}));
        painter.setPen(colors.color(QPalette::Midlight));
        painter.drawPolyline(QPolygon({{1, bottom - 1}, {right - 1, bottom - 1}, {right - 1, 1}}));
        painter.setPen(colors.color(QPalette::Shadow));
        painter.drawPolyline(QPolygon({{right - 1, 1}, {1, 1}, {1, bottom - 1}}));
    }

    const Metrics m = metricsFor(font());
    painter.setPen(colors.color(QPalette::Text));
    for (int i = 1; i <= 3; ++i) {
        // This is the right edge of field i: with the widths 26 and 3 the first dot starts at 28,
        // where the field from 2 to 28 ends.
        const int x = i * m.digitWidth + (i - 1) * m.dotWidth + 4 * i - 2;
        painter.drawText(QRect(x, 3, m.dotWidth, m.height), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("."));
    }
}

void TOxIPEdit::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TOxIPEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace core
