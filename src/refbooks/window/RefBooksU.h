#pragma once

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QSizePolicy>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace core {
class TZrDBase;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class TFormMESWork;
class TKoikiPage;
class TMesItPage;
class TBranchPage;
class TCompanyPage;
class TFormMes2NozLoad;
class TInstitutionCard;
class TLicencePage;
class TTerritoryPage;
class TMesPage;
class TNozologyPage;
class TPistacPage;
class TPlanPage;
class TAllTablesPage;
class THolidaysPage;
class TKsgExtraPage;
class TDrugsPage;
class TRequisitesPage;
class TVeteransPage;
class EditableColumnsModel;
class RowButtons;

// "Справочники базы": one reference book at a time, chosen by its code.
// Created once; every use goes through Enter2RefBook. Tests call prepare,
// showBook's parts and finish themselves instead of the modal loop.
class TRefBooksForm : public QDialog {
    Q_OBJECT
public:
    TRefBooksForm(core::TZrDBase& dataModule, QWidget* parent = nullptr);
    ~TRefBooksForm() override;

    // Text: a profile (code 5) or a diagnosis (code 9); Number: a standard
    // (3), a type of care (5), a territory (8) or a profile (12), 0 for none;
    // Date: a validity date (3, 5), invalid for none.
    void Enter2RefBook(int code, const QString& text, int number, const QDate& date);

    // Steps 1 to 3; false when the window must not be shown.
    bool prepare(int code, const QString& text, int number, const QDate& date);
    // Step 4 without the modal loop: places the window and lays out the book.
    void placeWindow();
    // Step 5.
    void finish();

    // The names of the pages shown now.
    QStringList visiblePages() const;
    int currentCode() const { return currentCode_; }
    int reserveFlag() const { return reserveFlag_; }
    BookTable* book(const QString& name) const { return books_.value(name); }
    // The search box of a page, by the page's caption; null when it has none.
    QLineEdit* searchBox(const QString& page) const { return searchBoxes_.value(page); }

    // The plan page's payment switches and reserve box.
    void rbOMSClick();
    void rbBudClick();
    void cbNSZClick();
    // The veterans of the month of the veterans page's date.
    void OpenVeterans();

    QTabWidget* PCRefBooks;
    QLabel* LLpuName;
    // "Наименование ЛПУ:" before the name; with the name, the header line.
    QLabel* LLpuCaption = nullptr;
    void setHeaderLineVisible(bool visible);
    bool headerLineVisible() const;
    TMesPage* mesPage;
    TMesItPage* mesItPage;
    TKoikiPage* koikiPage;
    TFormMESWork* FormMESWork;
    TFormMes2NozLoad* FormMes2NozLoad;
    TNozologyPage* nozologyPage;
    TInstitutionCard* institutionCard;
    TBranchPage* branchPage;
    TCompanyPage* companyPage;
    TTerritoryPage* territoryPage;
    TLicencePage* hospitalLicences;
    TLicencePage* polyclinicLicences;
    // Plan by profile.
    QRadioButton* rbOMS;
    QRadioButton* rbBud;
    QCheckBox* cbNSZ;
    QLabel* LPlanCaption;
    QLabel* LPlanCost;
    TPlanPage* planPage;
    TPistacPage* pistacPage;
    TAllTablesPage* allTablesPage = nullptr;
    THolidaysPage* holidaysPage = nullptr;
    TKsgExtraPage* ksgExtraPage = nullptr;
    platform::widgets::DataGrid* DBGridPlan;
    platform::widgets::DataGrid* DBGridPlanKoek;
    TVeteransPage* veteransPage;
    TDrugsPage* drugsPage;
    RowButtons* diagRows = nullptr;
    TRequisitesPage* requisitesPage;
    // "Провести анализ" of the diagnosis groups: the morbidity analysis,
    // which lives above the books; greyed until the program hands it over.
    QPushButton* BitBtn2 = nullptr;
    void setDiagAnalysis(std::function<void()> open);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    BookTable* addBook(const QString& name, const QString& sql);
    void addPage(QWidget* page, const QString& caption);
    QWidget* makeProfileMatchPage();
    QWidget* makeDiagGroupsPage();
    void search(const QString& bookName, const QString& column, const QString& typed);
    void showPage(const QString& caption);
    void sizeByShownPages();
    void prepareBook(int code, const QString& text, int number, const QDate& date);
    void reopenPlan();
    int institution() const;

    core::TZrDBase& dm_;
    QHash<QString, BookTable*> books_;
    QHash<QString, QWidget*> pages_;
    QHash<QWidget*, QSizePolicy> pagePolicies_;
    QHash<QString, QLineEdit*> searchBoxes_;
    int currentCode_ = 0;
    bool branchLoading_ = false;
    int reserveFlag_ = 0;
    bool savedCompFiltered_ = false;
    bool shown_ = true;
    std::function<void()> diagAnalysis_;
    EditableColumnsModel* diagModel_ = nullptr;
};

} // namespace refbooks
