/*
 * Writes blocks of extra payments by bed profile into the active sheet of a workbook, first per
 * institution and then per ticked group. Both entry points run the same ExtraPaymentRun; a flag
 * picks the query, the fields and the column layout. For each institution the run reads its lines,
 * writes them and adds them to sums by group, from which the group blocks are written when the
 * sums are known to be complete. A row position passed by reference links the blocks, and a block
 * without lines takes no space. The parents' run also returns lines about registers of
 * institutions missing from the book.
 */
#include "analysis/econ/ExtraPayments.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "analysis/grid/UnplacedRegisters.h"
#include "core/data/LpuSql.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace analysis {

namespace {

// The codes of the registers, not of the book: the whole region takes an
// institution the book lacks too.
const char* const kFindLpu =
    "select r.lpu from reports r\r\n"
    "left join lpu l on l.id = r.lpu\r\n"
    "where r.lpu is not null and " SQL_ACCEPTED_REGISTER("r.") " %lpu_grps\r\n"
                                                               "group by r.lpu\r\n"
                                                               "order by r.lpu";

// An aggregate without grouping gives exactly one row, so isInBook can read the first cell without
// checking the row count.
const char* const kInBook = "select count(*) from lpu where id = :id";

// The registers of an institution the book lacks that have a child's stay
// with a parent on a sheet without a cost level: its level would be the
// institution's, so the sheet has no column to go into.
const char* const kParentSheetsWithoutLevel =
    "select r.repn from reports r\r\n"
    "where r.lpu = :lpu and " SQL_ACCEPTED_REGISTER(
        "r.") "\r\n"
              "and r.date_beg >= :p_db and r.date_beg <= :p_de\r\n"
              "and exists (select 1 from stacion s join mtl m on m.id_ill = s.id_ill\r\n"
              "  and m.repn = r.repn where s.repn = r.repn and coalesce(m.ur_cost, 0) = 0\r\n"
              "  and exists (select 1 from parents pa where pa.id_ill = s.id_ill))\r\n"
              "order by r.repn";

// The procedure gives a row per sheet; the profile's name is joined to the
// grouped rows (a profile has one name, TIP_PROF being the key).
const char* const kGetMother =
    "select g.prf, p.NAME prfname, g.RYKD, g.RYSUM, g.GYKD, g.GYSUM, g.KYKD, g.KYSUM from\r\n"
    "(select m.prf, sum(m.RYKD) RYKD, sum(m.RYSUM) RYSUM, sum(m.GYKD) GYKD,\r\n"
    " sum(m.GYSUM) GYSUM, sum(m.KYKD) KYKD, sum(m.KYSUM) KYSUM\r\n"
    "from get_mother(:p_grps, :p_lpu, :p_db, :p_de) m\r\n"
    "group by m.prf) g\r\n"
    "left join PROFIL p on p.TIP_PROF = g.prf\r\n"
    "order by g.prf";

// The procedure's columns are passed through as they are; read() takes PRF, KD and COST from them.
const char* const kVovAnaliz = "select v.*, p.NAME prfname\r\n"
                               "from vov_analiz(:p_grps, :p_lpu, :p_db, :p_de) v\r\n"
                               "left join PROFIL p on p.TIP_PROF = v.PRF\r\n"
                               "order by v.PRF";

// The order of the group blocks: the departmental institutions' before
// the whole region's.
constexpr std::array<GroupBox, 6> kExtraPaymentBlocks{
    GroupBox::Crb,      GroupBox::Talmir,       GroupBox::Zelvinsk,
    GroupBox::Regional, GroupBox::Departmental, GroupBox::WholeRegion};

// The two groups of institutions get the word "учреждения" after the name. The prefix ends in a
// comma and a space because block() appends the period to it.
QString groupPrefix(GroupBox box) {
    const QString name = GroupName(box, GroupWording::CitiesClose);
    const bool institutions = box == GroupBox::Regional || box == GroupBox::Departmental;
    return name + (institutions ? QStringLiteral(" учреждения, ") : QStringLiteral(", "));
}

// A profile line of a block: bed-days and amounts, empty where no sheet
// gave one (the parents' levels).
struct ProfileLine {
    // For parents the six values are pairs of bed-days and amount for three levels, so even
    // indexes are days and odd ones money. For veterans only index 0 (days) and index 1 (cost) are
    // used.
    QString name;
    std::array<std::optional<double>, 6> values;
};
// By profile code and name, in the order of the codes.
using ProfileLines = std::map<std::pair<int, QString>, ProfileLine>;

// One run over one sheet, used for a single call of run(). It keeps references to the options and
// the workbook, which must outlive it.
class ExtraPaymentRun {
public:
    // The sheet is fixed here as the workbook's active one, so the right sheet must be active
    // before the run is built.
    ExtraPaymentRun(platform::fb::Database& db, const ExtraPaymentOptions& options,
                    platform::sheet::Workbook& book, bool parents)
        : db_(db), options_(options), book_(book), sheet_(book.activeSheet()), parents_(parents),
          query_(db, QString::fromUtf8(parents ? kGetMother : kVovAnaliz)) {
        query_.setParam(QStringLiteral("p_db"), options.pass.periodStart());
        // The first day of the last month, not its last day: a run from January to March passes 1
        // March.
        query_.setParam(QStringLiteral("p_de"),
                        QDate(options.pass.workYear, options.pass.toMonth, 1));
    }

