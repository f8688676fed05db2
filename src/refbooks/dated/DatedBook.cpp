/*
 * Holds the rules for books whose rows are valid between two dates: testing a day, judging a new
 * period, and reading, closing and deleting rows. A load first passes the result of readPeriods to
 * judgeDatedLoad; if the verdict is CloseOpenRows, closeOpenRows then has to run in the load's own
 * transaction. The two text sets at the end supply the messages for these steps, one set per book.
 */
#include "refbooks/dated/DatedBook.h"

#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

namespace refbooks {

using platform::fb::Query;

QString validOnCondition(const QString& param) {
    // arg replaces both %1 marks with the same name. The brackets keep the "or" together when the
    // caller joins further conditions with "and".
    return QStringLiteral("DATEFROM <= :%1 and (DATETO >= :%1 or DATETO is null)").arg(param);
}

bool validOn(const Period& period, const QDate& day) {
    // Both ends count as valid days: 01.01 to 31.01 holds on 31.01 but not on 01.02. A period
    // without a start is never valid here, just as a null DATEFROM fails the SQL condition.
    return period.from.isValid() && period.from <= day &&
           (!period.to.isValid() || period.to >= day);
}

LoadVerdict judgeDatedLoad(const QDate& start, const QDate& end, const QList<Period>& periods) {
    if (!start.isValid()) {
        return LoadVerdict::StartRequired;
    }
    if (end.isValid()) {
        for (const Period& row : periods) {
            // Rows without a start are taken to have been valid always.
            const bool startsInTime = !row.from.isValid() || row.from <= end;
            const bool endsInTime = !row.to.isValid() || row.to >= start;
            // Two periods meet when each starts no later than the other ends. For a new 01.03 to
            // 31.03, a stored 15.02 to 10.03 meets it, while one ending on the last day of
            // February does not.
            if (startsInTime && endsInTime) {
                return LoadVerdict::PeriodExists;
            }
        }
        return LoadVerdict::Load;
    }
    bool open = false;
    for (const Period& row : periods) {
        // With a start of 01.03, an open row from 01.01 passes and can be closed. One from 01.03
        // is refused, since closing it the day before would end it before it began.
        if ((row.to.isValid() && start <= row.to) || (row.from.isValid() && start <= row.from)) {
            return LoadVerdict::PeriodExists;
        }
        // Only noted, not returned, because a later row may still refuse the load.
        open = open || !row.to.isValid();
    }
    return open ? LoadVerdict::CloseOpenRows : LoadVerdict::Load;
}

QList<Period> readPeriods(platform::fb::Database& database, const QString& table) {
    const auto rows =
        Query(database, QStringLiteral("select distinct DATEFROM, DATETO from %1").arg(table))
            .open();
    QList<Period> periods;
    for (int row = 0; row < rows.rowCount(); ++row) {
        periods.append({rows.date(row, 0), rows.date(row, 1)});
    }
    return periods;
}

void closeOpenRows(platform::fb::Transaction& transaction, const QString& table,
                   const QDate& closeOn) {
    // Touches each row without an end, whatever its start; it relies on judgeDatedLoad having
    // refused open rows that begin on or after the new start. Committing is left to the caller.
    Query close(transaction.database(),
                QStringLiteral("update %1 set DATETO = :p_DClose where DATETO is null").arg(table));
    close.setParam(QStringLiteral("p_DClose"), closeOn);
    close.exec(&transaction);
}

qint64 deleteValidOn(platform::fb::Database& database, const QString& table, const QDate& day) {
    // Rows go whole: one valid from 01.01 to 31.12 is deleted for 15.06 together with all its
    // other days.
    Query erase(database, QStringLiteral("delete from %1 where datefrom <= :p_OnDate and "
                                         "(dateto >= :p_OnDate or dateto is null)")
                              .arg(table));
    erase.setParam(QStringLiteral("p_OnDate"), day);
    return erase.exec();
}

const DatedBookTexts& standardsTexts() {
    // Built on the first call and kept for the run, so the returned reference stays good. The
    // strings are matched to the fields of DatedBookTexts by position, so their order must not
    // change.
    static const DatedBookTexts texts{
        QStringLiteral("Дата начала действия МЭСов должна быть задана обязательно"),
        QStringLiteral("Программа определила что на данный период уже существуют МЭСы, проверьте "
                       "корректность дат или воспользуйтесь удалением МЭСов на дату"),
        QStringLiteral(
            "Программа обнаружила МЭСы с открытой датой окончания. Предлагается закрыть "
            "данные МЭС датой на 1 день меньше чем загружаемые. В противном случае новые "
            "МЭСы не будут загружены. Закрыть старые МЭСы датой "),
        QStringLiteral("Программе не удалось закрыть МЭСы. Операция отменена"),
        QStringLiteral("Вы уверены что хотите удалить все МЭСы, действующие на дату "),
    };
    return texts;
}

const DatedBookTexts& bedDayTexts() {
    static const DatedBookTexts texts{
        QStringLiteral("Дата начала действия \"koiki.dbf\" должна быть задана обязательно"),
        QStringLiteral("Программа определила что на данный период уже существуют \"koiki.dbf\", "
                       "проверьте корректность дат или воспользуйтесь удалением \"koiki.dbf\" на "
                       "дату"),
        QStringLiteral(
            "Программа обнаружила \"koiki.dbf\" с открытой датой окончания. Предлагается "
            "закрыть данные \"koiki\" датой на 1 день меньше чем загружаемые. В противном "
            "случае новые \"koiki.dbf\" не будут загружены. Закрыть старые \"koiki.dbf\" "
            "датой "),
        QStringLiteral("Программе не удалось закрыть \"koiki.dbf\". Операция отменена"),
        QStringLiteral("Вы уверены что хотите удалить все \"koiki.dbf\", действующие на дату "),
    };
    return texts;
}

} // namespace refbooks
