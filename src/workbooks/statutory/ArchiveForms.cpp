/*
 * Builds summary forms for the statutory archive from a GeneratorRun, which supplies the database,
 * the period and the options. Four of the builders follow one path: open a template, write the
 * period into its heading, run one query for periodStart to periodEnd and place the figures at
 * fixed rows and columns. MakeEcon13 also reads from the template, since the diagnosis ranges it
 * sums over stand in the sheet and are parsed by DiagnosisRange. MakeGosZadanie opens no template
 * and passes the work to a callback of the run.
 */
#include "workbooks/statutory/ArchiveForms.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/CellRoutines.h"

#include "core/data/LpuSql.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <cmath>
#include <stdexcept>

namespace workbooks {

namespace {

using platform::sheet::Worksheet;

const char* const get_spOMS10 = "select * from sp_OMS10(:p_DB, :p_DE)";
const char* const Econ10 = "select * from GET_KOL_BOL(:ts, :pDB, :pDE)";
const char* const Econ12 = "select * from sp_econ12(:p_DB, :p_DE, :p_lpu)";

// Gives the first month, the separator, the last month and the year; the separator carries its own
// spaces where a form wants them.
QString months(const GeneratorRun& run, const QString& separator) {
    return run.options.fromText + separator + run.options.toText + u' ' +
           QString::number(run.workYear);
}

} // namespace

// Per diagnosis, one pass over the year serves every column group and every
// diagnosis range of the form: the sheets and cost of all care, of
// round-the-clock care, of its regional hospitals, and of day care.
#define ECON13_COST                                                                                \
    "(coalesce(m.ocncost, 0) - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) - "   \
    "coalesce(m.mod_train_cost, 0))"
// The condition contains tip_stac = 1 itself, so the regional figures are a part of the
// round-the-clock figures and must not be added to them. The institution ids are fixed here, so a
// change in that group means a change of this text.
#define ECON13_REGIONAL "r.tip_stac = 1 and r.lpu in (25, 26, 27, 28, 29, 30, 31, 55, 70)"
// MakeEcon13 reads these columns by position: 0 is the diagnosis, then come pairs of count and
// cost at 1, 3, 5 and 7. Keep each cost directly after its count and the pairs in this order.
const char* const Econ13 =
    "select m.stac_diag, count(*) as cnt, sum(" ECON13_COST ") as cost, "
    "sum(iif(r.tip_stac = 1, 1, 0)), sum(iif(r.tip_stac = 1, " ECON13_COST ", 0)), "
    "sum(iif(" ECON13_REGIONAL ", 1, 0)), sum(iif(" ECON13_REGIONAL ", " ECON13_COST ", 0)), "
    "sum(iif(r.tip_stac <> 1, 1, 0)), sum(iif(r.tip_stac <> 1, " ECON13_COST ", 0)) "
    "from reports r join mtl m on m.repn = r.repn "
    "where r.date_beg between :pDB and :pDE and " SQL_ACCEPTED_REGISTER(
        "r.") " "
              "and r.oplat = 1 and m.oplat = 1 and m.stac_diag is not null "
              "group by m.stac_diag";
#undef ECON13_COST
#undef ECON13_REGIONAL

// The bounds are meant for plain string comparison. "C00-C97" gives "C00" and "C979", and "C97.1"
// still lies inside because a point sorts before "9"; without the added "9" it would fall out.
// Empty text gives an empty first bound, which MakeEcon13 takes as no range.
DiagnosisBounds DiagnosisRange(const QString& text) {
    const QString range = text.trimmed();
    const qsizetype dash = range.indexOf(u'-');
    if (dash < 0) {
        return {range, range + u'9'};
    }
    return {range.left(dash).trimmed(), range.mid(dash + 1).trimmed() + u'9'};
}

QString Econ10CareText(int careType) {
    switch (careType) {
    case 1:
        return QStringLiteral("стационарная медицинская помощь");
    case 2:
        return QStringLiteral("дневной стационар при поликлинике");
    case 3:
        return QStringLiteral("дневной стационар на дому");
    case 4:
        return QStringLiteral("дневной стационар при стационаре");
    default:
        return {};
    }
}

// Rows start at 5, one per institution, and a regional total follows them. The total is computed
// from the figures read back from the sheet, so it must come after the loop that writes them.
std::unique_ptr<platform::sheet::Workbook> MakeOms10(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t31.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A3")).setText(QStringLiteral("за период ") + months(run, "-"));
    platform::fb::Query query(run.db, QString::fromLatin1(get_spOMS10));
    query.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    query.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    const platform::fb::ResultTable rows = query.open();
    const int name = rows.requireColumn(QStringLiteral("LPU_NAME"));
    const int lpu = rows.requireColumn(QStringLiteral("LPU"));
    const int all = rows.requireColumn(QStringLiteral("ALL_MTL"));
    const int zp = rows.requireColumn(QStringLiteral("PRC_ZP"));
    const int trq = rows.requireColumn(QStringLiteral("PRC_TRQ"));
    int row = 5;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        sheet.cell(row, 1).setNumber(r + 1);
        sheet.cell(row, 2).setText(rows.isNull(r, name)
                                       ? core::MissingLpuCaption(rows.integer(r, lpu))
                                       : rows.text(r, name).trimmed());
        // A null figure leaves its cell blank, so the form shows it differently from a zero.
        for (const auto& [col, field] : {std::pair{3, all}, {4, zp}, {5, trq}}) {
            if (!rows.isNull(r, field)) {
                sheet.cell(row, col).setNumber(rows.number(r, field));
            }
        }
    }
    // Without data the template goes back with its heading filled and no total row.
    if (rows.rowCount() == 0) {
        return book;
    }
    // The shares of the whole region are the shares of all its sheets: each
    // institution weighs as much as it has sheets.
    double sheets = 0;
    // Each share is multiplied by its sheet count before adding: 100 sheets at 50 and 300 at 90
    // give 32000 / 400 = 80, where a plain average would give 70.
    double weighted[2] = {0, 0};
    for (int r = 5; r < row; ++r) {
        const double count = CellValue(sheet, r, 3);
        sheets += count;
        weighted[0] += CellValue(sheet, r, 4) * count;
        weighted[1] += CellValue(sheet, r, 5) * count;
    }
    sheet.cell(row, 2).setText(QStringLiteral("Итого по всем ЛПУ"));
    sheet.cell(row, 3).setNumber(sheets);
    // With no sheets at all the shares stay blank, as there is nothing to divide by.
    if (sheets != 0) {
        sheet.cell(row, 4).setNumber(weighted[0] / sheets);
        sheet.cell(row, 5).setNumber(weighted[1] / sheets);
    }
    core::FrameCells(*book, 5, 1, row, 5);
    return book;
}

