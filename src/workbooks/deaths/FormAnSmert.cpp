#include "workbooks/deaths/FormAnSmert.h"

#include "workbooks/deaths/ReportFormKit.h"

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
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

TfAnSmert::TfAnSmert(core::TZrDBase& zrDBase, ExpertiseHooks hooks, QWidget* parent)
    : QDialog(parent), zr_(zrDBase), hooks_(std::move(hooks)) {
    using platform::widgets::checkBox;
    using platform::widgets::named;
    setObjectName(QStringLiteral("fAnSmert"));
    setWindowTitle(QStringLiteral("Анализ случаев госпитализации (смерть)"));
    auto* top = new QHBoxLayout(this);
    DBGridLPU1 = named(new platform::widgets::DataGrid(this), "DBGridLPU1");
    DBGridLPU1->setToolTip(QStringLiteral("Список доступных для выбора ЛПУ"));
    BindLpuGrid(DBGridLPU1, zr_, this);
    top->addWidget(DBGridLPU1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(MonthPeriodBox(this, zr_, DBLCBFrom, DBLCBTo, "Label1", "Label2"));

    AllLPU = checkBox(this, "AllLPU", QStringLiteral("все ЛПУ"));
    cbSMOgrp = checkBox(this, "cbSMOgrp", QStringLiteral("Сортировка по СМО"));
    cb1 = checkBox(this, "cb1", QStringLiteral("Мест."));
    cb2 = checkBox(this, "cb2", QStringLiteral("Иногор."));
    chk1 = checkBox(this, "chk1", QStringLiteral("Отметить всех найденных на ЭКМП"));
    cbExpFiltr = checkBox(this, "cbExpFiltr", QStringLiteral("С учётом проведённых экспертиз"));
    cb1->setChecked(true);
    cb2->setChecked(true);
    auto* origin = new QHBoxLayout;
    origin->addWidget(cb1);
    origin->addWidget(cb2);
    right->addWidget(AllLPU);
    right->addWidget(cbSMOgrp);
    right->addLayout(origin);
    right->addWidget(chk1);
    right->addWidget(cbExpFiltr);
    for (QCheckBox* box : {AllLPU, cbSMOgrp, cb1, cb2, chk1, cbExpFiltr}) {
        connect(box, &QCheckBox::clicked, this, &TfAnSmert::AllLPUClick);
    }
    right->addStretch(1);
    BitBtn2 = platform::widgets::pushButton(this, "BitBtn2", QStringLiteral("Сформировать"));
    BitBtn1 = platform::widgets::pushButton(this, "BitBtn1", QStringLiteral("&Выход"));
    right->addWidget(BitBtn2);
    right->addWidget(BitBtn1);
    top->addLayout(right);
    connect(BitBtn2, &QPushButton::clicked, this, &TfAnSmert::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfAnSmert::reject);
    resize(720, 460);
}

void TfAnSmert::showEvent(QShowEvent* event) {
    // The list of institutions may have been reopened since the last showing.
    DBGridLPU1->setCurrentSourceRow(zr_.LPUSQL->currentRow());
    QDialog::showEvent(event);
}

void TfAnSmert::AllLPUClick() {
    DBGridLPU1->setEnabled(!AllLPU->isChecked());
    DBGridLPU1->update();
}

DeathsOptions TfAnSmert::Options() const {
    DeathsOptions o;
    o.fromMonth = ChosenMonth(DBLCBFrom);
    o.toMonth = ChosenMonth(DBLCBTo);
    o.fromTitle = DBLCBFrom->currentText();
    o.toTitle = DBLCBTo->currentText();
    o.workYear = core::WorkYear;
    o.payMode = core::PayMode;
    o.allLpu = AllLPU->isChecked();
    o.lpuId = zr_.LPUSQL->value(QStringLiteral("ID")).toInt();
    o.smoSort = cbSMOgrp->isChecked();
    o.local = cb1->isChecked();
    o.outOfRegion = cb2->isChecked();
    o.toExpertise = chk1->isChecked();
    o.expFilter = cbExpFiltr->isChecked();
    o.whoDetail = zr_.WhoDetail;
    o.excelPath = core::ExcelPath;
    o.now = QDateTime::currentDateTime();
    return o;
}

void TfAnSmert::BitBtn2Click() {
    BitBtn2->setEnabled(false);
    try {
        if (auto book = BuildDeathsList(zr_, Options(), hooks_, this)) {
            book->show();
        }
    } catch (const std::exception& error) {
        core::HandleAppError(error, this);
    }
    BitBtn2->setEnabled(true);
}

} // namespace workbooks
