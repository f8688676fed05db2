/*
 * Builds a table of beds, treated cases and bed-days with occupancy, average stay and turnover, in
 * blocks headed by profile or by institution; one class serves both through its layout. Sheets and
 * plans are read once, matched in memory and sorted so that the rows of a block stand together.
 * The same rows then serve the marked institutions and, after them, the ticked groups. By profile,
 * the pass can also record where its blocks land in the workbook, and AddOMS2PlanColumns() uses
 * these records to add the plan and its fulfilment afterwards.
 */
#include "analysis/oms/OmsStructure.h"

#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"

#include "analysis/grid/GridArithmetic.h"
#include "analysis/oms/OmsCommon.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace analysis {

// The sheets of every institution by profile and payment source; the plan
// (OMSPlanSQL) is matched to them in memory: joined in the statement, the
// plan was read again for every sheet.
const char* const OMSSQL =
    "select r.lpu, m.pr_oms, m.oplat, count(m.id_ill) K3, sum(m.kdoms) K4 from reports r\r\n"
    "join stacion s on r.repn = s.repn\r\n"
    "join mtl m on s.id_ill = m.id_ill\r\n"
    "where\r\n"
    "%vid_op\r\n"
    "r.date_beg >= :p_DB and\r\n"
    "r.date_end <= :p_DE and\r\n" SQL_ACCEPTED_REGISTER(
        "r.") " and\r\n"
              "r.tip_stac = :p_TS and m.pr_oms is not null\r\n"
              "%inog\r\n"
              "%oplat\r\n"
              "group by r.lpu, m.pr_oms, m.oplat";

// A profile's plan may have a reserve-fund row beside the main one: the
// main one's figures count.
const char* const OMSPlanSQL =
    "select lpu, profile, oplat, max(yearmidbed) K2, max(yearworkbed) K5, max(longtimeill) K7\r\n"
    "from planindex where coalesce(nsz, 0) = 0 and ts = :p_TS\r\n"
    "group by lpu, profile, oplat";

// Sums the three monthly plan figures over the months mon1 to mon2 inclusive, for payment source
// 1. Each sum has its own coalesce, since in SQL a single null operand would turn the whole plan
// into null. Institutions are matched by name because the names are what the finished sheet holds.
const char* const add_oms2 =
    "select l.id, l.name, coalesce(sum(p2.ry_m), 0) + coalesce(sum(p2.gy_m), 0) + "
    "coalesce(sum(p2.ky_m), 0) plankd\r\n"
    "from planindex p\r\n"
    "join profil pr on pr.tip_prof = p.profile\r\n"
    "join lpu l on l.id = p.lpu\r\n"
    "join plan2month p2 on p2.plan_idx = p.id\r\n"
    "where p.ts = :ts and p2.n_month between :mon1 and :mon2 and p.oplat = 1 and\r\n"
    "pr.name = :prfname and l.name in (%names)\r\n"
    "group by l.id, l.name\r\n"
    "order by l.id";

namespace {

// One row of the main query: an institution's sheets of one profile.
struct VolumeRow {
    int profile = 0;
    int lpu = 0;
    QString profileName;
    QString lpuName;
    int group = 0;
    // The three plan figures are 0 both for a zero plan and for a missing one; the difference
    // matters only while load() groups the sheets.
    double beds = 0;      // K2
    double occupancy = 0; // K5, annual plan
    double stayNorm = 0;  // K7
    qint64 treated = 0;   // K3
    qint64 bedDays = 0;   // K4
};

// The strings are template ranges, the column numbers count grid columns from 0. Columns 2 to 4
// (beds, treated, bed-days) are the same in both layouts and stand as plain numbers in the code.
// By institution there are also the period's plan in column 5 and the stay norm in column 7, which
// moves the ratios to 6, 8 and 9.
struct Layout {
    bool byInstitution;
    const char* header;
    const char* title;
    const char* data;
    const char* total;
    int lastCol;
    // Ratio columns: occupancy, average stay, turnover.
    int occupancyCol, stayCol, turnoverCol;
};

constexpr Layout kByProfile{false, "A2:H2", "A4:H4", "A5:H5", "A6:H6", 7, 5, 6, 7};
constexpr Layout kByInstitution{true, "A3:J3", "A4:J4", "A5:J5", "A6:J6", 9, 6, 8, 9};

// Up to 15 significant digits without trailing zeros: 85.0 becomes "85" and 82.5 stays "82.5".
QString generalNumber(double value) {
    return QString::number(value, 'g', 15);
}

// Writes one whole table per run(). The references must outlive the object; blocks may be null
// when the positions are not wanted, otherwise records are appended to what the vector already
// holds.
class StructurePass {
public:
    StructurePass(platform::fb::Database& db, const Layout& layout, const PassOptions& options,
                  PassOutput& out, std::vector<PlanBlockRows>* blocks)
        : db_(db), layout_(layout), options_(options), out_(out), grid_(out.grid), blocks_(blocks) {
    }

