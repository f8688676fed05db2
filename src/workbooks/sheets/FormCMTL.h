#pragma once

// CMTL: the count (количество) of МТЛ sheets per case.

#include "workbooks/sheets/SheetCounts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace core {
class SharedLists;
}

namespace workbooks {

// "Анализ количества МТЛ (ЭКСП5)": a window that stays open beside the main
// window; "Расчёт" fills the grid, "Excel" copies it into a workbook.
class TFormColMTL : public QWidget {
    Q_OBJECT
public:
    explicit TFormColMTL(core::SharedLists& zrDBase, QWidget* parent = nullptr);

    SheetCountOptions Options() const;
    // Brings the window up with the payment button of the run's source.
    void Enter();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    // The rows of the last calculation (without the header).
    const QList<QStringList>& Result() const { return result_; }

    QComboBox* cbFrom;
    QComboBox* cbTo;
    QCheckBox* cg1[4];
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QTableWidget* sg1;
    QPushButton* RzBitBtn2;
    QPushButton* RzBitBtn3;
    QPushButton* RzBitBtn1;

private:
    void showResult();

    core::SharedLists& zr_;
    QList<QStringList> result_;
    SheetCountOptions resultOptions_; // what the result was calculated for
};

} // namespace workbooks
