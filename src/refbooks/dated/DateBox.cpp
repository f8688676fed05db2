#include "refbooks/dated/DateBox.h"

#include <algorithm>

namespace refbooks {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99.99.9999;_"));
    // Room for a whole date beside the frame and the cursor, however
    // tightly a row of boxes is packed.
    const int whole = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000_")) + 16;
    setMinimumWidth(whole);
    setMaximumWidth(std::max(100, whole));
    connect(this, &QLineEdit::returnPressed, this, &DateBox::dateEntered);
}

QDate DateBox::date() const {
    return QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
}

void DateBox::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

bool DateBox::isEmptyDate() const {
    QString digits = text();
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    return digits.isEmpty();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit dateEntered();
}

} // namespace refbooks
