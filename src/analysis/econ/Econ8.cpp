/*
 * Fills the grid, and the workbook when there is one, with cost, bed-days, cases and two ratios
 * per institution and then per ticked group. CalcTS14 builds an Econ8Pass, whose constructor sets
 * the query's macros and every parameter except the institution, and calls run once. Each
 * institution is read, added to the group totals and written in turn, so the group blocks follow
 * from memory without another query. All blocks go through the same writer, which advances a
 * shared row position and running number, so the order of calls is the order on the sheet.
 */
#include "analysis/econ/Econ8.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>

namespace analysis {

// A sheet without its extra amount still counts its main cost.
const char* const SQLEcon8 =
    "select %m_sel cast(sum(coalesce(m.ocncost,0) + coalesce(m.dopcost,0) - "
    "coalesce(m.mod_ffoms_cost,0) -\r\n"
    "coalesce(m.mod_zizad_cost,0) -\r\n"
    "coalesce(m.mod_train_cost,0) ) as numeric(15,2)) MTLCOST,\r\n"
    "sum(KDOMS) KD, count(%m_dist iif(coalesce((select min(sk.stage) from operat o\r\n"
    "inner join stage_ksg sk on (sk.ksg=m.ksg_id) and (sk.uslug=o.uslug) and "
    "(sk.datebeg<=o.date_oper) and ((sk.dateend is null) or (sk.dateend>=o.date_oper))\r\n"
    "where (o.id_ill=s.id_ill) and (o.nom_mtl=m.nom_mtl)),1)=1, m.id_ill, null)) CNT from "
    "reports r\r\n"
    "join stacion s on s.repn=r.repn\r\n"
    "left join mtl m on s.id_ill=m.id_ill\r\n"
    "%m_join\r\n"
    "where m.oplat=r.oplat and  r.lpu = :p_LPU and\r\n"
    "((coalesce(s.dopfond,0)=:df_VMP) or (2=:df_VMP) or (r.oplat<>6)) and\r\n"
    "((coalesce(s.dopfond,0)=:df_OMS) or (2=:df_OMS) or (r.oplat<>1)) and\r\n"
    "r.date_beg >= :p_DB and\r\n"
    "r.date_end <= :p_DE and\r\n"
    "r.tip_stac = :p_TS and\r\n" SQL_ACCEPTED_REGISTER("r.") "\r\n"
                                                             "%inog\r\n"
                                                             "%oplat\r\n"
                                                             "%m_grp\r\n"
                                                             "%m_ord";

namespace {

// One line of figures, read for an institution or summed for a group. The ratios are not kept here
// because they cannot be added up; ratios() works them out from the grid.
struct LineFigures {
    QString name;
    double cost = 0;
    qint64 bedDays = 0;
    qint64 cases = 0;
};
// By profile code (one line under code 0 without the profile breakdown).
using Lines = std::map<int, LineFigures>;

class Econ8Pass {
public:
    // Shapes one SQL text for both layouts, with or without profiles. The options and the output
    // are held by reference and must outlive the pass.
    Econ8Pass(platform::fb::Database& db, const Econ8Options& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), query_(db, QString::fromUtf8(SQLEcon8)) {
        const bool p = options.byProfile;
        query_.setMacro(QStringLiteral("m_sel"),
                        p ? QStringLiteral("m.pr_oms, p.name,") : QString());
        // Without profiles a stay counts once however many of its sheets qualify; with profiles
        // each qualifying sheet counts. A stay with two such sheets in one profile gives 1 in the
        // first layout and 2 in the second. A sheet qualifies when the lowest stage found for its
        // operations is 1 or none is found.
        query_.setMacro(QStringLiteral("m_dist"), p ? QString() : QStringLiteral("distinct "));
        query_.setMacro(QStringLiteral("m_join"),
                        p ? QStringLiteral("left join profil p on p.tip_prof = m.pr_oms")
                          : QString());
        query_.setMacro(QStringLiteral("m_grp"),
                        p ? QStringLiteral("group by m.pr_oms, p.name") : QString());
        query_.setMacro(QStringLiteral("m_ord"),
                        p ? QStringLiteral("order by m.pr_oms") : QString());
        query_.setMacro(QStringLiteral("inog"), OriginAfter(options.pass.origin));
        // The query also demands m.oplat = r.oplat, so this list limits the registers as well as
        // the sheets.
        query_.setMacro(QStringLiteral("oplat"),
                        QStringLiteral("and m.oplat in ") + Econ8PaymentList(options.payments));
        // The value 2 switches the dopfond condition off. This one acts on registers with payment
        // 1, the next on those with payment 6.
        query_.setParam(QStringLiteral("df_OMS"), options.payments.dfOms());
        query_.setParam(QStringLiteral("df_VMP"), options.payments.dfVmp());
        query_.setParam(QStringLiteral("p_TS"), options.pass.careType);
        query_.setParam(QStringLiteral("p_DB"), options.pass.periodStart());
        query_.setParam(QStringLiteral("p_DE"), options.pass.periodEnd());
    }

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, 1, QString());
        grid_.setRowCount(2);
        row_ = 1;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("A2:G2"), out_.cursor, 'R');
        }
        for (const Institution& lpu : lpus) {
            if (!TakesInstitution(lpu, options_.pass, true)) {
                continue;
            }
            institution(lpu);
            out_.yield();
        }
        ensureRows(row_ + 2);
        // The totals are complete only after the loop above. A ticked group without data still
        // gets a numbered block, since the lookup then yields an empty set of lines.
        for (const GroupBlock& b : BillGroupBlocks(options_.pass)) {
            block(b.prefix, totals_[b.group]);
        }
    }