// Unlike MakeOms10, this form gets its total row even when the query returns nothing; the row then
// stands at 6 and holds zeros.
std::unique_ptr<platform::sheet::Workbook> MakeEcon10(GeneratorRun& run) {
    const QString careText = Econ10CareText(run.context.analysisCareType);
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t32.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A1"))
        .setText(QStringLiteral("Количество счетов (количество пролеченных больных).  ") +
                 careText);
    sheet.range(QStringLiteral("A2"))
        .setText(QStringLiteral("за период с ") + run.options.fromText + QStringLiteral(" по ") +
                 run.options.toText + u' ' + QString::number(run.workYear) + QStringLiteral("г."));
    platform::fb::Query query(run.db, QString::fromLatin1(Econ10));
    query.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    const platform::fb::ResultTable rows = query.open();
    // The order of these columns is the order of sheet columns 3, 4 and 5 and of the totals.
    const int fields[] = {rows.requireColumn(QStringLiteral("SUMM")),
                          rows.requireColumn(QStringLiteral("MEST")),
                          rows.requireColumn(QStringLiteral("INGOR"))};
    const int name = rows.requireColumn(QStringLiteral("LPU_NAME"));
    const int lpu = rows.requireColumn(QStringLiteral("LPU"));
    // The total is the sum of the institutions' rows, added up here rather
    // than by running the procedure a second time.
    double totals[3] = {0, 0, 0};
    int row = 6;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        sheet.cell(row, 1).setNumber(row - 5);
        sheet.cell(row, 2).setText(rows.isNull(r, name)
                                       ? core::MissingLpuCaption(rows.integer(r, lpu))
                                       : rows.text(r, name).trimmed());
        for (int f = 0; f < 3; ++f) {
            const double value = rows.number(r, fields[f]);
            totals[f] += value;
            // A zero is left blank in an institution's row, while the total row below shows its
            // zeros.
            if (value != 0) {
                sheet.cell(row, 3 + f).setNumber(value);
            }
        }
    }
    sheet.range(row, 1, row, 5).setBold(true);
    sheet.cell(row, 2).setText(QStringLiteral("Итого"));
    for (int f = 0; f < 3; ++f) {
        sheet.cell(row, 3 + f).setNumber(totals[f]);
    }
    core::FrameCells(*book, 6, 1, row, 5);
    // The date stands two rows below the total, outside the frame.
    sheet.cell(row + 2, 1)
        .setText(QStringLiteral("Дата формирования ") +
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeEcon12(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t34.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A3")).setText(QStringLiteral("Период: ") + months(run, " - "));
    platform::fb::Query query(run.db, QString::fromLatin1(Econ12));
    query.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    query.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    // 0 is passed in place of an institution id when all institutions are ticked.
    query.setParam(QStringLiteral("p_lpu"), run.options.cbAllLpu ? 0 : run.lpuId);
    const platform::fb::ResultTable rows = query.open();
    if (rows.rowCount() == 0) {
        return book;
    }
    // Each kind names the first of three successive rows, in the order of the suffixes in parts.
    // STAC1_KD goes to row 6, STAC1_ZK to 7 and STAC1_BOL to 8; SPEC starts again at 12. The
    // figures are taken from the first result row and written to column 4.
    static const std::pair<const char*, int> kinds[] = {
        {"STAC1", 6}, {"SPEC", 12}, {"STACDN", 24}, {"STAC2", 32}, {"STAC4", 35}, {"STAC3", 38}};
    static const char* const parts[] = {"_KD", "_ZK", "_BOL"};
    for (const auto& [kind, first] : kinds) {
        for (int p = 0; p < 3; ++p) {
            const QString field = QString::fromLatin1(kind) + QString::fromLatin1(parts[p]);
            sheet.cell(first + p, 4).setNumber(rows.number(0, field));
        }
    }
    return book;
}

// One query serves the whole form. Its diagnoses are held in memory and summed again for every
// range and column group, so the ranges can be changed in the template without touching the query.
std::unique_ptr<platform::sheet::Workbook> MakeEcon13(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t35.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2")).setText(QStringLiteral("Период: ") + months(run, " - "));
    constexpr int kFirst = 9;
    constexpr int kLast = 30;
    // 22 range rows in 4 column groups make 88 steps.
    const int steps = 4 * (kLast - kFirst + 1);
    int done = 0;
    run.step(0, steps);
    platform::fb::Query query(run.db, QString::fromLatin1(Econ13));
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    const platform::fb::ResultTable rows = query.open();
    run.yield();
    std::vector<DiagnosisBounds> ranges;
    // The ranges must be read from column 2 of the template; ranges[0] belongs to row kFirst.
    for (int i = kFirst; i <= kLast; ++i) {
        ranges.push_back(DiagnosisRange(sheet.cell(i, 2).text()));
    }
    std::vector<QString> codes;
    codes.reserve(static_cast<size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The codes are trimmed once here, because padding would upset the string comparison with
        // the bounds.
        codes.push_back(rows.text(r, 0).trimmed());
    }
    // `figures`: the statement's column of the group's sheet count, its
    // cost in the next.
    auto writeColumn = [&](int figures, int firstCol) {
        for (int i = kFirst; i <= kLast; ++i) {
            const DiagnosisBounds& bounds = ranges[i - kFirst];
            double count = 0;
            double cost = 0;
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QString& code = codes[static_cast<size_t>(r)];
                // An empty first bound marks a row without a range; without this test it would
                // sort before every code. Ranges are tested independently, so a code covered by
                // two rows counts in both.
                if (!bounds.d1.isEmpty() && code >= bounds.d1 && code <= bounds.d2) {
                    count += rows.number(r, figures);
                    cost += rows.number(r, figures + 1);
                }
            }
            // A range without sheets stays blank, and the test also keeps the average below from
            // dividing by zero.
            if (count > 0) {
                sheet.cell(i, firstCol).setNumber(count);
                // The group at column 4 has a count and nothing else. The others take three
                // columns: count, cost in thousands, and average cost per sheet.
                if (firstCol != 4) {
                    // Kept to a tenth of a rouble, shown as money.
                    const auto thousands = sheet.cell(i, firstCol + 1);
                    // A cost of 1234567.89 becomes 1234.56789 thousand and is stored as 1234.5679.
                    thousands.setNumber(std::round(cost / 1000 * 1e4) / 1e4);
                    thousands.setNumberFormat(QStringLiteral("#,##0.00"));
                    const auto average = sheet.cell(i, firstCol + 2);
                    average.setNumber(std::round(cost / count * 100) / 100);
                    average.setNumberFormat(QStringLiteral("0.00"));
                }
            }
            // Blank rows advance the progress too, so that it reaches the announced number of
            // steps.
            run.step(++done, steps);
        }
    };
    // The first argument is the position of the group's count in Econ13, the second its first
    // sheet column: all care, round-the-clock, regional hospitals, day care.
    writeColumn(1, 4);
    writeColumn(3, 5);
    writeColumn(5, 11);
    writeColumn(7, 23);
    run.step(0, 0);
    return book;
}

// The callback gets the first and last month of the period as numbers. The result is null because
// no workbook is built here, so a caller must not take null for a failure; a run without the
// callback throws instead.
std::unique_ptr<platform::sheet::Workbook> MakeGosZadanie(GeneratorRun& run) {
    if (!run.exportInvoiceRegister) {
        throw std::logic_error("the register of invoices is not available");
    }
    run.exportInvoiceRegister(run.context.periodStart.month(), run.context.periodEnd.month());
    return nullptr;
}

} // namespace workbooks
