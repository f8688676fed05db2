#pragma once

#include "platform/fb/ResultTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// The register broken down by the bed profile of its sheets and by the
// insurer of its cases: query texts, the calculated columns, the totals and
// the workbooks, apart from the two windows that show them.
namespace reg {

namespace breakdownsql {
inline constexpr const char* ProfileSQL =
    "select PR_OMS,\r\n"
    "coalesce(PROFIL.NAME, iif(PR_OMS is null, 'Профиль не указан', 'Профиль ' || PR_OMS)) "
    "as NAME,\r\n"
    "count(*) as CNT, sum(KD) as KD,\r\n"
    "sum(OCNCOST) as COST,\r\n"
    "sum(KDOMS) as KDOMS, sum(mtl.mod_ffoms_cost) ffoms,sum(mtl.mod_zizad_cost) zizad,\r\n"
    "sum(mtl.mod_train_cost) train,\r\n"
    "sum(mtl.ocncost-coalesce(mtl.mod_ffoms_cost,0)-\r\n"
    "coalesce(mtl.mod_zizad_cost,0)-coalesce(mtl.mod_train_cost,0)) ter_pr\r\n"
    "from MTL\r\n"
    // A sheet without a profile, or of one the book lacks, still counts.
    "left join PROFIL on MTL.PR_OMS = PROFIL.TIP_PROF\r\n"
    "join STACION on MTL.ID_ILL = STACION.ID_ILL\r\n"
    "join REPORTS on STACION.REPN = REPORTS.REPN\r\n"
    "where\r\n"
    "(STACION.REPN = :p_Repn)\r\n"
    "%oplat\r\n"
    "group by PR_OMS, PROFIL.NAME";

// Header totals: the same sheets the rows count, those paid from the
// register's own source, so that the shares add up.
inline constexpr const char* CompanySQL =
    "select c.COMP_NAME, POLIS, count(distinct s.id_ill), sum(m.KDOMS) as KDMTL, sum(m.OCNCOST) "
    "as COST\r\n"
    "from MTL m\r\n"
    "join STACION s on s.ID_ILL = m.ID_ILL\r\n"
    "join REPORTS r on s.REPN = r.REPN\r\n"
    "left join COMPANY c on s.POLIS = c.COMP_CODE\r\n"
    "where\r\n"
    "s.repn = :p_REPN and r.oplat = m.oplat\r\n"
    "%oplat\r\n"
    "group by c.COMP_NAME, POLIS";

// Rows: only the sheets paid from the register's own source. The where
// line needs the case and its register, so the joins are inner: outer
// joins from MTL made the engine read every sheet of the year (4.7 s on a
// region's year) for the same rows.
inline constexpr const char* CompSQL =
    "select COMPANY.COMP_NAME, POLIS, count(distinct s.id_ill), sum(m.KDOMS) as KDMTL, "
    "sum(m.OCNCOST) as COST\r\n"
    "from MTL m\r\n"
    "join STACION s on S.ID_ILL = M.ID_ILL\r\n"
    "join REPORTS r on S.REPN = R.REPN\r\n"
    "left join COMPANY on S.POLIS = COMPANY.COMP_CODE\r\n"
    "where\r\n"
    "S.REPN = :p_REPN and r.oplat=M.oplat\r\n"
    "%oplat\r\n"
    "group by COMPANY.COMP_NAME, POLIS";
} // namespace breakdownsql

// Rounds to the given number of decimals, halves to even. Values that are a
// half only up to the noise of binary fractions (2.675 stored as
// 2.67499999...) count as halves, as their decimal text says.
double RoundHalfEven(double value, int decimals);

// ---- Calculated columns -------------------------------------------------------

// Bed-days per patient: to two decimals, then to a whole number; 0 without patients.
double KdPerPatient(double kd, double cnt);
// Cost per patient and per bed-day, to two decimals; 0 when the divisor is 0.
double CostPerPatient(double cost, double cnt);
double CostPerBedDay(double cost, double kd);
// An insurer's share of the register's cases in percent: three significant
// digits, two decimals ("12.50"); "0.00" when there are no cases at all.
QString PercentText(double count, double total);

// The sheet-payment condition the breakdowns add when sheets carry their own
// payment source: "and <alias>.oplat=<payMode>", else empty.
QString BreakdownOplatMacro(const QString& alias, int mtlPaySplit, int payMode);

// ---- Profile breakdown ----------------------------------------------------------

struct ProfileTotals {
    double cost = 0; // the computed sum of the register
    qint64 cnt = 0;
    qint64 kd = 0;
    qint64 kdoms = 0;
};

struct ProfileBreakdown {
    // The query's columns followed by COST2, KDCNT, COST2CNT and COST2KD.
    platform::fb::ResultTable rows;
    ProfileTotals totals;
};

// Throws std::runtime_error "Ошибка открытия реестра по профилям" on any error.
ProfileBreakdown LoadProfileBreakdown(platform::fb::Database& database, const QVariant& repn,
                                      int mtlPaySplit, int payMode);

// ---- Insurer breakdown -----------------------------------------------------------

struct CompanyTotals {
    double cost = 0;
    qint64 kd = 0;
    qint64 cases = 0; // what every insurer's share is a part of
};

struct CompanyBreakdown {
    // COMP_NAME, POLIS, COUNT, KDMTL, COST and the share PCNT (text).
    platform::fb::ResultTable rows;
    CompanyTotals totals;
};

// Throws std::runtime_error "Ошибка открытия реестра по компаниям" on any error.
CompanyBreakdown LoadCompanyBreakdown(platform::fb::Database& database, const QVariant& repn,
                                      int mtlPaySplit, int payMode);

// ---- Workbooks ---------------------------------------------------------------------

// The header texts both prints repeat from their windows.
struct BreakdownHeader {
    QString lpu;
    QString careType;
    QString month;
    QString origin;
};

// Fills the active sheet of a workbook opened from "t38.xlt": header in
// B4:B7, one row per profile from row 11, a bold total row with formulas and
// thin lines around the list. Returns the total row.
int WriteProfileSheet(platform::sheet::Workbook& book, const BreakdownHeader& header,
                      const platform::fb::ResultTable& rows);

// Fills the active sheet of a new workbook with the insurer list under a
// title of the window caption, month, year and type of care. Returns the
// total row.
int WriteCompanySheet(platform::sheet::Workbook& book, const QString& caption,
                      const BreakdownHeader& header, int workYear,
                      const platform::fb::ResultTable& rows);

// ---- Grid model --------------------------------------------------------------------

// The rows of a breakdown under titles of their own; money columns show two
// decimals. Read-only.
class BreakdownModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title; // "Койко-дней|Факт": two title lines
        bool money = false;
    };

    BreakdownModel(QList<Column> columns, QObject* parent = nullptr);

    void setTable(platform::fb::ResultTable table);
    const platform::fb::ResultTable& table() const { return table_; }
    int columnOf(const QString& field) const;
    const QList<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<Column> columns_;
    QList<int> sourceColumns_; // table column of each model column, -1 when absent
    platform::fb::ResultTable table_;
};

} // namespace reg
