/*
 * Reads the plan rows of one institution and pay mode from the database and lays them out as a
 * printable sheet, in blocks by type of care. The loader brings the rows sorted by type of care,
 * together with one planned cost per type, and the sheet writer relies on that order to find where
 * a block ends. Each block sums its own lines, and the blocks of types 2 to 4 feed one closing
 * total. Profile rows, block totals and the closing total share one column layout.
 */
#include "refbooks/plans/PlanPrint.h"

#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/NumberText.h"
#include "refbooks/plans/PlanRules.h"

#include <cmath>

namespace refbooks {

using platform::fb::Query;

// An unknown type gives an empty title, so its block still prints, with a blank heading.
QString careTypeTitle(int careType) {
    switch (careType) {
    case 1:
        return QStringLiteral("Круглосуточный стационар");
    case 2:
        return QStringLiteral("Дневной стационар при поликлинике");
    case 3:
        return QStringLiteral("Стационар на дому");
    case 4:
        return QStringLiteral("Стационар при стационаре");
    default:
        return QString();
    }
}

PlanPrintData loadPlanPrint(platform::fb::Database& db, int lpu, int payMode,
                            const QString& institution) {
    PlanPrintData data;
    data.institution = institution.trimmed();
    // The results are read by position, so a changed select list must be matched in the reads
    // below. Sorting by p.ts first is what keeps a type of care in one block; unsorted rows would
    // give it several headings and totals. The inner join leaves out plan rows whose profile is
    // not in profil.
    Query plans(db, QStringLiteral(
                        "select p.ts, pr.name, p.ry, p.sy, p.gy, p.ky, p.pg_ry, p.pg_sy, p.pg_gy, "
                        "p.pg_ky, p.yearmidbed, p.yearworkbed, p.longtimeill, "
                        "(select sum(pm.sum_r) from plan2month pm where pm.plan_idx = p.id) sumr, "
                        "(select sum(pm.sum_s) from plan2month pm where pm.plan_idx = p.id) sums, "
                        "(select sum(pm.sum_g) from plan2month pm where pm.plan_idx = p.id) sumg, "
                        "(select sum(pm.sum_k) from plan2month pm where pm.plan_idx = p.id) sumk, "
                        "p.nsz "
                        "from planindex p join profil pr on p.profile = pr.tip_prof "
                        "where p.lpu = :lpu and p.oplat = :oplat order by p.ts, p.profile, p.id"));
    plans.setParam(QStringLiteral("lpu"), lpu);
    plans.setParam(QStringLiteral("oplat"), payMode);
    const auto rows = plans.open();
    for (int row = 0; row < rows.rowCount(); ++row) {
        PlanPrintLine line;
        line.careType = static_cast<int>(rows.integer(row, 0));
        line.profile =
            planProfileName(rows.text(row, 1).trimmed(), static_cast<int>(rows.integer(row, 17)));
        // The four levels sit side by side in the result: bed days in columns 2 to 5,
        // hospitalisations in 6 to 9, money in 13 to 16. Level 2, for example, reads columns 4, 8
        // and 15.
        for (int level = 0; level < 4; ++level) {
            line.bedDays[level] = rows.number(row, 2 + level);
            line.hospitalisations[level] = rows.number(row, 6 + level);
            line.money[level] = toKopecks(rows.number(row, 13 + level));
        }
        line.yearMidBed = rows.number(row, 10);
        line.yearWorkBed = rows.number(row, 11);
        line.lengthOfStay = rows.number(row, 12);
        data.lines.append(line);
        // The cost is looked up once per type of care. A type without a row is stored as an empty
        // optional, so it too counts as known and is not queried again for its next line.
        if (!data.plannedCosts.contains(line.careType)) {
            Query costs(db, QStringLiteral("select pimoneyout from pistac p where p.lpu=:lpu and "
                                           "p.ts=:ts"));
            costs.setParam(QStringLiteral("lpu"), lpu);
            costs.setParam(QStringLiteral("ts"), line.careType);
            const auto found = costs.open();
            data.plannedCosts.insert(
                line.careType, found.rowCount() == 0 ? std::optional<double>()
                                                     : std::optional<double>(found.number(0, 0)));
        }
    }
    return data;
}

namespace {

// Sums of a block of profiles; bed work and length of stay are summed
// only to be averaged over the lines.
struct BlockTotals : PlanFigures {
    double yearWorkBed = 0;
    double lengthOfStay = 0;
    int lines = 0;