    void run() {
        ClearGrid(grid_, 0, 1, QString());
        grid_.setRowCount(2);
        row_ = 2;
        // Checked before any query, as the payment conditions need at least one source. The grid
        // has been cleared by now, so a refused run leaves an empty table.
        if (options_.payments.isEmpty()) {
            throw std::runtime_error("Отметьте хотя бы один источник оплаты, по которому "
                                     "требуется произвести расчет");
        }
        out_.line(
            QStringLiteral("Начало расчета всех ЛПУ (может занять продолжительное время) ..."));
        std::vector<VolumeRow> rows;
        try {
            rows = load();
        } catch (const std::exception&) {
            // A failure in any reading of load(), plans and names included, ends here: the log
            // gets this line and the caller one general message in place of the original one.
            out_.line(QStringLiteral(" ...расчет закончился ошибкой"));
            throw std::runtime_error("Ошибка открытия основного запроса");
        }
        out_.line(QStringLiteral(" ...расчет всех ЛПУ закончен. Вывод данных ...."));
        if (out_.book != nullptr) {
            // Leaves a sheet row free above the column heads for the subtitle, which groupTitle()
            // may fill later.
            out_.cursor.pasteRow += 1;
            PasteEmpty(*out_.book, QString::fromLatin1(layout_.header), out_.cursor, 'R');
        }
        // The paste position right below the heads; groupTitle() compares the cursor with it to
        // see whether anything has been pasted since.
        headerEnd_ = out_.cursor.pasteRow;

        // Holds pointers into rows, which must therefore not change until the last part is
        // written.
        std::vector<const VolumeRow*> marked;
        for (const VolumeRow& row : rows) {
            if (options_.marked.contains(row.lpu)) {
                marked.push_back(&row);
            }
        }
        // Comes first and has no group title. With no institution marked it writes nothing, and
        // the first group title can take the subtitle row.
        part(marked, true);

        for (GroupBox box : TickedGroups(options_.groups, kGroupBlockOrderWithDepartmental)) {
            std::vector<const VolumeRow*> chosen;
            for (const VolumeRow& row : rows) {
                // The whole region takes all rows, including those of institutions missing from
                // lpu, which carry group 0.
                if (box == GroupBox::WholeRegion || row.group == GroupCode(box)) {
                    chosen.push_back(&row);
                }
            }
            groupTitle(OmsGroupTitle(
                GroupName(box, GroupWording::CitiesClose) + QStringLiteral(", "), options_));
            part(chosen, false);
        }
    }

private:
    // A plan figure as the engine gives it: null when the profile has no
    // plan line of the sheet's source.
    using PlanFigure = std::optional<double>;
    using PlanFigures = std::array<PlanFigure, 3>; // K2, K5, K7

