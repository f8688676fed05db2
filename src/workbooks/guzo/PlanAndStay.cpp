/*
 * Fills two templates with bed-day figures by bed profile, taking insurance (source 1) and budget
 * (source 2) in turn. The plan workbook stacks three blocks on one sheet: each source with its
 * plan, bed-days and percentages, then both together. A block's plan rows are written first,
 * because the bed-days are matched to them by profile name, and its totals last. The position of
 * each block follows from the row where the one above ended. The average-stay workbook instead
 * keeps one list, with the sources side by side.
 */
#include "workbooks/guzo/PlanAndStay.h"
#include "core/data/CodeSets.h"

#include "workbooks/guzo/AcceptedRegisters.h"
#include "workbooks/kit/CellRoutines.h"

#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <cmath>

namespace workbooks {

// WritePlanRows reads the columns by position: the name at 1 and the three level figures at 2 to
// 4, so their order must stay.
const char* const PLANSQL =
    "select p.profile, pr.name, p.ry, p.gy, p.ky, "
    "coalesce(p.ry, 0) + coalesce(p.gy, 0) + coalesce(p.ky, 0) as mz "
    "from planindex p left join profil pr on pr.tip_prof = p.profile "
    "where p.lpu = :lpu and p.oplat = :opl and p.ts = :ts order by p.profile";

// One row per profile and level code within a register. AddSheetLines reads the columns by
// position.
const char* const selKD =
    "select m.pr_oms, m.urmes, pr.name, sum(m.kdguzo) as kd, sum(m.kdoms) as kdoms, "
    "sum(m.intensiv) as kdint from mtl m left join profil pr on pr.tip_prof = m.pr_oms "
    "where m.repn = :repn and m.oplat = :opl and m.urmes <> 0 "
    "group by m.pr_oms, m.urmes, pr.name order by m.pr_oms";

const char* const AvgStac = "select m.pr_oms, pr.name, sum(m.kdfmtl) as sumkd, count(*) as cnt, "
                            "sum(m.kdfmtl) / count(*) as avrg "
                            "from reports r join mtl m on m.repn = r.repn "
                            "left join profil pr on pr.tip_prof = m.pr_oms "
                            "where r.lpu = :lpu and r.tip_stac = :ts and " SQL_ACCEPTED_REGISTER(
                                "r.") " "
                                      "and r.date_beg between :p_DB and :p_DE and m.oplat = :opl "
                                      "group by m.pr_oms, pr.name order by m.pr_oms";

double PlanForPeriod(double yearly, int months) {
    // Under the default rounding mode a yearly 30 for one month is 2.5 and gives 2, while 42 is
    // 3.5 and gives 4.
    return std::nearbyint(yearly * months / 12.0);
}

namespace {

using platform::sheet::Worksheet;

QString periodTitle(const GeneratorRun& run) {
    return run.lpuName.trimmed() + QStringLiteral(" за ") + run.options.fromText +
           QStringLiteral(" - ") + run.options.toText + u' ' + QString::number(run.workYear);
}

// The plan rows of one payment source from `row` on, numbered from 1.
void WritePlanRows(Worksheet& sheet, const GeneratorRun& run, int paymentSource, int& row) {
    platform::fb::Query plan(run.db, QString::fromLatin1(PLANSQL));
    plan.setParam(QStringLiteral("lpu"), run.lpuId);
    plan.setParam(QStringLiteral("opl"), paymentSource);
    plan.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    const platform::fb::ResultTable rows = plan.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        sheet.cell(row, 1).setNumber(r + 1);
        sheet.cell(row, 2).setText(rows.text(r, 1).trimmed());
        // The total adds the rounded shares, so column 6 agrees with columns 3 to 5. Three levels
        // of 30 a year give 2 + 2 + 2 = 6 for one month, where rounding the whole 7.5 would give
        // 8.
        double total = 0;
        for (int level = 0; level < 3; ++level) {
            const double share = PlanForPeriod(rows.number(r, 2 + level), run.context.periodMonths);
            if (share != 0) {
                sheet.cell(row, 3 + level).setNumber(share);
            }
            total += share;
        }
        if (total != 0) {
            sheet.cell(row, 6).setNumber(total);
        }
        // On return row is the first free row below the block, which the later steps take as its
        // end.
        ++row;
    }
}

// Adds the bed-days of the registers' sheets of one source to the rows of
// their profiles; `append`: a profile without a row gets one.
void AddSheetLines(Worksheet& sheet, const GeneratorRun& run,
                   const std::vector<FoundRegister>& registers, int paymentSource, int start,
                   int& row, bool append) {
    platform::fb::Query lines(run.db, QString::fromLatin1(selKD));
    // The list must not be empty. All its registers belong to one institution, so the first one's
    // letter serves for all.
    const QString urov = registers.front().urov;
    for (const FoundRegister& reg : registers) {
        lines.setParam(QStringLiteral("repn"), reg.repn);
        lines.setParam(QStringLiteral("opl"), paymentSource);
        const platform::fb::ResultTable rows = lines.open();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString name = rows.text(r, 2).trimmed();
            int at = FindRowByText(sheet, name, 2, start, row);
            if (at == 0) {
                if (!append) {
                    continue;
                }
                at = row;
                // An appended profile continues the numbering of the row above, or starts at 1 in
                // an empty block.
                const double above = row > start ? CellValue(sheet, row - 1, 1) : 0;
                sheet.cell(at, 1).setNumber(above + 1);
                sheet.cell(at, 2).setText(name);
                ++row;
            }
            const int slot = LevelSlot(static_cast<int>(rows.integer(r, 1)), urov);
            if (slot < 0) {
                continue;
            }
            // Figures are added, not set, since several registers can hold the same profile and
            // level. Level code 4 has slot 1 and goes to columns 8 and 13.
            AddToCell(sheet, at, 7 + slot, rows.number(r, 3));
            // The sum is null when no line of the group has a value; the cell is then left as it
            // is.
            if (!rows.isNull(r, 4)) {
                AddToCell(sheet, at, 12 + slot, rows.number(r, 4));
            }
        }
        run.yield();
    }
}

