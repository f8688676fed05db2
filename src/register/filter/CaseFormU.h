#pragma once

#include "register/kit/ReestrSql.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace reg {

// "Отключение условий": which of the register's six conditions apply.
// "№ отчёта" stands for all five others at once.
class TCaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TCaseForm(QWidget* parent = nullptr);

    QCheckBox* cbReport;
    QCheckBox* cbOplat;
    QCheckBox* cbTS;
    QCheckBox* cbLPU;
    QCheckBox* cbPeriod;
    QCheckBox* cbInog;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Shows the boxes as the conditions stand and runs the dialog; on OK
    // the conditions take the boxes and true comes back.
    bool Edit(ReestrConditions& conditions);

    void cbReportClick();
    void OtherBoxClick();

private:
    QList<QCheckBox*> others() const;
};

} // namespace reg
