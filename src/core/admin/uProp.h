#pragma once

// Prop: the program's properties (settings).

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class InsuredRegister;

// The folder of a chosen file with its closing separator ("\" or "/"), as
// the folders of the settings are kept: the file name is put right after it.
// Empty when the name has no folder part.
QString FolderOfFile(const QString& fileName);

// The settings dialog: the folder of the sanction file (StacionarPath) and
// the folder of the insured-persons register (the folder of POLIS). The main
// window writes what changed back to the settings file when the program ends.
class TfmProp : public QDialog {
    Q_OBJECT
public:
    explicit TfmProp(InsuredRegister& zrDBase, QWidget* parent = nullptr);

    QLabel* lbledt1Label;
    QLineEdit* lbledt1; // folder of the hospital database (the sanction file)
    QPushButton* btn1;
    QLabel* lbledt2Label;
    QLineEdit* lbledt2; // folder of polis.dbf
    QPushButton* btn4;
    QPushButton* btn2; // "Принять"
    QPushButton* btn3; // "Отмена"

    void FormActivate();
    void btn1Click();
    void btn4Click();
    void btn2Click();
    // Asks for a file (any kind) starting in `path`; when one is chosen,
    // `path` becomes its folder and the result is true. Cancelling leaves
    // `path` alone.
    bool SetPath(QString& path);

protected:
    bool event(QEvent* event) override;

private:
    InsuredRegister& zr_;
};

// The menu command "Настройки программы".
void ShowPropDialog(InsuredRegister& zrDBase, QWidget* parent = nullptr);

} // namespace core
