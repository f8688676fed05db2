#pragma once

#include <QSet>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform::fb {
class Database;
}
namespace platform::print {
class Report;
}
namespace platform::widgets {
class DataGrid;
}

namespace refbooks {

class BookTable;
class FieldColumnsModel;
class TFormMes2NozLoad;
class TFormNozMesPRN;

// "Нозологии": the nozologies, the standards of the current one, the load
// of "nozolog.dbf", the recalculation and the print.
class TNozologyPage : public QWidget {
    Q_OBJECT
public:
    TNozologyPage(platform::fb::Database& database, BookTable& nozologies, BookTable& matches,
                  TFormMes2NozLoad& recalc, QWidget* parent = nullptr);
    ~TNozologyPage() override;

    void SBUpDateNozClick();
    void SBReCalcClick();
    void SBPrintNozClick();
    // The rows of the nozology grid the user marked.
    QSet<int> markedRows() const;
    // What "Печать" previews; tests write it to PDF.
    std::unique_ptr<platform::print::Report> makeReport();

    QLineEdit* ENozolog;
    platform::widgets::DataGrid* DBGridNoz;
    platform::widgets::DataGrid* DBGridMes2Noz;
    QPushButton* SBUpDateNoz;
    QPushButton* SBReCalc;
    QPushButton* SBPrintNoz;
    QCheckBox* CBOEMCharNoz;
    QProgressBar* PBLoadNoz;

private:
    void showMatchesOfCurrent();
    platform::fb::Database& database_;
    BookTable& nozologies_;
    BookTable& matches_;
    TFormMes2NozLoad& recalc_;
    std::unique_ptr<TFormNozMesPRN> print_;
};

} // namespace refbooks
