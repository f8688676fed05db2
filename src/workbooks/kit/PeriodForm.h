#pragma once

#include <QDialog>

class QBoxLayout;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace core {
class ReportQueries;
}
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

struct MonthPeriod;

// A report form over a list and a month period: the list grid on the left;
// on the right the period box, the form's own choices and the buttons. The
// form binds the grid and the run button; the exit button rejects it.
class PeriodListForm : public QDialog {
    Q_OBJECT
public:
    platform::widgets::DataGrid* DBGridLPU1 = nullptr;
    QComboBox* DBLCBFrom = nullptr;
    QComboBox* DBLCBTo = nullptr;
    QPushButton* BitBtn2 = nullptr; // "Сформировать"
    QPushButton* BitBtn1 = nullptr; // "&Выход"

protected:
    PeriodListForm(core::ReportQueries& zrDBase, QWidget* parent);

    // Lays the frame into `into`, the month combos' labels named as given;
    // returns where the form's own choices go.
    QVBoxLayout* buildFrame(QBoxLayout* into, const char* fromLabel, const char* toLabel);
    // ReadMonthPeriod of the form's combos.
    void readPeriod(MonthPeriod& period) const;

    core::ReportQueries& zr_;
};

// The months the combos choose, in the program's working year, as of now.
void ReadMonthPeriod(MonthPeriod& period, const QComboBox* from, const QComboBox* to);

} // namespace workbooks
