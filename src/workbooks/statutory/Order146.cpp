/*
 * Fills the form of order 146 and its summary by institution, two workbooks that share one scheme
 * of figures: bed-days, cases and cost for three groups of care, each for the month and for the
 * longer period. The form reads its groups by origin and insurer once through ReadOrder146Groups,
 * and writeFormSheet adds up the groups that belong to each of five sheets. The summary runs
 * ORDER146_SVOD once per sheet and lists institutions with a total line. field() builds the column
 * names for both, so the SQL aliases and the names looked up in the results must follow its
 * pattern.
 */
#include "workbooks/statutory/Order146.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <cmath>

namespace workbooks {

// A procedure that returns rows, one of them per line of the summary. The two inogor parameters
// name the origins to take in: 0 and 1 give everyone, 1 twice gives only patients from elsewhere.
const char* const ORDER146_SVOD = "select * from order_146_svod(:mon, :inogor1, :inogor2)";

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;
using platform::sheet::Worksheet;

// The three groups of figures: round-the-clock care, day care at a
// polyclinic and at home, day care at a hospital.
const char* const kGroups[] = {"", "_SPD", "_SPST"};

// Joins stem, group suffix and period suffix: field("KD", 1, true) gives KD_SPD_ALL. group indexes
// both kGroups and kGroupCare, so those arrays must keep the same order and group must lie in 0 to
// 2.
QString field(const char* stem, int group, bool wholePeriod) {
    return QString::fromLatin1(stem) + QString::fromLatin1(kGroups[group]) +
           (wholePeriod ? QStringLiteral("_ALL") : QString());
}

// The kinds of care of the three groups.
const char* const kGroupCare[] = {"R.TIP_STAC = 1", "R.TIP_STAC IN (2, 3)", "R.TIP_STAC = 4"};

// The form's figures per origin (ORIGIN 0 local, 1 from elsewhere) and
// insurer, from January to the month (_ALL) and of the month alone.
QString groupsSql(bool allLpu) {
    // Three groups, two periods and three measures make 18 columns, named by field() so that
    // writeFormSheet finds them again.
    QStringList columns;
    for (int g = 0; g < 3; ++g) {
        for (const bool whole : {false, true}) {
            // The WHERE clause already limits the rows to the months up to :MON, so the whole
            // period needs just the kind of care, while the single month adds its own condition.
            // For group 1 and one month the first column sums KDOMS where R.TIP_STAC IN (2, 3) and
            // the month is :MON, AS KD_SPD.
            const QString when =
                QString::fromLatin1(kGroupCare[g]) +
                (whole ? QString() : QStringLiteral(" AND EXTRACT(MONTH FROM R.DATE_BEG) = :MON"));
            // The join repeats a case for each of its MTL rows. Days and money are summed over
            // those rows, but a case must count once, hence COUNT(DISTINCT) over ID_ILL, with NULL
            // for rows outside the condition because COUNT skips it.
            columns << QStringLiteral("SUM(IIF(%1, COALESCE(M.KDOMS, 0), 0)) AS %2")
                           .arg(when, field("KD", g, whole))
                    << QStringLiteral("COUNT(DISTINCT IIF(%1, S.ID_ILL, NULL)) AS %2")
                           .arg(when, field("CNT", g, whole))
                    << QStringLiteral("SUM(IIF(%1, COALESCE(M.OCNCOST, 0), 0)) AS %2")
                           .arg(when, field("COST", g, whole));
        }
    }
    // ORIGIN and POLIS must stay the first two columns: GROUP BY names them by position, and
    // writeFormSheet reads them as 0 and 1. The :LPU parameter exists only when one institution is
    // asked for.
    return QStringLiteral("SELECT " SQL_OUT_OF_REGION_FLAG("R.INOGOR") " AS ORIGIN, S.POLIS, ") +
           columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM REPORTS R "
                          "JOIN STACION S ON S.REPN = R.REPN JOIN MTL M ON M.ID_ILL = S.ID_ILL "
                          "WHERE EXTRACT(MONTH FROM R.DATE_BEG) <= :MON "
                          "AND " SQL_ACCEPTED_REGISTER("R.") " AND R.OPLAT = 1 AND M.OPLAT = 1") +
           (allLpu ? QString() : QStringLiteral(" AND R.LPU = :LPU")) +
           QStringLiteral(" GROUP BY 1, 2");
}

