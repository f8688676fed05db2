#pragma once

// Umid_KD: the average (mid) bed-days (KD, койко-дни) per diagnosis.

#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace core {
class TMainForm;
class DataConnections;
} // namespace core

namespace platform::sheet {
class Workbook;
}

// The book of average lengths of stay (MID_KD_FOR_MKB): per month of the
// working year, for every main diagnosis of the month's accepted
// round-the-clock sheets paid by compulsory insurance, the number of sheets
// and their average paid bed-days. The register compares a stay with the
// current computation (LAST = 1) of its month.
namespace reg {

namespace midkdsql {
// The book's total number of sheets for the month, of the current
// computation only: the history of earlier ones counts nothing.
inline constexpr const char* qMidStat = "select sum(mk.kolvo) kolvo from mid_kd_for_mkb mk\n"
                                        "where mk.datebeg>=:dbeg and mk.dateend<=:dend and "
                                        "mk.last=1";
// The month's sheets per main diagnosis.
inline constexpr const char* qmid =
    "select m.stac_diag, count(m.id) kolvo, sum(m.kdoms) kdoms from mtl m\n"
    "join stacion s on s.id_ill=m.id_ill\n"
    "join reports r on r.repn=s.repn\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat=1 and m.oplat=r.oplat and r.date_beg>=:dbeg and "
              "r.date_end=:dend and r.tip_stac=1\n"
              "group by m.stac_diag\n"
              "order by m.stac_diag";
inline constexpr const char* deleteMonth =
    "delete from mid_kd_for_mkb mk where mk.datebeg>=:dbeg and mk.dateend<=:dend";
// Earlier computations stay as history, no longer current.
inline constexpr const char* retireMonth =
    "update mid_kd_for_mkb mk set mk.last=null where mk.datebeg>=:dbeg and mk.dateend<=:dend";
inline constexpr const char* maxKod =
    "select coalesce(max(mk.kod),0) max_kod from mid_kd_for_mkb mk";
inline constexpr const char* insertRow =
    "insert into mid_kd_for_mkb (mkb, kolvo, mid_kd, datebeg, dateend, kod, last)\n"
    "values(:mkb, :kolvo, :mid_kd, :dbeg, :dend, :kod, 1)";
// The end of the working year's latest month with accepted round-the-clock
// sheets paid by compulsory insurance: the month a first opening offers.
inline constexpr const char* latestMonth =
    "select max(r.date_end) date_end from reports r\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat=1 and r.tip_stac=1 and r.date_end>=:ybeg and "
              "r.date_end<=:yend";
// The current computation only, as the status reads it: earlier rows are
// history and would list every diagnosis twice.
inline constexpr const char* showMonth =
    "select mk.mkb, mk.kolvo, mk.kod, mk.mid_kd, mk.datebeg, mk.dateend from mid_kd_for_mkb mk\n"
    "where mk.datebeg>=:dbeg and mk.dateend<=:dend and mk.last=1 order by mk.mkb";
} // namespace midkdsql

// ---- Plain rules ---------------------------------------------------------------

enum class MidKdStatus { NotComputed = 0, Computed = 1, NeedsRecalculation = 2 };

struct MidKdMonth {
    QDate first;
    QDate last;
};
// First and last day of a month of `year`; throws std::out_of_range for a
// month outside 1..12.
MidKdMonth MidKdMonthBounds(int month, int year);

// 0 or no book: not computed; otherwise computed when the book counts as
// many sheets as the month has now.
MidKdStatus MidKdStatusOf(qint64 bookTotal, qint64 sheetCount);
// "Не рассчитано", "Рассчитано", "Требуется перерасчёт".
QString MidKdStatusText(MidKdStatus status);
// The month a first opening offers: that of the latest accepted register of
// the year when there is one, else the current month of the current year,
// else January.
int MidKdDefaultMonth(const QDate& latestRegisterEnd, int year, const QDate& today);
// Average bed-days to the cent, halves to even.
double MidKdAverage(double kdoms, qint64 kolvo);

// The month's accepted round-the-clock ОМС sheets per main diagnosis
// (STAC_DIAG, KOLVO, KDOMS): what a computation of the book is made of.
platform::fb::ResultTable MidKdSheets(platform::fb::Database& db,
                                      platform::fb::Transaction& transaction, MidKdMonth month);
// Writes a computation of the month under the book number `kod` as the
// current one, one row per diagnosis of `sheets` (as MidKdSheets reads them).
void InsertMidKdMonth(platform::fb::Database& db, platform::fb::Transaction& transaction,
                      const platform::fb::ResultTable& sheets, MidKdMonth month, qint64 kod);

// Writes the book's rows of a month (MKB, KOLVO, KOD, MID_KD, DATEBEG,
// DATEEND in MKB order) into the active sheet: from row 2 the diagnoses met
// more than twice, one empty row, the book's number and period, and three
// rows further the diagnoses met at most twice.
void WriteMidKdBook(platform::sheet::Workbook& book, const platform::fb::ResultTable& rows);

// ---- The window --------------------------------------------------------------------

// "Средняя продолжительность лечения": created once and kept, so that its
// month choice survives between openings.
class TFmid_KD : public QDialog {
    Q_OBJECT
public:
    explicit TFmid_KD(core::DataConnections& zrDBase, QWidget* parent = nullptr);
    ~TFmid_KD() override;

    // Shows the window modally.
    int Enter2MidKd();

    void FormActivate();
    void cbMonthChange();
    void FormClose();
    void Button1Click();
    void Button2Click();
    // Reads the status of the chosen month and sets the label and buttons.
    void ShowStatus();
    // Chooses the month a first opening offers.
    void chooseDefaultMonth();

    QComboBox* cbMonth;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;

    platform::fb::Query qmid;
    platform::fb::Query qMidStat;
    platform::fb::Query qInsMKD;

    MidKdStatus status() const { return status_; }
    bool hasData() const { return hasData_; }
    // The workbook of the last "Показать"; null before one.
    platform::sheet::Workbook* excel() const { return excel_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    core::DataConnections& zrDBase_;
    int year_ = 0;
    MidKdMonth bounds_;
    MidKdStatus status_ = MidKdStatus::NotComputed;
    bool hasData_ = false;
    platform::fb::ResultTable sheets_; // the rows of qmid
    std::unique_ptr<platform::sheet::Workbook> excel_;
};

// Creates the window for the run and connects the main window's item N99.
TFmid_KD* InstallMidKd(core::TMainForm& mainForm);

} // namespace reg
