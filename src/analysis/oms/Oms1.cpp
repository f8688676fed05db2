/*
 * Builds a report of bed-days against the annual plan by institution, profile and care level, then
 * the same blocks for the ticked groups. CalcTS7 runs one Oms1Pass, which opens two queries per
 * institution, makes the months cumulative, writes grid blocks and repeats them in the workbook
 * when there is one. Institution figures are added into groups_ on the way, so the group blocks
 * have to follow the whole list. cur_ carries the grid row through all of this, while the workbook
 * follows its own cursor.
 */
#include "analysis/oms/Oms1.h"

#include "analysis/grid/GridArithmetic.h"
#include "analysis/oms/OmsCommon.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>
#include <stdexcept>

namespace analysis {

// Columns are read by position: month date, profile code, level, name, bed-days. The left join
// keeps profiles missing from profil, whose name then comes back null.
const char* const GetKDByMSQL =
    "select rdmonth, rprf, rurov, p.name, sum(RKD) SUMKD from SP_GetKDByLevelLPU(:p_LPU, :p_DB, "
    ":p_DE, :p_DefLev, :p_TS, :p_INOGOR, :p_OPLAT, :p_INOGOR1)\r\n"
    "left join profil p on p.tip_prof = rprf\r\n"
    "group by rdmonth, rprf, rurov, p.name\r\n"
    "order by rprf";

// ry, gy and ky are read by position into the three levels, so their order must match kLevels.
const char* const GetPISql = "select profile, sum(ry) ry, sum(gy) gy, sum(ky) ky from planindex\r\n"
                             "where \r\n"
                             "lpu = :p_LPU and\r\n"
                             "TS = :p_TS \r\n"
                             "%oplat\r\n"
                             "group by profile\r\n"
                             "order by profile";

namespace {

constexpr int kFirstRow = 3;
constexpr std::array<const char*, 3> kLevels{"РУ", "ГУ", "КУ"};

// One care level of a profile: the bed-days of each month (made cumulative
// once the institution is read) and the annual plan.
struct LevelFigures {
    // Indexed by month number, 1 to 12; place 0 stays unused.
    std::array<qint64, 13> months{};
    qint64 plan = 0;

