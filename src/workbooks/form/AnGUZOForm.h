#pragma once

// AnGUZO: the analyses (An) for ГУЗО, the regional health authority.

#include "workbooks/kit/GeneratorRun.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace core {
class TZrDBase;
}
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

class RadioGroup;

// What the form needs of the program around it.
struct WorkbookHooks {
    // The main window's care kind 1..4; 0 when none is selected.
    std::function<int()> mainCareKind;
    // The register of invoices with plan columns for the months given.
    std::function<void(int, int)> exportInvoiceRegister;
};

// The analysis form: one modal window per menu click, shaped for one
// analysis number; "Расчет" checks the period, fixes the run context and
// runs the number's generator, as often as the user likes.
class TfmAnGUZO : public QDialog {
    Q_OBJECT
public:
    TfmAnGUZO(core::TZrDBase& zrDBase, WorkbookHooks hooks, QWidget* parent = nullptr);
    ~TfmAnGUZO() override;

    // Prepares the window for analysis `n` and shows it modally; returns
    // when it closes.
    void Enter2Analiz(int n);
    // The preparation alone.
    void Prepare(int n);
    void BitBtn2Click();
    void DBGridLPUADbClick();
    void cbTS1Click(QCheckBox* sender);

    // The option controls as the generators read them.
    AnalysisOptions Options() const;
    // The run context "Расчет" fixes from the months and the care type chosen
    // now; nothing when the period is missing or reversed.
    std::optional<RunContext> CheckedRunContext() const;
    bool isRunning() const { return running_; }
    int analysisNumber() const { return analysisNumber_; }

    // Institution ids as text, sorted as text (10 before 9), no duplicates.
    QStringList SelectedLpus;
    bool MultiSelectLpu = false;
    bool ExclusiveCareTypes = false;

    platform::widgets::DataGrid* RxDBGrid1;
    RadioGroup* rgIng;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* DBCFrom;
    QComboBox* DBCTo;
    RadioGroup* rgTS;
    QGroupBox* gbTS;
    QCheckBox* cbTS1;
    QCheckBox* cbTS2;
    QCheckBox* cbTS3;
    QCheckBox* cbTS4;
    QCheckBox* cbAllLpu;
    QCheckBox* cbOplat1;
    QCheckBox* cbOplat2;
    QCheckBox* cbOplat3;
    QCheckBox* cboplat4;
    QCheckBox* cboplat5;
    QCheckBox* cbMest;
    QCheckBox* cbInog;
    QCheckBox* cbSMOsort;
    QCheckBox* cbEXPfiltr;
    QCheckBox* cbMEE;
    QCheckBox* cbEKMP;
    RadioGroup* rgTip;
    QProgressBar* pb1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void setMonth(QComboBox* combo, int month);
    static int monthOf(const QComboBox* combo);
    void runGenerator(const Generator& generator, const RunContext& context);

    core::TZrDBase& zr_;
    WorkbookHooks hooks_;
    int analysisNumber_ = 0;
    bool running_ = false;
};

} // namespace workbooks