QString monthTitle(const GeneratorRun& run) {
    return run.options.fromText + u' ' + QString::number(run.workYear) + QStringLiteral("г.");
}

// Figures are written whenever they are not 0: a group is never shown in
// part, and the sums below equal what the rows show.
void writeNonZero(Worksheet& sheet, int row, int col, double value) {
    // A zero leaves the cell as the template has it. Negative values are written like any others.
    if (value != 0) {
        sheet.cell(row, col).setNumber(value);
    }
}

struct FormSheet {
    QString name;
    int origin;    // 0 local patients, 1 those from elsewhere
    QString polis; // the insurer's code; empty: every insurer
};

// Fills one sheet from the groups already read, with no query of its own. It makes the sheet
// active as it goes, so the caller has to choose the final active sheet afterwards.
void writeFormSheet(GeneratorRun& run, platform::sheet::Workbook& book, const FormSheet& spec,
                    const ResultTable& groups, bool allLpu) {
    Worksheet& sheet = book.sheet(spec.name);
    book.activate(sheet);
    sheet.cell(2, 1).setText(
        (allLpu ? QStringLiteral("Все медицинские организации") : run.lpuName.trimmed()) +
        QStringLiteral(" за ") + monthTitle(run));
    // Four tables read side by side: g picks the row, s the measure and its two columns. For g = 1
    // and s = 2 the period figure COST_SPD_ALL goes to row 17, column 154.
    static const int groupRow[] = {11, 17, 18};
    static const char* const stems[] = {"KD", "CNT", "COST"};
    static const int monthCols[] = {81, 110, 139};
    static const int periodCols[] = {96, 125, 154};
    // A sheet's figures are the sum of its origin's and insurer's groups: a
    // case lies in one register with one policy, so its counts add up too.
    // Money is added in whole cents.
    auto sum = [&](const QString& name) {
        const int column = groups.requireColumn(name);
        qint64 total = 0;
        for (int r = 0; r < groups.rowCount(); ++r) {
            // An empty polis in the spec takes each group of the origin, including those whose
            // policy code is blank or belongs to no listed insurer.
            if (groups.integer(r, 0) == spec.origin &&
                (spec.polis.isEmpty() || groups.text(r, 1).trimmed() == spec.polis)) {
                // Adding 0.1 and 0.2 as 10 and 20 gives exactly 30, and so 0.3 after the division.
                // Days and cases pass through the same scaling unchanged, being whole numbers.
                total += std::llround(groups.number(r, column) * 100);
            }
        }
        return static_cast<double>(total) / 100;
    };
    for (int g = 0; g < 3; ++g) {
        for (int s = 0; s < 3; ++s) {
            writeNonZero(sheet, groupRow[g], monthCols[s], sum(field(stems[s], g, false)));
            writeNonZero(sheet, groupRow[g], periodCols[s], sum(field(stems[s], g, true)));
        }
    }
}

void writeSvodSheet(GeneratorRun& run, Worksheet& sheet, const QString& inogor1,
                    const QString& inogor2) {
    Query query(run.db, QString::fromUtf8(ORDER146_SVOD));
    query.setParam(QStringLiteral("mon"), run.options.fromMonth);
    query.setParam(QStringLiteral("inogor1"), inogor1);
    query.setParam(QStringLiteral("inogor2"), inogor2);
    const ResultTable rows = query.open();
    int row = 9;
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto value = [&](const QString& name) { return rows.number(r, name); };
        // An institution is listed when at least one group has a bed-day in its _ALL column; cases
        // or money alone do not bring it in. row moves only for listed ones, so the lines stay
        // without gaps.
        if (value("KD_ALL") < 1 && value("KD_SPD_ALL") < 1 && value("KD_SPST_ALL") < 1) {
            run.yield();
            continue;
        }
        const int name = rows.requireColumn(QStringLiteral("LPU_NAME"));
        sheet.cell(row, 1).setText(
            rows.isNull(r, name) ? core::MissingLpuCaption(rows.integer(r, QStringLiteral("LPU")))
                                 : rows.text(r, name).trimmed());
        for (int g = 0; g < 3; ++g) {
            // Each group takes six columns, a month and period pair for each of the three
            // measures. The groups therefore start at columns 2, 8 and 14, and the last one ends
            // at 19.
            int col = 2 + 6 * g;
            for (const char* stem : {"KD", "CNT", "COST"}) {
                writeNonZero(sheet, row, col++, value(field(stem, g, false)));
                writeNonZero(sheet, row, col++, value(field(stem, g, true)));
            }
        }
        ++row;
        run.yield();
    }
    // The number of lines written, which is less than the number of rows read if some were
    // skipped.
    const int count = row - 9;
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    sheet.range(row, 1, row, 19).setBold(true);
    if (count == 0) {
        // No institution row: zeros, never a sum over the total's own row.
        for (int c = 2; c <= 19; ++c) {
            sheet.cell(row, c).setNumber(0);
        }
    } else {
        // The relative formula suits all 18 columns at once. With four institutions in rows 9 to
        // 12 the total stands in row 13 and adds R[-4] to R[-1].
        sheet.range(row, 2, row, 19)
            .setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(count));
    }
    // The cost pairs of the three groups, columns 6 and 7, 12 and 13, 18 and 19. arg() replaces
    // both %1 marks with the same row, so only the total line gets this format here.
    for (const char* cost : {"F%1:G%1", "L%1:M%1", "R%1:S%1"}) {
        sheet.range(QString::fromLatin1(cost).arg(row)).setNumberFormat(QStringLiteral("#,##0.00"));
    }
    sheet.range(9, 1, row, 19).frame();
}

} // namespace

