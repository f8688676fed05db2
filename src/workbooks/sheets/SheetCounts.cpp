/*
 * Counts the cases of a period by the number of their sheets and lays the result out in a
 * workbook. The data passes through three steps that share no state: CountCasesBySheets turns the
 * query's rows into one record per institution, SheetCountGrid turns the records into text cells
 * with shares and a totals line, and WriteSheetCountWorkbook puts those cells into the sheet.
 * SheetCountProblem belongs before the query, because the counting step does not check the options
 * itself.
 */
#include "workbooks/sheets/SheetCounts.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace workbooks {

namespace {

// Cases are counted by how many of their sheets fall in the payment set, so
// a case whose middle sheet is paid otherwise is not lost between the
// columns, and no column can go below zero.
const char* const kCasesBySheets = "select x.lpu, l.name, x.sheets, count(*) cases\r\n"
                                   "from (select r.lpu, m.id_ill, count(*) sheets\r\n"
                                   "      from mtl m join reports r on r.repn = m.repn\r\n"
                                   "      where " SQL_ACCEPTED_REGISTER(
                                       "r.") "\r\n"
                                             "      and r.date_beg between :p_db and :p_de\r\n"
                                             "      and r.tip_stac in (:ts1, :ts2, :ts3, :ts4)\r\n"
                                             "      and r.oplat = :paymode\r\n"
                                             "      and m.oplat in (:op1, :op2)\r\n"
                                             "      group by r.lpu, m.id_ill) x\r\n"
                                             "left join lpu l on l.id = x.lpu\r\n"
                                             "group by x.lpu, l.name, x.sheets\r\n"
                                             "order by x.lpu, x.sheets";

QString paymentCaption(SheetPayment payment) {
    switch (payment) {
    case SheetPayment::Oms:
        return QStringLiteral("ОМС");
    case SheetPayment::Budget:
        return QStringLiteral("Бюджет");
    case SheetPayment::OmsAndBudget:
        return QStringLiteral("ОМС+Бюджет");
    case SheetPayment::None:
        break;
    }
    return {};
}

} // namespace

// The checks run in order and the first problem found is returned, so a bad period hides an
// unticked care type.
std::optional<QString> SheetCountProblem(const SheetCountOptions& options) {
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        return problem;
    }
    if (std::none_of(options.careKinds.cbegin(), options.careKinds.cend(),
                     [](bool on) { return on; })) {
        return QStringLiteral("Отметьте хотя бы один тип стационара");
    }
    if (options.payment == SheetPayment::None) {
        return QStringLiteral("Выберите вид оплаты");
    }
    return std::nullopt;
}

QList<SheetCountRow> CountCasesBySheets(platform::fb::Database& db,
                                        const SheetCountOptions& options) {
    platform::fb::Query q(db, QString::fromLatin1(kCasesBySheets));
    const MonthRange period = MonthRangeOf(options.fromMonth, options.toMonth, options.workYear);
    q.setParam(QStringLiteral("p_db"), period.first);
    q.setParam(QStringLiteral("p_de"), period.last);
    // Ticks of {true, false, true, false} bind 1, 0, 3, 0 to ts1 to ts4.
    for (int k = 0; k < 4; ++k) {
        // An unticked kind is bound as 0, which no register has.
        q.setParam(QStringLiteral("ts%1").arg(k + 1), options.careKinds[k] ? k + 1 : 0);
    }
    q.setParam(QStringLiteral("paymode"), options.payMode);
    // Both markers must be bound even for one source: Oms binds 1 and 1, Budget 2 and 2, the two
    // together 1 and 2. None would bind like the two together, so SheetCountProblem has to stop it
    // earlier.
    q.setParam(QStringLiteral("op1"), options.payment == SheetPayment::Budget ? 2 : 1);
    q.setParam(QStringLiteral("op2"), options.payment == SheetPayment::Oms ? 1 : 2);
    const platform::fb::ResultTable t = q.open();
    QList<SheetCountRow> rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        const int lpu = static_cast<int>(t.integer(r, QStringLiteral("LPU")));
        // This relies on the query's order by institution: one comparison with the last record is
        // enough, and unordered rows would split an institution over several records.
        if (rows.isEmpty() || rows.last().lpu != lpu) {
            SheetCountRow row;
            row.lpu = lpu;
            row.name = t.text(r, QStringLiteral("NAME")).trimmed();
            rows.append(row);
        }
        const qint64 sheets = t.integer(r, QStringLiteral("SHEETS"));
        // One sheet gives index 0, four or nine sheets give index 3. Several query rows can
        // therefore fall into the last column, so the counts are added, not assigned.
        const int column = static_cast<int>(std::clamp<qint64>(sheets, 1, 4)) - 1;
        rows.last().cases[column] += t.integer(r, QStringLiteral("CASES"));
    }
    return rows;
}