    void add(const LevelFigures& other) {
        for (int m = 1; m <= 12; ++m) {
            months[m] += other.months[m];
        }
        plan += other.plan;
    }
};
using Levels = std::array<LevelFigures, 3>;

// A profile is listed only when performed bed-days gave it a name; plans
// alone count in the totals.
struct ProfileFigures {
    QString name;
    Levels levels;
};
// By profile code: every code has a place, whatever its size.
using Figures = std::map<int, ProfileFigures>;

void addInto(Figures& target, const Figures& source) {
    for (const auto& [code, figures] : source) {
        ProfileFigures& t = target[code];
        // The first non-empty name wins. A profile that has only plans stays nameless in the sum
        // too, and so stays out of the list.
        if (t.name.isEmpty()) {
            t.name = figures.name;
        }
        for (int l = 0; l < 3; ++l) {
            t.levels[l].add(figures.levels[l]);
        }
    }
}

Levels totalOf(const Figures& figures) {
    Levels total;
    for (const auto& [code, f] : figures) {
        for (int l = 0; l < 3; ++l) {
            total[l].add(f.levels[l]);
        }
    }
    return total;
}

class Oms1Pass {
public:
    Oms1Pass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid),
          performed_(db, QString::fromUtf8(GetKDByMSQL)), plans_(db, QString::fromUtf8(GetPISql)) {
        performed_.setParam(QStringLiteral("p_DB"), options.periodStart());
        performed_.setParam(QStringLiteral("p_DE"), options.periodEnd());
        performed_.setParam(QStringLiteral("p_TS"), options.careType);
        // The pair of flags is "0", "0" for Local, "1", "1" for OutOfRegion and "0", "1" for any
        // other origin.
        const char* inogor = options.origin == Origin::OutOfRegion ? "1" : "0";
        const char* inogor1 = options.origin == Origin::Local ? "0" : "1";
        performed_.setParam(QStringLiteral("p_INOGOR"), QString::fromLatin1(inogor));
        performed_.setParam(QStringLiteral("p_INOGOR1"), QString::fromLatin1(inogor1));
        performed_.setParam(QStringLiteral("p_OPLAT"), options.payments.value(0, 1));
        plans_.setParam(QStringLiteral("p_TS"), options.careType);
        // The macro follows the TS condition directly, so it brings its own "and".
        plans_.setMacro(QStringLiteral("oplat"),
                        QStringLiteral(" and ") +
                            PaymentCondition(QStringLiteral("oplat"), options.payments) +
                            QStringLiteral(" "));
    }

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, kFirstRow, QString());
        // Cuts the grid to the rows above kFirstRow and one cleared row, so that ensureRow later
        // adds empty rows; levelBlock relies on finding its cells empty.
        grid_.setRowCount(kFirstRow + 1);
        cur_ = kFirstRow;
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("B2:AB4"), out_.cursor, 'R');
        }
        for (const Institution& lpu : lpus) {
            if (TakesInstitution(lpu, options_, false)) {
                institution(lpu);
            }
            out_.yield();
        }
        Figures region;
        for (auto& [group, figures] : groups_) {
            // The region is the sum of groups 1 to 5, so an institution outside them can have its
            // own block without being counted here.
            addInto(region, figures);
        }
        cur_ += 2;
        for (GroupBox box : TickedGroups(options_.groups, kGroupBlockOrder)) {
            groupBlock(GroupName(box, GroupWording::TalmirClose),
                       box == GroupBox::WholeRegion ? region : groups_[GroupCode(box)]);
        }
    }

