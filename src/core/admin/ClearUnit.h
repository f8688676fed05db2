#pragma once

#include <QDialog>

#include <QList>

class QCheckBox;
class QPushButton;

namespace core {

class DataConnections;

// The marks the clearing empties: 40 lethal, 30 over-short, 20 and 21
// repeated (21: within 28 days), 10 over-long, each only when its box is
// ticked. Cases without a mark (0) are never touched.
QList<int> ClearedMarks(bool letal, bool ovShort, bool repeat, bool ovLong);

// Empties the given marks over every accepted register not paid from the
// budget; nothing when the list is empty. Errors go to the caller.
void ClearSelectionMarks(DataConnections& zrDBase, const QList<int>& marks);

// The dialog that empties chosen selection marks of the cases.
class TClearForm : public QDialog {
    Q_OBJECT
public:
    explicit TClearForm(DataConnections& zrDBase, QWidget* parent = nullptr);

    QCheckBox* cbLetal;
    QCheckBox* cbOvShort;
    QCheckBox* cbRepeat;
    QCheckBox* cbOvLong;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Clears and closes; without a question or a message.
    void btnOKClick();

private:
    DataConnections& zr_;
};

// The menu command "Сброс отметок о проведении выборок".
void ShowClearMarks(DataConnections& zrDBase, QWidget* parent = nullptr);

} // namespace core
