/*
 * Finds the stays to print on a treatment-cost certificate, going through one database per year.
 * ReadCertSearchCriteria checks and normalises the typed input; CertSearchConditions and
 * CertSearchParams then turn the same criteria into SQL text and into the values bound to it, so
 * the two must agree on parameter names and on which fields count as empty. SearchCertificateStays
 * drives the rest: it passes over years outside the period, connects, builds that year's statement
 * with CertSearchStatement, and appends the rows found. Along the way it works out the period
 * limits the user left open.
 */
#include "register/search/CertSearch.h"
#include "core/data/CodeSets.h"

#include "core/data/CommonU.h"
#include "core/data/LpuSql.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/widgets/NumberText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace reg {

namespace {

// Used to write the period bounds and to parse them back in CertSearchSkipsYear, so both
// directions must share it. In Qt's notation MM is the month; mm would be minutes.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Accepts the digits 0 to 9 alone, so a sign, an inner space or digits of another script fail.
// Length is not limited here: a run of digits too long for an int passes, and the caller's own
// limits must catch it.
bool isWholeNumber(const QString& text) {
    if (text.isEmpty()) {
        // Needed because all_of is true for an empty range.
        return false;
    }
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// 0 stands for "not given" throughout the criteria. Expects text that has passed
// CertSearchInputProblem, as toInt would also turn unreadable text into 0.
int wholeNumberOrZero(const QString& text) {
    return text.isEmpty() ? 0 : text.toInt();
}

// Pads to a width of two in base ten: 5 becomes "05", 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Gives "05.03.1980" for 5, 3, 1980. The year is not padded; CertSearchConditions calls this for
// years above 1000, which have their four digits.
QString dayText(int day, int month, int year) {
    return twoDigits(day) + QLatin1Char('.') + twoDigits(month) + QLatin1Char('.') +
           QString::number(year);
}

// The date is written into the statement as a quoted literal, not as a parameter, so pass text
// built by dayText from numbers and never typed text. With ">=" and "01.03.1980" it yields: and
// s.dr>='01.03.1980', led by a space.
QString dateCondition(const char* op, const QString& date) {
    return QStringLiteral(" and s.dr") + QLatin1String(op) + QLatin1Char('\'') + date +
           QLatin1Char('\'');
}

} // namespace

// Reports the first problem met, the day before the year. Empty fields are no problem, since
// neither is required at this stage.
QString CertSearchInputProblem(const CertSearchInput& input) {
    const QString day = input.day.trimmed();
    // The digits are tested before the range. A number too long for an int makes toInt return 0,
    // which the lower limit of 1 then refuses.
    if (!day.isEmpty() && (!isWholeNumber(day) || day.toInt() < 1 || day.toInt() > 31)) {
        return QStringLiteral("День рождения указан неверно: «%1».\nВведите число от 1 до 31.")
            .arg(day);
    }
    const QString year = input.year.trimmed();
    if (!year.isEmpty() && (!isWholeNumber(year) || year.size() > 4)) {
        return QStringLiteral("Год рождения указан неверно: «%1».\nВведите год цифрами, "
                              "например 1980.")
            .arg(year);
    }
    return {};
}

// Checks again by itself, so a caller that skipped CertSearchInputProblem gets an exception and
// not a silently altered search.
CertSearchCriteria ReadCertSearchCriteria(const CertSearchInput& input) {
    if (const QString problem = CertSearchInputProblem(input); !problem.isEmpty()) {
        throw std::invalid_argument(problem.toStdString());
    }
    CertSearchCriteria c;
    c.family = input.family.trimmed().toUpper();
    c.name = input.name.trimmed().toUpper();
    c.father = input.father.trimmed().toUpper();
    c.seria = input.seria.trimmed();
    c.number = input.number.trimmed();
    c.day = wholeNumberOrZero(input.day.trimmed());
    c.month = input.month;
    c.year = wholeNumberOrZero(input.year.trimmed());
    // The year must be settled before the month: day 5 and month 3 without a year first lose the
    // month, and the missing month then clears the day. In the reverse order the day 5 would
    // survive alone.
    if (c.year == 0) {
        c.month = 0;
    }
    if (c.month == 0) {
        c.day = 0;
    }
    // An invalid date formats as an empty text, so a ticked bound without a valid date leaves that
    // side open, as if unticked.
    if (input.fromTicked) {
        c.fromText = input.from.toString(kDateFormat);
    }
    if (input.toTicked) {
        c.toText = input.to.toString(kDateFormat);
    }
    return c;
}

// For criteria from ReadCertSearchCriteria a day other than 0 implies a month and a year, so the
// person test asks for the full birth date without naming the year.
bool CertSearchHasEnoughData(const CertSearchCriteria& c) {
    const bool person = !c.family.isEmpty() && !c.name.isEmpty() && c.day != 0 && c.month != 0;
    const bool policy = !c.number.isEmpty() && (!c.seria.isEmpty() || c.number.length() == 16);
    return person || policy;
}

// Leaves out empty values by the same test as CertSearchConditions, so each parameter named in the
// text gets a value and none is set that the text lacks. A new typed field has to be added to
// both.
QList<CertSearchParam> CertSearchParams(const CertSearchCriteria& c) {
    QList<CertSearchParam> params;
    const auto add = [&params](const char* name, const QString& value) {
        if (!value.isEmpty()) {
            params.append({QLatin1String(name), value});
        }
    };
    add("p_family", c.family);
    add("p_name", c.name);
    add("p_father", c.father);
    add("p_seria", c.seria);
    add("p_number", c.number);
    return params;
}

// The result is spliced in behind an existing where clause, which is why each part begins with "
// and " and empty criteria give an empty text.
QString CertSearchConditions(const CertSearchCriteria& c) {
    QString text;
    const auto typed = [&text](const QString& value, const char* column, const char* param) {
        if (!value.isEmpty()) {
            text += QStringLiteral(" and s.") + QLatin1String(column) + QStringLiteral("=:") +
                    QLatin1String(param);
        }
    };
    // Names are given in capitals (the criteria are upper-cased); the
    // registers hold them as the institutions typed them.
    const auto typedName = [&text](const QString& value, const char* column, const char* param) {
        if (!value.isEmpty()) {
            text += QStringLiteral(" and upper(s.") + QLatin1String(column) +
                    QStringLiteral(")=:") + QLatin1String(param);
        }
    };
    typedName(c.family, "family", "p_family");
    typedName(c.name, "name", "p_name");
    typedName(c.father, "father", "p_father");
    // Year 0 means none was given, and then no birth condition is written. Otherwise the known
    // parts decide the shape: 5, 3, 1980 gives equality with '05.03.1980', a missing day gives the
    // month as a range, a missing month the whole year.
    if (c.year > 1000) {
        if (c.day != 0 && c.month != 0) {
            text += dateCondition("=", dayText(c.day, c.month, c.year));
        } else if (c.month != 0) {
            // Through the calendar, so that a February of 1900 ends on the 28th.
            text += dateCondition(">=", dayText(1, c.month, c.year));
            // Both ends are included: month 2 of 1980 runs from '01.02.1980' to '29.02.1980'.
            text +=
                dateCondition("<=", dayText(core::MonthLengths(c.month, c.year), c.month, c.year));
        } else {
            text += dateCondition(">=", dayText(1, 1, c.year));
            text += dateCondition("<=", dayText(31, 12, c.year));
        }
    }
    typed(c.seria, "seria", "p_seria");
    typed(c.number, "number", "p_number");
    // The two bounds test for overlap, so the end of the stay is compared with the start of the
    // period and the reverse. For 01.03 to 31.03 a stay from 25.02 to 02.03 is found as well.
    if (!c.fromText.isEmpty()) {
        text += QStringLiteral(" and s.out_stac>='") + c.fromText + QLatin1Char('\'');
    }
    if (!c.toText.isEmpty()) {
        text += QStringLiteral(" and s.in_stac<='") + c.toText + QLatin1Char('\'');
    }
    return text;
}

// The inner select finds, for each person and pair of stay dates, the latest register start; the
// outer one joins back to the register of that date. A stay present in the January and March
// registers is thus listed with the March figures.
QString CertSearchStatement(int year, const QString& conditions) {
    const bool withMek = year > 2014;
    // Up to 2014 the sum_mek column is not touched, and constants take its place under the same
    // column names, so the reading code needs no case by year.
    const QString isMek = withMek ? QStringLiteral("iif(s.sum_mek is null,'','МЭК') isMEK")
                                  : QStringLiteral("'' isMEK");
    const QString mek = withMek ? QStringLiteral("sum(s.sum_mek)") : QStringLiteral("0.00");
    const QStringList lines{
        QStringLiteral("select r.tip_stac, s.family, s.name, s.father, s.dr, s.in_stac, "
                       "s.out_stac, ") +
            isMek +
            QStringLiteral(
                ", r.lpu, r.date_beg, iif(l.id is null, null, coalesce(l.name, '')) lpu_name, "
                "m.oplat, sum(m.ocncost) cost, ") +
            mek + QStringLiteral(" mek from"),
        QStringLiteral("(select s.family, s.name, s.father, s.dr, s.in_stac, s.out_stac, "
                       "max(r.date_beg) maxD from mtl m"),
        QStringLiteral("join stacion s on s.id_ill=m.id_ill"),
        QStringLiteral("join reports r on r.repn=m.repn"),
        QStringLiteral(
            "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat in (1,6,7) and m.oplat=r.oplat"),
        conditions,
        QStringLiteral("group by s.family, s.name, s.father, s.dr, s.in_stac, s.out_stac) t"),
        QStringLiteral("join reports r on r.date_beg=t.maxD"),
        QStringLiteral("join stacion s on s.repn=r.repn and s.family=t.family and "
                       "s.name=t.name and s.dr=t.dr and s.in_stac=t.in_stac"),
        QStringLiteral("and s.out_stac=t.out_stac"),
        // One row per case and payment source, so that the case's МЭК sum
        // counts once however many sheets it has.
        QStringLiteral("join (select id_ill, oplat, sum(ocncost) ocncost from mtl group by "
                       "id_ill, oplat) m on m.id_ill=s.id_ill"),
        // A stay of an institution the book lacks is found too, named by its code.
        QStringLiteral("left join lpu l on l.id=r.lpu"),
        QStringLiteral(
            "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat in (1,6,7) and m.oplat=r.oplat"),
        QStringLiteral("group by r.tip_stac, s.family, s.name, s.father, s.dr, s.in_stac, "
                       "s.out_stac, isMEK, r.lpu, r.date_beg, l.id, l.name, m.oplat"),
        QStringLiteral("order by r.lpu, s.out_stac"),
    };
    // The pieces carry no trailing blanks, so the line break is also what separates their words.
    // Empty conditions leave a blank line, which SQL ignores.
    return lines.join(QStringLiteral("\r\n"));
}

bool CertSearchSkipsYear(const CertSearchCriteria& c, int year) {
    if (!c.fromText.isEmpty() && QDate::fromString(c.fromText, kDateFormat) > QDate(year, 12, 31)) {
        return true;
    }
    return !c.toText.isEmpty() && QDate::fromString(c.toText, kDateFormat) < QDate(year, 1, 1);
}

QString CertSelectionText(int count, double sum) {
    return QStringLiteral("Выбрано ") + QString::number(count) +
           QStringLiteral(" позиций на сумму ") + platform::widgets::moneyText(sum);
}

// Rows are added to what the list already holds, so the caller empties it for a fresh search.
CertSearchPeriod SearchCertificateStays(platform::fb::Database& db,
                                        const CertSearchConnect& connect,
                                        const QList<CertSearchDatabase>& databases,
                                        const CertSearchCriteria& criteria,
                                        QList<core::CostCertificateRow>& rows) {
    const QString conditions = CertSearchConditions(criteria);
    const QList<CertSearchParam> params = CertSearchParams(criteria);
    QString firstBegin;
    QString lastEnd;
    bool searchedOne = false;

    for (const CertSearchDatabase& database : databases) {
        if (CertSearchSkipsYear(criteria, database.year)) {
            continue;
        }
        // A failed connection shows itself in the error of the next statement.
        connect(database.path);

        const auto boundOf = [&db](const char* sql) {
            const platform::fb::ResultTable bound =
                platform::fb::Query(db, QString::fromLatin1(sql)).open();
            return bound.rowCount() == 0 ? QString() : bound.date(0, 0).toString(kDateFormat);
        };
        // Taken once, from the first database not skipped, while the end below is overwritten on
        // each pass so that the last one wins. With 2014, 2015 and 2016 searched, the start comes
        // from 2014 and the end from 2016; this relies on the list running from old to new.
        if (!searchedOne && criteria.fromText.isEmpty()) {
            firstBegin = boundOf(kCertFirstReportSql);
        }
        if (criteria.toText.isEmpty()) {
            lastEnd = boundOf(kCertLastReportSql);
        }
        searchedOne = true;

        platform::fb::Query find(db, CertSearchStatement(database.year, conditions));
        for (const CertSearchParam& param : params) {
            find.setParam(param.name, param.value);
        }
        const platform::fb::ResultTable found = find.open();
        // Columns are found by name once per result and then read by index, so the order of the
        // select list may change but its names may not.
        const int family = found.requireColumn(QStringLiteral("FAMILY"));
        const int name = found.requireColumn(QStringLiteral("NAME"));
        const int father = found.requireColumn(QStringLiteral("FATHER"));
        const int dr = found.requireColumn(QStringLiteral("DR"));
        const int inStac = found.requireColumn(QStringLiteral("IN_STAC"));
        const int outStac = found.requireColumn(QStringLiteral("OUT_STAC"));
        const int cost = found.requireColumn(QStringLiteral("COST"));
        const int mek = found.requireColumn(QStringLiteral("MEK"));
        const int isMek = found.requireColumn(QStringLiteral("ISMEK"));
        const int lpu = found.requireColumn(QStringLiteral("LPU"));
        const int tipStac = found.requireColumn(QStringLiteral("TIP_STAC"));
        const int lpuName = found.requireColumn(QStringLiteral("LPU_NAME"));
        for (int row = 0; row < found.rowCount(); ++row) {
            core::CostCertificateRow stay;
            stay.family = found.text(row, family);
            stay.name = found.text(row, name);
            stay.father = found.text(row, father);
            stay.dr = found.date(row, dr);
            stay.inStac = found.date(row, inStac);
            stay.outStac = found.date(row, outStac);
            stay.cost = found.number(row, cost);
            stay.mek = found.number(row, mek);
            stay.isMEK = found.text(row, isMek);
            stay.lpu = static_cast<int>(found.integer(row, lpu));
            stay.tipStac = static_cast<int>(found.integer(row, tipStac));
            // The statement turns a missing name of a known institution into an empty text, so a
            // null here means that the join found no institution for the code.
            stay.lpuName = found.isNull(row, lpuName) ? core::MissingLpuCaption(stay.lpu)
                                                      : found.text(row, lpuName);
            stay.check = true;
            rows.append(stay);
        }
    }

    // A typed bound is kept as it is. If every database was skipped, an open side stays empty.
    CertSearchPeriod period{criteria.fromText, criteria.toText};
    if (criteria.fromText.isEmpty()) {
        period.fromText = firstBegin;
    }
    if (criteria.toText.isEmpty()) {
        period.toText = lastEnd;
    }
    return period;
}

} // namespace reg