private:
    void ensureRow(int row) {
        if (grid_.rowCount() <= row) {
            grid_.setRowCount(row + 1);
        }
    }

    void title(const QString& text) {
        ensureRow(cur_);
        grid_.setCell(0, cur_, text);
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("B5:B5"), out_.cursor, 0, cur_, 0, cur_,
                        'R');
        }
    }

    // Four rows: the three levels and their sum, with the shares of the plan.
    void levelBlock(const QString& label, const Levels& levels) {
        // On entry cur_ is the last row used, on return the total row: after a title in row 3 the
        // levels take rows 4 to 6 and their sum row 7.
        cur_ += 4;
        ensureRow(cur_);
        const int first = cur_ - 3;
        const int to = options_.toMonth;
        grid_.setCell(1, first, label);
        for (int l = 0; l < 3; ++l) {
            const int r = first + l;
            grid_.setCell(2, r, QString::fromUtf8(kLevels[l]));
            grid_.setCell(3, r, IntegerOrEmpty(levels[l].plan));
            for (int m = 1; m <= to; ++m) {
                // Month m has its bed-days in column 2m + 2 and its share in 2m + 3: January 4 and
                // 5, December 26 and 27.
                grid_.setCell(2 * m + 2, r, IntegerOrEmpty(levels[l].months[m]));
            }
        }
        grid_.setCell(2, cur_, QStringLiteral("ВСЕГО"));
        // Totals come before shares: the total row needs its sums to get a share of its own, and
        // CalcGrid, which also runs over the still empty share columns, would throw on text such
        // as "25.00".
        CalcGrid(grid_, 3, first, 2 * to + 3, cur_, 'C');
        for (int m = 1; m <= to; ++m) {
            CalcColR(grid_, 3, 2 * m + 2, 2 * m + 3, first, cur_, '%', 'R');
        }
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("B6:AB9"), out_.cursor, 1, first, 27,
                        cur_, 'R');
        }
    }

    void table(const Figures& figures) {
        for (const auto& [code, f] : figures) {
            if (!f.name.isEmpty()) {
                levelBlock(f.name, f.levels);
            }
        }
        // Unlisted profiles with only plans are included, so the total plan can exceed the sum of
        // the blocks above it.
        levelBlock(QStringLiteral("ИТОГО"), totalOf(figures));
        if (out_.book != nullptr) {
            PasteEmpty(*out_.book, QStringLiteral("B10:B10"), out_.cursor, 'R');
        }
    }

    void institution(const Institution& lpu) {
        out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        if (lpu.urov != QStringLiteral("Р") && lpu.urov != QStringLiteral("Г") &&
            lpu.urov != QStringLiteral("К")) {
            out_.line(QStringLiteral("- по ЛПУ (%1) не установлен уровень ЛПУ, расчет не будет "
                                     "выполнен")
                          .arg(lpu.id));
            // Without a known level the institution gets no title or block and adds nothing to its
            // group.
            return;
        }
        performed_.setParam(QStringLiteral("p_LPU"), lpu.id);
        performed_.setParam(QStringLiteral("p_DefLev"),
                            QString(QChar(core::UrovLetterToCode(lpu.urov))));
        const platform::fb::ResultTable rows = performed_.open();
        title(OmsTitle(lpu.name, options_));

        Figures figures;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString levelText = rows.text(r, 2).trimmed();
            bool isNumber = false;
            const int level = levelText.toInt(&isNumber);
            if (!isNumber) {
                throw std::runtime_error(
                    QStringLiteral("'%1' не является целым числом").arg(levelText).toStdString());
            }
            // Level codes 3, 4 and 5 become indices 0, 1 and 2. Other numbers are reported and
            // skipped before an entry for the profile is created.
            if (level < 3 || level > 5) {
                out_.line(QStringLiteral("! обнаружен неизвестный уровень в коде МЭС (%1)")
                              .arg(levelText));
                continue;
            }
            const int month = rows.date(r, 0).month();
            ProfileFigures& f = figures[static_cast<int>(rows.integer(r, 1))];
            const QString name = rows.text(r, 3).trimmed();
            // The placeholder keeps the profile listed, as table leaves out entries with an empty
            // name.
            f.name = name.isEmpty() ? QStringLiteral("!!!") : name;
            f.levels[level - 3].months[month] += rows.integer(r, 4);
        }
        for (auto& [code, f] : figures) {
            for (LevelFigures& level : f.levels) {
                for (int m = 2; m <= 12; ++m) {
                    // Bed-days of 10, 5, 0 become 10, 15, 15. This happens before addInto, so
                    // groups add up cumulative figures and must not be accumulated again.
                    level.months[m] += level.months[m - 1];
                }
            }
        }
        plans_.setParam(QStringLiteral("p_LPU"), lpu.id);
        const platform::fb::ResultTable plans = plans_.open();
        for (int r = 0; r < plans.rowCount(); ++r) {
            ProfileFigures& f = figures[static_cast<int>(plans.integer(r, 0))];
            for (int l = 0; l < 3; ++l) {
                // Assigned and not added, as the query groups to one row per profile. Indexing
                // figures above creates a nameless entry for a plan without bed-days.
                f.levels[l].plan = plans.integer(r, l + 1);
            }
        }
        table(figures);
        ++cur_;

        const int group = AccumulatorGroup(lpu, options_.workYear);
        if (group >= 1 && group <= 5) {
            addInto(groups_[group], figures);
        }
    }

    void groupBlock(const QString& name, const Figures& figures) {
        title(OmsTitle(name, options_));
        table(figures);
        // Leaves one empty row between the total row and the next group's title.
        cur_ += 2;
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    platform::fb::Query performed_;
    platform::fb::Query plans_;
    std::map<int, Figures> groups_;
    int cur_ = kFirstRow;
};

} // namespace

void CalcTS7(platform::fb::Database& db, const std::vector<Institution>& lpus,
             const PassOptions& options, PassOutput& out) {
    Oms1Pass(db, options, out).run(lpus);
}

} // namespace analysis
