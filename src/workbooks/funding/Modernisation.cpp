/*
 * Fills the modernisation workbooks: figures are read for the run's period and written into a
 * template. Three of the makers use fixed rows: a row function maps an institution id to its
 * block, 0 meaning no place, and the maker writes names and figures, then deletes the blocks of
 * absent institutions, and last reports the codes the book lacks. Deletion has to follow the
 * writing because the row functions know the undeleted layout. The other three makers work for one
 * institution or append rows as they are read.
 */
#include "workbooks/funding/Modernisation.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/CellRoutines.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace workbooks {

// Every group at once: a column pair's figures are the sum of its groups'
// rows, since a sheet counts once for each standard of a group it matches,
// as it did when the pair's groups were chosen with "in". One statement per
// group pair read the year's sheets some fifty times.
const char* const svodM2Groups =
    "select r.lpu, f.mgroup, count(*) cnt, sum(m.kdoms) kdoms, sum(m.mod_ffoms_cost) costff,\n"
    "sum(m.mod_zizad_cost) costtf\n"
    "from reports r\n"
    "join mtl m on m.repn=r.repn\n"
    "join fmes f on m.kod_mes=f.kod\n"
    "where r.date_beg between :pDB and :pDE and r.tip_stac=1 and " SQL_ACCEPTED_REGISTER(
        "r.") "\n"
              "and r.oplat=1 and m.oplat=1 and (m.mod_ffoms_cost>0 or m.mod_zizad_cost>0)\n"
              "and ((f.datefrom<=:pDB and f.dateto>=:pDE) or (f.datefrom<=:pDB and f.dateto is "
              "null))\n"
              "and f.mgroup is not null\n"
              "group by r.lpu, f.mgroup\n"
              "order by r.lpu";
// These three select from procedures whose parameters differ from one to the next, so their makers
// bind the values themselves instead of going through readPeriod, which sets pDB and pDE alone.
const char* const mod_vol = "select * from modern_vol(:lpu, :db, :de)";
const char* const mod2prof = "select * from modern2profile(:lpu, :ts, :pDB, :pDE)";
const char* const new_modern = "select * from new_modern(:ts, :pdb, :pde)";

// Everyone's figures and the children's (_D) of one reading: a group with
// no child has CNT_D 0.
const char* const svodMAges =
    "select r.lpu, r.tip_stac, s.polis, count(*) cnt, sum(m.kdoms) kdoms,\n"
    "sum(m.mod_ffoms_cost) ffoms, sum(m.mod_zizad_cost) zizad,\n"
    "sum(iif(" SQL_CHILD("s.") ", 1, 0)) cnt_d, sum(iif(" SQL_CHILD(
        "s.") ", m.kdoms, 0)) kdoms_d,\n"
              "sum(iif(" SQL_CHILD(
                  "s.") ", m.mod_ffoms_cost, 0)) ffoms_d,\n"
                        "sum(iif(" SQL_CHILD(
                            "s.") ", m.mod_zizad_cost, 0)) zizad_d\n"
                                  "from reports r\n"
                                  "join mtl m on m.repn=r.repn\n"
                                  "join stacion s on s.id_ill=m.id_ill\n"
                                  "where r.date_beg between :pDB and :pDE "
                                  "and " SQL_ACCEPTED_REGISTER(
                                      "r.") "\n"
                                            "and r.oplat=1 and m.oplat=1 and (m.mod_ffoms_cost>0 "
                                            "or m.mod_zizad_cost>0)\n"
                                            "group by r.lpu, r.tip_stac, s.polis\n"
                                            "order by r.lpu, r.tip_stac, s.polis";
// The retraining money with the children's part (_D) beside it.
const char* const mod2perAges =
    "select l.id lpu, l.name, s.polis, sum(m.mod_train_cost) train,\n"
    "sum(m.kdoms) kdoms, sum(iif(" SQL_CHILD(
        "s.") ", 1, 0)) cnt_d,\n"
              "sum(iif(" SQL_CHILD(
                  "s.") ", m.mod_train_cost, 0)) train_d,\n"
                        "sum(iif(" SQL_CHILD(
                            "s.") ", m.kdoms, 0)) kdoms_d\n"
                                  "from reports r\n"
                                  "join lpu l on l.id=r.lpu\n"
                                  "join mtl m on m.repn=r.repn\n"
                                  "join stacion s on s.id_ill=m.id_ill\n"
                                  "where r.date_beg between :pDB and :pDE "
                                  "and " SQL_ACCEPTED_REGISTER(
                                      "r.") "\n"
                                            "and r.oplat=1 and " SQL_LOCAL_ORIGIN(
                                                "r.inogor") " and l.in_trainig=1\n"
                                                            "and m.mod_train_cost>0\n"
                                                            "group by l.id, l.name, s.polis\n"
                                                            "order by l.id, s.polis";

