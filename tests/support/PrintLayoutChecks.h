#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The faults of a written workbook (.xlsx) that make its printout hard to
// read, in plain words, one per fault; empty when it prints well:
// - a sheet printed below 60 % of its size, by its own scale or by a fit to
//   pages that would shrink its columns (on an A4 page of its orientation)
//   that far;
// - a sheet wider than its page that repeats no columns naming its rows;
// - a sheet longer than its page, with a table head, that repeats no rows,
//   unless its breaks begin every page with heads of its own (a sheet of
//   blocks, each under its own heads) on a page that holds it, or that
//   repeats other rows (its title) in place of its column heads;
// - a last page that holds nothing but the closing totals (its last row,
//   and a bold row over it), cut off from their rows;
// - a title above the head of a table printed in slices across pages that
//   is wider than the columns every slice repeats (cut on all but the first);
// - of such a table, a merged head over columns that fit one slice split
//   between two, or one wider than a slice that spans slices uncaptioned, and
//   a slice of its own breaks wider than the page (which the printer cuts
//   again);
// - a page break that leaves a block title (a bold caption in the first
//   columns over a row of figures) as the last row of its page;
// - a wrapped text (merged areas aside) with a word wider than its column,
//   which the printer breaks inside, once a column.
// With the workbook's PDF (as LibreOffice prints it) also:
// - a cell printed as "###" (a number wider than its column);
// - a page whose last line is a block title.
// Needs pdftotext for the PDF; a missing or unreadable file is a fault too.
QStringList printLayoutFaults(const QString& xlsxPath, const QString& pdfPath = {});

// The texts of a written workbook's cells (merged areas aside) that print
// cut, "sheet!B9: text" each: one line wider than its column and the empty
// cells it runs on over (within the columns repeated on every slice across,
// for a text in them; past the last column, on a sheet without a print
// area, as far as its page reaches), or a wrapped text needing more lines
// than its row is tall or with a word wider than its column. Measured with
// the cell's font as the column widths count, and its lines spaced as Excel
// spaces them.
QStringList cutCellTexts(const QString& xlsxPath);

// The least scale, in per cent, that a sheet may print at.
constexpr int kLeastPrintScale = 60;

} // namespace testsupport