    QStringList run() {
        QStringList leftOut;
        // The first block starts in row 5, or in row 7 for parents, whose heading is written here.
        int row = 5;
        if (parents_) {
            sheet_.cell(2, 1).setText(
                QStringLiteral("Дополнительная оплата при нахождении родителей в стационаре"));
            row = 7;
        }
        // A group's block is the sum of its institutions' when each of them
        // is in the run (as it is whenever its group box is ticked): reading
        // the group's sheets again would double the work.
        std::map<int, ProfileLines> groups;
        bool groupsSummed = true;
        // The search has no period condition, so an institution may have nothing in this period;
        // when read() returns no lines, block() writes nothing and the row stays put.
        for (int id : ExtraPaymentInstitutions(db_, options_)) {
            const auto it = std::find_if(options_.lpus.begin(), options_.lpus.end(),
                                         [id](const Institution& l) { return l.id == id; });
            // The book is queried only for an institution absent from the window's list; being in
            // the list is taken as being in the book.
            const bool inBook = it != options_.lpus.end() || isInBook(id);
            const QString name = it != options_.lpus.end() ? it->name.trimmed()
                                 : inBook                  ? QString()
                                                           : core::MissingLpuCaption(id);
            const ProfileLines lines = read(-1, id);
            block(row, lines, name + QStringLiteral(", "));
            if (!inBook) {
                // No group: the whole region alone takes it.
                addTo(groups[0], lines);
                if (parents_) {
                    leftOut << parentSheetsWithoutLevel(id);
                }
                continue;
            }
            // The institution is in the book but not in the list, so its group is unknown here and
            // the sums would lack it. From now on they cannot be used, and each group block is
            // read from the database instead.
            if (it == options_.lpus.end()) {
                groupsSummed = false;
                continue;
            }
            // Code 0 stands for the whole region. An institution whose own group is 0 would meet
            // it twice, so the loop stops after the first round.
            for (int group : {0, it->group}) {
                addTo(groups[group], lines);
                if (it->group == 0) {
                    break;
                }
            }
        }
        // Sums of groups that are not ticked may cover only the marked institutions, but they are
        // not written.
        for (GroupBox box : TickedGroups(options_.pass.groups, kExtraPaymentBlocks)) {
            const int group = GroupCode(box);
            block(row, groupsSummed ? groups[group] : read(group, 0), groupPrefix(box));
        }
        return leftOut;
    }

private:
    bool isInBook(int id) {
        platform::fb::Query q(db_, QString::fromUtf8(kInBook));
        q.setParam(QStringLiteral("id"), id);
        return q.open().integer(0, 0) > 0;
    }

    // Lists one line per register, whatever the number of its sheets that lack a level. Only
    // called for institutions the book lacks.
    QStringList parentSheetsWithoutLevel(int lpu) {
        platform::fb::Query q(db_, QString::fromUtf8(kParentSheetsWithoutLevel));
        q.setParam(QStringLiteral("lpu"), lpu);
        q.setParam(QStringLiteral("p_db"), options_.pass.periodStart());
        // Compared with the register's starting date, so a register that begins on 1 March still
        // belongs to a run ending in March.
        q.setParam(QStringLiteral("p_de"), QDate(options_.pass.workYear, options_.pass.toMonth, 1));
        const platform::fb::ResultTable t = q.open();
        QStringList lines;
        for (int r = 0; r < t.rowCount(); ++r) {
            lines << UnplacedRegisterLine(t.integer(r, 0), lpu);
        }
        return lines;
    }