// The registers of the institution codes %codes (which the book lacks) that
// the sheets with fixed rows read: accepted, compulsory insurance, of the
// period, with modernisation money on a sheet; %kind narrows the care kind.
const char* const unplacedModernRegisters =
    "select r.repn, r.lpu from reports r\n"
    "where r.lpu in (%codes) and r.date_beg between :pDB and :pDE and " SQL_ACCEPTED_REGISTER(
        "r.") "\n"
              "and r.oplat=1 %kind and exists (select 1 from mtl m where m.repn=r.repn "
              "and m.oplat=1 and (m.mod_ffoms_cost>0 or m.mod_zizad_cost>0))\n"
              "order by r.repn";

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;
using platform::sheet::Worksheet;

QString sql(const char* text) {
    return QString::fromUtf8(text);
}

// A statement over the run's period (:pDB to :pDE), read whole.
ResultTable readPeriod(GeneratorRun& run, const char* text) {
    Query query(run.db, sql(text));
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    return query.open();
}

// Institutions above this id have no place on the fixed-row sheets.
constexpr int kLastMappedLpu = 78;

// A linear search over id and row pairs; an id that is not listed gives 0, which callers take as
// having no place on the sheet.
int fromTable(int lpu, std::initializer_list<std::pair<int, int>> rows) {
    for (const auto& [id, row] : rows) {
        if (id == lpu) {
            return row;
        }
    }
    return 0;
}

// Money adds as fixed-point currency with four decimals, so that many
// records summed into one cell carry no binary rounding.
double currency(double value) {
    // Four decimals are kept by scaling: 12.34567 becomes 123457 after rounding and returns as
    // 12.3457.
    return std::round(value * 10000.0) / 10000.0;
}

// Adds a value to what the cell holds. An empty cell counts as 0, a number is added to, and a text
// is replaced by the value. The money flag picks rounding to four decimals; without it the result
// is a whole number, as for cases and bed-days.
void accumulate(Worksheet& sheet, int row, int col, double value, bool money) {
    const std::optional<double> held = CellNumber(sheet, row, col);
    if (!held && !CellEmpty(sheet, row, col)) {
        // A text in a money cell: the new value takes its place.
        sheet.cell(row, col).setNumber(money ? currency(value) : std::round(value));
        return;
    }
    const double sum = held.value_or(0) + value;
    sheet.cell(row, col).setNumber(money ? currency(sum) : std::round(sum));
}

// Overwrites instead of adding, and leaves the cell untouched for zero or a negative value, so
// whatever the template has there stays.
void writePositive(Worksheet& sheet, int row, int col, double value) {
    if (value > 0) {
        sheet.cell(row, col).setNumber(value);
    }
}

// The names of the institutions that have a fixed row, for the label column
// of the sheets whose rows are laid out by id; returns the first rows of
// their blocks.
QSet<int> writeInstitutionNames(GeneratorRun& run, Worksheet& sheet, int (*rowOf)(int), int col) {
    const ResultTable lpu = Query(run.db, QStringLiteral("select id, name from lpu")).open();
    // Holds row numbers, not ids: dropAbsentBlocks compares the first row of a block with this
    // set.
    QSet<int> named;
    for (int r = 0; r < lpu.rowCount(); ++r) {
        const int id = static_cast<int>(lpu.integer(r, 0));
        if (id <= 0) {
            continue;
        }
        if (const int row = rowOf(id); row > 0) {
            sheet.cell(row, col).setText(lpu.text(r, 1).trimmed());
            named.insert(row);
        }
    }
    return named;
}

// The institutions of the book: only they have a block on the sheets with
// fixed rows (the others are dropped from the template).
QSet<int> bookIds(GeneratorRun& run) {
    const ResultTable ids = Query(run.db, QStringLiteral("select id from lpu")).open();
    QSet<int> book;
    for (int r = 0; r < ids.rowCount(); ++r) {
        book.insert(static_cast<int>(ids.integer(r, 0)));
    }
    return book;
}

