/*
 * Builds a dialog with four tick boxes and turns the ticks into a list of selection mark codes.
 * The constructor creates the widgets and wires the two buttons to accept and reject; nothing is
 * cleared here. Codes() looks at the boxes at the moment of the call, so it gives the ticks
 * whether the dialog was accepted or rejected, and the caller has to check the dialog's result
 * first.
 */
#include "register/reestr/ReestrClearLabel.h"

#include "core/data/CodeSets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace reg {

TfmClearLabel::TfmClearLabel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmClearLabel"));
    setWindowTitle(QStringLiteral("Удалени отметок о выборках"));
    auto* layout = new QVBoxLayout(this);
    cb1 = new QCheckBox(QStringLiteral("Сверхдлинные"), this);
    cb2 = new QCheckBox(QStringLiteral("Сверхкороткие"), this);
    cb3 = new QCheckBox(QStringLiteral("Повторные"), this);
    cb4 = new QCheckBox(QStringLiteral("Летальные"), this);
    for (QCheckBox* check : {cb1, cb2, cb3, cb4}) {
        layout->addWidget(check);
    }
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Принять"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QList<int> TfmClearLabel::Codes() const {
    // An unticked box gives 0. The register clears only the later repeated
    // stays (20); the administrator's dialog clears both kinds.
    const auto codeOf = [](const QCheckBox* box, core::SelectionMark mark) {
        return box->isChecked() ? core::code(mark) : 0;
    };
    // The entries follow the boxes, not the size of the codes. With only cb1 and cb3 ticked the
    // list is {10, 0, 20, 0}, so whoever reads it has to pass over the zeros.
    return {codeOf(cb1, core::SelectionMark::OverLongStay),
            codeOf(cb2, core::SelectionMark::OverShortStay),
            codeOf(cb3, core::SelectionMark::RepeatedAfter29Days),
            codeOf(cb4, core::SelectionMark::Lethal)};
}

} // namespace reg
