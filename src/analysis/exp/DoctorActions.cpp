/*
 * Builds a table of concomitant diseases and doctor actions for each ticked group, with indicators
 * down the side and a column per institution. The pass reads the counts of all institutions with
 * one query when it is constructed, then run writes the blocks from memory. A figure's index in
 * the array is also its row offset in the block and the place of its caption, so the three must
 * change together. Counts go into the grid first and are then turned into percentages in place,
 * and the workbook is filled from the finished grid.
 */
#include "analysis/exp/DoctorActions.h"
#include "core/data/CodeSets.h"

#include "analysis/grid/GridArithmetic.h"
#include "core/data/CommonU.h"
#include "core/main/CareTypeBox.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <array>
#include <map>

namespace analysis {

namespace {

// The distance between blocks. With figures starting at row r, the title is at r - 2, the heads at
// r - 1 and the figures from r to r + 17, so the next title falls on r + 18.
constexpr int kBlockRows = 20;

// Any kind outside the four reads as round-the-clock care.
QString careTypeCaption(int careType) {
    return core::CareKindCaption(careType >= 2 && careType <= 4 ? careType : 1);
}

// Row offset of a combined doctor-action code (consultation 1, treatment 2,
// diagnostics 4); other codes count apart, without a share.
int rowOfActionCode(qint64 code) {
    // The codes are sums of 1, 2 and 4. Single actions come first, then pairs, then all three, so
    // the rows do not follow the codes: 3 (1 + 2) is in row 13, but 4 is in row 12. Code 0 falls
    // to the default.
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

// What the sheets of one institution show: counts keyed by the grid's row
// offset in a block (0 sheets, 1 concomitant diseases, 4..6 sheets with one
// to three, 7..9 consultation, treatment, diagnostics, 10..17 by code).
using InstitutionFigures = std::array<qint64, kBlockRows>;

// One pass over the period's sheets for every institution at once: the
// sheets grouped by institution and by what each of its three concomitant
// slots holds (null when empty, else its doctor-action code), so that every
// figure of every block folds from a few thousand rows in memory instead of
// a stored-procedure run per institution, figure and group.
const char* const kSheetsByActions =
    "select r.lpu,\r\n"
    " iif(trim(coalesce(m.accomp1, '')) <> '', coalesce(m.accomp_l1, 0), null) c1,\r\n"
    " iif(trim(coalesce(m.accomp2, '')) <> '', coalesce(m.accomp_l2, 0), null) c2,\r\n"
    " iif(trim(coalesce(m.accomp3, '')) <> '', coalesce(m.accomp_l3, 0), null) c3,\r\n"
    " count(*) cnt\r\n"
    "from reports r\r\n"
    "join mtl m on m.repn = r.repn\r\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.date_beg >= :p_DB and r.date_end <= :p_DE\r\n"
              " and r.tip_stac = :p_TS and r.oplat = :p_Vid_op %oplat\r\n"
              "group by 1, 2, 3, 4";

// Turns the grouped rows into figures by institution code. An institution without matching sheets
// gets no entry, and offsets 2 and 3 stay zero because block() derives them in the grid.
std::map<qint64, InstitutionFigures> ReadFigures(platform::fb::Database& db,
                                                 const PassOptions& options) {
    // Only the first chosen payment is used, or 1 when none is chosen.
    const int payment = options.payments.isEmpty() ? 1 : options.payments.front();
    platform::fb::Query query(db, QString::fromUtf8(kSheetsByActions));
    query.setParam(QStringLiteral("p_DB"), options.periodStart());
    query.setParam(QStringLiteral("p_DE"), options.periodEnd());
    query.setParam(QStringLiteral("p_TS"), options.careType);
    query.setParam(QStringLiteral("p_Vid_op"), payment);
    // The register's payment is always tested; with the split on, each sheet must carry the same
    // payment too.
    query.setMacro(QStringLiteral("oplat"),
                   options.mtlPaySplit != 0
                       ? QStringLiteral("and m.oplat=") + QString::number(payment)
                       : QString());
    const platform::fb::ResultTable rows = query.open();
    std::map<qint64, InstitutionFigures> figures;
    for (int k = 0; k < rows.rowCount(); ++k) {
        // An institution has a row for each combination of its three slots, so everything below
        // adds to the entry instead of setting it.
        InstitutionFigures& f = figures[rows.integer(k, 0)];
        const qint64 sheets = rows.integer(k, 4);
        int diseases = 0;
        // The slot number is also the column number of c1 to c3. For 5 sheets with codes 3, 4 and
        // an empty slot, offsets 7, 8, 9, 12 and 13 each grow by 5, the sheets by 5, the diseases
        // by 10 and offset 5 by 5.
        for (int slot = 1; slot <= 3; ++slot) {
            if (rows.isNull(k, slot)) {
                continue;
            }
            ++diseases;
            const qint64 code = rows.integer(k, slot);
            if (code >= 0 && code <= 7) {
                // Each bit of the code counts on its own, so code 3 adds to both consultation and
                // treatment. The shares in these three rows can therefore exceed 100% together.
                f[7] += sheets * (code & 1);
                f[8] += sheets * ((code & 2) != 0 ? 1 : 0);
                f[9] += sheets * ((code & 4) != 0 ? 1 : 0);
            }
            f[rowOfActionCode(code)] += sheets;
        }
        f[0] += sheets;
        f[1] += sheets * diseases;
        if (diseases > 0) {
            // One to three diseases go to offsets 4 to 6; a sheet with none is counted only in
            // offset 0.
            f[3 + diseases] += sheets;
        }
    }
    return figures;
}

// Holds the options and the output by reference, so both must outlive the pass. The query runs in
// the constructor, before run() clears the grid.
class DoctorActionsPass {
public:
    DoctorActionsPass(platform::fb::Database& db, const PassOptions& options, PassOutput& out)
        : options_(options), out_(out), grid_(out.grid), figures_(ReadFigures(db, options)) {}

    void run(const std::vector<Institution>& lpus) {
        ClearGrid(grid_, 0, 1, QString());
        grid_.setRowCount(1);
        // Row 2 leaves rows 0 and 1 for the title and heads of the first block.
        int row = 2;
        for (GroupBox box : TickedGroups(options_.groups, kGroupBlockOrderWithDepartmental)) {
            block(lpus, box, GroupName(box, GroupWording::TalmirClose) + QStringLiteral(", "), row);
            row += kBlockRows;
        }
    }

private:
    // Writes one group's block, r being the row of its first figure. The rows must be added before
    // the captions are written into them.
    void block(const std::vector<Institution>& lpus, GroupBox group, const QString& prefix, int r) {
        grid_.setRowCount(grid_.rowCount() + kBlockRows);
        OutHeaderExp3(grid_, r);
        grid_.setCell(0, r - 2,
                      prefix + careTypeCaption(options_.careType) + QStringLiteral(", ") +
                          options_.fromName() + QStringLiteral(" - ") + options_.toName() +
                          QStringLiteral(", ") + QString::number(options_.workYear));
        if (out_.book != nullptr) {
            MarkBlockAtCursor(*out_.book, out_.cursor);
            PasteFilled(*out_.book, grid_, QStringLiteral("A2:A2"), out_.cursor, 0, r - 2, 0, r - 2,
                        'R');
        }
        // Institutions start in column 2, and only those with sheets take one, so the columns have
        // no gaps. With three found, they fill columns 2 to 4 and the counter ends at 4, the last
        // column used.
        int counter = 1;
        for (const Institution& lpu : lpus) {
            if (!InGroup(lpu, group)) {
                continue;
            }
            out_.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
            const auto found = figures_.find(lpu.id);
            if (found == figures_.end() || found->second[0] == 0) {
                out_.yield();
                continue;
            }
            const int col = counter + 1;
            if (grid_.colCount() <= col) {
                grid_.setColCount(col + 1);
            }
            grid_.setCell(col, r - 1, lpu.name);
            for (int k = 0; k < kBlockRows; ++k) {
                // Zero counts leave the cell empty instead of showing 0.
                if (found->second[k] != 0) {
                    grid_.setCell(col, r + k, QString::number(found->second[k]));
                }
            }
            ++counter;
            out_.yield();
        }
        const int lastCol = counter;
        // When no institution was found the counter is still 1 and there is no column to
        // calculate.
        if (lastCol >= 2) {
            // These three steps need plain counts, so they come before the percentages. With 100
            // sheets, of which 20, 8 and 2 have one, two and three diseases, offset 3 becomes 30
            // and offset 2 becomes 70.
            CalcColC(grid_, r + 5, r + 4, r + 3, 2, lastCol, '+');
            CalcColC(grid_, r + 6, r + 3, r + 3, 2, lastCol, '+');
            CalcColC(grid_, r + 3, r, r + 2, 2, lastCol, '-');
            // Shares of the sheets, each written over its own count. Offsets 0 and 1 stay absolute
            // because they are the bases.
            for (int k = 2; k <= 6; ++k) {
                CalcColR(grid_, r, r + k, r + k, 2, lastCol, '%', 'C');
            }
            // Shares of the diseases, not of the sheets: in the example above the base is 20 + 16
            // + 6 = 42. Offset 17 is left as a count.
            for (int k = 7; k <= 16; ++k) {
                CalcColR(grid_, r + 1, r + k, r + k, 2, lastCol, '%', 'C');
            }
        }
        if (out_.book != nullptr) {
            // Kept because the pastes below work from the cursor, and its place after the block is
            // set from this row.
            const int top = out_.cursor.pasteRow;
            PasteEmpty(*out_.book, QStringLiteral("A3:B20"), out_.cursor, 'C');
            for (int col = 2; col <= lastCol; ++col) {
                PasteFilled(*out_.book, grid_, QStringLiteral("C3:C20"), out_.cursor, col, r - 1,
                            col, r + 18, 'C');
            }
            // Back to the first column and below the 18 template rows of the block, so that the
            // next one starts under it and not beside its last institution.
            out_.cursor.pasteCol = 1;
            out_.cursor.pasteRow = top + 19;
            PasteEmpty(*out_.book, QStringLiteral("A21:A21"), out_.cursor, 'R');
        }
    }

    const PassOptions& options_;
    PassOutput& out_;
    TextGrid& grid_;
    const std::map<qint64, InstitutionFigures> figures_;
};

} // namespace

// Writes the two head cells above row and 17 numbered captions from row down, so row must be at
// least 1. Caption k names offset k of the figures; offset 17 has no caption.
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