// A sheet with a block per institution of the book has none for a code the
// book lacks: the user is told which registers of such codes the sheet left
// out, so that its totals are not taken for the whole.
void tellUnplaced(GeneratorRun& run, const std::set<int>& codes, const QString& kind) {
    if (codes.empty()) {
        return;
    }
    QStringList list;
    // The set holds each code once and in rising order, so the list pasted into the statement has
    // no repeats.
    for (int code : codes) {
        list << QString::number(code);
    }
    Query query(run.db, sql(unplacedModernRegisters));
    query.setMacro(QStringLiteral("codes"), list.join(u','));
    // kind is a piece of SQL, such as "and r.tip_stac=1", or empty for no narrowing; it has to
    // match what the calling sheet read, or the message would name other registers.
    query.setMacro(QStringLiteral("kind"), kind);
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    const ResultTable rows = query.open();
    QStringList lines{QStringLiteral("Не учтены реестры:")};
    for (int r = 0; r < rows.rowCount(); ++r) {
        lines << core::UnplacedRegisterLine(rows.integer(r, 0), rows.integer(r, 1));
    }
    // The heading is already in the list, so a size above 1 means at least one register was found;
    // otherwise no message appears.
    if (lines.size() > 1) {
        run.talk.tell(lines.join(u'\n'), QStringLiteral("Информация"));
    }
}

// The ids a fixed layout has a block for; none lies beyond this.
constexpr int kLastLaidOutLpu = 200;

// The template lays out a block for every id the fund has ever had; the
// blocks of institutions the year does not have would print as empty
// placeholders, so they leave the sheet. Run after every figure is written:
// the rows of the blocks below move up.
void dropAbsentBlocks(Worksheet& sheet, int (*rowOf)(int), int blockRows, const QSet<int>& named) {
    std::vector<int> absent;
    // The ids are walked, but what counts is the row: a block is absent when its first row was not
    // named by writeInstitutionNames.
    for (int id = 1; id <= kLastLaidOutLpu; ++id) {
        if (const int row = rowOf(id); row > 0 && !named.contains(row)) {
            absent.push_back(row);
        }
    }
    // Blocks are deleted from the bottom up, since a deletion moves the rows below it. With
    // six-row blocks at 13 and 25, removing 25 first leaves 13 where it is; the other order would
    // move 25 to 19 and delete the wrong rows.
    std::sort(absent.begin(), absent.end(), std::greater<>());
    for (const int row : absent) {
        sheet.deleteRows(row, blockRows);
    }
}

QString careTypeCaption(int item) {
    return core::careKindShortCaption(item + 1);
}

QString polisOf(const ResultTable& rows, int r, int col) {
    return rows.isNull(r, col) ? QString() : rows.text(r, col).trimmed();
}

// A total row summing the `count` rows above it; with no row above it holds
// zeros instead of a sum over itself.
void writeSumRow(Worksheet& sheet, int row, int firstCol, int lastCol, int count) {
    if (count <= 0) {
        for (int c = firstCol; c <= lastCol; ++c) {
            sheet.cell(row, c).setNumber(0);
        }
        return;
    }
    // The same relative formula in every cell, each keeping the number
    // format of its column.
    sheet.range(row, firstCol, row, lastCol)
        .setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(count));
}

} // namespace

QString ModernPeriodTitle(const GeneratorRun& run) {
    return QStringLiteral("За период: ") + run.options.fromText + QStringLiteral(" - ") +
           run.options.toText + u' ' + QString::number(run.workYear) + QStringLiteral(". ");
}

// Rows of an institution's block: six on the summary (all ages and
// children, each federal, territorial and in all), two on the second one
// and on the disease groups (a pair's row and its second group's).
constexpr int kSvodBlockRows = 6;
constexpr int kSvod2BlockRows = 2;
constexpr int kGroupsBlockRows = 2;

// First row of an institution's block on the summary. Ids 1 to 30 follow the formula, so 1 gives 7
// and 30 gives 181; the listed ids continue in steps of six from 187, closing up the gaps in the
// numbering. An id outside both gives 0.
int ModernSvodRow(int lpu) {
    if (lpu >= 1 && lpu <= 30) {
        return 6 * lpu + 1;
    }
    return fromTable(lpu, {{33, 187},
                           {34, 193},
                           {35, 199},
                           {36, 205},
                           {37, 211},
                           {38, 217},
                           {40, 223},
                           {41, 229},
                           {42, 235},
                           {50, 241},
                           {51, 247},
                           {53, 253},
                           {55, 259},
                           {69, 265},
                           {70, 271},
                           {75, 277},
                           {76, 283},
                           {78, 289}});
}

