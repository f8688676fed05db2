#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

namespace core {

class TZrDBase;

// The marks the clearing empties, in the order of its parameters v1 to v4:
// 40 lethal, 30 over-short, 20 repeated, 10 over-long; 0 for a mark not
// chosen. Mark 21 (repeated within 28 days) is never among them.
std::array<int, 4> ClearedMarks(bool letal, bool ovShort, bool repeat, bool ovLong);

// Runs the clearing of the chosen marks (see ClearedMarks) over every
// accepted register not paid from the budget. Errors go to the caller.
void ClearSelectionMarks(TZrDBase& zrDBase, const std::array<int, 4>& marks);

// The dialog that empties chosen selection marks of the cases.
class TClearForm : public QDialog {
    Q_OBJECT
public:
    explicit TClearForm(TZrDBase& zrDBase, QWidget* parent = nullptr);

    QCheckBox* cbLetal;
    QCheckBox* cbOvShort;
    QCheckBox* cbRepeat;
    QCheckBox* cbOvLong;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Clears and closes; without a question or a message.
    void btnOKClick();

private:
    TZrDBase& zr_;
};

// The menu command "Сброс отметок о проведении выборок".
void ShowClearMarks(TZrDBase& zrDBase, QWidget* parent = nullptr);

} // namespace core
