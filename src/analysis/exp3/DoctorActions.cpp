/*
 * Fills a grid with one block of indicators per ticked group of institutions and copies it to a
 * workbook when one is given. A single query over a stored procedure serves the whole pass:
 * period, care kind and payment are bound once, while the institution and the select, condition
 * and grouping texts change between runs. Counts land at fixed offsets from the block's first
 * indicator row, and the captions use the same offsets. Totals and percentages are worked out in
 * the grid once the block's institutions are in, and the columns are pasted last.
 */
#include "analysis/exp3/DoctorActions.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "core/main/CareTypeBox.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>

namespace analysis {

// %oplat is either empty or starts with "and", so the text given for %m_cond has to bring the
// "where" itself.
const char* const SQLExpDA = "select %m_sel from sp_docaction(:p_LPU, :p_DB, :p_DE, :p_TS, "
                             ":p_Vid_op) sp\r\n"
                             "%m_cond\r\n"
                             "%oplat\r\n"
                             "%m_grp";

namespace {

// Title, header, 17 captioned indicators and one uncaptioned row for other codes: 1 + 1 + 17 + 1 =
// 20.
constexpr int kBlockRows = 20;

// Any kind outside the four reads as round-the-clock care.
QString careTypeCaption(int careType) {
    return core::CareKindCaption(careType >= 2 && careType <= 4 ? careType : 1);
}

// Row offset of a combined doctor-action code (consultation 1, treatment 2,
// diagnostics 4); other codes count apart, without a share.
int rowOfActionCode(qint64 code) {
    // Rows 10 to 12 hold one action alone, 13 to 15 a pair, 16 all three. Code 5 is 1 + 4,
    // consultation with diagnostics, hence row 14.
    switch (code) {
    case 1:
        return 10;
    case 2:
        return 11;
    case 4:
        return 12;
    case 3:
        return 13;
    case 5:
        return 14;
    case 6:
        return 15;
    case 7:
        return 16;
    default:
        return 17;
    }
}

class DoctorActionsPass {
public:
    DoctorActionsPass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), query_(db, QString::fromUtf8(SQLExpDA)) {
        // The procedure takes one payment source: the first of the list, or 1 when the list is
        // empty. For {2, 6} both the parameter and the opl condition get 2.
        const int payment = options.payments.isEmpty() ? 1 : options.payments.front();
        query_.setParam(QStringLiteral("p_DB"), options.periodStart());
        query_.setParam(QStringLiteral("p_DE"), options.periodEnd());
        query_.setParam(QStringLiteral("p_TS"), options.careType);
        query_.setParam(QStringLiteral("p_Vid_op"), payment);
        query_.setMacro(QStringLiteral("oplat"),
                        options.mtlPaySplit != 0
                            ? QStringLiteral("and opl=") + QString::number(payment)
                            : QString());
    }

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, 1, QString());
        grid_.setRowCount(1);
        // A block's title stands two rows above its first indicator, so starting at 2 puts the
        // first title in grid row 0.
        int row = 2;
        const GroupBoxes& g = options_.groups;
        // The position in this array plus one is the group number that inGroup interprets, so
        // reordering the entries changes which institutions a title covers.
        const std::array<std::pair<bool, QString>, 6> groups{{
            {g.crb, QStringLiteral("ЦРБ, ")},
            {g.talmir, QStringLiteral("г.Тальмир, ")},
            {g.zelvinsk, QStringLiteral("г. Зелвинск, ")},
            {g.regional, QStringLiteral("Областные, ")},
            {g.wholeRegion, QStringLiteral("Вся область, ")},
            {g.departmental, QStringLiteral("Ведомственные, ")},
        }};
        for (int i = 0; i < 6; ++i) {
            if (!groups[i].first) {
                continue;
            }
            block(lpus, i + 1, groups[i].second, row);
            row += kBlockRows;
        }
    }

