#pragma once

#include "register/sanctions/SanctionTarget.h"
#include "register/sanctions/SanktRules.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace core {
class ActsLink;
}

namespace reg {

class TfmAddSankt;

// "Санкции": the sanctions of one case, with their details; deletes one and
// opens the add dialog for each kind.
//
// The register sets the case fields (those of SanctionCase) and calls
// ShowForCase; afterwards it reads HasMEK, HasMEE and HasEKMP (foundKinds) to
// write the case's expertise code. Its batch commands go through
// fmAddSankt->SendMarkedCases.
class TSanktForm : public QDialog, public SanctionTarget {
    Q_OBJECT
public:
    explicit TSanktForm(core::ActsLink& zrDBase, QWidget* parent = nullptr);

    QList<rSank> Sanctions;
    int SanctionCount() const { return static_cast<int>(Sanctions.size()); }

    // Which kinds the list holds, left for the caller after the dialog closes.
    bool HasMEK = false;
    bool HasMEE = false;
    bool HasEKMP = false;
    core::SanctionKinds foundKinds() const { return {HasMEK, HasMEE, HasEKMP}; }

    // Shows the dialog modally for the case in the fields.
    int ShowForCase();

    // Reads the case's sanctions (acts database, else "sank.dbf"), adds the
    // shared entries and rebuilds the list. Throws on a database error.
    void LoadSanctions() override;
    void SetList();
    // True when the case's list was read; the kinds say nothing otherwise.
    bool listLoaded() const { return loaded_; }
    // True when the last load came from "sank.dbf".
    bool loadedFromDbf() const { return fromDbf_; }

    // The source the add dialog sends for a single case.
    int chosenSource() const override;

    // Handlers, public so that the register's tests act like a user.
    void ListBox1Click();
    void DeleteChosen();
    void AddClick(int kind);

    QListWidget* ListBox1;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* lb_akt;
    QLabel* Label4;
    QLabel* Label1;
    QLabel* lbGroup;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QGroupBox* rg1;
    QRadioButton* rg1Institution;
    QRadioButton* rg1Insurer;
    TfmAddSankt* fmAddSankt;

    core::ActsLink& zrDBase() { return zr_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
    void FormClose();
    void emptyUnlistedColumns();
    void resetLabels(const char* sum, const char* penalty, const char* comment);

    core::ActsLink& zr_;
    bool fromDbf_ = false;
    bool loaded_ = false;
};

} // namespace reg