// The same scheme with two-row blocks: 1 gives 7, 26 gives 57, and the table goes on from 59 with
// id 28. An id such as 27 has no block and gives 0.
int ModernGroupsRow(int lpu) {
    if (lpu >= 1 && lpu <= 26) {
        return 2 * lpu + 5;
    }
    return fromTable(lpu, {{28, 59},
                           {29, 61},
                           {33, 63},
                           {34, 65},
                           {51, 67},
                           {53, 69},
                           {69, 71},
                           {70, 73},
                           {75, 75},
                           {76, 77},
                           {78, 79}});
}

// Two-row blocks again, starting at row 6. The table is not in id order: 55 takes row 66, 33 takes
// row 70 and 31 takes row 108. A higher id can therefore stand above a lower one, which is why
// dropAbsentBlocks sorts rows and not ids.
int ModernSvod2Row(int lpu) {
    if (lpu >= 1 && lpu <= 30) {
        return 2 * lpu + 4;
    }
    return fromTable(lpu, {{55, 66},  {70, 68},  {33, 70},  {34, 72},  {35, 74},  {36, 76},
                           {37, 78},  {38, 80},  {40, 82},  {41, 84},  {42, 86},  {43, 88},
                           {44, 90},  {75, 92},  {50, 94},  {51, 96},  {52, 98},  {53, 100},
                           {76, 102}, {69, 104}, {78, 106}, {31, 108}, {48, 110}, {85, 112}});
}

// First of three columns (cases, bed-days, money) for a care type and an insurer. A care type
// starts 15 columns after the one before it, and the four insurer slots here use 12 of them. Care
// type 2 with slot 2 gives 19 + 3 * 2 = 25. Another care type gives 0, and that check also keeps
// the array index in range.
int ModernSvodColumn(int careType, const QString& polis) {
    static const int firstOfCare[] = {4, 19, 34, 49};
    if (careType < 1 || careType > 4) {
        return 0;
    }
    // The second insurer's columns come first; any other insurer's last.
    const int insurer = core::byRegionalInsurer(polis, {1, 0, 2}, 3);
    return firstOfCare[careType - 1] + 3 * insurer;
}

// First of the four columns of a disease group: cases, bed-days, federal and territorial money.
// Both groups of a pair give the same column, because they differ by row. The stretches of four
// columns starting at 19, 35, 51 and 63 belong to no group, so the columns do not follow one plain
// formula.
int ModernGroupColumn(int group) {
    switch (group) {
    case 1:
    case 2:
        return 3;
    case 3:
    case 4:
        return 7;
    case 5:
    case 6:
        return 11;
    case 36:
    case 37:
        return 15;
    case 7:
    case 8:
        return 23;
    case 38:
    case 39:
        return 27;
    case 9:
    case 10:
        return 31;
    case 11:
    case 12:
        return 39;
    case 13:
    case 14:
        return 43;
    case 15:
    case 16:
        return 47;
    case 40:
    case 41:
        return 55;
    case 42:
    case 43:
        return 59;
    case 17:
    case 18:
        return 67;
    case 34:
    case 35:
        return 131;
    default:
        break;
    }
    // Single groups stand side by side, four columns apart: group 19 gives 71, 20 gives 75 and 33
    // gives 127, just before the pair at 131.
    if (group >= 19 && group <= 33) {
        return 71 + 4 * (group - 19);
    }
    return 0;
}

// In a pair the upper row of the block shows both groups together and the lower row the second
// group alone. A second member of 0 means there is no lower row to fill. Both members must map to
// the same column in ModernGroupColumn, or the two rows would stand under different headings.
const std::vector<std::pair<int, int>>& ModernGroupPairs() {
    static const std::vector<std::pair<int, int>> pairs = {
        {2, 1},   {4, 3},   {6, 5},   {37, 36}, {8, 7},   {39, 38}, {10, 9}, {12, 11},
        {14, 13}, {16, 15}, {41, 40}, {43, 42}, {18, 17}, {19, 19}, {20, 0}, {21, 0},
        {22, 0},  {23, 0},  {24, 0},  {25, 0},  {26, 0},  {27, 0},  {28, 0}, {29, 0},
        {30, 0},  {31, 0},  {32, 0},  {33, 0},  {35, 34}};
    return pairs;
}

