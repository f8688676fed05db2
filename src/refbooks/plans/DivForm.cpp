/*
 * Provides two small dialogs: one divides a month's bed-days between adults and children on three
 * levels, the other edits a piece of text. The first receives the month totals and the stored
 * split, and refits a pair through pairOf and clampSplit when one of its boxes is left. It writes
 * nothing itself: the caller learns the choice from the result code and then reads split() and
 * toAllMonths().
 */
#include "refbooks/plans/DivForm.h"

#include "refbooks/plans/PlanRules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace refbooks {

namespace {

QSpinBox* splitEdit(int value, bool enabled) {
    auto* edit = new QSpinBox;
    // The range must be set before the value: a new QSpinBox allows 0 to 99, so a stored 250 would
    // otherwise be cut to 99.
    edit->setRange(-999999, 9999999); // out-of-range entries are clamped on exit
    edit->setValue(value);
    edit->setEnabled(enabled);
    return edit;
}

} // namespace

Tdiv_form::Tdiv_form(int ryM, int gyM, int kyM, const MonthSplit& split, QWidget* parent)
    : QDialog(parent), months_{ryM, gyM, kyM}, split_(split) {
    setWindowTitle(QStringLiteral("План койко-дней"));
    auto* layout = new QVBoxLayout(this);
    auto* current = new QGroupBox(QStringLiteral("Текущие значения"));
    auto* currentGrid = new QGridLayout(current);
    const char* const levels[] = {"РУ", "ГУ", "КУ"};
    for (int level = 0; level < 3; ++level) {
        currentGrid->addWidget(new QLabel(QString::fromUtf8(levels[level])), 0, level);
        auto* value = new QLineEdit(QString::number(months_[level]));
        value->setReadOnly(true);
        currentGrid->addWidget(value, 1, level);
    }
    layout->addWidget(current);

    auto* divided = new QGroupBox(QStringLiteral("В разбивке взрослые/дети"));
    auto* grid = new QGridLayout(divided);
    grid->addWidget(new QLabel(QStringLiteral("Взрослые")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Дети")), 2, 0);
    v_ry = splitEdit(split.vRY, ryM > 0);
    d_ry = splitEdit(split.dRY, ryM > 0);
    v_gy = splitEdit(split.vGY, gyM > 0);
    d_gy = splitEdit(split.dGY, gyM > 0);
    v_ky = splitEdit(split.vKY, kyM > 0);
    d_ky = splitEdit(split.dKY, kyM > 0);
    // These arrays, the labels and months_ share one level order, РУ, ГУ, КУ; changing it in one
    // place would put numbers under the wrong heading.
    QSpinBox* adults[] = {v_ry, v_gy, v_ky};
    QSpinBox* children[] = {d_ry, d_gy, d_ky};
    for (int level = 0; level < 3; ++level) {
        grid->addWidget(new QLabel(QString::fromUtf8(levels[level])), 0, level + 1);
        grid->addWidget(adults[level], 1, level + 1);
        grid->addWidget(children[level], 2, level + 1);
        for (QSpinBox* edit : {adults[level], children[level]}) {
            // editingFinished comes from Enter or loss of focus, not from setValue, so filling the
            // other half does not start a second round.
            connect(edit, &QSpinBox::editingFinished, this, [this, edit] { DBEdit4Exit(edit); });
        }
    }
    layout->addWidget(divided);
    cbAll = new QCheckBox(QStringLiteral("Применить ко всем месяцам"));
    layout->addWidget(cbAll);

    auto* buttons = new QDialogButtonBox;
    auto* save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    auto* remove = buttons->addButton(QStringLiteral("Удалить"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // A split without an id was never stored, so there is nothing to delete.
    remove->setEnabled(split.id.has_value());
    connect(save, &QPushButton::clicked, this, [this] {
        // Pairs the user never left have not been fitted yet. Passing the adult boxes is enough,
        // since each call also sets the children: an untouched 0 and 0 in a month of 100 becomes 0
        // and 100.
        for (QSpinBox* edit : {v_ry, v_gy, v_ky}) {
            DBEdit4Exit(edit);
        }
        done(Saved);
    });
    connect(remove, &QPushButton::clicked, this, [this] { done(Deleted); });
    // Cancelled is 0, the same as QDialog::Rejected, so closing with Escape gives the caller the
    // same answer.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(Cancelled); });
    layout->addWidget(buttons);
}

// Boxes that match neither of the first two levels fall through to the third, so pass only the six
// boxes of this dialog.
Tdiv_form::Pair Tdiv_form::pairOf(QSpinBox* edit) const {
    if (edit == v_ry || edit == d_ry) {
        return {edit, edit == v_ry ? d_ry : v_ry, months_[0]};
    }
    if (edit == v_gy || edit == d_gy) {
        return {edit, edit == v_gy ? d_gy : v_gy, months_[1]};
    }
    return {edit, edit == v_ky ? d_ky : v_ky, months_[2]};
}

void Tdiv_form::DBEdit4Exit(QSpinBox* edit) {
    const Pair pair = pairOf(edit);
    const SplitPair values = clampSplit(edit->value(), pair.month);
    pair.self->setValue(values.entered);
    pair.other->setValue(values.other);
}

MonthSplit Tdiv_form::split() const {
    // Starting from the stored split keeps its id, which tells the caller which record is being
    // edited.
    MonthSplit split = split_;
    split.vRY = v_ry->value();
    split.dRY = d_ry->value();
    split.vGY = v_gy->value();
    split.dGY = d_gy->value();
    split.vKY = v_ky->value();
    split.dKY = d_ky->value();
    return split;
}

bool Tdiv_form::toAllMonths() const {
    return cbAll->isChecked();
}

TfmEditVal::TfmEditVal(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Редактирование"));
    auto* layout = new QVBoxLayout(this);
    memo = new QPlainTextEdit(text);
    layout->addWidget(memo, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(400, 250);
}

// Returns the current text however the dialog was closed; the caller must check the result to tell
// OK from Escape.
QString TfmEditVal::text() const {
    return memo->toPlainText();
}

} // namespace refbooks
