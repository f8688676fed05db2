#pragma once

#include "core/data/ZrDBaseU.h"
#include "core/main/MainMenusU.h"
#include "core/startup/StartupDialogs.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace core {

// The main window. Its creation runs the start-up through the data module,
// which it owns; from here the user picks an institution and one of its
// accepted reports and opens every other window.
class TMainForm : public QMainWindow, public MainWindowHooks {
    Q_OBJECT
public:
    // programFolder: where the settings file and the marker files lie.
    explicit TMainForm(const QString& programFolder, QWidget* parent = nullptr);
    ~TMainForm() override;

    TZrDBase* ZrDBase = nullptr;
    // The start's dialogs; the splash stays until the window first shows.
    StartupDialogs startupDialogs;

    // ---- Left: institutions and type of care
    QTableView* DBGridLPU;
    QLabel* LVersionDB;
    QRadioButton* RadioButtonS1;
    QRadioButton* RadioButtonS2;
    QRadioButton* RadioButtonS3;
    QRadioButton* RadioButtonS4;
    QCheckBox* OnlyOmsCheck;
    // ---- Right: reports and commands
    QTableView* DBGridRep;
    QLabel* LVersionDBReq;
    QLabel* LabelUpdDB;
    QPushButton* SpeedButtonReestr;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QToolButton* SpeedButtonAnaliz;
    QPushButton* SBHistory;
    QToolButton* BitBtn4;
    QToolButton* SBReports;
    QLabel* ZrDBName;
    // ---- Bottom: payment kind
    QRadioButton* rbOMS;
    QRadioButton* rbBud;
    QRadioButton* rbVMP;
    QRadioButton* rbReabil;
    QPushButton* ButtonExit;

    // ---- Menus, built from MainMenuItems()
    QMenu* PMRefBook;
    QMenu* PMOtherPrg;
    QMenu* PMAnaliz;
    QMenu* pmShowLPU;
    QAction* N49; // analysis submenu shown by the Ext/GVV setting
    QAction* N59; // "Выгрузка в файл"
    // The action of a menu item (for a submenu, its menu action); nullptr
    // for an unknown name.
    QAction* menuItem(const QString& name) const;

    // Questionnaire year and whether the user confirmed it.
    std::int16_t AnketYear = 0;
    bool AnketConfirmed = false;

    // The windows opened from here belong to other parts of the program;
    // they plug in here. Unset: the command does nothing.
    std::function<void()> EnterReestr;
    std::function<void()> EnterProfile;
    std::function<void()> EnterCompany;
    // The report history, with the payment item (0..3) of the chosen kind.
    std::function<void(int rgOplatIndex)> EnterHistory;
    void setAnalysisN49Visible(bool visible) override;
    void setInputDataN59Visible(bool visible) override;
    void setDatabaseName(const QString& name) override;

    // Locates the current report in ReportsAll; false when it is not there.
    bool MakeDetailRep();

    void RadioButtonS1Click(QObject* sender);
    void SetPayMode(int kind);
    void SpeedButtonReestrClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SBHistoryClick();
    // The main window's own dialogs: settings, mark clearing, institution
    // pruning, the user's password and the administrator's pages.
    void OwnFormClick(const QString& itemName);
    // The questionnaire fill and the address-code fill.
    void N117Click();
    void N118Click();
    // N125 (only institutions with a hospital) and N126 (all).
    void ShowLpuClick(const QString& itemName);
    // N12 (acceptance program) and N13 (report-state program).
    void N12Click(const QString& itemName);
    // Re-applies the rules of a pop-up menu, as happens when it opens.
    void ApplyMenuOpenRules(MainMenuId menu);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void FormCreate(const QString& programFolder);
    void FormShow();
    void FormActivate();
    void FormCloseQuery();
    void showPayMode();
    void reopenReports();

    QHash<QString, QAction*> actions_;
    bool shownOnce_ = false;
    bool activatedOnce_ = false;
};

} // namespace core
