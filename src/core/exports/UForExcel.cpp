/*
 * Applies a fixed font style or cell borders to a rectangle of a sheet. The routines that take a
 * workbook look up its active sheet at the moment of the call and pass it on, so the result
 * depends on which sheet is active then. Nothing is kept between calls.
 */
#include "core/exports/UForExcel.h"

#include "platform/sheet/Workbook.h"

namespace core {

using platform::sheet::FontPatch;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

void SetRangeFont(Worksheet& sheet, const QString& cell1, const QString& cell2,
                  const QString& fontName, int size, bool italic, bool bold) {
    FontPatch font;
    font.name = fontName;
    font.size = size;
    // The off attributes are written out instead of left to the defaults of FontPatch, so the look
    // of a report does not depend on them.
    font.strikethrough = false;
    font.superscript = false;
    font.outline = false;
    font.shadow = false;
    font.underline = false;
    font.color = QColor(); // automatic
    font.italic = italic;
    font.bold = bold;
    sheet.range(cell1, cell2).setFont(font);
}

void SetActiveRangeFont(Workbook& excel, const QString& cell1, const QString& cell2,
                        const QString& fontName, int size, bool italic, bool bold) {
    SetRangeFont(excel.activeSheet(), cell1, cell2, fontName, size, italic, bold);
}

void FrameRange(Worksheet& sheet, const QString& cell1, const QString& cell2) {
    sheet.range(cell1, cell2).frame();
}

void FrameRange(Workbook& excel, const QString& cell1, const QString& cell2) {
    FrameRange(excel.activeSheet(), cell1, cell2);
}

void FrameActiveRange(Workbook& excel, const QString& cell1, const QString& cell2) {
    FrameRange(excel.activeSheet(), cell1, cell2);
}

void FrameCells(Workbook& excel, int row1, int col1, int row2, int col2) {
    excel.activeSheet().range(row1, col1, row2, col2).frame();
}

} // namespace core
