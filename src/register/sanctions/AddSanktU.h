#pragma once

#include "register/sanctions/SanctionTarget.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class ActsLink;
}

namespace reg {

// "Добавление санкции": one sanction of a chosen kind for the case held in
// the sanctions dialog, or for every marked case of a batch.
class TfmAddSankt : public QDialog {
    Q_OBJECT
public:
    TfmAddSankt(core::ActsLink& zrDBase, SanctionTarget& sanktForm, QWidget* parent = nullptr);

    // SanctionKind to add (1 МЭК, 2 МЭЭ, 3 ЭКМП).
    int SanctionType = 1;
    // ID of the reason group (ParamGroups).
    int ParamGroup = 0;

    // Records one sanction for the case in the sanctions dialog's fields,
    // with the sum, penalty, basis and comment of this dialog. The outcome
    // says whether it was stored and, when not, why; nothing is shown here.
    AddOutcome AddSanction(bool CheckExisting, int Source);

    // The register's commands "Отправить выделеные на МЭЭ (к МО)" and
    // "Отправить выделенные на ЭКМП (к МО)": shows the dialog for the marked
    // cases. False (nothing shown) for no cases or a kind the user's mode
    // does not allow.
    bool SendMarkedCases(int kind, const QList<rZapList>& items);
    // Adds the sanction of this dialog's fields to each case in turn, each
    // one capped by its own sanctions; the sanctions dialog's case fields are
    // left on the last case. The deaths list hands its cases over here.
    QList<CaseOutcome> AddToCases(const QList<rZapList>& items, bool checkExisting, int source);
    // The same for the sanctions dialog's batch.
    QList<CaseOutcome> AddToMarkedCases(bool checkExisting, int source);
    // The outcome of the last batch the dialog ran.
    QList<CaseOutcome> LastBatch;

    // Handlers, public so that tests act like a user.
    void btn1Click();
    void btn2Click();

    QLineEdit* Edit1;       // sum
    QLineEdit* Edit2;       // penalty
    QLineEdit* Edit4;       // comment
    QComboBox* rxdblkpcmb2; // refusal basis (RxQuery1)
    QComboBox* rxdblkpcmb1; // reason group (qryPrich)
    QLabel* Label4;
    QPushButton* btn1;
    QPushButton* btn2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void fillLists();

    core::ActsLink& zr_;
    SanctionTarget& sankt_;
};

} // namespace reg
