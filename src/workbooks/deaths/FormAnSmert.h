#pragma once

#include "workbooks/deaths/DeathsList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace core {
class TZrDBase;
}
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

// "Анализ случаев госпитализации (смерть)": made once, keeps its choices
// between uses; the main window shows it modally.
class TfAnSmert : public QDialog {
    Q_OBJECT
public:
    TfAnSmert(core::TZrDBase& zrDBase, ExpertiseHooks hooks, QWidget* parent = nullptr);

    // The choices as the list reads them.
    DeathsOptions Options() const;
    void BitBtn2Click();
    void AllLPUClick();

    platform::widgets::DataGrid* DBGridLPU1;
    QCheckBox* AllLPU;
    QCheckBox* cbSMOgrp;
    QCheckBox* cb1;
    QCheckBox* cb2;
    QCheckBox* chk1;
    QCheckBox* cbExpFiltr;
    QComboBox* DBLCBFrom;
    QComboBox* DBLCBTo;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::TZrDBase& zr_;
    ExpertiseHooks hooks_;
};

} // namespace workbooks
