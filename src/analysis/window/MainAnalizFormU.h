#pragma once

#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"

#include <QDialog>
#include <QSet>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace core {
class TZrDBase;
}
namespace platform::sheet {
class Workbook;
}

namespace analysis {

class TextGridModel;
class MarkedLpuModel;

// The window of the analyses of accepted registers ("Анализ реестров
// стационаров"): one page per analysis, of which the main window shows the
// one of the chosen menu item; the institution list with its marks, the
// period, the group, payment and origin options, and "Расчет", which checks
// the options, collects them into a plain options struct and runs the
// page's calculation.
class TMainAnalizForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageCount = 19;

    explicit TMainAnalizForm(core::TZrDBase& zr, QWidget* parent = nullptr);
    ~TMainAnalizForm() override;

    // ---- Controls (named as the window's users and tests know them)
    QTabWidget* PCAnaliz;
    std::array<QWidget*, kPageCount> TabSheet{};
    QComboBox* DBLCBFrom;
    QComboBox* DBLCBTo;
    QPushButton* SpeedButtonCalc;
    QCheckBox* CBExcel;
    QCheckBox* cbOpl1;
    QCheckBox* cbOpl2;
    QCheckBox* cbOpl3;
    QCheckBox* cbOpl4;
    QCheckBox* cbNSZ_OMS;
    QCheckBox* cbNSZ_VMP;
    QGroupBox* rg2;
    std::array<QRadioButton*, 3> rg2Items{};
    QGroupBox* rgTip;
    std::array<QRadioButton*, 2> rgTipItems{};
    QCheckBox* chk_MEE;
    QCheckBox* chk_EKMP;
    QGroupBox* GroupBox1;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QCheckBox* CB4;
    QCheckBox* CB5;
    QCheckBox* CB6;
    QCheckBox* CB7;
    QTableView* DBGridLPUA;
    QMenu* PMSelLPU;
    QAction* N3; // "убрать все отметки"
    QPlainTextEdit* MemoRezCalc;
    QLabel* LabelCalcTime;
    QComboBox* CBTypeCalc;
    QCheckBox* CBProf;
    QCheckBox* CBMonth;
    QCheckBox* CBPrf;
    QWidget* PanelCalc;
    QMenu* PMExcel;
    QAction* N2; // "Выделить все"
    QAction* N1; // "Копировать"

    // ---- Output grids of the pages (index = page); pages without one hold
    // an empty grid.
    TextGrid& pageGrid(int page) { return *grids_[page]; }
    QTableView* pageView(int page) { return views_[page]; }
    TextGrid& SGKD() { return pageGrid(1); }
    TextGrid& SGOneKD() { return pageGrid(2); }
    TextGrid& SGLevel() { return pageGrid(3); }

    // Ids of the marked institutions; they stay while the program runs.
    QSet<int> MarkedLPUs;

    // The workbook of the last calculation with export, and where it was
    // shown.
    std::unique_ptr<platform::sheet::Workbook> ExcelApp;
    QString lastWorkbookPath;
    // Shows a finished workbook; by default in the desktop's spreadsheet
    // program. Tests replace it.
    std::function<QString(platform::sheet::Workbook&)> showWorkbook;

    // What the main window does before showing the window for a menu item.
    void PrepareForItem(const QString& itemName, int page);
    // The page the calculation runs for: the visible one.
    int activePage() const;

    void FormActivate();
    void SpeedButtonCalcClick();
    void DBGridLPUADblClick();
    void N3Click();
    void N2Click();
    void N1Click();
    void CBExcelClick();
    void CB1Click();
    void CB7Click();
    void cbOpl2Click();
    void cbOpl3Click();
    void rgTipClick();
    void CBTypeCalcChange();

    // The options of the window as a calculation reads them.
    PassOptions collectOptions() const;
    // The payment sources of the ticked boxes (1, 2, 6, 7).
    QList<int> chosenPayments() const;
    void writeGridHeaders();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildLayout();
    void setCalculationEnabled(bool enabled);
    void memo(const QString& line);
    // Checks the period (and the variant); false after telling the user.
    bool periodChosen();
    void runPage(int page);
    // The pages defined beside this file (true when `page` is one of them).
    bool runOwnPage(int page);
    bool runOwnGridPage(int page);
    void refreshGrid(int page);

    core::TZrDBase& zr_;
    std::array<std::unique_ptr<TextGrid>, kPageCount> grids_;
    std::array<QTableView*, kPageCount> views_{};
    std::array<TextGridModel*, kPageCount> models_{};
    MarkedLpuModel* lpuModel_ = nullptr;
};

} // namespace analysis
