#pragma once

#include "platform/fb/Query.h"
#include "platform/widgets/DataGrid.h"
#include "register/filter/ClientFilter.h"
#include "register/kit/ReestrModel.h"
#include "register/kit/ReestrSql.h"
#include "register/reestr/ReestrPrint.h"
#include "register/sanctions/SanktRules.h"

#include <QDate>
#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <unordered_map>

class QAction;
class QCheckBox;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QToolButton;

namespace core {
class TMainForm;
class TZrDBase;
} // namespace core

namespace reg {

class TCaseForm;
class TFormMovePls;
class TSanktForm;
class TStatCardForm;
class TfltrForm;
class TfmClearLabel;
class TfmColumns;

// The register of treated cases of one report (or of every accepted report
// that meets the conditions), with the sheets of the selected case below.
// Created once and shown modally by Enter2Reestr.
class TFormReestr : public QDialog {
    Q_OBJECT
public:
    explicit TFormReestr(core::TZrDBase& zrDBase, QWidget* parent = nullptr);
    ~TFormReestr() override;

    // ---- State
    ReestrConditions Conditions;
    // The column selections of the filter dialog; the query's macros are built from them.
    FilterSelection Selection;
    bool OnlyNCZ = false;
    bool OnlyRepeat = false;
    bool MarkSample = false;
    int SampleMark = 10;
    IdList MarkedList;
    IdList ParentsList;
    IdList JointStayList;
    RegisterTotals Totals;
    ClientFilters Filters;

    // ---- Entry points
    // Opens the register for the current report of ReportsAll; shows the
    // window modally when it is not shown yet.
    void Enter2Reestr(bool Reset);
    void ResetFilter();
    void RefreshReestr();
    // The "Расчет" button passes itself; every other caller nullptr.
    void CalcReestr(QObject* sender);
    void ShowConditionLabels();

    // ---- Commands
    void N4Click(const QString& itemName); // a sort item (N9 cancels)
    void MarkAllClick(bool mark); // "отметить все записи" / "снять все отметки"
    void N16Click();              // "Снять отметки о выборках"
    void N14Click();              // "Колонки..."
    void FiltrBtnClick(); // "Условия"
    void BitBtn3Click();  // "Сброс ф-ра"
    void chkNCZClick();
    void chkRepeatClick();
    void RxDBGrid2DblClick(int sourceRow); // toggles the row's mark
    void RxDBGrid1TitleBtnClick(const QString& field);
    void pmFilterPopup();
    void N15Click(); // "День выписки..."
    void N18Click(); // "Превышение сроков МЭС..."
    void N19Click(); // "Несоответсвие МЭС профилю..."
    void N20Click(); // "Дата выписки..."
    // ---- Sanctions (popup menu of the register)
    void BitBtnStatClick();         // "Ст. карта" and F1: the card of the current case
    void N32Click();                // "Добавить/Удалить санкции"
    void SendMarkedClick(int kind); // N24 to МЭЭ (2), N25 to ЭКМП (3)
    // The marked cases among the shown rows, in their order.
    QList<rZapList> CollectMarkedCases();
    // Reopens the register and returns to the case it was on.
    void ReopenKeepPosition();
    // Raises the selection mark of every shown case to SampleMark.
    void RaiseSampleMarks();
    // ---- Prints, the error file and the jumps out (ReestrActions.cpp)
    // "Печать" and F3: the marked cases into a workbook shown to the user;
    // returns the file shown (empty when nothing was printed).
    QString PrintReestr();
    // N17 "Печать справки о стоимости": one certificate per marked case
    // without an МЭК sum; returns how many.
    int N17Click();
    QString LastCertificateFile;
    void RxSpeedButton1Click(); // "Ошибки"
    void sbParentsClick();      // the representative's data
    // Double click in the sheet grid: the reference book of the cell's
    // field; true when a jump was made.
    bool RxDBGrid1DblClick(int row, const QString& field);
    void BitBtn7Click(); // "Движение" and F2
    // What the print's header says of the active selections.
    SelectionParts DescribeSelection();
    // The reference books' entry (book code, text, number, date); the main
    // window connects it.
    std::function<void(int code, const QString& text, int number, const QDate& date)> EnterRefBook;
    void FormActivate();
    void FormClose();
    // The window's keys; true when the key was taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // ---- What other windows and tests read
    bool isReestrOpen() const { return reestrOpen_; }
    QString lastError() const { return lastError_; }
    ReestrFieldModel& reestrModel() { return *reestrModel_; }
    ReestrFieldModel& detailModel() { return *detailModel_; }
    QString macroText(const QString& name) const { return ReestrSQL.macro(name); }
    QString expandedSql() const { return ReestrSQL.expandedSql(); }
    // The current register row's field (calculated ones included).
    QVariant value(const QString& field) const;
    QVariant valueAt(int sourceRow, const QString& field) const;
    int currentRow() const;
    void setCurrentRow(int sourceRow);
    // Source rows in the order shown (client filters apply).
    QList<int> shownRows() const;
    QAction* action(const QString& name) const { return actions_.value(name); }
    int MarkedCount() const { return MarkedList.count(); }
    // The modernisation cost of the current case's sheet, by its number.
    double SheetModernCost(qint64 sheetNumber) const;
    // The style of a register row and of a sheet cell, as painted.
    platform::widgets::CellStyle ReestrRowStyleOf(int sourceRow) const;
    platform::widgets::CellStyle DetailCellStyle(int row, int column) const;

