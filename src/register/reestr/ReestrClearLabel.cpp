#include "register/reestr/ReestrClearLabel.h"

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
    return {cb1->isChecked() ? 10 : 0, cb2->isChecked() ? 30 : 0, cb3->isChecked() ? 20 : 0,
            cb4->isChecked() ? 40 : 0};
}

} // namespace reg
