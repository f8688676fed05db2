/*
 * Spoils a generated year database with SQL updates and deletes, so that the reports meet gaps and
 * odd values. Rows are picked by the remainder of their key or by how many registers an
 * institution holds, without random draws, so the same database takes the same changes. All
 * statements share one transaction and see what earlier ones did. Several steps rely on that
 * order: child rows go before the rows they are found through, and the register moved to another
 * institution, which alters the ranking, comes last. Each step leaves a line of text with a count.
 */
#include "testdata/MessyYear.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/Transaction.h"

namespace testdata {

namespace {

// The institution that holds the n-th most registers (0 the most).
QString institutionOfRank(int rank) {
    // The result is SQL text, not a number: the ranking is worked out when the statement around it
    // runs, on the registers left by then. Ties go to the lower LPU, so ranks stay distinct. With
    // fewer institutions than the rank asks for, the subquery is NULL and a comparison with it
    // matches no row.
    return QStringLiteral("(select first 1 skip %1 LPU from REPORTS where LPU is not null "
                          "group by LPU order by count(*) desc, LPU)")
        .arg(rank);
}

// A nullable column of a table emptied on the rows whose key divides by `every`.
struct Emptied {
    const char* table;
    const char* key;
    const char* column;
    // 7 on REPN empties rows 7, 14, 21 and so on. The divisors used for one table are different
    // primes, so two of its columns are empty together only on multiples of both: KD (13) and
    // ONECH_COST (11) on sheets 143, 286 and so on.
    int every;
};

// What institutions leave out: spread over the rows with distinct divisors,
// so that one row lacks one thing and another row another.
constexpr Emptied kEmptied[] = {
    {"STACION", "ID_ILL", "POL", 83},     {"STACION", "ID_ILL", "POLIS", 79},
    {"STACION", "ID_ILL", "MCOD", 71},    {"STACION", "ID_ILL", "RAION", 67},
    {"STACION", "ID_ILL", "KATEGOR", 61}, {"STACION", "ID_ILL", "OUT_STAC", 53},
    {"STACION", "ID_ILL", "IN_STAC", 47}, {"STACION", "ID_ILL", "SOCIUM", 43},
    {"STACION", "ID_ILL", "FATHER", 41},  {"MTL", "ID", "PROFILE", 43},
    {"MTL", "ID", "KDOMS", 41},           {"MTL", "ID", "OCNCOST", 37},
    {"MTL", "ID", "STAC_DIAG", 31},       {"MTL", "ID", "KSG_ID", 29},
    {"MTL", "ID", "PR_OMS", 23},          {"MTL", "ID", "OTDELENIE", 19},
    {"MTL", "ID", "COST_TRP", 17},        {"MTL", "ID", "KD", 13},
    {"MTL", "ID", "ONECH_COST", 11},      {"MTL", "ID", "MOD_FFOMS_COST", 59},
    {"MTL", "ID", "ISHOD_LECE", 61},      {"MTL", "ID", "RES_LECHEN", 67},
    {"REPORTS", "REPN", "SUM_SF", 7},     {"REPORTS", "REPN", "DATE_PRIN", 11},
};

} // namespace

QStringList makeMessy(platform::fb::Database& year, int workYear) {
    platform::fb::Transaction transaction(year);
    QStringList done;
    const auto run = [&](const QString& what, const QString& sql) {
        const qint64 rows = platform::fb::Query(year, sql).exec(&transaction);
        done << QStringLiteral("%1: %2").arg(what).arg(rows);
    };

    // A month without registers: every register of August goes. (The
    // query layer takes ":name" for its own parameters, so no PSQL block.)
    const auto keys = [&](const QString& sql) {
        // The keys are copied into a list before the caller changes the same tables, so no row is
        // deleted or updated while the selection is still being read.
        const platform::fb::ResultTable rows = platform::fb::Query(year, sql).open(&transaction);
        QList<qint64> found;
        for (int r = 0; r < rows.rowCount(); ++r) {
            found << rows.integer(r, 0);
        }
        return found;
    };
    const QList<qint64> august =
        keys(QStringLiteral("select REPN from REPORTS where extract(month from DATE_END) = 8 and "
                            "extract(year from DATE_END) = %1")
                 .arg(workYear));
    for (const qint64 repn : august) {
        platform::fb::Query remove(year,
                                   QStringLiteral("execute procedure SP_DELETEFROMREESTR :r"));
        remove.setParam(QStringLiteral("r"), repn);
        remove.exec(&transaction);
    }
    done << QStringLiteral("registers of August deleted: %1").arg(august.size());

    // An accepted out-of-region register whose origin nobody filled in.
    run(QStringLiteral("accepted register without an origin"),
        QStringLiteral("update REPORTS set INOGOR = null where REPN = (select first 1 REPN from "
                       "REPORTS where SEE1 = 1 and SEE2 = 1 and TIP_STAC = 1 and OPLAT = 1 and "
                       "INOGOR <> '0' order by REPN)"));

    // Patients of unknown age, and of an age known only by the birth date.
    run(QStringLiteral("cases without age and birth date"),
        QStringLiteral("update STACION set VOZRAST = null, DR = null where mod(ID_ILL, 97) = 0"));
    // The test on DR leaves out cases the step above has already stripped: ID_ILL 8633 is 89 times
    // 97, so its birth date is gone and only the first step counts it.
    run(QStringLiteral("cases with only the birth date"),
        QStringLiteral("update STACION set VOZRAST = null where mod(ID_ILL, 89) = 0 and DR is "
                       "not null"));

    for (const Emptied& e : kEmptied) {
        // Table and column names cannot be SQL parameters, so they go into the text. The first arg
        // call fills %1 to %3 at once, the second puts the divisor into %4: update MTL set KD =
        // null where mod(ID, 13) = 0.
        run(QStringLiteral("%1.%2 empty").arg(QLatin1String(e.table), QLatin1String(e.column)),
            QStringLiteral("update %1 set %2 = null where mod(%3, %4) = 0")
                .arg(QLatin1String(e.table), QLatin1String(e.column), QLatin1String(e.key))
                .arg(e.every));
    }

    // Odd texts: quotes and «» in names, Cyrillic look-alikes of the Latin
    // letters of diagnosis codes.
    run(QStringLiteral("surnames with quotes"),
        QStringLiteral(
            "update STACION set FAMILY = 'О''Нил-«Петрова»' where mod(ID_ILL, 101) = 0"));
    run(QStringLiteral("first names in quotes"),
        QStringLiteral("update STACION set NAME = '\"Анна\"' where mod(ID_ILL, 103) = 0"));
    // Only the first character is replaced. The list in the where clause must match the letters
    // decode knows: for any other letter decode gives NULL, and overlay would then empty the whole
    // code. Codes that start with I, for one, stay as they are.
    run(QStringLiteral("diagnoses with a Cyrillic letter"),
        QStringLiteral("update MTL set STAC_DIAG = overlay(STAC_DIAG placing "
                       "decode(left(STAC_DIAG, 1), 'A', 'А', 'B', 'В', 'C', 'С', 'E', 'Е', 'K', "
                       "'К', 'M', 'М', 'O', 'О', 'P', 'Р', 'T', 'Т') from 1 for 1) "
                       "where mod(ID, 109) = 0 and left(STAC_DIAG, 1) in "
                       "('A', 'B', 'C', 'E', 'K', 'M', 'O', 'P', 'T')"));

    // Cases without sheets, and sheets outside their register's month.
    const QString sheetless = QStringLiteral("(select ID from MTL where mod(ID_ILL, 113) = 0)");
    // DIAGS and LEKAR rows are found through MTL, so both deletions must run before the sheets go;
    // afterwards the subquery would find nothing and the rows would be left without a sheet.
    run(QStringLiteral("diagnoses of sheets removed"),
        QStringLiteral("delete from DIAGS where MTL_ID in %1").arg(sheetless));
    run(QStringLiteral("drugs of sheets removed"),
        QStringLiteral("delete from LEKAR where MTL_ID in %1").arg(sheetless));
    run(QStringLiteral("cases without sheets"),
        QStringLiteral("delete from MTL where mod(ID_ILL, 113) = 0"));
    // 45 days is longer than any month, so a sheet that began on 20 March 2025 now begins on 3
    // February. Both dates move together, which keeps the length of the stay.
    run(QStringLiteral("sheets moved out of their register's month"),
        QStringLiteral("update MTL set STARTD = STARTD - 45, FINISH = FINISH - 45 where "
                       "mod(ID, 127) = 0 and STARTD is not null and FINISH is not null"));

    // People whose policy changed between stays.
    const QList<qint64> renewed = keys(QStringLiteral(
        "select first 3 max(ID_ILL) from STACION where FAMILY is not null and DR is not null "
        "group by FAMILY, NAME, FATHER, DR having count(*) > 1 order by 1"));
    for (const qint64 id : renewed) {
        // The first character always changes: a number starting with 9 gets 8, any other gets 9,
        // so 4512 becomes 9512. A NULL number takes the second branch and becomes just 9.
        platform::fb::Query renew(
            year, QStringLiteral("update STACION set SERIA = 'НОВ', NUMBER = iif(NUMBER starting "
                                 "with '9', '8', '9') || substring(coalesce(NUMBER, '') from 2) "
                                 "where ID_ILL = :id"));
        renew.setParam(QStringLiteral("id"), id);
        renew.exec(&transaction);
    }
    done << QStringLiteral("people with a new policy on a later stay: %1").arg(renewed.size());

    // Institutions missing from the books the reports join.
    run(QStringLiteral("institution without a federal code"),
        QStringLiteral("delete from LPU_MCOD where LPU_ID = %1").arg(institutionOfRank(1)));
    run(QStringLiteral("institution without a group"),
        QStringLiteral("update LPU set LPU_GRPS = null where ID = %1").arg(institutionOfRank(2)));
    const QString unplanned = institutionOfRank(3);
    // These rows are reached through PLANINDEX, so they must go before the loop below empties it
    // for the same institution. None of these deletions touches REPORTS, so the rank names the
    // same institution each time.
    run(QStringLiteral("monthly plans of an institution removed"),
        QStringLiteral("delete from PLAN2MONTH where PLAN_IDX in (select ID from PLANINDEX where "
                       "LPU = %1)")
            .arg(unplanned));
    for (const char* plan : {"PLANINDEX", "PLAN_KOEK", "PISTAC"}) {
        run(QStringLiteral("%1 of an institution removed").arg(QLatin1String(plan)),
            QStringLiteral("delete from %1 where LPU = %2").arg(QLatin1String(plan), unplanned));
    }
    // Moving a register takes one away from the institution of rank 4 and can reorder the ranks,
    // so no step that uses institutionOfRank may follow.
    run(QStringLiteral("register of an institution the book does not know"),
        QStringLiteral("update REPORTS set LPU = 9999 where REPN = (select first 1 REPN from "
                       "REPORTS where LPU = %1 and TIP_STAC = 1 order by REPN desc)")
            .arg(institutionOfRank(4)));
    transaction.commit();
    return done;
}

} // namespace testdata