// The value is rounded as a whole number of hundredths: 1 of 3 gives 3333.33, then 3333, then
// "33.33"; 1 of 32 gives 312.5, then 312, then "3.12". The 'g' format drops trailing zeros, so a
// half is "50".
QString ShareText(qint64 value, qint64 sum) {
    if (sum == 0) {
        return QStringLiteral("0");
    }
    // nearbyint rounds halves to the even neighbour.
    const double hundredths =
        std::nearbyint(static_cast<double>(value) * 10000.0 / static_cast<double>(sum));
    return QString::number(hundredths / 100.0, 'g', 15);
}

// A line has nine cells: the name, then four pairs of count and share. The totals line goes
// through the same lambda, so its shares come from the summed counts and are not averages of the
// institutions' shares.
QList<QStringList> SheetCountGrid(const QList<SheetCountRow>& rows) {
    QList<QStringList> grid;
    std::array<qint64, 4> totals{};
    const auto line = [](const QString& name, const std::array<qint64, 4>& counts) {
        qint64 sum = 0;
        for (qint64 c : counts) {
            sum += c;
        }
        QStringList cells{name};
        for (qint64 c : counts) {
            cells << QString::number(c) << ShareText(c, sum);
        }
        return cells;
    };
    for (const SheetCountRow& row : rows) {
        grid.append(line(row.name, row.cases));
        for (int k = 0; k < 4; ++k) {
            totals[k] += row.cases[k];
        }
    }
    // Without institutions the grid stays empty and gets no totals line.
    if (!rows.isEmpty()) {
        grid.append(line(QStringLiteral("Итого:"), totals));
    }
    return grid;
}

void WriteSheetCountWorkbook(platform::sheet::Workbook& book, const QList<QStringList>& grid,
                             const SheetCountOptions& options) {
    platform::sheet::Worksheet& sheet = book.sheet(1);
    // The caption is appended to the text already in B1, so the workbook must be freshly opened
    // from its template.
    sheet.cell(1, 2).setText(sheet.cell(1, 2).text() + QStringLiteral(": вид оплаты - ") +
                             paymentCaption(options.payment));
    sheet.cell(2, 2).setText(QStringLiteral("За период с ") + options.fromTitle +
                             QStringLiteral(" по ") + options.toTitle + QStringLiteral("  ") +
                             QString::number(options.workYear) + QStringLiteral(" года"));
    int r = 6;
    for (const QStringList& cells : grid) {
        sheet.cell(r, 1).setNumber(r - 5);
        sheet.cell(r, 2).setText(cells.value(0));
        for (int c = 1; c < cells.size(); ++c) {
            // Cell c of the grid goes to column 2 + c, which puts the last share, cell 8, in
            // column J. The text converts back because both directions use a decimal point.
            sheet.cell(r, 2 + c).setNumber(cells.at(c).toDouble());
        }
        ++r;
    }
    // After three grid lines r is 9 and the frame ends at J8; with an empty grid it ends at row 5
    // and encloses just the heading.
    core::FrameRange(sheet, QStringLiteral("A4"), QStringLiteral("J%1").arg(std::max(r - 1, 5)));
}

} // namespace workbooks
