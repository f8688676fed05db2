/*
 * Builds a workbook of the operations that have a tariff, taken from the accepted registers of a
 * range of months. Two statements share one from-and-where part, so the totals on the first sheet
 * and the patient rows on the further sheets come from the same cases, provided both get their
 * values from setParams. MakeUslPlan runs the totals once, ordered by institution, and opens a new
 * block whenever the institution changes. When the option is ticked it reruns the patient
 * statement for that institution and fills a sheet of its own.
 */
#include "workbooks/services/PaidServices.h"

#include "workbooks/kit/LpuSheets.h"

#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

namespace workbooks {

// An operation counts when its service has a tariff for the register's care
// type (5: any day care) on the discharge day; tested with exists, so that
// two tariff rows never count it twice.
#define PAID_FROM                                                                                  \
    " from stacion s join mtl m on m.id_ill = s.id_ill "                                           \
    "join reports r on r.repn = s.repn "                                                           \
    "join operat o on o.id_ill = s.id_ill and o.nom_mtl = m.nom_mtl "                              \
    "left join lpu l on l.id = r.lpu "                                                             \
    "where exists (select 1 from usl_cost uc where uc.uslug = o.uslug "                            \
    "and (uc.ts = r.tip_stac or (uc.ts = 5 and r.tip_stac <> 1)) "                                 \
    "and uc.dbeg <= s.out_stac and (uc.dend >= s.out_stac or uc.dend is null)) "                   \
    "and " SQL_ACCEPTED_REGISTER(                                                                  \
        "r.") " and m.oplat = r.oplat "                                                            \
              "and r.oplat in (:o1, :o6, :o7) "                                                    \
              "and (coalesce(s.dopfond, 0) = :df1 or :df1 = 2 or r.oplat <> 1) "                   \
              "and (coalesce(s.dopfond, 0) = :df6 or :df6 = 2 or r.oplat <> 6) "                   \
              "and r.date_beg between :dbeg and :dend and s.sum_mek is null %filters "

// The order by institution is a precondition of MakeUslPlan, which starts a block at each change
// of r.lpu. The left join keeps operations of an institution missing from lpu, and l.name is then
// null. An operation is counted once by its id.
const char* const PaidServiceTotals =
    "select r.lpu, l.name, o.uslug, count(distinct o.id) as cnt, sum(o.cost) as cost" PAID_FROM
    "%lpu group by r.lpu, l.name, o.uslug order by r.lpu, l.name, o.uslug";

// Columns are read by position in fillPatients, so a new one belongs at the end of the select
// list. Sorting by service first lets that method print each code once above its patients.
const char* const PaidServicePatients =
    "select o.uslug, s.family, s.name, s.father, s.dr, r.tip_stac, s.in_stac, s.out_stac, "
    "o.date_oper, s.id_ill, o.cost" PAID_FROM
    "and r.lpu = :lpu order by o.uslug, s.family, s.out_stac, o.date_oper";

#undef PAID_FROM

namespace {

using platform::fb::ResultTable;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

// Boxes 0 to 2 stand for care types 1 to 3 and box 3 for type 4. The list starts with 0 so that it
// stays valid SQL when no box is ticked, and so that every further entry can begin with a comma.
// Boxes 0 and 3 give " and r.tip_stac in (0,1,4)".
QString careFilter(const AnalysisOptions& o) {
    QString text = QStringLiteral(" and r.tip_stac in (0");
    for (int k = 0; k < 3; ++k) {
        if (o.cbTS[k]) {
            text += u',' + QString::number(k + 1);
        }
    }
    return text + (o.cbTS[3] ? QStringLiteral(",4)") : QStringLiteral(")"));
}

QString careLabel(const AnalysisOptions& o) {
    static const char* const names[] = {"КС+", "ДП+", "ДД+", "ДС+"};
    QString text = QStringLiteral("(");
    for (int k = 0; k < 4; ++k) {
        if (o.cbTS[k]) {
            text += QString::fromUtf8(names[k]);
        }
    }
    // Each name brings its own plus sign, so the last one is cut before the bracket closes: boxes
    // 0 and 3 give "(КС+ДС)".
    text.chop(1);
    return text + u')';
}

QString originLabel(const AnalysisOptions& o) {
    if (o.cbMest && o.cbInog) {
        return QStringLiteral("мест.+иног.");
    }
    if (o.cbMest) {
        return QStringLiteral("мест.");
    }
    return o.cbInog ? QStringLiteral("иног.") : QString();
}

// Binds what both statements have in common; the institution is left to the caller, since one
// takes a macro and the other a parameter.
void setParams(platform::fb::Query& query, const GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    // Two boxes share payment type 1 and two share type 6. The type is let in when either is
    // ticked, and df1 or df6 then narrows it by dopfond: mode 2 drops that test, any other value
    // must equal the case's dopfond, with null read as 0.
    query.setParam(QStringLiteral("o1"), o.cbOplat[0] || o.cbOplat[3] ? 1 : 0);
    query.setParam(QStringLiteral("o6"), o.cbOplat[1] || o.cbOplat[4] ? 6 : 0);
    query.setParam(QStringLiteral("o7"), o.cbOplat[2] ? 7 : 0);
    query.setParam(QStringLiteral("df1"), ReserveFundMode(o.cbOplat[0], o.cbOplat[3]));
    query.setParam(QStringLiteral("df6"), ReserveFundMode(o.cbOplat[1], o.cbOplat[4]));
    query.setParam(QStringLiteral("dbeg"), QDate(run.workYear, o.fromMonth, 1));
    // The statements compare only the register's first day, so the upper bound is the first day of
    // the last month. Months 1 to 3 give 1 January to 1 March, and a register starting on 1 March
    // is still included.
    query.setParam(QStringLiteral("dend"), QDate(run.workYear, o.toMonth, 1));
    query.setMacro(QStringLiteral("filters"),
                   OriginFilter(o, QStringLiteral("r.inogor")) + careFilter(o));
}

// Expects the rows sorted by service and writes them from row 3 down; with no rows the sheet is
// left as it was.
void fillPatients(Worksheet& sheet, const ResultTable& rows) {
    static const char* const care[] = {"круглосутоный", "Дн.при пол.", "Дн.на дому",
                                       "Дн.при стац."};
    int row = 2;
    QString previous;
    for (int r = 0; r < rows.rowCount(); ++r) {
        ++row;
        const QString service = rows.text(r, 0).trimmed();
        // The code appears only on the first row of its run, and the rows below it leave column 1
        // empty.
        if (r == 0 || service != previous) {
            sheet.cell(row, 1).setText(service);
        }
        previous = service;
        for (int c = 1; c <= 3; ++c) {
            sheet.cell(row, c + 1).setText(rows.text(r, c).trimmed());
        }
        sheet.cell(row, 5).setDate(rows.date(r, 4));
        // A missing admission or discharge date leaves its cell untouched.
        if (!rows.isNull(r, 6)) {
            sheet.cell(row, 6).setDate(rows.date(r, 6));
        }
        if (!rows.isNull(r, 7)) {
            sheet.cell(row, 7).setDate(rows.date(r, 7));
        }
        sheet.cell(row, 8).setDate(rows.date(r, 8));
        const qint64 kind = rows.integer(r, 5);
        // Guards the index into care, which has names for types 1 to 4 only; another type leaves
        // the cell empty.
        if (kind >= 1 && kind <= 4) {
            sheet.cell(row, 9).setText(QString::fromUtf8(care[kind - 1]));
        }
        sheet.cell(row, 10).setNumber(rows.number(r, 10));
    }
    const int n = rows.rowCount();
    if (n > 0) {
        ++row;
        sheet.cell(row, 1).setText(QStringLiteral("Итого:"));
        // With 5 patients the data fills rows 3 to 7 and the total stands in row 8, where R[-1] to
        // R[-5] covers rows 7 to 3.
        sheet.cell(row, 10).setFormulaR1C1(QStringLiteral("=SUM(R[-1]C:R[-%1]C)").arg(n));
        sheet.range(3, 1, row, 10).frame();
        sheet.range(3, 10, row, 10).setNumberFormat(QStringLiteral("#,##0.00"));
    }
}

} // namespace

QString PaidPaymentLabel(const AnalysisOptions& o) {
    QString text = QStringLiteral(" (");
    // Listed in the order of printing, with the index into cbOplat beside each name. The indexes
    // must agree with setParams, where boxes 0 and 3 select type 1, boxes 1 and 4 type 6, and box
    // 2 type 7.
    const std::pair<int, const char*> boxes[] = {
        {3, "НСЗ(ОМС)+"}, {4, "НСЗ(ВМП)+"}, {0, "СМП+"}, {1, "ВМП+"}, {2, "МР+"}};
    for (const auto& [box, name] : boxes) {
        if (o.cbOplat[box]) {
            text += QString::fromUtf8(name);
        }
    }
    text.chop(1);
    return text + u')';
}

// Returns nullptr when the template can't be opened. With no matching operations the workbook
// still comes back, with its title but without blocks.
std::unique_ptr<Workbook> MakeUslPlan(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    auto book = OpenTemplateOrTell(run, QStringLiteral("tUsl.xlt"));
    if (!book) {
        return nullptr;
    }
    // Sheet 2 is the blank patient sheet that is copied below; a third sheet would get in the way
    // of the numbering by k.
    if (book->sheetCount() >= 3) {
        book->deleteSheet(3);
    }
    Worksheet& first = book->sheet(1);
    first.range(QStringLiteral("A1"))
        .setText(QStringLiteral("Исполнение плана по оплачиваемым услугам ") +
                 (o.cbTS[0] ? QStringLiteral("специализированной")
                            : QStringLiteral("стационаро-замещающей")) +
                 PaidPaymentLabel(o));

    platform::fb::Query totals(run.db, QString::fromLatin1(PaidServiceTotals));
    setParams(totals, run);
    totals.setMacro(QStringLiteral("lpu"), LpuInFilter(run.selectedLpus));
    const ResultTable rows = totals.open();
    // Prepared once and reopened for each institution with only lpu changed, so the other values
    // bound here must hold for the whole run.
    platform::fb::Query patients(run.db, QString::fromLatin1(PaidServicePatients));
    setParams(patients, run);

    const QString headlineTail =
        QStringLiteral(", ") + careLabel(o) + QStringLiteral(", ") +
        QStringLiteral(" принятая к оплате медицинская помощь с учётом МЭК") +
        QStringLiteral(" за период ") + o.fromText + u'-' + o.toText + u' ' +
        QString::number(run.workYear) + QStringLiteral(", ") + originLabel(o);
    int row = 4;
    int blockStart = 4;
    int ordinal = 1;
    // Counts the sheets in use, the summary included. Sheet k + 1 is the blank patient sheet
    // throughout, which is why it can be removed at the end whether or not patients were listed.
    int k = 1; // the patient template's sheet
    bool open = false;
    // On entry row is one past the block's last service. Services in rows 5 to 7 give row 8 and n
    // = 3: the total goes to row 8 and the next headline to row 10. A single service in row 5
    // needs no total, so row steps back to 5, the frame ends there, and the next headline goes to
    // row 7. Either way one empty row separates the blocks.
    auto closeBlock = [&] {
        const int n = row - blockStart;
        if (n >= 2) {
            first.cell(row, 2).setText(QStringLiteral("Итого:"));
            first.range(row, 3, row, 4)
                .setFormulaR1C1(QStringLiteral("=SUM(R[-1]C:R[-%1]C)").arg(n));
        } else {
            --row;
        }
        first.range(blockStart, 1, row, 4).frame();
        first.range(blockStart, 4, row, 4).setNumberFormat(QStringLiteral("#,##0.00"));
        row += 2;
    };
    if (rows.rowCount() > 0) {
        first.setName(QStringLiteral("Общие сведения"));
    }
    run.step(0, rows.rowCount());
    // Must differ from the first institution's id, or the first block would get no headline.
    qint64 lpu = -1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.integer(r, 0) != lpu) {
            lpu = rows.integer(r, 0);
            // An institution the book lacks is named by its code.
            const QString name =
                rows.isNull(r, 1) ? core::MissingLpuCaption(lpu) : rows.text(r, 1).trimmed();
            // Nothing is open before the first headline, so there is no block to close yet.
            if (open) {
                closeBlock();
            }
            if (o.cbEXPfiltr) {
                ++k;
                // The blank sheet is copied before it is filled, so that a clean one remains for
                // the next institution. The first takes sheet 2 and leaves the blank as sheet 3,
                // the second takes sheet 3 and leaves sheet 4.
                book->copySheetAfter(k, k);
                Worksheet& sheet = book->sheet(k);
                // An institution with a blank name is shown by its number, such as (12), because a
                // sheet needs a name.
                const QString wanted = name.isEmpty() ? u'(' + QString::number(lpu) + u')' : name;
                sheet.setName(UsableSheetName(*book, wanted));
                patients.setParam(QStringLiteral("lpu"), lpu);
                fillPatients(sheet, patients.open());
            }
            first.cell(row, 1).setText(name + headlineTail);
            ++row;
            // Set after the headline, so that the frame and the sum cover the service rows only.
            blockStart = row;
            ordinal = 1;
            open = true;
        }
        first.cell(row, 1).setNumber(ordinal);
        first.cell(row, 2).setText(rows.text(r, 2).trimmed());
        first.cell(row, 3).setNumber(rows.number(r, 3));
        first.cell(row, 4).setNumber(rows.number(r, 4));
        ++row;
        ++ordinal;
        run.step(r + 1, rows.rowCount());
    }
    // No further institution follows to close the last block.
    if (open) {
        closeBlock();
    }
    // The blank patient sheet left last goes.
    if (book->sheetCount() > k) {
        book->deleteSheet(k + 1);
    }
    book->activate(book->sheet(1));
    return book;
}

} // namespace workbooks
