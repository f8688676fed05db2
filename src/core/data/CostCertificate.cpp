/*
 * Fills a workbook sheet with one person's treatment-cost certificate. After the heading cells, a
 * single pass over the ticked rows writes one line per stay, and closeBlock ends a block whenever
 * the institution changes and once more after the loop. The rows must come grouped by institution,
 * since one that returns later opens a second block.
 */
#include "core/data/CostCertificate.h"

#include "core/data/CommonU.h"
#include "core/exports/UForExcel.h"
#include "platform/sheet/Workbook.h"

#include <cmath>

namespace core {

using platform::sheet::Workbook;
using platform::sheet::Worksheet;

QString CostCertificateSumLine(double sum) {
    return QStringLiteral("Стоимость оказанных медицинских услуг, по медицинской организации, "
                          "составила: ") +
           QString::number(sum, 'f', 2);
}

namespace {

// Inserts a whole row above `row`, as the list grows under its header.
void insertRowAbove(Worksheet& sheet, int row) {
    sheet.insertRows(row, 1);
}

} // namespace

void WriteCostCertificate(Workbook& book, int sheetNo, const QString& from, const QString& to,
                          const QList<CostCertificateRow>& rows, const QDate& today) {
    if (sheetNo > 0) {
        // The copy takes number N and pushes the original to N + 1, so sheet(sheetNo) below is the
        // copy.
        book.copySheetBefore(sheetNo, sheetNo);
        book.activate(book.sheet(sheetNo));
    }
    Worksheet& sheet = book.activeSheet();

    if (!rows.isEmpty()) {
        // The first row names the person even when it is not ticked; without rows B4 keeps what it
        // held.
        const CostCertificateRow& first = rows.first();
        sheet.cell(4, 2).setText(CapitalizeName(first.family.trimmed()) + QLatin1Char(' ') +
                                 CapitalizeName(first.name.trimmed()) + QLatin1Char(' ') +
                                 CapitalizeName(first.father.trimmed()));
    }
    sheet.cell(2, 4).setDate(today);
    sheet.cell(6, 2).setText(QStringLiteral("с ") + from + QStringLiteral(" по ") + to);

    // row is the last line used, blockStart the first line of the open block. Two stays take rows
    // 11 and 12 and their sum row 13; row 14 stays blank and the next block starts at 15.
    int row = 10;
    int blockStart = 11;
    int currentLpu = 0;
    int number = 0;
    double lpuSum = 0;
    bool written = false;

    const auto closeBlock = [&] {
        if (row > blockStart) {
            sheet.range(blockStart, 1, row, 1).merge();
        }
        FrameCells(book, blockStart, 1, row, 5);
        insertRowAbove(sheet, row + 2);
        ++row;
        sheet.range(row, 1, row, 5).merge();
        sheet.setRowHeight(row, row, 21);
        sheet.cell(row, 1).setText(CostCertificateSumLine(lpuSum));
        lpuSum = 0;
        insertRowAbove(sheet, row + 2);
        ++row;
        blockStart = row + 1;
    };

    for (const CostCertificateRow& stay : rows) {
        if (!stay.check) {
            continue;
        }
        if (stay.lpu != currentLpu && currentLpu != 0) {
            closeBlock();
        }
        // Inserting two below the last used row keeps the line in between for this stay and pushes
        // the rest of the sheet down.
        insertRowAbove(sheet, row + 2);
        ++number;
        ++row;
        if (stay.lpu != currentLpu) {
            sheet.cell(row, 1).setText(stay.lpuName);
            currentLpu = stay.lpu;
        }
        sheet.cell(row, 2).setNumber(number);
        sheet.cell(row, 3).setDate(stay.inStac);
        sheet.cell(row, 4).setDate(stay.outStac);
        sheet.cell(row, 5).setText(stay.tipStac == 1
                                       ? QStringLiteral("Лечение в круглосуточном стационаре")
                                       : QStringLiteral("Лечение в дневном стационаре"));
        lpuSum += stay.cost;
        written = true;
    }
    if (written) {
        closeBlock();
    }
}

} // namespace core