    std::vector<VolumeRow> load() {
        platform::fb::Query query(db_, QString::fromUtf8(OMSSQL));
        query.setParam(QStringLiteral("p_DB"), options_.periodStart());
        query.setParam(QStringLiteral("p_DE"), options_.periodEnd());
        query.setParam(QStringLiteral("p_TS"), options_.careType);
        // This macro stands first after "where", so the condition brings its own trailing "and".
        query.setMacro(QStringLiteral("vid_op"),
                       PaymentCondition(QStringLiteral("r.oplat"), options_.payments) +
                           QStringLiteral(" and"));
        query.setMacro(QStringLiteral("inog"), OriginAfter(options_.origin));
        // By institution the sheets are always limited to the chosen sources; by profile only when
        // the run splits the sheets by payment source.
        if (layout_.byInstitution) {
            query.setMacro(QStringLiteral("oplat"),
                           QStringLiteral("and m.oplat in ") + PaymentList(options_.payments));
        } else {
            query.setMacro(QStringLiteral("oplat"), SheetPaymentCondition(options_));
        }
        const platform::fb::ResultTable sheets = query.open();

        platform::fb::Query planQuery(db_, QString::fromUtf8(OMSPlanSQL));
        planQuery.setParam(QStringLiteral("p_TS"), options_.careType);
        const platform::fb::ResultTable planTable = planQuery.open();
        std::map<std::tuple<qint64, qint64, qint64>, PlanFigures> plans;
        for (int r = 0; r < planTable.rowCount(); ++r) {
            if (planTable.isNull(r, 0) || planTable.isNull(r, 1) || planTable.isNull(r, 2)) {
                continue; // matches no sheet
            }
            PlanFigures& figures =
                plans[{planTable.integer(r, 0), planTable.integer(r, 1), planTable.integer(r, 2)}];
            for (int k = 0; k < 3; ++k) {
                // A null stays empty instead of becoming 0, because the figures are part of the
                // grouping key below, where an unknown plan and a plan of 0 are different.
                if (!planTable.isNull(r, 3 + k)) {
                    figures[k] = planTable.number(r, 3 + k);
                }
            }
        }

        // The rows as the report groups them: an institution's profile once
        // per distinct plan its sheets meet.
        struct Key {
            qint64 lpu;
            qint64 profile;
            // Compared by figures, not by payment source. If source 1 has a plan and sources 2 and
            // 3 have none, the profile gets two rows: one for source 1 and one for 2 and 3
            // together.
            PlanFigures plan;
        };
        auto planOrder = [](const PlanFigures& a, const PlanFigures& b) {
            return a < b; // std::nullopt first, as the engine sorts nulls
        };
        auto keyOrder = [this, planOrder](const Key& a, const Key& b) {
            // The leading part of the key must be what heads a block, because part() opens a new
            // block whenever it changes; in the opposite order one profile would be scattered over
            // many blocks. Codes are compared, so blocks do not come in alphabetical order.
            const auto first =
                layout_.byInstitution ? std::pair{a.lpu, a.profile} : std::pair{a.profile, a.lpu};
            const auto second =
                layout_.byInstitution ? std::pair{b.lpu, b.profile} : std::pair{b.profile, b.lpu};
            if (first != second) {
                return first < second;
            }
            return planOrder(a.plan, b.plan);
        };
        std::map<Key, std::pair<qint64, qint64>, decltype(keyOrder)> grouped(keyOrder);
        for (int r = 0; r < sheets.rowCount(); ++r) {
            Key key{sheets.integer(r, 0), sheets.integer(r, 1), {}};
            // Without a match the key keeps three empty figures and the sheets are still counted,
            // in the row without a plan.
            if (!sheets.isNull(r, 0) && !sheets.isNull(r, 2)) {
                const auto plan = plans.find({key.lpu, key.profile, sheets.integer(r, 2)});
                if (plan != plans.end()) {
                    key.plan = plan->second;
                }
            }
            // A new key starts with both sums at 0. Sheets of another source with an equal key are
            // added to them: 40 sheets and 10 sheets under the same plan become one row of 50.
            auto& [treated, bedDays] = grouped[key];
            treated += sheets.integer(r, 3);
            bedDays += sheets.integer(r, 4);
        }

        const Names names = readNames();
        std::vector<VolumeRow> rows;
        rows.reserve(grouped.size());
        for (const auto& [key, sums] : grouped) {
            const auto lpu = names.lpus.find(key.lpu);
            const auto profile = names.profiles.find(key.profile);
            // Filled by position, so the values must follow the order of the fields in VolumeRow.
            // The map is walked in key order, and rows keeps that order.
            rows.push_back(
                {static_cast<int>(key.profile), static_cast<int>(key.lpu),
                 profile != names.profiles.end() ? profile->second : QString(),
                 // A register of a code the book lacks keeps a block of its own.
                 lpu != names.lpus.end() ? lpu->second.first : core::MissingLpuCaption(key.lpu),
                 lpu != names.lpus.end() ? lpu->second.second : 0, key.plan[0].value_or(0),
                 key.plan[1].value_or(0), key.plan[2].value_or(0), sums.first, sums.second});
        }
        return rows;
    }

    struct Names {
        std::map<qint64, std::pair<QString, int>> lpus; // name, group
        std::map<qint64, QString> profiles;
    };

