#pragma once

#include "refbooks/licences/LicenceRules.h"

#include <QHash>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace core {
class SharedLists;
}
namespace platform::fb {
class ResultTable;
}
namespace platform::print {
class Report;
class TableSource;
} // namespace platform::print
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class DateBox;

// "Лицензии ЛПУ" and "Лицензии поликлинник": the institution's licences,
// edited in the panel under the grid, exported, loaded, stripped of their
// budget part and printed.
class TLicencePage : public QWidget {
    Q_OBJECT
public:
    TLicencePage(LicenceKind kind, core::SharedLists& dataModule, BookTable& licences,
                 QWidget* parent = nullptr);
    ~TLicencePage() override;

    // Called by the window when the book opens.
    void prepare(int lpu, int careType);

    void addClick();
    bool saveClick();
    void deleteClick();
    void exportClick();
    void loadClick();
    void removeBudgetClick();
    void printClick();
    // The list the print shows: every licence matching the chosen
    // institution, type of care / speciality and profile (invalid: any).
    std::unique_ptr<platform::print::Report> makeReport(const QVariant& lpu, const QVariant& second,
                                                        const QVariant& profile);

    // The panel's row as it would be stored.
    QVariantMap panelRow() const;
    QComboBox* choice(const QString& column) const { return choices_.value(column); }

    platform::widgets::DataGrid* grid;
    DateBox* DEBeg;
    DateBox* DEEnd;
    QCheckBox* cbDate; // "Выгружать на дату"
    DateBox* DEExport;
    QCheckBox* cbPasp;
    QPushButton* SBAdd;
    QPushButton* SBSave;
    QPushButton* SBDelete;
    QPushButton* SBExport;
    QPushButton* SBLoad;
    QPushButton* SBDelBud;
    QPushButton* SBPrint;

private:
    void showCurrent();
    bool journal(JournalAction action, const QVariantMap& before, const QVariantMap& after);
    QVariantMap storedRow() const;
    void fillChoices();

    LicenceKind kind_;
    core::SharedLists& dm_;
    BookTable& licences_;
    QHash<QString, QComboBox*> choices_;
    int lpu_ = 0;
    int careType_ = 0;
    bool inserting_ = false;
    std::unique_ptr<platform::fb::ResultTable> printRows_;
    std::unique_ptr<platform::print::TableSource> printSource_;
};

} // namespace refbooks