private:
    static bool inGroup(const Institution& lpu, int group) {
        if (group == 5) {
            return true;
        }
        // Box 5 is the whole region, so the departmental box 6 has to look for stored group 5.
        return lpu.group == (group == 6 ? 5 : group);
    }

    platform::fb::ResultTable pass(const char* sel, const char* cond, const char* grp) {
        // All three texts are set on each call, so an empty grouping clears the "group by" left by
        // the previous run. Callers read the result by position, with tmpPLS in column 0.
        query_.setMacro(QStringLiteral("m_sel"), QString::fromLatin1(sel));
        query_.setMacro(QStringLiteral("m_cond"), QString::fromLatin1(cond));
        query_.setMacro(QStringLiteral("m_grp"), QString::fromLatin1(grp));
        return query_.open();
    }

    void put(int col, int row, qint64 value) {
        // Adding to the cell matters for the row of other codes, where several result rows can
        // land: counts 3 and 4 give 7.
        if (value != 0) {
            grid_.setCell(col, row, QString::number(CellInteger(grid_, col, row) + value));
        }
    }

    void block(const std::vector<Institution>& lpus, int group, const QString& prefix, int r) {
        grid_.setRowCount(grid_.rowCount() + kBlockRows);
        OutHeaderExp3(grid_, r);
        grid_.setCell(0, r - 2,
                      prefix + careTypeCaption(options_.careType) + QStringLiteral(", ") +
                          options_.fromName() + QStringLiteral(" - ") + options_.toName() +
                          QStringLiteral(", ") + QString::number(options_.workYear));
        if (out_.book != nullptr) {
            PasteFilled(*out_.book, grid_, QStringLiteral("A2:A2"), out_.cursor, 0, r - 2, 0, r - 2,
                        'R');
        }
        // Institutions start at column 2, after the number and the caption. The counter moves on
        // after one has been written, so those without sheets leave no gap; after three written
        // ones it is 4, which is also the last column used.
        int counter = 1;
        for (const Institution& lpu : lpus) {
            if (!inGroup(lpu, group)) {
                continue;
            }
            out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
            query_.setParam(QStringLiteral("p_LPU"), lpu.id);
            const platform::fb::ResultTable sheets =
                pass("1 tmpPLS, count(*) CNT", "where RID = 0", "");
            if (sheets.rowCount() == 0 || sheets.integer(0, 1) == 0) {
                out_.yield();
                continue;
            }
            const int col = counter + 1;
            if (grid_.colCount() <= col) {
                grid_.setColCount(col + 1);
            }
            grid_.setCell(col, r - 1, lpu.name);
            put(col, r, sheets.integer(0, 1));
            const platform::fb::ResultTable diseases =
                pass("1 tmpPLS, sum(racc) CNT", "where RID = 0", "");
            if (diseases.rowCount() > 0) {
                put(col, r + 1, diseases.integer(0, 1));
            }
            const platform::fb::ResultTable byCount =
                pass("racc tmpPLS, count(*) CNT", "where RID = 0 and RACC <> 0", "group by racc");
            for (int k = 0; k < byCount.rowCount(); ++k) {
                const qint64 n = byCount.integer(k, 0);
                if (n >= 1 && n <= 3) {
                    put(col, r + 3 + static_cast<int>(n), byCount.integer(k, 1));
                }
            }
            // Offsets 7 to 9 take the sums of rk, rl and rd, while the codes read next split the
            // same RID <> 0 rows by exact combination.
            const platform::fb::ResultTable actions =
                pass("1 tmpPLS, sum(rk) CRK, sum(rl) CRL, sum(rd) CRD", "where RID <> 0", "");
            if (actions.rowCount() > 0) {
                for (int k = 0; k < 3; ++k) {
                    put(col, r + 7 + k, actions.integer(0, 1 + k));
                }
            }
            const platform::fb::ResultTable codes =
                pass("rkld tmpPLS, count(*) CNT", "where RID <> 0", "group by RKLD");
            for (int k = 0; k < codes.rowCount(); ++k) {
                put(col, r + rowOfActionCode(codes.integer(k, 0)), codes.integer(k, 1));
            }
            ++counter;
            out_.yield();
        }
        const int lastCol = counter;
        if (lastCol >= 2) {
            // Rows r + 4 to r + 6 are gathered in r + 3, which then serves with r to fill r + 2.
            // This must precede the percent loops, which write over these counts.
            CalcColC(grid_, r + 5, r + 4, r + 3, 2, lastCol, '+');
            CalcColC(grid_, r + 6, r + 3, r + 3, 2, lastCol, '+');
            CalcColC(grid_, r + 3, r, r + 2, 2, lastCol, '-');
            // Offsets 2 to 6 are taken against the sheets in r, offsets 7 to 16 against the
            // diseases in r + 1. Both bases stay absolute, and r + 17 gets no share.
            for (int k = 2; k <= 6; ++k) {
                CalcColR(grid_, r, r + k, r + k, 2, lastCol, '%', 'C');
            }
            for (int k = 7; k <= 16; ++k) {
                CalcColR(grid_, r + 1, r + k, r + k, 2, lastCol, '%', 'C');
            }
        }
        if (out_.book != nullptr) {
            // The starting row is kept because the pastes below share this cursor; the block's end
            // is then set from it, 19 rows on.
            const int top = out_.cursor.pasteRow;
            PasteEmpty(*out_.book, QStringLiteral("A3:B20"), out_.cursor, 'C');
            for (int col = 2; col <= lastCol; ++col) {
                PasteFilled(*out_.book, grid_, QStringLiteral("C3:C20"), out_.cursor, col, r - 1,
                            col, r + 18, 'C');
            }
            out_.cursor.pasteCol = 1;
            out_.cursor.pasteRow = top + 19;
            PasteEmpty(*out_.book, QStringLiteral("A21:A21"), out_.cursor, 'R');
        }
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    platform::fb::Query query_;
};

} // namespace

