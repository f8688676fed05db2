#pragma once

#include <QString>

namespace platform::sheet {
class Workbook;
class Worksheet;
} // namespace platform::sheet

// Formatting that many reports share: the font of a range and thin borders
// around and inside it. Routines given the workbook work on its active
// sheet, the way the reports address "the active sheet of the spreadsheet
// program". Cell1 and Cell2 are addresses such as "A1" and "H7"; rows and
// columns count from 1. A wrong address throws platform::sheet::SheetError.
namespace core {

// Font of the range Cell1:Cell2: name, size, italic and bold as given; no
// strikethrough, superscript, outline, shadow or underline; automatic colour.
void SetActiveRangeFont(platform::sheet::Workbook& excel, const QString& cell1,
                        const QString& cell2, const QString& fontName, int size, bool italic,
                        bool bold);
void SetRangeFont(platform::sheet::Worksheet& sheet, const QString& cell1, const QString& cell2,
                  const QString& fontName, int size, bool italic, bool bold);

// Thin continuous lines in the automatic colour on the edges of the range
// and between its cells (a range of one row has no inner horizontal lines,
// one of one column no inner vertical ones).
void FrameActiveRange(platform::sheet::Workbook& excel, const QString& cell1, const QString& cell2);
void FrameCells(platform::sheet::Workbook& excel, int row1, int col1, int row2, int col2);
void FrameRange(platform::sheet::Worksheet& sheet, const QString& cell1, const QString& cell2);
void FrameRange(platform::sheet::Workbook& excel, const QString& cell1, const QString& cell2);

} // namespace core
