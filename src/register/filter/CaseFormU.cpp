/*
 * Lets the user choose which register conditions apply, through one master box and five dependent
 * ones. Edit copies the conditions into the boxes, runs the dialog and copies them back only on
 * OK. In between, the click handlers keep the boxes in step: the master ticks all the others, and
 * the others decide the master.
 */
#include "register/filter/CaseFormU.h"

#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace reg {
namespace widgets = platform::widgets;

TCaseForm::TCaseForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CaseForm"));
    setWindowTitle(QStringLiteral("Отключение условий"));
    auto* layout = new QVBoxLayout(this);
    cbReport = widgets::checkBox(this, "cbReport", QStringLiteral("№ отчёта"));
    cbOplat = widgets::checkBox(this, "cbOplat", QStringLiteral("Оплата"));
    cbTS = widgets::checkBox(this, "cbTS", QStringLiteral("Тип стац."));
    cbLPU = widgets::checkBox(this, "cbLPU", QStringLiteral("ЛПУ"));
    cbPeriod = widgets::checkBox(this, "cbPeriod", QStringLiteral("Период"));
    cbInog = widgets::checkBox(this, "cbInog", QStringLiteral("Мест./Иног."));
    layout->addWidget(cbReport);
    // others() reads the member pointers, so all the boxes must have been created by this point.
    for (QCheckBox* check : others()) {
        layout->addWidget(check);
        // A user's click, not a programmatic change, decides "№ отчёта".
        connect(check, &QCheckBox::clicked, this, [this] { OtherBoxClick(); });
    }
    connect(cbReport, &QCheckBox::clicked, this, [this] { cbReportClick(); });

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Enter accepts the dialog.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The master box is left out because its state is derived from these five. The order here is also
// their order on the screen.
QList<QCheckBox*> TCaseForm::others() const {
    return {cbOplat, cbTS, cbLPU, cbPeriod, cbInog};
}

void TCaseForm::cbReportClick() {
    // Unticking it leaves the others as they are.
    if (cbReport->isChecked()) {
        for (QCheckBox* check : others()) {
            // setChecked does not emit clicked, so OtherBoxClick is not called and the two
            // handlers cannot trigger each other.
            check->setChecked(true);
        }
    }
}

void TCaseForm::OtherBoxClick() {
    bool all = true;
    // With four boxes ticked and one not, the master is cleared; ticking the fifth sets it again.
    for (QCheckBox* check : others()) {
        all = all && check->isChecked();
    }
    cbReport->setChecked(all);
}

bool TCaseForm::Edit(ReestrConditions& conditions) {
    // The six flags are shown exactly as stored. The master is not recomputed here, so it can
    // differ from the other five until the user clicks something.
    cbReport->setChecked(conditions.CondReport);
    cbOplat->setChecked(conditions.CondOplat);
    cbTS->setChecked(conditions.CondTS);
    cbLPU->setChecked(conditions.CondLPU);
    cbPeriod->setChecked(conditions.CondPeriod);
    cbInog->setChecked(conditions.CondInog);
    // Cancelling leaves the caller's conditions untouched. The boxes keep the abandoned choice,
    // but the next Edit overwrites them before showing.
    if (platform::ui::execModal(*this) != QDialog::Accepted) {
        return false;
    }
    conditions.CondReport = cbReport->isChecked();
    conditions.CondOplat = cbOplat->isChecked();
    conditions.CondTS = cbTS->isChecked();
    conditions.CondLPU = cbLPU->isChecked();
    conditions.CondPeriod = cbPeriod->isChecked();
    conditions.CondInog = cbInog->isChecked();
    return true;
}

} // namespace reg
