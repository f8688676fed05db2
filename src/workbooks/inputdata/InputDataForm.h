#pragma once

#include "workbooks/inputdata/InputDataExport.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace core {
class SharedLists;
class TMainForm;
} // namespace core

namespace workbooks {

// "Выгрузка в файл": writes one month into the fund's data-entry workbook.
// It lives only while it is shown and stays open after an export.
class TfmInputData : public QDialog {
    Q_OBJECT
public:
    explicit TfmInputData(core::SharedLists& zrDBase, QWidget* parent = nullptr);
    ~TfmInputData() override;

    // "OK": the export of the chosen month.
    void BitBtn1Click();
    int month() const;

    // How an old .xls is turned into .xlsx; the machine's spreadsheet
    // program unless a test puts its own here.
    WorkbookConverter converter = ConvertWithOffice;

    QGroupBox* GroupBox1;
    QComboBox* lcMonth;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void reject() override;

private:
    core::SharedLists& zr_;
    bool running_ = false;
};

// Connects the main window's item "Выгрузка в файл "Ввод данных"".
void InstallInputData(core::TMainForm& mainForm);

} // namespace workbooks
