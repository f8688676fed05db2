#pragma once

#include <QDate>
#include <QLineEdit>

namespace refbooks {

// A date that may be left empty, typed as dd.mm.yyyy.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    // Invalid when the box is empty or holds no real date.
    QDate date() const;
    void setDate(const QDate& date);
    void clearDate() { clear(); }
    bool isEmptyDate() const;

signals:
    // Enter pressed or the box left.
    void dateEntered();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace refbooks