    Names readNames() {
        Names names;
        const platform::fb::ResultTable lpus =
            platform::fb::Query(db_, QStringLiteral("select id, name, lpu_grps from lpu")).open();
        for (int r = 0; r < lpus.rowCount(); ++r) {
            names.lpus[lpus.integer(r, 0)] = {lpus.text(r, 1).trimmed(),
                                              static_cast<int>(lpus.integer(r, 2))};
        }
        const platform::fb::ResultTable profiles =
            platform::fb::Query(db_, QStringLiteral("select tip_prof, name from profil")).open();
        for (int r = 0; r < profiles.rowCount(); ++r) {
            names.profiles[profiles.integer(r, 0)] = profiles.text(r, 1).trimmed();
        }
        return names;
    }

    void ensureRow(int row) {
        if (grid_.rowCount() <= row) {
            grid_.setRowCount(row + 1);
        }
    }

    // A group part's title goes to the next free row; only the first title
    // right below the column heads takes the empty subtitle row above them.
    void groupTitle(const QString& text) {
        ensureRow(row_);
        grid_.setCell(1, row_, text);
        if (out_.book != nullptr) {
            // Nothing has been pasted below the heads yet, so the title goes above them. With the
            // heads in row 3 the cursor stands at 4: minus 2 gives 2, the one-row title moves it
            // to 3, and the step below brings it back to 4, where the first block starts.
            if (out_.cursor.pasteRow == headerEnd_) {
                out_.cursor.pasteRow -= 2;
                PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.title), out_.cursor, 0,
                            row_, 1, row_, 'R');
                out_.cursor.pasteRow += 1;
            } else {
                PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.title), out_.cursor, 0,
                            row_, 1, row_, 'R');
            }
        }
        ++row_;
    }

    // Must name the same code that leads the sort order in load().
    int keyOf(const VolumeRow& row) const { return layout_.byInstitution ? row.lpu : row.profile; }

    // Walks rows already sorted by block key and writes the title, the data rows and the total of
    // each block. A change of key closes the block before it, and the last block is closed after
    // the loop. The numbering of blocks starts again at 1 in each part.
    void part(const std::vector<const VolumeRow*>& rows, bool markedPart) {
        int rowNo = 1;
        std::optional<int> key;
        int titleRow = 0;
        PlanBlockRows record;
        for (const VolumeRow* row : rows) {
            if (!key || *key != keyOf(*row)) {
                if (key) {
                    closeBlock(titleRow, record);
                }
                key = keyOf(*row);
                titleRow = row_;
                ensureRow(row_);
                grid_.setCell(0, row_, QString::number(rowNo++));
                grid_.setCell(1, row_, layout_.byInstitution ? row->lpuName : row->profileName);
                // Taken before the title is pasted, so the cursor still points to the sheet row
                // the title will occupy. The total's row stays 0 until closeBlock() knows it.
                record = PlanBlockRows{out_.cursor.pasteRow, 0, row->profileName, {}};
                if (out_.book != nullptr) {
                    PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.title), out_.cursor,
                                0, row_, 1, row_, 'R');
                }
                ++row_;
            }
            dataRow(*row, markedPart);
            // Collects the institutions of the block, to which the later plan query is limited.
            record.names << row->lpuName;
        }
        if (key) {
            closeBlock(titleRow, record);
        }
    }

    // Writes only the figures that come from the query; the ratios wait for closeBlock(), which
    // calculates them from the grid cells. Beds are cut to a whole number here, so 12.7 beds are
    // shown as 12 and also enter the ratios as 12.
    void dataRow(const VolumeRow& row, bool markedPart) {
        ensureRow(row_);
        grid_.setCell(1, row_, layout_.byInstitution ? row.profileName : row.lpuName);
        grid_.setCell(2, row_, IntegerOrEmpty(static_cast<qint64>(row.beds)));
        grid_.setCell(3, row_, IntegerOrEmpty(row.treated));
        grid_.setCell(4, row_, IntegerOrEmpty(row.bedDays));
        if (layout_.byInstitution) {
            if (static_cast<qint64>(row.occupancy) != 0) {
                // Both end months count, so January to March is 3 - 1 + 1 = 3 months, and an
                // annual plan of 340 becomes 340 * 3 / 12 = 85.
                const int months = options_.toMonth - options_.fromMonth + 1;
                grid_.setCell(5, row_, generalNumber(RoundCents(row.occupancy * months / 12)));
            }
            // Marked institutions show the norm only where bed-days were performed; the group
            // parts show it whenever its whole part is not zero. A norm of 0.5 can therefore
            // appear in the first part but not in a group.
            const bool norm =
                markedPart ? row.bedDays != 0 : static_cast<qint64>(row.stayNorm) != 0;
            if (norm && row.stayNorm != 0) {
                grid_.setCell(7, row_, generalNumber(row.stayNorm));
            }
        }
        ++row_;
    }

    // Finishes a block whose data rows run from titleRow + 1 to row_ - 1. The order is fixed: sums
    // first, then the ratios that need them, and only then the paste of the finished rows.
    void closeBlock(int titleRow, PlanBlockRows& record) {
        ensureRow(row_);
        const int first = titleRow + 1;
        grid_.setCell(1, row_, QStringLiteral("ВСЕГО"));
        CalcGrid(grid_, 2, first, 4, row_, 'C');
        // Each ratio divides the second column given by the first, in the total row too: 20 beds,
        // 50 treated and 600 bed-days give 600 / 20 = 30, 600 / 50 = 12 and 50 / 20 = 2.5. The
        // total's ratios come from the sums, not from averaging the rows: turnovers of 100 / 10 =
        // 10 and 150 / 30 = 5 make 250 / 40 = 6.25, not 7.5.
        CalcColR(grid_, 2, 4, layout_.occupancyCol, first, row_, '/', 'R');
        CalcColR(grid_, 3, 4, layout_.stayCol, first, row_, '/', 'R');
        CalcColR(grid_, 2, 3, layout_.turnoverCol, first, row_, '/', 'R');
        if (out_.book != nullptr) {
            for (int r = first; r < row_; ++r) {
                PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.data), out_.cursor, 0, r,
                            layout_.lastCol, r, 'R');
            }
            // Read before the paste moves the cursor, as with the title row.
            record.totalRow = out_.cursor.pasteRow;
            PasteFilled(*out_.book, grid_, QString::fromLatin1(layout_.total), out_.cursor, 0, row_,
                        layout_.lastCol, row_, 'R');
            PasteEmpty(*out_.book, QStringLiteral("A7:A7"), out_.cursor, 'R');
            // Recorded only with a workbook, since without one the cursor does not describe real
            // sheet rows.
            if (blocks_ != nullptr) {
                blocks_->push_back(record);
            }
        }
        // Steps over the total and leaves one empty row before the next title.
        row_ += 2;
    }

    platform::fb::Database& db_;
    const Layout& layout_;
    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    std::vector<PlanBlockRows>* blocks_;
    int row_ = 2;
    int headerEnd_ = 0;
};

