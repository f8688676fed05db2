#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace reg {

// "Удалени отметок о выборках": which selection marks the register clears.
class TfmClearLabel : public QDialog {
    Q_OBJECT
public:
    explicit TfmClearLabel(QWidget* parent = nullptr);

    QCheckBox* cb1; // "Сверхдлинные" 10
    QCheckBox* cb2; // "Сверхкороткие" 30
    QCheckBox* cb3; // "Повторные" 20
    QCheckBox* cb4; // "Летальные" 40
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The code of each box in order, 0 for an unticked one.
    QList<int> Codes() const;
};

} // namespace reg
