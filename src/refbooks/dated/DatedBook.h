#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace platform::fb {
class Database;
class Transaction;
} // namespace platform::fb

// Books whose rows are valid from DATEFROM to DATETO (an empty DATETO is
// open-ended) share the validity condition and one rule for loading a new
// period.
namespace refbooks {

struct Period {
    QDate from;
    QDate to; // invalid: open-ended
};

// The condition "valid on :<param>" over DATEFROM/DATETO, for a where line.
QString validOnCondition(const QString& param = QStringLiteral("p_OnDate"));
bool validOn(const Period& period, const QDate& day);

enum class LoadVerdict {
    StartRequired, // no start date
    PeriodExists,  // the new period meets rows already there
    Load,          // nothing stands in the way
    CloseOpenRows, // open rows started before the new period: offer to end them
};

// Whether rows for [start, end] (end invalid: open-ended) may be added to a
// book holding `periods`. A given end is refused when any stored period
// meets the new one (overlap, containment either way, an open row starting
// before the end). An open end is refused when any row ends on or after the
// start or starts on or after it; open rows that start before it can be
// ended the day before the start.
LoadVerdict judgeDatedLoad(const QDate& start, const QDate& end, const QList<Period>& periods);

// The distinct periods of a book's rows.
QList<Period> readPeriods(platform::fb::Database& database, const QString& table);

// Ends every open row of the book on `closeOn`, in the caller's transaction.
void closeOpenRows(platform::fb::Transaction& transaction, const QString& table,
                   const QDate& closeOn);

// Deletes the rows valid on the day; returns how many went.
qint64 deleteValidOn(platform::fb::Database& database, const QString& table, const QDate& day);

// The period a load adds, as the load rule let it through.
struct LoadPeriod {
    QDate start;
    QDate end; // invalid: open-ended
    // End the book's open rows on the day before the start, in the load's
    // transaction.
    bool closeOpenRows = false;
};

// The messages of one book under the load rule.
struct DatedBookTexts {
    QString startRequired;
    QString periodExists;
    QString closeOpenRows; // followed by the closing date and "?"
    QString closeFailed;
    QString deleteQuestion; // followed by the date and "?"
};
const DatedBookTexts& standardsTexts();
const DatedBookTexts& bedDayTexts();

} // namespace refbooks