// The sums in columns 10 and 15 come first because the percentages of the plan in column 6 are
// worked out from them.
void RowTotals(Worksheet& sheet, int row) {
    SumRowCells(sheet, row, 10, {7, 8, 9});
    SumRowCells(sheet, row, 15, {12, 13, 14});
    PercentOfCells(sheet, row, 10, row, 6, row, 11);
    PercentOfCells(sheet, row, 15, row, 6, row, 16);
}

// Here row is one past the last row of the block. An empty block gets no frame, as its end would
// lie above its start.
void BlockTotals(platform::sheet::Workbook& book, Worksheet& sheet, int start, int row) {
    for (int r = start; r < row; ++r) {
        RowTotals(sheet, r);
    }
    if (row > start) {
        core::FrameCells(book, start, 1, row - 1, 16);
    }
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakePlanKD(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GUZO\\G1.xlt"));
    // The run's payment mode chooses the registers once for the whole workbook; the blocks then
    // pick lines from them by the lines' own source.
    const std::vector<FoundRegister> registers = FindAcceptedRegisters(run, run.payMode);
    if (registers.empty()) {
        run.talk.tell(QString::fromUtf8(kNoRegisters), QStringLiteral("Внимание"));
        return nullptr;
    }
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A3")).setText(periodTitle(run));

    // Compulsory insurance: only profiles with a plan row.
    int start = 7;
    int row = 7;
    WritePlanRows(sheet, run, 1, row);
    AddSheetLines(sheet, run, registers, 1, start, row, false);
    BlockTotals(*book, sheet, start, row);
    // With four plan rows, block 1 fills rows 7 to 10 and row, end1 and count1 become 11, 11 and
    // 4. The budget heads then take rows 13 to 15 and its lines start at 16.
    const int end1 = row;
    int count1 = row - start;

    // Budget: profiles without a plan row are appended. Each block prints
    // under heads of its own.
    sheet.setBlockStart(row + 2);
    CopyRangeTo(sheet, QStringLiteral("A4:P6"), row + 2, 1);
    sheet.cell(row + 2, 3).setText(QStringLiteral("Бюджет"));
    start = row + 5;
    row = row + 5;
    WritePlanRows(sheet, run, 2, row);
    AddSheetLines(sheet, run, registers, 2, start, row, true);
    BlockTotals(*book, sheet, start, row);

    // Both sources: block 1 again with the budget rows added in.
    sheet.setBlockStart(row + 2);
    // Block 1 must already have its totals, since they are copied with it. Block 2 must be
    // complete too, because its appended rows decide where this block begins.
    CopyRangeTo(sheet, QStringLiteral("A4:P%1").arg(end1), row + 2, 1);
    sheet.cell(row + 2, 3).setText(QStringLiteral("ОМС+Бюджет"));
    const int first3 = row + 5;
    // The last row copied from block 1. If row is 19 and count1 is 4, the copied lines stand in
    // rows 24 to 27.
    const int last3 = row + 4 + count1;
    // Columns 11 and 16 hold percentages, which cannot be added; they are left out here and worked
    // out again from the sums.
    std::vector<int> summed = ColumnSpan(3, 10);
    for (int c = 12; c <= 15; ++c) {
        summed.push_back(c);
    }
    for (int b = start; b < row; ++b) {
        const QString name = sheet.cell(b, 2).text();
        const int i = FindRowByText(sheet, name, 2, first3, last3);
        if (i != 0) {
            // Row i is both a source and the target, so the budget figures are added to those
            // copied from block 1.
            SumColumnCells(sheet, i, summed, {b, i});
            PercentOfCells(sheet, i, 10, i, 6, i, 11);
            PercentOfCells(sheet, i, 15, i, 6, i, 16);
        } else {
            // A profile found only in the budget block is copied whole, percentages included, and
            // renumbered to follow this block. last3 stays put, so later budget rows are matched
            // only against the rows from block 1.
            CopyRangeTo(sheet, QStringLiteral("A%1:P%1").arg(b), first3 + count1, 1);
            sheet.cell(first3 + count1, 1).setNumber(count1 + 1);
            ++count1;
        }
    }
    return book;
}

// Unlike the plan workbook, this one is returned even when neither source has data.
std::unique_ptr<platform::sheet::Workbook> MakeAvgStay(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GUZO\\G2.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A3")).setText(periodTitle(run) + QStringLiteral("г."));

    platform::fb::Query query(run.db, QString::fromLatin1(AvgStac));
    query.setParam(QStringLiteral("lpu"), run.lpuId);
    query.setParam(QStringLiteral("ts"), run.context.analysisCareType);
    query.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    query.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    query.setParam(QStringLiteral("opl"), 1);
    const platform::fb::ResultTable oms = query.open();
    // The list starts at row 6, so 5 means that it is still empty.
    int last = 5;
    for (int r = 0; r < oms.rowCount(); ++r) {
        ++last;
        sheet.cell(last, 1).setNumber(r + 1);
        sheet.cell(last, 2).setText(oms.text(r, 1).trimmed());
        for (int c = 0; c < 3; ++c) {
            sheet.cell(last, 3 + c).setNumber(oms.number(r, 2 + c));
        }
    }
    // The same query runs again with only the source changed; the other parameters keep their
    // values.
    query.setParam(QStringLiteral("opl"), 2);
    const platform::fb::ResultTable budget = query.open();
    for (int r = 0; r < budget.rowCount(); ++r) {
        const QString name = budget.text(r, 1).trimmed();
        int at = FindRowByText(sheet, name, 2, 6, last);
        if (at == 0) {
            // A profile found only in the budget goes below the list, numbered by its place: row 9
            // gets number 4.
            at = ++last;
            sheet.cell(at, 1).setNumber(at - 5);
            sheet.cell(at, 2).setText(name);
        }
        for (int c = 0; c < 3; ++c) {
            sheet.cell(at, 6 + c).setNumber(budget.number(r, 2 + c));
        }
    }
    for (int r = 6; r <= last; ++r) {
        const double days = SumRowCells(sheet, r, 9, {3, 6});
        const double sheets = SumRowCells(sheet, r, 10, {4, 7});
        // The joint average divides all days by all sheets instead of averaging the two averages:
        // 10 days on 2 sheets and 30 on 3 give 40 / 5 = 8, not 7.5. Without sheets the cell is not
        // written.
        if (sheets != 0) {
            sheet.cell(r, 11).setNumber(days / sheets);
        }
    }
    if (last >= 6) {
        core::FrameCells(*book, 6, 1, last, 11);
    }
    return book;
}

} // namespace workbooks