    void addLine(const PlanPrintLine& line) {
        add(line);
        yearWorkBed += line.yearWorkBed;
        lengthOfStay += line.lengthOfStay;
        ++lines;
    }
};

double sum4(const std::array<double, 4>& values) {
    return values[0] + values[1] + values[2] + values[3];
}

// Columns 2 to 20 of a profile or a total row.
void writeFigures(platform::sheet::Worksheet& sheet, int row, const PlanFigures& figures) {
    const auto& pg = figures.hospitalisations;
    const auto& kd = figures.bedDays;
    const auto& money = figures.money;
    sheet.cell(row, 2).setNumber(figures.yearMidBed);
    // Each group takes four adjacent columns: hospitalisations 3 to 6, bed days 7 to 10, money 12
    // to 15, average cost 17 to 20. Columns 11 and 16 lie between them for the sums over the
    // levels. On a total row the average cost comes from the summed money and hospitalisations,
    // not from the averages of the rows above.
    for (int level = 0; level < 4; ++level) {
        sheet.cell(row, 3 + level).setNumber(pg[level]);
        sheet.cell(row, 7 + level).setNumber(kd[level]);
        sheet.cell(row, 12 + level).setNumber(toKopecks(money[level]));
        sheet.cell(row, 17 + level).setNumber(averageCost(money[level], pg[level]));
    }
    sheet.cell(row, 11).setNumber(sum4(kd));
    sheet.cell(row, 16).setNumber(toKopecks(sum4(money)));
}

} // namespace

// Given a block's totals, this takes the shared figures only; bed work, length of stay and the
// line count stay behind.
void PlanFigures::add(const PlanFigures& other) {
    yearMidBed += other.yearMidBed;
    for (int level = 0; level < 4; ++level) {
        hospitalisations[level] += other.hospitalisations[level];
        bedDays[level] += other.bedDays[level];
        money[level] += other.money[level];
    }
}

int writePlanSheet(platform::sheet::Workbook& book, const PlanPrintData& data) {
    auto& sheet = book.sheet(1);
    sheet.cell(2, 1).setText(data.institution + QStringLiteral(" плановые показатели по профилям"));
    int row = 5;
    PlanFigures replacing;
    // There is no step here: the inner loop always accepts the line at first, so next moves on by
    // at least one and the loop ends. A block with two profiles starting at row 5 has its heading
    // in 5, profiles in 6 and 7, its total in 8, and the next block starts at 9.
    for (int first = 0; first < data.lines.size();) {
        const int careType = data.lines.at(first).careType;
        // A block of a type of care prints whole on a page where it fits
        // one, so that its total never stands apart from its profiles.
        sheet.setBlockStart(row);
        sheet.cell(row, 2).setText(careTypeTitle(careType));
        auto head = sheet.range(row, 2, row, 12);
        head.merge();
        head.setHorizontalAlignment(platform::sheet::HAlign::Center);
        head.setBold(true);
        QString costs = QStringLiteral("План. затраты т.руб.:");
        // A type with no stored cost also yields an empty optional, which leaves the label without
        // an amount.
        if (const auto planned = data.plannedCosts.value(careType)) {
            costs += platform::widgets::moneyText(*planned);
        }
        sheet.cell(row, 1).setText(costs);
        sheet.cell(row, 1).setItalic(true);
        ++row;
        BlockTotals block;
        int next = first;
        for (; next < data.lines.size() && data.lines.at(next).careType == careType; ++next) {
            const PlanPrintLine& line = data.lines.at(next);
            sheet.cell(row, 1).setText(line.profile);
            writeFigures(sheet, row, line);
            sheet.cell(row, 21).setNumber(line.yearWorkBed);
            // Only the printed value is rounded; the block sums the exact one. Stays of 10.4, 10.4
            // and 10.8 print as 10, 10 and 11, and their average is 31.6 / 3, printed as 11, where
            // the rounded values would give 10.
            sheet.cell(row, 22).setNumber(std::round(line.lengthOfStay));
            block.addLine(line);
            ++row;
        }
        sheet.cell(row, 1).setText(QStringLiteral("Итого:"));
        writeFigures(sheet, row, block);
        // Bed work and length of stay are per profile: the block shows their
        // average, as the plan grid's footer does.
        sheet.cell(row, 21).setNumber(
            block.lines == 0 ? 0 : std::round(block.yearWorkBed / block.lines));
        sheet.cell(row, 22).setNumber(
            block.lines == 0 ? 0 : std::round(block.lengthOfStay / block.lines));
        sheet.range(row, 1, row, 12).setBold(true);
        ++row;
        // Type 1 and unknown types appear in their own blocks but not in the closing total.
        if (careType >= 2 && careType <= 4) {
            replacing.add(block);
        }
        first = next;
    }
    // Leaves an empty row before the closing total. With no lines at all the total still prints,
    // in row 6 with zero bed work and stay.
    ++row;
    sheet.cell(row, 1).setText(QStringLiteral("Итого по СЗП: "));
    writeFigures(sheet, row, replacing);
    sheet.cell(row, 21).setNumber(0);
    sheet.cell(row, 22).setNumber(0);
    sheet.range(row, 1, row, 12).setBold(true);
    core::FrameCells(book, 4, 1, row, 22);
    // The row returned is that of the closing total, the last one written.
    return row;
}

} // namespace refbooks