    // ---- Controls
    platform::widgets::DataGrid* RxDBGrid2; // register
    platform::widgets::DataGrid* RxDBGrid1; // sheets
    QLabel* LabelLPU;
    QLabel* LabelTS;
    QLabel* LabelM;
    QLabel* LabelInog;
    QLabel* LabelILL;
    QLabel* LabelKD;
    QLabel* LabelCOST;
    QLabel* lbKDOMS;
    QLabel* lbSelCount;
    QLabel* Label8;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label16;
    QPushButton* FiltrBtn;
    QPushButton* BitBtn2; // "Расчет"
    QPushButton* BitBtn3; // "Сброс ф-ра"
    QPushButton* BitBtnStat;
    QPushButton* sbParents;
    QPushButton* BitBtn5;        // "Печать"
    QPushButton* BitBtn7;        // "Движение"
    QPushButton* RxSpeedButton1; // "Ошибки"
    QToolButton* btnMarks;
    QToolButton* btnSort;
    QToolButton* btnSettings;
    QToolButton* btnFilter;
    QCheckBox* CBSelect;
    QCheckBox* chkNCZ;
    QCheckBox* chkRepeat;
    QMenu* PMSel;
    QMenu* PMSort;
    QMenu* pmSettings;
    QMenu* pmFilter;
    QMenu* pmReestr;

    // ---- Queries
    platform::fb::Query ReestrSQL;
    platform::fb::Query ReestrSQLMTL;
    platform::fb::Query getParentsID;
    platform::fb::Query Parents;
    platform::fb::Query getAppList;
    platform::fb::Query col_mtl;
    platform::fb::Query upExpert;

    // Dialogs, created with the window; tests drive them through the modal runner.
    TCaseForm* CaseForm;
    TfmColumns* fmColumns;
    TfmClearLabel* fmClearLabel;
    // The sanctions of a case and their add dialog; the workbooks use them too.
    TSanktForm* SanktForm;
    // The statistical card of a case, with the sheets views it opens.
    TStatCardForm* StatCardForm;
    // The patient search (F2), prefilled from the current case.
    TFormMovePls* FormMovePls;
    TfltrForm& fltrForm();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CaseCalc {
        qint64 kdoms = 0;
        qint64 kdsvmes = 0;
        qint64 kdit = 0;
        double ffoms = 0;
        double zizad = 0;
        double train = 0;
        double onechCost = 0;
    };

    void buildLayout();
    QLayout* buildHeader();
    QLayout* buildButtonBar();
    QWidget* buildGrids();
    QWidget* buildTotalsPanel();
    void setUpCaseGrid();
    void connectGrids();
    void connectCommands();
    void buildMenus();
    ReestrReport currentReport() const;
    // Opens the register with the macros as they are; false after an error,
    // which the user has been shown.
    bool openReestr();
    void loadCaseSums();
    QVariant calculated(int row, const QString& field) const;
    void refreshDetail();
    void updateCardButton();
    void updateSelCount();
    void greyTotals();
    void showTotals(bool withSheets);
    qint64 sheetCount();
    void setColumnShown(const QString& field, bool shown);
    bool columnShown(const QString& field) const;
    void applyModernisationColumns();
    void updateSortIndicator();
    void applyMenuMacro(const QString& macro, const QString& text, const QVariantMap& params);
    void resetByMenu();
    // Shows a page of "Доп.фильтры"; Set runs onSet, Reset clears as the menu does.
    void runMenuPage(int page, const std::function<void(TfltrForm&)>& onSet);

    core::TZrDBase& zrDBase_;
    ReestrFieldModel* reestrModel_;
    ReestrFieldModel* detailModel_;
    std::vector<CaseCalc> calc_;
    std::unordered_map<qint64, double> sheetModern_;
    QHash<QString, QAction*> actions_;
    QVariantMap menuParams_;
    TfltrForm* fltrForm_ = nullptr; // child of the window, made on first use
    bool reestrOpen_ = false;
    // While false the sheet grid stays on its case: set off while the
    // register's own code moves through the rows.
    bool detailFollowsRow_ = false;
    // The end date of the report the register was entered for; the sheets
    // and their codes read as on it.
    QDate reportEnd_;
    QString lastError_;
    bool closing_ = false;
};

// Creates the register window for the main window (owned by it) and plugs
// the register button and the report grid's double click into it.
TFormReestr* InstallReestr(core::TMainForm& mainForm);

} // namespace reg