    // Reads either one institution (group -1 and its code) or a whole group (its code and a null
    // institution). The same query object serves every call, so both parameters are set each time.
    ProfileLines read(int group, int lpu) {
        query_.setParam(QStringLiteral("p_grps"), group);
        query_.setParam(QStringLiteral("p_lpu"), group == -1 ? QVariant(lpu) : QVariant());
        const platform::fb::ResultTable t = query_.open();
        static const std::array<const char*, 6> kParentFields{"RYKD",  "RYSUM", "GYKD",
                                                              "GYSUM", "KYKD",  "KYSUM"};
        // Only the first two names are set and the rest are null pointers, so the loop below must
        // stay within the 2 fields chosen for veterans.
        static const std::array<const char*, 6> kVeteranFields{"KD", "COST"};
        const int fields = parents_ ? 6 : 2;
        ProfileLines lines;
        for (int r = 0; r < t.rowCount(); ++r) {
            const QString name = t.text(r, QStringLiteral("prfname"));
            // Values are assigned, not added, so the query has to give one row per profile code
            // and name; a second row with the same key would replace the first.
            ProfileLine& line =
                lines[{static_cast<int>(t.integer(r, QStringLiteral("PRF"))), name}];
            line.name = name;
            for (int f = 0; f < fields; ++f) {
                const QString field =
                    QString::fromLatin1(parents_ ? kParentFields[f] : kVeteranFields[f]);
                // A null field stays unset rather than becoming 0, which is what leaves the
                // parents' cell empty later.
                if (!t.isNull(r, t.requireColumn(field))) {
                    line.values[f] = t.number(r, field);
                }
            }
        }
        return lines;
    }

    // Amounts are whole cents, summed as such so that a group's total
    // carries no binary remainder.
    static void addTo(ProfileLines& sum, const ProfileLines& lines) {
        for (const auto& [key, line] : lines) {
            ProfileLine& into = sum[key];
            into.name = line.name;
            for (std::size_t f = 0; f < line.values.size(); ++f) {
                // A value no institution has stays unset in the group too. Rounding after each
                // addition turns 0.1 + 0.2, which is slightly more than 0.3 in binary, back into
                // 0.30.
                if (line.values[f]) {
                    into.values[f] = RoundCents(into.values[f].value_or(0) + *line.values[f]);
                }
            }
        }
    }

    // Enters with row at the title and leaves it at the next block's title. With the title in row
    // 7 and two profiles in rows 8 and 9, the total is in row 10 and the next block starts in row
    // 12.
    void block(int& row, const ProfileLines& lines, const QString& prefix) {
        if (lines.empty()) {
            return;
        }
        // Parents need number, name, three pairs of days and amount, and a pair of sums, 10
        // columns in all; veterans need number, name, days and cost.
        const int lastColumn = parents_ ? 10 : 4;
        const int start = row;
        sheet_.range(row, 1, row, lastColumn).merge();
        sheet_.cell(row, 1).setText(prefix + options_.pass.fromName() + QStringLiteral("-") +
                                    options_.pass.toName() + QStringLiteral(" ") +
                                    QString::number(options_.pass.workYear) + QStringLiteral("г."));
        if (parents_) {
            parentRows(row, lines);
        } else {
            veteranRows(row, lines);
        }
        // The row writers leave row at the total line, which is why it can be made bold and used
        // as the lower edge of the format and the frame.
        sheet_.range(row, 1, row, lastColumn).setBold(true);
        // Money shows its kopecks: the even columns after the name hold sums.
        for (int column = 4; column <= lastColumn; column += 2) {
            sheet_.range(start + 1, column, row, column)
                .setNumberFormat(QStringLiteral("#,##0.00"));
        }
        core::FrameCells(book_, start, 1, row, lastColumn);
        row += 2;
    }