private:
    // Only grows the grid, so a smaller number never cuts off rows already written.
    void ensureRows(int rows) {
        if (grid_.rowCount() < rows) {
            grid_.setRowCount(rows);
        }
    }

    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        query_.setParam(QStringLiteral("p_LPU"), lpu.id);
        const platform::fb::ResultTable t = query_.open();
        const int cnt = t.requireColumn(QStringLiteral("CNT"));
        // Without profiles the query has no grouping and returns one row even when nothing
        // matches, so the zero count has to be tested. With profiles, no match means no rows.
        if (t.rowCount() == 0 || (!options_.byProfile && t.integer(0, cnt) == 0)) {
            out_.line(QStringLiteral(" - отчет не найден"));
            return;
        }
        Lines lines;
        const int group = AccumulatorGroup(lpu, options_.pass.workYear);
        for (int r = 0; r < t.rowCount(); ++r) {
            const int code =
                options_.byProfile ? static_cast<int>(t.integer(r, QStringLiteral("PR_OMS"))) : 0;
            LineFigures f;
            f.name = options_.byProfile ? t.text(r, QStringLiteral("NAME")).trimmed() : QString();
            // Rounded before it is stored or added, so the institution's line and the group sums
            // start from the same amount.
            f.cost = RoundCents(t.number(r, QStringLiteral("MTLCOST")));
            f.bedDays = t.integer(r, QStringLiteral("KD"));
            f.cases = t.integer(r, cnt);
            // Profiles stay apart in the order of the query.
            lines.emplace(static_cast<int>(lines.size()), f);
            // A group outside 1 to 5 has no total of its own; such an institution counts in the
            // region alone.
            for (int key : {group, kRegionGroup}) {
                if (key != kRegionGroup && (key < 1 || key > 5)) {
                    continue;
                }
                // Keyed by profile code, not by position as in lines, so that one profile from
                // several institutions meets in one sum: 10 bed-days here and 15 in the next
                // institution give 25.
                LineFigures& sum = totals_[key][code];
                sum.name = f.name;
                sum.cost += f.cost;
                sum.bedDays += f.bedDays;
                sum.cases += f.cases;
            }
        }
        block(lpu.name, lines);
    }

    void writeLine(const LineFigures& f) {
        grid_.setCell(2, row_, CentsOrEmpty(f.cost));
        grid_.setCell(3, row_, IntegerOrEmpty(f.bedDays));
        grid_.setCell(5, row_, IntegerOrEmpty(f.cases));
    }

    // Needs columns 2, 3 and 5 filled first. Column 4 is cost by bed-days and column 6 bed-days by
    // cases: a cost of 30000 with 60 bed-days and 8 cases gives 500 and 7.5.
    void ratios(int from, int to) {
        CalcColR(grid_, 3, 2, 4, from, to, '/', 'R');
        // The average stay needs counted cases; without them it stays empty.
        for (int r = from; r <= to; ++r) {
            grid_.setCell(6, r, QString());
            if (!grid_.cell(5, r).isEmpty()) {
                CalcColA(grid_, 5, 3, 6, r, r, '/');
            }
        }
    }

    // Writes a block at row_ and leaves row_ at the next one, with an empty row between. With
    // profiles, a name in row 1 and two profiles in rows 2 and 3 put the total in row 4 and the
    // next block in row 6.
    void block(const QString& name, const Lines& lines) {
        ensureRows(row_ + 1);
        grid_.setCell(0, row_, QString::number(number_++));
        grid_.setCell(1, row_, name);
        const int nameRow = row_;
        if (!options_.byProfile) {
            // A group without data has no line, so its row shows only the number and the name.
            if (!lines.empty()) {
                writeLine(lines.begin()->second);
            }
            ratios(row_, row_);
            if (out_.book != nullptr) {
                PasteFilled(*out_.book, grid_, QStringLiteral("A4:G4"), out_.cursor, 0, row_, 6,
                            row_, 'R');
            }
            row_ += 2;
            ensureRows(row_ + 1);
            return;
        }
        ++row_;
        const int first = row_;
        for (const auto& [code, f] : lines) {
            ensureRows(row_ + 1);
            grid_.setCell(1, row_, f.name);
            writeLine(f);
            ++row_;
        }
        ensureRows(row_ + 1);
        grid_.setCell(1, row_, QStringLiteral("ИТОГО"));
        // With no profile lines there is nothing to sum, and the total row keeps just its caption.
        if (row_ > first) {
            CalcGridR(grid_, 2, first, 2, row_, 'C');
            CalcGrid(grid_, 3, first, 3, row_, 'C');
            CalcGrid(grid_, 5, first, 5, row_, 'C');
        }
        const int total = row_;
        // Must follow the sums, because the range includes the total row: its ratios come from the
        // summed figures, not from the ratios of the lines.
        ratios(first, total);
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("A3:G3"), out_.cursor, 0, nameRow, 1,
                        nameRow, 'R');
            for (int r = first; r < total; ++r) {
                PasteFilled(*out_.book, grid_, QStringLiteral("A4:G4"), out_.cursor, 0, r, 6, r,
                            'R');
            }
            PasteFilled(*out_.book, grid_, QStringLiteral("A5:G5"), out_.cursor, 0, total, 6, total,
                        'R');
            PasteEmpty(*out_.book, QStringLiteral("A6:G6"), out_.cursor, 'R');
        }
        row_ = total + 2;
        ensureRows(row_ + 1);
    }

    const Econ8Options& options_;
    PassOutput& out_;
    TextGrid& grid_;
    platform::fb::Query query_;
    int row_ = 1;
    int number_ = 1;
    // Lines by profile code for each group code; institution() fills them and run() writes them at
    // the end.
    std::map<int, Lines> totals_;
};

} // namespace

// The brackets belong to the result because the constructor puts it straight after "m.oplat in ".
// Two boxes that share a code add it once; budget and rehab together give "(2,7)".
QString Econ8PaymentList(const PlanPayments& payments) {
    QStringList codes;
    if (payments.oms || payments.nszOms) {
        codes << QStringLiteral("1");
    }
    if (payments.budget) {
        codes << QStringLiteral("2");
    }
    if (payments.vmp || payments.nszVmp) {
        codes << QStringLiteral("6");
    }
    if (payments.rehab) {
        codes << QStringLiteral("7");
    }
    if (codes.isEmpty()) {
        return {};
    }
    return QStringLiteral("(") + codes.join(QLatin1Char(',')) + QStringLiteral(")");
}

void CalcTS14(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const Econ8Options& options, PassOutput& out) {
    Econ8Pass(db, options, out).run(lpus);
}

} // namespace analysis