// Empties cells that hold a plain zero, so the sheet shows blanks there. Formulas are kept
// whatever their result, and so are texts that do not parse as a number. The bounds are inclusive.
// Without a progress object the walk reports nothing.
void ClearZeroCells(Worksheet& sheet, int row1, int col1, int row2, int col2,
                    const GeneratorRun* progress) {
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const platform::sheet::Range cell = sheet.cell(r, c);
            if (cell.hasFormula()) {
                continue;
            }
            const QString text = cell.text().trimmed();
            if (text.isEmpty()) {
                continue;
            }
            bool ok = false;
            const double value = text.toDouble(&ok);
            if (ok && value == 0) {
                cell.setText(QString());
            }
        }
        if (progress != nullptr) {
            progress->step(r - row1 + 1, row2 - row1 + 1);
        }
    }
    if (progress != nullptr) {
        progress->step(0, 0);
    }
}

// Builds the summary by care type and insurer. One reading serves two passes, first everyone and
// then the children; the names come before them and the clean-up after, since writing and clearing
// both use the rows of the full template.
std::unique_ptr<platform::sheet::Workbook> MakeModernSvod(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t50.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(2, 1).setText(ModernPeriodTitle(run));
    const QSet<int> named = writeInstitutionNames(run, sheet, ModernSvodRow, 2);
    const QSet<int> inBook = bookIds(run);
    std::set<int> unplaced;

    const ResultTable rows = readPeriod(run, svodMAges);
    const int lpu = rows.requireColumn(QStringLiteral("LPU"));
    const int tip = rows.requireColumn(QStringLiteral("TIP_STAC"));
    const int polis = rows.requireColumn(QStringLiteral("POLIS"));
    for (const bool children : {false, true}) {
        // Everyone, then the children into the rows below.
        const QString suffix = children ? QStringLiteral("_D") : QString();
        const int cnt = rows.requireColumn(QStringLiteral("CNT") + suffix);
        const int kdoms = rows.requireColumn(QStringLiteral("KDOMS") + suffix);
        const int ffoms = rows.requireColumn(QStringLiteral("FFOMS") + suffix);
        const int zizad = rows.requireColumn(QStringLiteral("ZIZAD") + suffix);
        run.step(0, rows.rowCount());
        run.yield();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int id = static_cast<int>(rows.integer(r, lpu));
            if (!inBook.contains(id)) {
                unplaced.insert(id);
            }
            // base is 0, and the row is passed over, for an id above the last mapped one, one
            // outside the book or one without a block.
            const int base = id <= kLastMappedLpu && inBook.contains(id) ? ModernSvodRow(id) : 0;
            const int col =
                ModernSvodColumn(static_cast<int>(rows.integer(r, tip)), polisOf(rows, r, polis));
            // A group without children has no row of theirs.
            if (base > 0 && col > 0 && rows.number(r, cnt) > 0) {
                // Within a block, rows 0 and 1 are everyone's federal and territorial figures and
                // rows 2 and 3 the children's. Institution 3 starts at row 19, so its children go
                // to rows 21 and 22.
                const int row = base + (children ? 2 : 0);
                // Several policy values can share the last insurer slot, so the figures are added
                // to the cell; setting them would keep the last value alone.
                accumulate(sheet, row, col, rows.number(r, cnt), false);
                accumulate(sheet, row, col + 1, rows.number(r, kdoms), false);
                accumulate(sheet, row, col + 2, rows.number(r, ffoms), true);
                if (rows.number(r, zizad) > 0) {
                    accumulate(sheet, row + 1, col, rows.number(r, cnt), false);
                    accumulate(sheet, row + 1, col + 1, rows.number(r, kdoms), false);
                    accumulate(sheet, row + 1, col + 2, rows.number(r, zizad), true);
                }
            }
            run.step(r + 1, rows.rowCount());
            if (r % 200 == 0) {
                run.yield();
            }
        }
        run.step(0, 0);
    }
    // Done before dropAbsentBlocks, while rows 7 to 303 are still those of the template.
    ClearZeroCells(sheet, 7, 4, 303, 78, &run);
    dropAbsentBlocks(sheet, ModernSvodRow, kSvodBlockRows, named);
    tellUnplaced(run, unplaced, QString());
    return book;
}

