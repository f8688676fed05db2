#pragma once

// AnSmert: the analysis (An) of deaths (смерть).

#include "workbooks/deaths/DeathsList.h"
#include "workbooks/kit/PeriodForm.h"

class QCheckBox;

namespace workbooks {

// "Анализ случаев госпитализации (смерть)": made once, keeps its choices
// between uses; the main window shows it modally.
class TfAnSmert : public PeriodListForm {
    Q_OBJECT
public:
    TfAnSmert(core::ReportQueries& zrDBase, ExpertiseHooks hooks, QWidget* parent = nullptr);

    // The choices as the list reads them.
    DeathsOptions Options() const;
    void BitBtn2Click();
    void AllLPUClick();

    QCheckBox* AllLPU;
    QCheckBox* cbSMOgrp;
    QCheckBox* cb1;
    QCheckBox* cb2;
    QCheckBox* chk1;
    QCheckBox* cbExpFiltr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ExpertiseHooks hooks_;
};

} // namespace workbooks
