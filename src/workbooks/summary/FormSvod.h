#pragma once

#include "workbooks/summary/RegisterSummary.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace core {
class DataConnections;
}

namespace workbooks {

// "Сводная таблица отчётов": the accepted registers of one month on screen,
// printed into a workbook on request. A window beside the main window.
class TSvodForm : public QWidget {
    Q_OBJECT
public:
    explicit TSvodForm(core::DataConnections& zrDBase, QWidget* parent = nullptr);

    void Enter();
    void BitBtn1Click();
    void BitBtn3Click();
    // 1..4, 0 for "все".
    int CareKind() const;
    // The name for the signature line: the setting HeadOfDepartment of
    // section Params of the settings file.
    QString HeadOfDepartment() const;

    QRadioButton* RadioButtonS[5];
    QComboBox* Monthcb;
    QTableWidget* SGSvod;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn2;

private:
    core::DataConnections& zr_;
    // The last result and what it was asked for, which the print describes.
    QList<QStringList> rows_;
    int rowsCareKind_ = 0;
    QString rowsMonth_;
};

} // namespace workbooks