// Builds the sheet of disease groups. The result is read once, and pass goes through it again for
// each block row of a pair, picking the groups it needs and writing one line per institution.
std::unique_ptr<platform::sheet::Workbook> MakeModernGroups(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t51.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(2, 1).setText(ModernPeriodTitle(run));
    const QSet<int> named = writeInstitutionNames(run, sheet, ModernGroupsRow, 2);
    const QSet<int> inBook = bookIds(run);
    std::set<int> unplaced;

    const ResultTable rows = readPeriod(run, svodM2Groups);
    const int lpuColumn = rows.requireColumn(QStringLiteral("LPU"));
    const int groupColumn = rows.requireColumn(QStringLiteral("MGROUP"));
    const int fields[] = {
        rows.requireColumn(QStringLiteral("CNT")), rows.requireColumn(QStringLiteral("KDOMS")),
        rows.requireColumn(QStringLiteral("COSTFF")), rows.requireColumn(QStringLiteral("COSTTF"))};
    // The institutions with sheets of the groups, in the order read; the
    // figures are summed in whole units and cents.
    auto pass = [&](std::initializer_list<int> groups, int col, int rowOffset) {
        if (col == 0) {
            return;
        }
        // Keyed by institution, so the rows of two groups fall into one entry. The sums are kept
        // as integers, cases and bed-days in whole units and money times 100, so adding them
        // brings no further rounding.
        std::map<int, std::array<qint64, 4>> sums;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int group = static_cast<int>(rows.integer(r, groupColumn));
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
                continue;
            }
            std::array<qint64, 4>& sum = sums[static_cast<int>(rows.integer(r, lpuColumn))];
            for (int f = 0; f < 4; ++f) {
                // For fields 0 and 1 the factor is 1, for money 100: 12.34 is added as 1234, and
                // two such rows give 2468, written back as 24.68.
                sum[f] += std::llround(rows.number(r, fields[f]) * (f < 2 ? 1 : 100));
            }
        }
        for (const auto& [id, sum] : sums) {
            if (!inBook.contains(id)) {
                unplaced.insert(id);
                continue;
            }
            const int row = id <= kLastMappedLpu ? ModernGroupsRow(id) : 0;
            if (row == 0) {
                continue;
            }
            for (int f = 0; f < 4; ++f) {
                sheet.cell(row + rowOffset, col + f)
                    .setNumber(static_cast<double>(sum[f]) / (f < 2 ? 1 : 100));
            }
        }
    };
    const auto& pairs = ModernGroupPairs();
    for (size_t p = 0; p < pairs.size(); ++p) {
        // For {2, 1} and institution 1, groups 2 and 1 together go to row 7, columns 3 to 6, and
        // group 1 alone to row 8. For {20, 0} just row 7 is written, from column 75. For {19, 19}
        // both rows get the same figures.
        const auto [first, second] = pairs[p];
        // A pair of one group twice, (19, 19), is that group once.
        if (second > 0 && second != first) {
            pass({first, second}, ModernGroupColumn(first), 0);
        } else {
            pass({first}, ModernGroupColumn(first), 0);
        }
        if (second > 0) {
            pass({second}, ModernGroupColumn(second), 1);
        }
        run.step(static_cast<int>(p + 1), static_cast<int>(pairs.size()));
        run.yield();
    }
    run.step(0, 0);
    ClearZeroCells(sheet, 7, 3, 102, 142);
    dropAbsentBlocks(sheet, ModernGroupsRow, kGroupsBlockRows, named);
    // The disease groups read round-the-clock care alone.
    tellUnplaced(run, unplaced, QStringLiteral("and r.tip_stac=1"));
    return book;
}

