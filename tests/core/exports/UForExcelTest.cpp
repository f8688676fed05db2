/*
 * Exercises the spreadsheet export helpers: frames, fonts, selection and copying a grid with its
 * titles. Every test creates its own workbook, calls the helpers and reads the cells back through
 * the sheet, so nothing carries over between tests. Cells are addressed by row, then column, both
 * counted from 1. Some helpers take the workbook and act on its active sheet, others are handed
 * the sheet itself.
 */
#include "core/exports/UForExcel.h"
#include "core/exports/FunctionOLEObject.h"

#include "platform/fb/ResultTable.h"
#include "platform/fb/ResultTableModel.h"
#include "platform/sheet/Workbook.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

// Renders the borders in the fixed order left, top, right, bottom, with a dash for a side that has
// no thin line; a cell with thin left and bottom lines only gives L--B. A border of another style
// is a dash too. One comparison thus covers four sides, and a failure prints which one differs.
QString sides(Worksheet& sheet, int row, int column) {
    const CellFormat f = sheet.cell(row, column).format();
    return QString::fromLatin1("%1%2%3%4")
        .arg(f.left == LineStyle::Thin ? 'L' : '-')
        .arg(f.top == LineStyle::Thin ? 'T' : '-')
        .arg(f.right == LineStyle::Thin ? 'R' : '-')
        .arg(f.bottom == LineStyle::Thin ? 'B' : '-');
}

TEST(UForExcel, FramesDrawEdgesAndInnerLines) {
    auto excel = Workbook::create(2);
    // The second sheet is made active so that a helper writing to the first sheet regardless would
    // be caught by the check on sheet 1 below.
    Worksheet& active = excel->sheet(2);
    excel->activate(active);
    core::FrameActiveRange(*excel, QStringLiteral("A1"), QStringLiteral("A1"));
    EXPECT_EQ(sides(active, 1, 1), QStringLiteral("LTRB"));
    core::FrameRange(active, QStringLiteral("A3"),
                     QStringLiteral("C3")); // one row: no inner horizontals
    EXPECT_EQ(sides(active, 3, 1), QStringLiteral("LTRB"));
    // B3 lies inside the range, so its left and right lines come from the inner verticals and its
    // top and bottom from the outer edge.
    EXPECT_EQ(sides(active, 3, 2), QStringLiteral("LTRB"));
    // The shared line between B2 and B3 is stored on B3 alone; the neighbours keep no borders of
    // their own.
    EXPECT_EQ(sides(active, 2, 2), QStringLiteral("----"));
    EXPECT_EQ(sides(active, 4, 2), QStringLiteral("----"));
    // The numbers are first row, first column, last row, last column, here B6:D8.
    core::FrameCells(*excel, 6, 2, 8, 4);
    for (int r = 6; r <= 8; ++r) {
        for (int c = 2; c <= 4; ++c) {
            EXPECT_EQ(sides(active, r, c), QStringLiteral("LTRB")) << r << "," << c;
        }
    }
    EXPECT_EQ(sides(active, 5, 2), QStringLiteral("----"));
    EXPECT_EQ(sides(active, 6, 5), QStringLiteral("----"));
    EXPECT_EQ(sides(excel->sheet(1), 1, 1), QStringLiteral("----")); // only the active sheet
    // Row 0 lies before the first row and column ZZZZ is not accepted either; both are reported by
    // an exception, not clipped to the sheet.
    EXPECT_THROW(core::FrameCells(*excel, 0, 1, 2, 2), SheetError);
    EXPECT_THROW(core::FrameRange(*excel, QStringLiteral("A1"), QStringLiteral("ZZZZ1")),
                 SheetError);
}

TEST(UForExcel, FontRoutinesSetEveryFontProperty) {
    auto excel = Workbook::create();
    Worksheet& sheet = excel->activeSheet();
    FontPatch loud;
    loud.underline = true;
    loud.strikethrough = true;
    loud.color = QColor(Qt::red);
    // The range is first made underlined, struck out and red, so that a routine which merely
    // leaves these properties alone fails the checks below.
    sheet.range(QStringLiteral("A1:B2")).setFont(loud);
    // The two flags are italic, then bold: false, true gives upright bold here, and true, false
    // gives plain italic in the later call.
    core::SetActiveRangeFont(*excel, QStringLiteral("A1"), QStringLiteral("B1"),
                             QStringLiteral("Arial Cyr"), 12, false, true);
    const FontInfo font = sheet.cell(1, 2).format().font;
    EXPECT_EQ(font.name, QStringLiteral("Arial Cyr"));
    EXPECT_EQ(font.size, 12);
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic);
    EXPECT_FALSE(font.underline);
    EXPECT_FALSE(font.strikethrough);
    EXPECT_FALSE(font.color.isValid());                    // automatic
    EXPECT_TRUE(sheet.cell(2, 1).format().font.underline); // outside the range

    core::SetRangeFont(sheet, QStringLiteral("A2"), QStringLiteral("A2"),
                       QStringLiteral("Times New Roman"), 10, true, false);
    EXPECT_TRUE(sheet.cell(2, 1).format().font.italic);
    EXPECT_FALSE(sheet.cell(2, 1).format().font.bold);
}

