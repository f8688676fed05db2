#pragma once

// AnDiag: the analysis (An) of morbidity by diagnosis groups.

#include <QDialog>

#include <functional>
#include <set>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QProgressBar;
class QPushButton;

namespace core {
class SharedLists;
class TMainForm;
} // namespace core
namespace platform::widgets {
class DataGrid;
}

namespace workbooks {

// "Анализ заболеваемости жителей": made once for the run, so that the marked
// institutions stay marked between uses; the reference book of diagnosis
// groups opens it.
class TfmAnDiag : public QDialog {
    Q_OBJECT
public:
    explicit TfmAnDiag(core::SharedLists& zrDBase, QWidget* parent = nullptr);
    ~TfmAnDiag() override;

    // Toggles the mark of the grid's current institution.
    void RxDBGrid1DblClick();
    // "Снять все отметки".
    void N1Click();
    // "Расчет".
    void BitBtn1Click();

    const std::set<int>& marked() const { return marked_; }

    platform::widgets::DataGrid* RxDBGrid1;
    QMenu* PopupMenu1;
    QAction* N1;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QProgressBar* pb1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void reject() override;

private:
    void buildLayout();

    core::SharedLists& zr_;
    std::set<int> marked_;
    bool running_ = false;
};

} // namespace workbooks

namespace workbooks {

// Makes the morbidity window for the run, owned by the main window; the
// returned call shows it modally (the diagnosis-group book's "Провести
// анализ").
std::function<void()> InstallAnDiag(core::TMainForm& mainForm);

} // namespace workbooks