// Shows one institution's months side by side: rows stand for the care type, column pairs for the
// month. Cells the procedure returns nothing for keep what the template has.
std::unique_ptr<platform::sheet::Workbook> MakeModernVolumes(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t52.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(2, 1).setText(ModernPeriodTitle(run));
    sheet.cell(4, 1).setText(run.lpuName.trimmed());

    Query query(run.db, sql(mod_vol));
    query.setParam(QStringLiteral("lpu"), run.lpuId);
    query.setParam(QStringLiteral("db"), run.context.periodStart);
    query.setParam(QStringLiteral("de"), run.context.periodEnd);
    const ResultTable rows = query.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int month = static_cast<int>(rows.integer(r, QStringLiteral("MON")));
        const int ts = static_cast<int>(rows.integer(r, QStringLiteral("TS")));
        // Round-the-clock care, ts 1, owns four rows, 9 to 12; the others own two each, so 4 takes
        // 13 and 14, 2 takes 15 and 16, and 3 takes 17 and 18.
        static const QHash<int, int> baseRow = {{1, 9}, {4, 13}, {2, 15}, {3, 17}};
        // Another kind of care or a month outside the year has no place.
        if (!baseRow.contains(ts) || month < 1 || month > 12) {
            continue;
        }
        // Two columns for a month, bed-days and money: January is 3 and 4, December 25 and 26.
        const int col = 2 * month + 1;
        const int b = baseRow.value(ts);
        const double kd = rows.number(r, QStringLiteral("KD"));
        const double kdChild = rows.number(r, QStringLiteral("KD_CHILD"));
        writePositive(sheet, b, col, kd);
        writePositive(sheet, b, col + 1, rows.number(r, QStringLiteral("COST_FF")));
        writePositive(sheet, b + 1, col, kdChild);
        writePositive(sheet, b + 1, col + 1, rows.number(r, QStringLiteral("COST_FF_CHILD")));
        // Territorial money has rows for this care type alone, and they repeat the bed-days beside
        // it. For types 4 and 2, b + 2 is already the next type's row.
        if (ts == 1) {
            writePositive(sheet, b + 2, col, kd);
            writePositive(sheet, b + 2, col + 1, rows.number(r, QStringLiteral("COST_TF")));
            writePositive(sheet, b + 3, col, kdChild);
            writePositive(sheet, b + 3, col + 1, rows.number(r, QStringLiteral("COST_TF_CHILD")));
        }
        run.yield();
    }
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeModernProfiles(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t53.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(4, 2).setText(run.lpuName.trimmed());
    // The caption comes from rgTS and the statement's ts from analysisCareType; the two have to
    // stand for the same care kind, or the heading would not fit the figures.
    sheet.cell(5, 2).setText(careTypeCaption(run.options.rgTS));
    sheet.cell(6, 2).setText(ModernPeriodTitle(run));

    Query query(run.db, sql(mod2prof));
    query.setParam(QStringLiteral("lpu"), run.lpuId);
    query.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    const ResultTable rows = query.open();
    const int name = rows.requireColumn(QStringLiteral("PRF_NAME"));
    // The first list is written even when zero, into columns 2 to 6; the second fills columns 7 to
    // 15 where the value is positive. The order of the names is the order of the columns.
    const char* const always[] = {"CNT", "KDOMS", "MOD_KD", "COSTALL", "COST_TP"};
    const char* const money[] = {"FF_ALL", "FF_VZR",  "FF_DET",  "TF_ALL", "TF_VZR",
                                 "TF_DET", "PER_ALL", "PER_VZR", "PER_DET"};
    // After the loop, row is the first free line, which becomes the total: three profiles take
    // rows 11 to 13 and the total takes 14. With no profiles the total itself stands in row 11.
    int row = 11;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        sheet.cell(row, 1).setText(rows.text(r, name).trimmed());
        for (int f = 0; f < 5; ++f) {
            sheet.cell(row, 2 + f).setNumber(rows.number(r, QString::fromLatin1(always[f])));
        }
        for (int f = 0; f < 9; ++f) {
            writePositive(sheet, row, 7 + f, rows.number(r, QString::fromLatin1(money[f])));
        }
        run.yield();
    }
    sheet.range(row, 1, row, 15).setBold(true);
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    writeSumRow(sheet, row, 2, 15, rows.rowCount());
    core::FrameRange(sheet, QStringLiteral("A11"), QStringLiteral("O%1").arg(row));
    return book;
}

// Lists institutions one under another as they are read, so no row table or block removal is
// involved.
std::unique_ptr<platform::sheet::Workbook> MakeModernRetraining(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t54.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(2, 1).setText(ModernPeriodTitle(run));

    // Bed-days and money of the three insurers: all ages from column 2,
    // children two columns further.
    auto insurerColumn = [](const QString& polis) {
        return core::byRegionalInsurer(polis, {2, 6, 10}, 0);
    };
    const ResultTable rows = readPeriod(run, mod2perAges);
    const int polis = rows.requireColumn(QStringLiteral("POLIS"));
    int row = 6;
    qint64 previous = -1;
    int count = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 lpu = rows.integer(r, QStringLiteral("LPU"));
        // The statement orders by l.id, so rows of one institution are adjacent and a changed id
        // opens a new line; the first lands in row 7 because row is advanced before writing.
        if (lpu != previous) {
            ++row;
            sheet.cell(row, 1).setText(rows.text(r, QStringLiteral("NAME")).trimmed());
            previous = lpu;
            ++count;
            // Columns 14 to 17 add up the three insurers: 14 is the sum of 2, 6 and 10, and 17
            // that of 5, 9 and 13.
            sheet.range(row, 14, row, 17).setFormulaR1C1(QStringLiteral("=RC[-12]+RC[-8]+RC[-4]"));
        }
        if (const int col = insurerColumn(polisOf(rows, r, polis)); col > 0) {
            sheet.cell(row, col).setNumber(rows.number(r, QStringLiteral("KDOMS")));
            sheet.cell(row, col + 1).setNumber(rows.number(r, QStringLiteral("TRAIN")));
            // Without children the two cells stay as the template has them instead of showing
            // zeros.
            if (rows.number(r, QStringLiteral("CNT_D")) > 0) {
                sheet.cell(row, col + 2).setNumber(rows.number(r, QStringLiteral("KDOMS_D")));
                sheet.cell(row, col + 3).setNumber(rows.number(r, QStringLiteral("TRAIN_D")));
            }
        }
        run.yield();
    }
    ++row;
    sheet.cell(row, 1).setText(QStringLiteral("ИТОГО"));
    sheet.range(row, 1, row, 17).setBold(true);
    writeSumRow(sheet, row, 2, 17, count);
    core::FrameRange(sheet, QStringLiteral("A7"), QStringLiteral("Q%1").arg(row));
    return book;
}

