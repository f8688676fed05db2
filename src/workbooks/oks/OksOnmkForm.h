#pragma once

// OksOnmk: ОКС (acute coronary syndrome) and ОНМК (stroke).

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace core {
class ActsLink;
class TMainForm;
} // namespace core

namespace workbooks {

// "Сведения об ОКС и ОНМК по результатам экспертизы качества медицинской
// помощи": made once for the run; each "Сформировать" builds a new workbook.
class TfmOKS_ONMK : public QDialog {
    Q_OBJECT
public:
    explicit TfmOKS_ONMK(core::ActsLink& zrDBase, QWidget* parent = nullptr);
    ~TfmOKS_ONMK() override;

    void btnStartClick();

    QFrame* pnl1;
    QLabel* lb1;
    QLabel* lb2;
    QComboBox* dateFrom;
    QComboBox* dateTo;
    QPushButton* btnStart;
    QProgressBar* pb1;

public slots:
    void reject() override;

private:
    // The acts database, opened when it is closed; null (after telling the
    // user) when it cannot be reached.
    bool actsReachable();

    core::ActsLink& zr_;
    bool running_ = false;
};

// Makes the window for the run and connects the main window's item
// "Сведения о случаях с ОКС и ОНМК".
void InstallOksOnmk(core::TMainForm& mainForm);

} // namespace workbooks
