#include "workbooks/statutory/FormF62.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/LpuSheets.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QHash>

namespace workbooks {

// One row per sheet of the year's accepted cases. The stage of a sheet is
// the lowest stage of its staged operations, and the settlement type comes
// from the case or else from its address: both are looked up per sheet, so
// that neither operations nor address rows multiply a sheet's figures.
#define F62_SHEETS                                                                                 \
    "(select s.pol_obl, s.id_ill, r.tip_stac, m.oplat, m.kdoms, "                                  \
    "round(m.ocncost * 100) / 100 as cost, "                                                       \
    "2 - coalesce(s.g_s, (select max(k.g_s) from kladr k where k.c_reg = s.kl_reg "                \
    "and k.c_rayon = s.kl_ray and k.c_gorod = s.kl_g and k.c_punkt = s.kl_punkt "                  \
    "and k.aktual = 0), 1) as kg, "                                                                \
    "coalesce((select min(sk.stage) from operat o join stage_ksg sk on sk.uslug = o.uslug "        \
    "and sk.datebeg <= o.date_oper and (sk.dateend >= o.date_oper or sk.dateend is null) "         \
    "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl), 1) as stage "                           \
    "from stacion s join mtl m on m.id_ill = s.id_ill "                                            \
    "join reports r on r.repn = s.repn "                                                           \
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat in (1, 6, 7) and m.oplat = r.oplat "        \
                                         "and s.sum_mek is null and %cond %lpu) c "

#define F62_FIGURES(x, where)                                                                      \
    "count(distinct iif(" where ", c.id_ill, null)) as cnt" x ", "                                 \
    "sum(iif(" where ", c.kdoms, 0)) as kdoms" x ", sum(iif(" where ", c.cost, 0)) as cost" x

// Both care types by territory and by settlement type at once: a case has
// one of each and lies in one register, so its counts add over the other
// key and the workbook sums them per key.
const char* const F62Figures =
    "select c.pol_obl, c.kg, iif(c.tip_stac = 1, 1, 0) as stay, "
    "count(distinct iif(c.stage = 1, c.id_ill, null)) as cnt_first, " F62_FIGURES(
        "",
        "1 = 1") ", " F62_FIGURES("_v",
                                  "c.oplat = 6") ", " F62_FIGURES("_r",
                                                                  "c.oplat = 7") " from " F62_SHEETS
                                                                                 "group by 1, 2, 3";

const char* const F62Territories =
    "select t.id, t.okato, t.o_terr, t.name, t.z from terr_f62 t order by t.id, t.okato";

#undef F62_FIGURES
#undef F62_SHEETS

namespace {

using platform::fb::ResultTable;
using platform::sheet::Worksheet;

constexpr int kFirstRow = 9;

// The figures of one territory or settlement type and care type: bed-days,
// cases and cost of every sheet, of high-tech care and of rehabilitation;
// day care counts cases through their first-stage sheets.
struct Figures {
    double kdoms[3] = {0, 0, 0};
    double cnt[3] = {0, 0, 0};
    double cost[3] = {0, 0, 0};
    double firstStageCnt = 0;
};

struct FigureSums {
    QHash<QString, Figures> byTerritory[2]; // [round-the-clock]
    QHash<int, Figures> bySettlement[2];
};

void addRow(Figures& sum, const ResultTable& rows, int r) {
    static const char* const suffixes[] = {"", "_v", "_r"};
    for (int g = 0; g < 3; ++g) {
        const QString suffix = QString::fromLatin1(suffixes[g]);
        sum.kdoms[g] += rows.number(r, QStringLiteral("kdoms") + suffix);
        sum.cnt[g] += rows.number(r, QStringLiteral("cnt") + suffix);
        sum.cost[g] += rows.number(r, QStringLiteral("cost") + suffix);
    }
    sum.firstStageCnt += rows.number(r, QStringLiteral("cnt_first"));
}

FigureSums readFigures(GeneratorRun& run) {
    platform::fb::Query query(run.db, QString::fromLatin1(F62Figures));
    query.setMacro(QStringLiteral("cond"), QStringLiteral("1 = 1"));
    query.setMacro(QStringLiteral("lpu"), LpuInFilter(run.selectedLpus));
    const ResultTable rows = query.open();
    FigureSums sums;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int stay = rows.integer(r, 2) == 1 ? 1 : 0;
        addRow(sums.byTerritory[stay][rows.text(r, 0).trimmed()], rows, r);
        addRow(sums.bySettlement[stay][static_cast<int>(rows.integer(r, 1))], rows, r);
    }
    return sums;
}

void writePositive(Worksheet& sheet, int row, int col, double value) {
    if (value > 0) {
        sheet.cell(row, col).setNumber(value);
    }
}