void OutHeaderExp3(TextGrid& grid, int row) {
    static const char* const kCaptions[] = {
        "Количество МТЛ (абс.)",
        "Количество сопутствующих заболеваний (абс.)",
        "МТЛ без сопутствующих заболеваний (%)",
        "МТЛ с сопутствующими заболеваниями (%)",
        "МТЛ с 1 сопутствующим заболеванием (%)",
        "МТЛ с 2 сопутствующими заболеваниями (%)",
        "МТЛ с 3 сопутствующими заболеваниями (%)",
        "Консультация (%)",
        "Лечение (%)",
        "Диагностика (%)",
        "Консультация без других кодов врач. действий (%)",
        "Лечение без других кодов врач. действий (%)",
        "Диагностика  без других кодов врач. действий (%)",
        "Консультация + лечение без других кодов врач. действий (%)",
        "Консультация + диагностика без других кодов врач. действий (%)",
        "Лечение + Диагностика без других кодов врач. действий (%)",
        "Консультация + лечение + диагностика (%)"};
    grid.setCell(0, row - 1, QStringLiteral("№ п/п"));
    grid.setCell(1, row - 1, QStringLiteral("Показатель\\Наименование ЛПУ"));
    // A caption's index is the row offset used when counts are written, and the number shown is
    // one higher: offset 10 reads as 11. The bound has to match the number of captions.
    for (int k = 0; k < 17; ++k) {
        grid.setCell(0, row + k, QString::number(k + 1));
        grid.setCell(1, row + k, QString::fromUtf8(kCaptions[k]));
    }
}

void CalcTS12(platform::fb::Database& db, const std::vector<Institution>& lpus,
              const PassOptions& options, PassOutput& out) {
    DoctorActionsPass(db, options, out).run(lpus);
}

} // namespace analysis
