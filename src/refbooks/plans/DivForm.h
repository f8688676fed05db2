#pragma once

#include "refbooks/plans/PlanStore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

namespace refbooks {

// "План койко-дней": the adults/children split of one month for the levels
// Р, Г and К. A pair is editable only when its level has bed-days in the
// month; leaving one half sets the other to the rest of the month.
class Tdiv_form : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancelled = 0, Saved = 1, Deleted = 2 };

    // Month values of Р, Г, К; the stored split (or an empty one).
    Tdiv_form(int ryM, int gyM, int kyM, const MonthSplit& split, QWidget* parent = nullptr);

    // The split as entered; the С pair is carried unchanged.
    MonthSplit split() const;
    bool toAllMonths() const;

    // Leaving an edit: clamps it to the month and fills its pair.
    void DBEdit4Exit(QSpinBox* edit);

    QSpinBox* v_ry;
    QSpinBox* d_ry;
    QSpinBox* v_gy;
    QSpinBox* d_gy;
    QSpinBox* v_ky;
    QSpinBox* d_ky;
    QCheckBox* cbAll;

private:
    struct Pair {
        QSpinBox* self;
        QSpinBox* other;
        int month;
    };
    Pair pairOf(QSpinBox* edit) const;

    int months_[3];
    MonthSplit split_;
};

// "Редактирование": one memo and OK.
class TfmEditVal : public QDialog {
    Q_OBJECT
public:
    explicit TfmEditVal(const QString& text, QWidget* parent = nullptr);
    QString text() const;
    QPlainTextEdit* memo;
};

} // namespace refbooks