// Fills two sheets of one book, round-the-clock care on the first and the three day-care types on
// the second. Both use the same row layout, so one set of named rows serves the removal of absent
// blocks on both, after the last figures are in.
std::unique_ptr<platform::sheet::Workbook> MakeModernSvod2(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t55.xlt"));
    const QString title =
        QStringLiteral("Предъявлено счетов по дополнительному тарифу в рамках реализации "
                       "программы модернизации здравоохранения Тальмирской области за ") +
        run.options.fromText + QStringLiteral(" - ") + run.options.toText;
    Worksheet& smp = book->sheet(QStringLiteral("СМП"));
    Worksheet& szp = book->sheet(QStringLiteral("СЗП"));
    Query query(run.db, sql(new_modern));
    const QSet<int> inBook = bookIds(run);
    std::set<int> unplaced;

    static const char* const groups[] = {"KORVA", "TRQ", "WQMN", "INGOR"};
    auto fill = [&](Worksheet& sheet, int ts) {
        query.setParam(QStringLiteral("ts"), ts);
        query.setParam(QStringLiteral("pdb"), run.context.periodStart);
        query.setParam(QStringLiteral("pde"), run.context.periodEnd);
        const ResultTable rows = query.open();
        const int lpu = rows.requireColumn(QStringLiteral("LPU"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int id = static_cast<int>(rows.integer(r, lpu));
            if (!inBook.contains(id)) {
                unplaced.insert(id);
                continue;
            }
            // This layout has ids above 78, such as 85 in row 112, so kLastMappedLpu is not
            // applied here.
            const int row = ModernSvod2Row(id);
            if (row == 0) {
                continue;
            }
            for (int g = 0; g < 4; ++g) {
                const QString prefix = QString::fromLatin1(groups[g]);
                // Round-the-clock care: bed-days, federal and territorial
                // money per group; day care: bed-days and federal money.
                const QStringList fields =
                    ts == 1 ? QStringList{prefix + "_KD", prefix + "_FF", prefix + "_TF"}
                            : QStringList{prefix + "_KD", prefix + "_FF"};
                // First column of group g. Type 1 steps by 4 from column 2, using three of the
                // four; day care steps by 2, from column 2 for type 4, 12 for type 2 and 22 for
                // type 3. Group 1 of type 3 thus starts at 24.
                const int base = ts == 1 ? 2 + 4 * g : (ts == 2 ? 12 : ts == 3 ? 22 : 2) + 2 * g;
                for (int f = 0; f < fields.size(); ++f) {
                    // The upper row of the block takes everyone, the lower one the children's
                    // field of the same name with _D.
                    writePositive(sheet, row, base + f, rows.number(r, fields[f]));
                    writePositive(sheet, row + 1, base + f, rows.number(r, fields[f] + "_D"));
                }
            }
            run.yield();
        }
    };

    book->activate(smp);
    const QSet<int> named = writeInstitutionNames(run, smp, ModernSvod2Row, 1);
    smp.cell(2, 1).setText(title + QStringLiteral(", стационарная медицинская помощь"));
    fill(smp, 1);
    run.step(1, 4);
    book->activate(szp);
    writeInstitutionNames(run, szp, ModernSvod2Row, 1);
    szp.cell(2, 1).setText(title +
                           QStringLiteral(", помощь в условиях дневных стационаров всех типов"));
    for (int ts = 2; ts <= 4; ++ts) {
        fill(szp, ts);
        run.step(ts, 4);
    }
    for (Worksheet* sheet : {&smp, &szp}) {
        dropAbsentBlocks(*sheet, ModernSvod2Row, kSvod2BlockRows, named);
    }
    book->activate(smp);
    run.step(0, 0);
    tellUnplaced(run, unplaced, QStringLiteral("and r.tip_stac in (1, 2, 3, 4)"));
    return book;
}

} // namespace workbooks
