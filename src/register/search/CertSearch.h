#pragma once

// Cert: the treatment-cost certificate (справка о стоимости лечения).

#include "core/data/CodeSets.h"
#include "core/data/CostCertificate.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace platform::fb {
class Database;
}

namespace reg {

// What the user typed and chose in the search window, as it stands.
struct CertSearchInput {
    QString family;
    QString name;
    QString father;
    QString day;
    int month = 0; // 1..12, 0 when none is chosen
    QString year;
    QString seria;
    QString number;
    bool fromTicked = false;
    QDate from;
    bool toTicked = false;
    QDate to;
};

// The criteria of one search: names upper case, everything trimmed; a month
// without a year and a day without a month count as 0.
struct CertSearchCriteria {
    QString family;
    QString name;
    QString father;
    QString seria;
    QString number;
    int day = 0;
    int month = 0;
    int year = 0;
    // Empty when the period has no bound on that side.
    QString fromText;
    QString toText;
};

// Why the typed day or year of birth cannot be searched for, in words for
// the user: a day that is not a number from 1 to 31, a year that is not a
// number of at most four digits. Empty when both can.
QString CertSearchInputProblem(const CertSearchInput& input);

// Throws std::invalid_argument (with CertSearchInputProblem's text) when a
// day or a year cannot be searched for.
CertSearchCriteria ReadCertSearchCriteria(const CertSearchInput& input);

// A person is named with a full day and month of birth, or a policy number
// goes with its series (a 16-character number stands alone).
bool CertSearchHasEnoughData(const CertSearchCriteria& criteria);

// The condition lines of the inner select, each starting with " and ".
// Typed texts stay parameters (see BindCertSearchParams); dates are written
// as dd.MM.yyyy.
QString CertSearchConditions(const CertSearchCriteria& criteria);
// The parameters CertSearchConditions names, with the typed texts.
struct CertSearchParam {
    QString name;
    QString value;
};
QList<CertSearchParam> CertSearchParams(const CertSearchCriteria& criteria);

// The whole statement for a database of the given year.
QString CertSearchStatement(int year, const QString& conditions);

// A database whose year lies wholly outside the period is not searched.
bool CertSearchSkipsYear(const CertSearchCriteria& criteria, int year);

// "Выбрано N позиций на сумму S".
QString CertSelectionText(int count, double sum);

// Statements on each database for the bounds of an open period.
inline constexpr const char* kCertFirstReportSql =
    "select min(r.date_beg) dbeg from reports r where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat in "
              "(1,6,7)";
inline constexpr const char* kCertLastReportSql =
    "select max(r.date_end) dend from reports r where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat in "
              "(1,6,7)";

struct CertSearchDatabase {
    QString path;
    int year = 0;
};

// How the search reaches a database: connects the given attachment to a
// path; false when that failed.
using CertSearchConnect = std::function<bool(const QString& path)>;

// Searches the databases in list order on `db`, connected through
// `connect`, appending each stay found (ticked) to `rows`. Returns the
// period texts of the certificate: the typed bounds, or for an open side
// the first accepted month of the first database searched and the last day
// of the last one. An error stops the search; the rows read so far stay.
struct CertSearchPeriod {
    QString fromText;
    QString toText;
};
CertSearchPeriod SearchCertificateStays(platform::fb::Database& db,
                                        const CertSearchConnect& connect,
                                        const QList<CertSearchDatabase>& databases,
                                        const CertSearchCriteria& criteria,
                                        QList<core::CostCertificateRow>& rows);

} // namespace reg
