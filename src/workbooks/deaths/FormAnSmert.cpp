/*
 * Builds the window that gathers the choices for the list of deaths and starts that list. Pressing
 * BitBtn2 packs the period, the checkboxes, the run settings and the shared institution row into
 * one DeathsOptions; BuildDeathsList then does the work and talks to the user through dialogs over
 * this window. The chosen institution is not stored here: Options reads it from the current row of
 * LPUSQL, so the grid has to stay in step with that list.
 */
#include "workbooks/deaths/FormAnSmert.h"

#include "workbooks/kit/PeriodForm.h"
#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "core/data/RunState.h"
#include "core/main/AppErrorHandler.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace workbooks {

TfAnSmert::TfAnSmert(core::ReportQueries& zrDBase, ExpertiseHooks hooks, QWidget* parent)
    : PeriodListForm(zrDBase, parent), hooks_(std::move(hooks)) {
    using platform::widgets::checkBox;
    setObjectName(QStringLiteral("fAnSmert"));
    setWindowTitle(QStringLiteral("Анализ случаев госпитализации (смерть)"));
    QVBoxLayout* choices = buildFrame(new QHBoxLayout(this), "Label1", "Label2");
    BindLpuGrid(DBGridLPU1, zr_, this);

    AllLPU = checkBox(this, "AllLPU", QStringLiteral("все ЛПУ"));
    cbSMOgrp = checkBox(this, "cbSMOgrp", QStringLiteral("Сортировка по СМО"));
    cb1 = checkBox(this, "cb1", QStringLiteral("Мест."));
    cb2 = checkBox(this, "cb2", QStringLiteral("Иногор."));
    chk1 = checkBox(this, "chk1", QStringLiteral("Отметить всех найденных на ЭКМП"));
    cbExpFiltr = checkBox(this, "cbExpFiltr", QStringLiteral("С учётом проведённых экспертиз"));
    // Both origins start ticked, so an untouched form asks for local and out-of-region cases
    // alike.
    cb1->setChecked(true);
    cb2->setChecked(true);
    auto* origin = new QHBoxLayout;
    origin->addWidget(cb1);
    origin->addWidget(cb2);
    choices->addWidget(AllLPU);
    choices->addWidget(cbSMOgrp);
    choices->addLayout(origin);
    choices->addWidget(chk1);
    choices->addWidget(cbExpFiltr);
    // One handler serves all six boxes because it only rereads AllLPU. It hangs on clicked, which
    // setChecked does not emit, so code that ticks AllLPU itself must also call AllLPUClick.
    for (QCheckBox* box : {AllLPU, cbSMOgrp, cb1, cb2, chk1, cbExpFiltr}) {
        connect(box, &QCheckBox::clicked, this, &TfAnSmert::AllLPUClick);
    }
    connect(BitBtn2, &QPushButton::clicked, this, &TfAnSmert::BitBtn2Click);
    resize(720, 460);
}

void TfAnSmert::showEvent(QShowEvent* event) {
    // The list of institutions may have been reopened since the last showing.
    DBGridLPU1->setCurrentSourceRow(zr_.LPUSQL()->currentRow());
    QDialog::showEvent(event);
}

void TfAnSmert::AllLPUClick() {
    DBGridLPU1->setEnabled(!AllLPU->isChecked());
    DBGridLPU1->update();
}

DeathsOptions TfAnSmert::Options() const {
    DeathsOptions o;
    readPeriod(o);
    o.payMode = core::runState().payMode();
    o.allLpu = AllLPU->isChecked();
    // Filled even when AllLPU is ticked, so lpuId alone does not tell that one institution was
    // chosen.
    o.lpuId = zr_.LPUSQL()->value(QStringLiteral("ID")).toInt();
    o.smoSort = cbSMOgrp->isChecked();
    o.local = cb1->isChecked();
    o.outOfRegion = cb2->isChecked();
    o.toExpertise = chk1->isChecked();
    o.expFilter = cbExpFiltr->isChecked();
    o.whoDetail = zr_.WhoDetail();
    o.excelPath = core::runState().excelPath();
    return o;
}

void TfAnSmert::BitBtn2Click() {
    BitBtn2->setEnabled(false);
    try {
        UserTalk talk = TalkThroughDialogs(this);
        // An empty pointer means the run has already told the user why it stopped.
        if (auto book = BuildDeathsList(zr_, Options(), hooks_, talk)) {
            book->show();
        }
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
    }
    BitBtn2->setEnabled(true);
}

} // namespace workbooks