TEST(UForExcel, SelectionIsMadeBold) {
    auto excel = Workbook::create();
    core::SelectCellsBold(*excel, 6, 1, 6, 17, true);
    Worksheet& sheet = excel->activeSheet();
    EXPECT_EQ(sheet.selection(), (CellRect{6, 1, 6, 17}));
    EXPECT_TRUE(sheet.cell(6, 17).format().font.bold);
    EXPECT_FALSE(sheet.cell(7, 1).format().font.bold);
    // Narrowing the selection to B6 shows that the bold setting follows the current selection: B6
    // loses it while C6 keeps it from the first call.
    core::SelectCells(sheet, 6, 2, 6, 2);
    core::SetSelectionBold(*excel, false);
    EXPECT_FALSE(sheet.cell(6, 2).format().font.bold);
    EXPECT_TRUE(sheet.cell(6, 3).format().font.bold);
}

TEST(FunctionOLEObject, GridGoesBelowItsTitles) {
    using platform::fb::ColumnInfo;
    using platform::fb::ColumnType;
    platform::fb::ResultTable table(
        {ColumnInfo{QStringLiteral("FAMILY"), {}, {}, ColumnType::Text},
         ColumnInfo{QStringLiteral("KD"), {}, {}, ColumnType::Integer},
         ColumnInfo{QStringLiteral("COST"), {}, {}, ColumnType::Number, 2},
         ColumnInfo{QStringLiteral("DR"), {}, {}, ColumnType::Date}});
    table.appendRow();
    table.setText(0, QStringLiteral("Иванов"));
    table.setInteger(1, 12);
    table.setNumber(2, 1500.5);
    table.setValue(3, QDate(1980, 5, 17));
    table.appendRow(); // an empty number in the middle of the grid
    table.setText(0, QStringLiteral("Петров"));
    table.setNull(1);
    table.setNumber(2, 20);
    table.setNull(3);

    platform::fb::ResultTableModel model;
    model.setTable(table);
    // The same grid is copied once through the view model and once straight from the table, and
    // both must fill the same cells.
    for (int variant = 0; variant < 2; ++variant) {
        auto excel = Workbook::create();
        Worksheet& sheet = excel->activeSheet();
        if (variant == 0) {
            core::GridToCells(sheet, model, 6, 1);
        } else {
            core::GridToCells(sheet, table, 6, 1);
        }
        EXPECT_EQ(sheet.cell(6, 1).text(), QStringLiteral("FAMILY"));
        EXPECT_EQ(sheet.cell(6, 4).text(), QStringLiteral("DR"));
        EXPECT_EQ(sheet.cell(7, 1).text(), QStringLiteral("Иванов"));
        // The integer 12 comes back as a double, the form in which the sheet hands out numbers.
        EXPECT_EQ(sheet.cell(7, 2).value(), QVariant(12.0));
        EXPECT_EQ(sheet.cell(7, 3).value(), QVariant(1500.5));
        EXPECT_EQ(sheet.cell(7, 4).value(), QVariant(QDate(1980, 5, 17)));
        EXPECT_FALSE(sheet.cell(8, 2).value().isValid());
        EXPECT_EQ(sheet.cell(8, 3).value(), QVariant(20.0)); // the copy went on
        // Titles in row 6 and two records below them end at row 8, with nothing written after the
        // last record.
        EXPECT_EQ(sheet.lastRow(), 8);
    }
}

TEST(FunctionOLEObject, ModelColumnsCanBeChosen) {
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Фамилия"), QStringLiteral("Серия")});
    model.setData(model.index(0, 0), 1);
    model.setData(model.index(0, 1), QStringLiteral("Сидоров"));
    model.setData(model.index(0, 2), QStringLiteral("0012")); // text is written as typed
    auto excel = Workbook::create();
    // The list names source columns in output order, starting at sheet column 2: model column 1
    // goes to B, 0 to C and 2 to D.
    core::GridToCells(excel->activeSheet(), model, 1, 2, {1, 0, 2});
    Worksheet& sheet = excel->activeSheet();
    EXPECT_EQ(sheet.cell(1, 2).text(), QStringLiteral("Фамилия"));
    EXPECT_EQ(sheet.cell(1, 3).text(), QStringLiteral("№"));
    EXPECT_EQ(sheet.cell(2, 3).value(), QVariant(1.0));
    EXPECT_EQ(sheet.cell(1, 4).text(), QStringLiteral("Серия"));
    // The text 0012 is read back as the number 12, so leading zeros do not survive the copy.
    EXPECT_EQ(sheet.cell(2, 4).value(), QVariant(12.0));
    EXPECT_FALSE(sheet.cell(1, 5).value().isValid());
}

} // namespace