// The order matters: MakeOrder146Form pairs these names by index with the first, second and third
// insurer codes.
const QStringList& InsurerSheetNames() {
    static const QStringList names = {QStringLiteral("Корвет-Медицина"),
                                      QStringLiteral("Траст-Полис"), QStringLiteral("Велес-Мед")};
    return names;
}

// The parameter :LPU is bound under the same condition under which groupsSql puts it in the
// statement; the two tests must stay alike.
ResultTable ReadOrder146Groups(GeneratorRun& run) {
    const bool allLpu = run.options.cbAllLpu;
    Query query(run.db, groupsSql(allLpu));
    if (!allLpu) {
        query.setParam(QStringLiteral("LPU"), run.lpuId);
    }
    query.setParam(QStringLiteral("MON"), run.options.fromMonth);
    return query.open();
}

std::unique_ptr<platform::sheet::Workbook> MakeOrder146Form(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t57.xlt"));
    const bool allLpu = run.options.cbAllLpu;
    // One reading for the five sheets, each of which once read the same
    // sheets again.
    const ResultTable groups = ReadOrder146Groups(run);
    const QStringList& insurers = InsurerSheetNames();
    using core::RegionalInsurer;
    // The first two sheets split all patients by origin. The insurer sheets take local patients
    // only, so each shows a part of the first sheet, and a local case with another policy code
    // appears on the first sheet alone.
    const FormSheet sheets[] = {{QStringLiteral("Разд.II"), 0, QString()},
                                {QStringLiteral("Разд.III"), 1, QString()},
                                {insurers.at(0), 0, core::insurerCodeText(RegionalInsurer::First)},
                                {insurers.at(1), 0, core::insurerCodeText(RegionalInsurer::Second)},
                                {insurers.at(2), 0, core::insurerCodeText(RegionalInsurer::Third)}};
    for (const FormSheet& sheet : sheets) {
        writeFormSheet(run, *book, sheet, groups, allLpu);
        run.yield();
    }
    // writeFormSheet has left the last insurer's sheet active, so the first section is chosen
    // again for the reader.
    book->activate(book->sheet(QStringLiteral("Разд.II")));
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeOrder146Svod(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t58.xlt"));
    const QString title = QStringLiteral("Отчетный месяц: ") + monthTitle(run);

    Worksheet& all = book->sheet(QStringLiteral("Все"));
    book->activate(all);
    all.cell(2, 1).setText(title);
    all.cell(3, 1).setText(QStringLiteral("Местное+иногороднее население"));
    // Both origins, local and from elsewhere, in one statement; the second sheet repeats 1 to
    // narrow it to those from elsewhere.
    writeSvodSheet(run, all, QStringLiteral("0"), QStringLiteral("1"));

    Worksheet& foreign = book->sheet(QStringLiteral("Иногородние"));
    book->activate(foreign);
    foreign.cell(2, 1).setText(title);
    foreign.cell(3, 1).setText(QStringLiteral("Иногороднее население"));
    writeSvodSheet(run, foreign, QStringLiteral("1"), QStringLiteral("1"));

    book->activate(all);
    return book;
}

} // namespace workbooks