// The bed-day plan of each named institution for one profile and the
// period's months; names passed as values.
std::map<QString, double> planOf(platform::fb::Database& db, const QString& profile,
                                 const QStringList& names, const PassOptions& options) {
    QStringList placeholders;
    // One parameter per name: three names give ":n0, :n1, :n2", so a quotation mark inside a name
    // cannot break the statement. An empty list would leave "in ()", which is not valid SQL; the
    // caller skips blocks without names.
    for (int i = 0; i < names.size(); ++i) {
        placeholders << QStringLiteral(":n%1").arg(i);
    }
    platform::fb::Query query(db, QString::fromUtf8(add_oms2));
    // The parameters of the names become part of the statement only with this list, so it is set
    // before they are bound below.
    query.setMacro(QStringLiteral("names"), placeholders.join(QStringLiteral(", ")));
    query.setParam(QStringLiteral("ts"), options.careType);
    query.setParam(QStringLiteral("mon1"), options.fromMonth);
    query.setParam(QStringLiteral("mon2"), options.toMonth);
    query.setParam(QStringLiteral("prfname"), profile);
    for (int i = 0; i < names.size(); ++i) {
        query.setParam(QStringLiteral("n%1").arg(i), names[i]);
    }
    const platform::fb::ResultTable table = query.open();
    std::map<QString, double> plans;
    for (int r = 0; r < table.rowCount(); ++r) {
        // Trimmed because the caller looks up by trimmed cell text. An institution without plan
        // rows is simply absent from the map.
        plans[table.text(r, 1).trimmed()] = table.number(r, 2);
    }
    return plans;
}

} // namespace