    // Value f goes to column 3 + f, and the row's own sums to columns 9 and 10. With 3 days and
    // 1500 at the first level and 2 days and 800 at the third, columns 3, 4, 7 and 8 are filled,
    // and the sums are 5 and 2300.
    void parentRows(int& row, const ProfileLines& lines) {
        std::array<double, 6> totals{};
        int number = 0;
        for (const auto& [key, line] : lines) {
            ++row;
            sheet_.cell(row, 1).setNumber(++number);
            sheet_.cell(row, 2).setText(line.name.trimmed());
            double days = 0;
            double amount = 0;
            for (int f = 0; f < 6; ++f) {
                if (!line.values[f]) {
                    continue;
                }
                const double value = *line.values[f];
                sheet_.cell(row, 3 + f).setNumber(value);
                totals[f] += value;
                (f % 2 == 0 ? days : amount) += value;
            }
            sheet_.cell(row, 9).setNumber(days);
            // Rounding to four decimals drops the binary remainder that adding the amounts can
            // leave.
            sheet_.cell(row, 10).setNumber(std::round(amount * 10000) / 10000);
        }
        ++row;
        sheet_.cell(row, 2).setText(QStringLiteral("Всего:"));
        for (int f = 0; f < 6; ++f) {
            // A level without any figure keeps an empty total cell, like the lines above it.
            if (totals[f] > 0) {
                sheet_.cell(row, 3 + f).setNumber(totals[f]);
            }
        }
        // Even indexes hold days and odd ones amounts, so the two sums must not mix them.
        sheet_.cell(row, 9).setNumber(totals[0] + totals[2] + totals[4]);
        sheet_.cell(row, 10).setNumber(totals[1] + totals[3] + totals[5]);
    }

    // Unlike the parents' table, a missing value is written as 0 here, so both figure columns are
    // filled in every line.
    void veteranRows(int& row, const ProfileLines& lines) {
        double days = 0;
        double cost = 0;
        int number = 0;
        for (const auto& [key, line] : lines) {
            ++row;
            sheet_.cell(row, 1).setNumber(++number);
            sheet_.cell(row, 2).setText(line.name);
            const double kd = line.values[0].value_or(0);
            const double money = line.values[1].value_or(0);
            sheet_.cell(row, 3).setNumber(kd);
            sheet_.cell(row, 4).setNumber(money);
            days += kd;
            cost += money;
        }
        ++row;
        sheet_.cell(row, 2).setText(QStringLiteral("Всего:"));
        sheet_.cell(row, 3).setNumber(days);
        sheet_.cell(row, 4).setNumber(cost);
    }

    platform::fb::Database& db_;
    const ExtraPaymentOptions& options_;
    platform::sheet::Workbook& book_;
    platform::sheet::Worksheet& sheet_;
    bool parents_;
    platform::fb::Query query_;
};

} // namespace

// Marked institutions keep the list's order; those found through the groups follow in the order of
// their codes.
std::vector<int> ExtraPaymentInstitutions(platform::fb::Database& db,
                                          const ExtraPaymentOptions& options) {
    std::vector<int> ids;
    for (const Institution& lpu : options.lpus) {
        if (options.pass.marked.contains(lpu.id)) {
            ids.push_back(lpu.id);
        }
    }
    const GroupBoxes& g = options.pass.groups;
    const std::vector<GroupBox> ticked = TickedGroups(g, kExtraPaymentBlocks);
    // Without a ticked group the marked institutions are the whole answer and no query is needed.
    if (ticked.empty()) {
        return ids;
    }
    platform::fb::Query find(db, QString::fromUtf8(kFindLpu));
    if (g.wholeRegion) {
        find.setMacro(QStringLiteral("lpu_grps"), QString());
    } else {
        QStringList codes;
        for (GroupBox box : ticked) {
            codes << QString::number(GroupCode(box));
        }
        // The condition is on the joined book row, so an institution the book lacks drops out
        // here; only the whole region, with its empty macro, keeps it.
        find.setMacro(QStringLiteral("lpu_grps"), QStringLiteral("and l.lpu_grps in (") +
                                                      codes.join(QLatin1Char(',')) +
                                                      QStringLiteral(")"));
    }
    const platform::fb::ResultTable t = find.open();
    for (int r = 0; r < t.rowCount(); ++r) {
        const int id = static_cast<int>(t.integer(r, 0));
        // An institution both marked and in a ticked group must not come twice: its block would be
        // repeated and its figures added twice to the group's sum.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

QStringList CalcParentStay(platform::fb::Database& db, const ExtraPaymentOptions& options,
                           platform::sheet::Workbook& book) {
    return ExtraPaymentRun(db, options, book, true).run();
}

void CalcVeteranCheckups(platform::fb::Database& db, const ExtraPaymentOptions& options,
                         platform::sheet::Workbook& book) {
    // The returned list is dropped because run() adds to it only for parents, so here it is always
    // empty.
    ExtraPaymentRun(db, options, book, false).run();
}

} // namespace analysis
