#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class EditableColumnsModel;

// "Отделения ЛПУ": the departments of the institution and the bed profiles
// of the current one; staff, area and beds are edited in the grids.
class TBranchPage : public QWidget {
    Q_OBJECT
public:
    TBranchPage(platform::fb::Database& database, BookTable& branches, BookTable& profiles,
                QWidget* parent = nullptr);

    // The institution whose departments the page shows and loads.
    void setInstitution(int lpu) { lpu_ = lpu; }
    void SBLoadClick();

    platform::widgets::DataGrid* DBGridBranch;
    platform::widgets::DataGrid* DBGridBranchPr;
    QPushButton* SBLoad;

private:
    platform::fb::Database& database_;
    BookTable& branches_;
    BookTable& profiles_;
    int lpu_ = 0;
};

// "Компании": the insurers, their load from "company.dbf", the code search
// and the sorting by a title click.
class TCompanyPage : public QWidget {
    Q_OBJECT
public:
    TCompanyPage(platform::fb::Database& database, BookTable& companies, QWidget* parent = nullptr);

    void SBLoadCompClick();
    void SECompChange();
    void RxDBGrid3TitleBtnClick(int column);
    // The column the list is sorted by ("ID" until a title is clicked).
    const QString& sortField() const { return sortField_; }

    platform::widgets::DataGrid* RxDBGrid3;
    QLineEdit* SEComp;
    QCheckBox* CBDelAllComp;
    QCheckBox* CBOEMChar;
    QPushButton* SBLoadComp;
    QProgressBar* PBLoadComp;

private:
    platform::fb::Database& database_;
    BookTable& companies_;
    QString sortField_ = QStringLiteral("ID");
};

// "Территории": the territories, their names edited in the grid, and the
// load of new ones from "terr.dbf".
class TTerritoryPage : public QWidget {
    Q_OBJECT
public:
    TTerritoryPage(platform::fb::Database& database, BookTable& territories,
                   QWidget* parent = nullptr);

    void BitBtn3Click();
    void RSETERRSearchChange();

    platform::widgets::DataGrid* DBGridTerr;
    QLineEdit* RSETERRSearch;
    QPushButton* BitBtn3;

private:
    platform::fb::Database& database_;
    BookTable& territories_;
};

} // namespace refbooks