// kdoms, cnt and cost of a figure group.
void writeTriple(Worksheet& sheet, int row, int col, const Figures& f, int group) {
    writePositive(sheet, row, col, f.kdoms[group]);
    writePositive(sheet, row, col + 1, f.cnt[group]);
    writePositive(sheet, row, col + 2, f.cost[group]);
}

void writeSubtotal(Worksheet& sheet, int groupRow, int nextRow) {
    if (groupRow > 0 && nextRow - groupRow > 1) {
        sheet.range(groupRow, 12, groupRow, 23)
            .setFormulaR1C1(QStringLiteral("=SUM(R[1]C:R[%1]C)").arg(nextRow - groupRow - 1));
    }
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeF62(GeneratorRun& run) {
    auto book = OpenTemplateOrTell(run, QStringLiteral("tF62_16.xlt"));
    if (!book) {
        return nullptr;
    }
    Worksheet& first = book->sheet(1);
    first.setName(QStringLiteral("Приложение 1 (МТР)"));

    const ResultTable territories =
        platform::fb::Query(run.db, QString::fromLatin1(F62Territories)).open();
    const FigureSums sums = readFigures(run);
    const QHash<QString, Figures>& day = sums.byTerritory[0];
    QString grand = QStringLiteral("=");
    int groupRow = 0;
    int row = kFirstRow - 1;
    for (int i = 0; i < territories.rowCount(); ++i) {
        row = kFirstRow + i;
        first.cell(row, 1).setText(territories.text(i, 3).trimmed());
        first.cell(row, 2).setNumber(i + 1);
        if (territories.integer(i, 4) == 1) {
            if (territories.text(i, 1).trimmed().isEmpty()) {
                first.range(row, 1, row, 25).setBold(true);
            }
            if (row > kFirstRow) {
                grand += QStringLiteral("R[%1]C+").arg(row - kFirstRow);
            }
            writeSubtotal(first, groupRow, row);
            groupRow = row;
        }
        const auto found = day.constFind(territories.text(i, 2).trimmed());
        if (found != day.constEnd() && !territories.text(i, 2).trimmed().isEmpty()) {
            // Bed-days and cost of every sheet; cases through first-stage sheets.
            writePositive(first, row, 12, found->kdoms[0]);
            writePositive(first, row, 13, found->firstStageCnt);
            writePositive(first, row, 14, found->cost[0]);
        }
    }
    writeSubtotal(first, groupRow, row + 1);
    grand.chop(1);
    // Without group rows below it, the first row is a territory of its own
    // or the one group's subtotal: both keep what was written there.
    if (!grand.isEmpty()) {
        first.range(kFirstRow, 12, kFirstRow, 23).setFormulaR1C1(grand);
    }
    run.yield();

    const QHash<QString, Figures>& stay = sums.byTerritory[1];
    for (int i = 0; i < territories.rowCount(); ++i) {
        const QString code = territories.text(i, 2).trimmed();
        const auto found = stay.constFind(code);
        if (code.isEmpty() || found == stay.constEnd()) {
            continue;
        }
        for (int g = 0; g < 3; ++g) {
            writeTriple(first, kFirstRow + i, 15 + 3 * g, *found, g);
        }
    }
    if (row >= kFirstRow) {
        first.range(kFirstRow, 1, row, 25).frame();
        first.range(kFirstRow, 14, row, 14).setNumberFormat(QStringLiteral("#,##0.00"));
        for (int c : {17, 20, 23}) {
            first.range(kFirstRow, c, row, c).setNumberFormat(QStringLiteral("#,##0.00"));
        }
    }
    run.yield();

    Worksheet& second = book->sheet(2);
    second.setName(QStringLiteral("Приложение 2"));
    for (auto it = sums.bySettlement[0].constBegin(); it != sums.bySettlement[0].constEnd(); ++it) {
        const int col = 5 - it.key();
        writePositive(second, 30, col, it->kdoms[0]);
        writePositive(second, 31, col, it->firstStageCnt);
        writePositive(second, 32, col, it->cost[0]);
    }
    for (auto it = sums.bySettlement[1].constBegin(); it != sums.bySettlement[1].constEnd(); ++it) {
        const int col = 5 - it.key();
        for (int g = 0; g < 3; ++g) {
            writePositive(second, 21 + 3 * g, col, it->kdoms[g]);
            writePositive(second, 22 + 3 * g, col, it->cnt[g]);
            writePositive(second, 23 + 3 * g, col, it->cost[g]);
        }
    }
    second.range(21, 6, 32, 6).setFormulaR1C1(QStringLiteral("=RC[-2]+RC[-1]"));
    book->activate(first);
    return book;
}

} // namespace workbooks