void CalcTS8(platform::fb::Database& db, const PassOptions& options, PassOutput& out,
             std::vector<PlanBlockRows>* blocks) {
    StructurePass(db, kByProfile, options, out, blocks).run();
}

void CalcTS15(platform::fb::Database& db, const PassOptions& options, PassOutput& out) {
    StructurePass(db, kByInstitution, options, out, nullptr).run();
}

// Counts on the sheet as run() lays it out, with the subtitle in row 2 and the column heads in row
// 3; the merged range ends at the last column of the layout, J or H.
void FinishStructureSheet(platform::sheet::Worksheet& sheet, bool byInstitution,
                          const PassOptions& options) {
    const platform::sheet::Range subtitle =
        sheet.range(byInstitution ? QStringLiteral("A2:J2") : QStringLiteral("A2:H2"));
    subtitle.merge();
    subtitle.setBorders(platform::sheet::AllEdges, platform::sheet::LineStyle::Thin);
    // The column heads (row 3) repeat on every page of the long list of
    // blocks.
    sheet.setPrintTitleRows(3, 3);
    const GroupBoxes& g = options.groups;
    // With no group ticked there is no group title to fill the subtitle row, so the period goes
    // there, as in "за январь - март 2025г.".
    if (byInstitution &&
        !(g.crb || g.talmir || g.zelvinsk || g.regional || g.wholeRegion || g.departmental)) {
        sheet.cell(2, 1).setText(QStringLiteral("за ") + options.fromName() +
                                 QStringLiteral(" - ") + options.toName() + QStringLiteral(" ") +
                                 QString::number(options.workYear) + QStringLiteral("г."));
    }
}

void AddOMS2PlanColumns(platform::fb::Database& db, platform::sheet::Worksheet& sheet,
                        const std::vector<PlanBlockRows>& blocks, int removedRows, int headerRow,
                        const PassOptions& options) {
    // The new columns come right after the bed-days in column 5, which the percentage formulas
    // rely on, and push the three ratios from 6-8 to 8-10.
    sheet.insertColumns(6, 2);
    sheet.cell(headerRow, 6).setText(QStringLiteral("План к/д"));
    sheet.cell(headerRow, 7).setText(QStringLiteral("% исполнения"));
    const int lastRow = sheet.lastRow();
    for (const PlanBlockRows& block : blocks) {
        // The blocks were recorded before removedRows rows were taken out of the sheet: a title
        // recorded at 14 with 2 rows removed is now in row 12.
        const int title = block.titleRow - removedRows;
        const int total = block.totalRow - removedRows;
        // A total directly below its title has no rows to add up, and the sum formula below would
        // then include its own cell.
        if (title < 1 || total > lastRow || total <= title + 1 || block.names.isEmpty()) {
            continue; // outside the sheet, or a block without institutions
        }
        std::map<QString, double> plans;
        if (!block.profile.isEmpty()) {
            plans = planOf(db, block.profile, block.names, options);
        }
        double planned = 0;
        for (int r = title + 1; r < total; ++r) {
            // Sheet columns count from 1, so column 2 is grid column 1, where dataRow() put the
            // institution's name.
            const QString name = sheet.cell(r, 2).text().trimmed();
            const auto it = plans.find(name);
            if (it == plans.end() || it->second <= 0) {
                continue; // no plan: no percentage either
            }
            planned += it->second;
            sheet.cell(r, 6).setNumber(it->second);
            // Bed-days two columns to the left, plan one column to the left: 600 performed of 800
            // planned show as 75.00.
            sheet.cell(r, 7).setFormulaR1C1(QStringLiteral("=RC[-2]*100/RC[-1]"));
            sheet.cell(r, 7).setNumberFormat(QStringLiteral("0.00"));
        }
        // Covers exactly the data rows: with the title in row 10 and the total in row 14 the count
        // is 3, so the sum runs from row 11 to row 13.
        sheet.cell(total, 6).setFormulaR1C1(
            QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(total - title - 1));
        // Without any plan in the block the sum is 0 and the percentage would divide by zero, so
        // its cell stays empty.
        if (planned > 0) {
            sheet.cell(total, 7).setFormulaR1C1(QStringLiteral("=RC[-2]*100/RC[-1]"));
            sheet.cell(total, 7).setNumberFormat(QStringLiteral("0.00"));
        }
    }
}

} // namespace analysis
