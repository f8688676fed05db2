#include "PackageCheck.h"

#include "platform/sheet/Package.h"
#include "platform/sheet/Workbook.h"
#include "support/PrintLayoutChecks.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <zip.h>

#include <cerrno>
#include <functional>
#include <iostream>

using namespace platform::sheet;

namespace {

class SheetWorkbookTest : public ::testing::Test {
protected:
    // Saves, checks the package and opens the file again.
    std::unique_ptr<Workbook> roundTrip(Workbook& book,
                                        const QString& name = QStringLiteral("book.xlsx")) {
        const QString path = book.saveAs(dir.file(name));
        const QStringList problems = packageProblems(path);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        return Workbook::open(path);
    }

    testsupport::TempDir dir;
};

TEST_F(SheetWorkbookTest, ValuesReadBackAfterSaving) {
    auto book = Workbook::create();
    Worksheet& sheet = book->sheet(1);
    EXPECT_EQ(sheet.name(), QStringLiteral("Лист1"));
    sheet.cell(1, 1).setValue(QStringLiteral("Кол-во случаев"));
    sheet.cell(1, 2).setValue(42);
    sheet.cell(1, 3).setValue(QStringLiteral("12.50")); // text that reads as a number
    sheet.cell(1, 4).setValue(QStringLiteral("1,5"));
    sheet.cell(1, 5).setValue(QStringLiteral("0012"));
    sheet.cell(1, 6).setValue(QStringLiteral("1234567890123456")); // too long to stay exact
    sheet.cell(1, 7).setValue(QStringLiteral("31.12.2024"));
    sheet.cell(1, 8).setValue(QDate(2024, 2, 29));
    sheet.cell(1, 9).setValue(true);
    sheet.cell(1, 10).setText(QStringLiteral("12.50"));
    sheet.cell(1, 11).setNumberFormat(QStringLiteral("@"));
    sheet.cell(1, 11).setValue(QStringLiteral("007"));
    // A date into a cell a template formatted for figures or for text.
    sheet.cell(1, 12).setNumberFormat(QStringLiteral("0"));
    sheet.cell(1, 12).setDate(QDate(2024, 3, 1));
    sheet.cell(1, 13).setNumberFormat(QStringLiteral("@"));
    sheet.cell(1, 13).setDate(QDate(1953, 8, 18));
    sheet.cell(1, 14).setNumberFormat(QStringLiteral("#,##0.00"));
    sheet.cell(1, 14).setValue(QStringLiteral("02.01.2024"));
    sheet.cell(2, 1).setValue(QStringLiteral("  с пробелами \n и строкой "));
    sheet.cell(2, 2).setValue(QStringLiteral("Кол-во случаев")); // the same text again
    sheet.cell(2, 3).setValue(QStringLiteral("<&\"'>"));
    sheet.cell(3, 1).setValue(QStringLiteral("x"));
    sheet.cell(3, 1).setValue(QString()); // typing nothing empties the cell

    auto again = roundTrip(*book);
    Worksheet& s = again->sheet(1);
    EXPECT_EQ(s.cell(1, 1).value(), QVariant(QStringLiteral("Кол-во случаев")));
    EXPECT_EQ(s.cell(1, 2).value(), QVariant(42.0));
    EXPECT_EQ(s.cell(1, 3).value(), QVariant(12.5));
    EXPECT_EQ(s.cell(1, 4).value(), QVariant(1.5));
    EXPECT_EQ(s.cell(1, 5).value(), QVariant(12.0));
    EXPECT_EQ(s.cell(1, 6).value(), QVariant(QStringLiteral("1234567890123456")));
    EXPECT_EQ(s.cell(1, 7).value(), QVariant(QDate(2024, 12, 31)));
    EXPECT_EQ(s.cell(1, 8).value(), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(s.cell(1, 8).text(), QStringLiteral("29.02.2024"));
    EXPECT_EQ(s.cell(1, 9).value(), QVariant(true));
    EXPECT_EQ(s.cell(1, 10).value(), QVariant(QStringLiteral("12.50")));
    EXPECT_EQ(s.cell(1, 11).value(), QVariant(QStringLiteral("007")));
    for (const auto& [column, date] :
         {std::pair(12, QDate(2024, 3, 1)), std::pair(13, QDate(1953, 8, 18)),
          std::pair(14, QDate(2024, 1, 2))}) {
        EXPECT_EQ(s.cell(1, column).value(), QVariant(date)) << column;
        EXPECT_EQ(s.cell(1, column).format().numberFormat, QStringLiteral("dd.mm.yyyy")) << column;
    }
    EXPECT_EQ(s.cell(2, 1).text(), QStringLiteral("  с пробелами \n и строкой "));
    EXPECT_EQ(s.cell(2, 2).text(), QStringLiteral("Кол-во случаев"));
    EXPECT_EQ(s.cell(2, 3).text(), QStringLiteral("<&\"'>"));
    EXPECT_FALSE(s.cell(3, 1).value().isValid());
    EXPECT_FALSE(s.cell(500, 200).value().isValid());
    EXPECT_EQ(s.lastRow(), 3);
    EXPECT_EQ(s.lastColumn(), 14);
}

TEST_F(SheetWorkbookTest, FormulasAreComputedWhenReadBack) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    for (int r = 1; r <= 4; ++r) {
        s.cell(r, 1).setValue(QString::number(r * 10)); // numbers handed over as text
        s.cell(r, 2).setValue(r);
    }
    s.cell(5, 1).setFormulaR1C1(QStringLiteral("=SUM(R[-4]C:R[-1]C)"));
    s.cell(5, 2).setFormula(QStringLiteral("=СУММ(B1:B4)"));
    s.cell(1, 3).setFormulaR1C1(QStringLiteral("=RC[-2]/RC[-1]*100"));
    s.cell(2, 3).setValue(QStringLiteral("=AVERAGE(R1C1:R4C1)")); // typed, R1C1
    s.cell(3, 3).setValue(QStringLiteral("=A1/0"));
    s.cell(4, 3).setFormula(QStringLiteral("=IF(A5>90,\"много\",\"мало\")&\"!\""));
    s.cell(6, 1).setFormulaR1C1(QStringLiteral("=SUM(R[-0]C:R[-1]C)")); // zero rows
    s.cell(7, 1).setFormula(
        QStringLiteral("=ROUND(A5/3,2)+ABS(-1)+MAX(A1:B4)-MIN(B1:B4)+COUNT(A1:C4)"));
    s.cell(8, 1).setFormula(QStringLiteral("=UNKNOWNFN(1)"));
    s.range(QStringLiteral("D1:D4")).setFormula(QStringLiteral("=A1+B1")); // moves per cell

    auto again = roundTrip(*book);
    Worksheet& t = again->sheet(1);
    EXPECT_EQ(t.cell(5, 1).formula(), QStringLiteral("=SUM(A1:A4)"));
    EXPECT_EQ(t.cell(5, 1).formulaR1C1(), QStringLiteral("=SUM(R[-4]C:R[-1]C)"));
    EXPECT_DOUBLE_EQ(t.cell(5, 1).number(), 100);
    EXPECT_DOUBLE_EQ(t.cell(5, 2).number(), 10);
    EXPECT_DOUBLE_EQ(t.cell(1, 3).number(), 1000);
    EXPECT_DOUBLE_EQ(t.cell(2, 3).number(), 25);
    EXPECT_EQ(t.cell(3, 3).value(), QVariant(QStringLiteral("#DIV/0!")));
    EXPECT_EQ(t.cell(4, 3).text(), QStringLiteral("много!"));
    EXPECT_EQ(t.cell(6, 1).formula(), QStringLiteral("=SUM(0)"));
    EXPECT_DOUBLE_EQ(t.cell(6, 1).number(), 0);
    // 33.33 + 1 + 40 - 1 + 12 (A1:B4 and C1, C2 numbers; C3 is an error)
    EXPECT_NEAR(t.cell(7, 1).number(), 33.33 + 1 + 40 - 1 + 10, 1e-9);
    EXPECT_EQ(t.cell(8, 1).value(), QVariant(QStringLiteral("#NAME?")));
    EXPECT_EQ(t.cell(4, 4).formula(), QStringLiteral("=A4+B4"));
    EXPECT_DOUBLE_EQ(t.cell(4, 4).number(), 44);
}

// A cell as the saved file holds it, for readers that take the stored value
// as it is: `<c r="A4"><f>SUM(A1:A3)</f><v>6</v></c>`.
QString storedCell(const QString& path, const QString& ref) {
    const QString sheet =
        QString::fromUtf8(package::readAll(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    return cell.match(sheet).captured(0);
}

TEST_F(SheetWorkbookTest, NumbersAreStoredAsTheirFormatsShowThem) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    struct Case {
        const char* ref;
        const char* format; // empty: the general form
        double value;
        const char* stored;
    };
    const Case cases[] = {
        {"A1", "#,##0.00", 149105785.70000002, "149105785.7"}, // binary noise of a sum
        {"A2", "#,##0.00", 2.675, "2.68"},                     // halves away from zero
        {"A3", "0.00", -2.0 / 3, "-0.67"},
        {"A4", "#,##0", 2.5, "3"},
        {"A5", "0.0%", 0.12345, "0.123"},
        {"A6", "0.0##", 0.12345, "0.123"},
        {"A7", "", 0.1 + 0.2, "0.3"},
        {"A8", "", 1234567.891, "1234567.89"},      // general fractions print with two decimals
        {"A9", "dd.mm.yyyy", 45292.75, "45292.75"}, // a date keeps its time
        {"A10", "@", 1.23456, "1.23456"},
        {"A11", "#,##0,", 1234.5, "1234.5"}, // thousands: nothing to round
    };
    for (const Case& c : cases) {
        const auto cell = s.range(QString::fromLatin1(c.ref));
        if (*c.format) {
            cell.setNumberFormat(QString::fromLatin1(c.format));
        }
        cell.setNumber(c.value);
    }
    // The user's own workbook keeps its figures, but loses the noise.
    auto kept = Workbook::create();
    kept->setLayoutKept(true);
    kept->sheet(1).range(QStringLiteral("A1")).setNumberFormat(QStringLiteral("0.00"));
    kept->sheet(1).range(QStringLiteral("A1")).setNumber(2.0 / 3 + 1e-17);
    kept->sheet(1).range(QStringLiteral("A2")).setNumber(0.1 + 0.2);

    const QString path = book->saveAs(dir.file(QStringLiteral("book.xlsx")));
    for (const Case& c : cases) {
        EXPECT_TRUE(storedCell(path, QString::fromLatin1(c.ref))
                        .contains(QStringLiteral("<v>%1</v>").arg(QString::fromLatin1(c.stored))))
            << c.ref << " " << storedCell(path, QString::fromLatin1(c.ref)).toStdString();
    }
    // What is read back in memory is what the file holds.
    EXPECT_DOUBLE_EQ(s.range(QStringLiteral("A3")).number(), -0.67);
    const QString keptPath = kept->saveAs(dir.file(QStringLiteral("kept.xlsx")));
    EXPECT_TRUE(storedCell(keptPath, QStringLiteral("A1"))
                    .contains(QStringLiteral("<v>0.666666666666667</v>")));
    EXPECT_TRUE(storedCell(keptPath, QStringLiteral("A2")).contains(QStringLiteral("<v>0.3</v>")));
}

TEST_F(SheetWorkbookTest, FormulasAreStoredWithTheirResults) {
    auto book = Workbook::create(2);
    Worksheet& s = book->sheet(1);
    s.range(QStringLiteral("A1")).setNumber(0.1);
    s.range(QStringLiteral("A2")).setNumber(0.2);
    s.range(QStringLiteral("A3")).setFormula(QStringLiteral("=SUM(A1:A2)")); // 0.30000000000000004
    s.range(QStringLiteral("A4")).setFormula(QStringLiteral("=A3*2+Лист2!A1"));
    book->sheet(2).range(QStringLiteral("A1")).setFormula(QStringLiteral("=10/4"));
    s.range(QStringLiteral("B1")).setFormula(QStringLiteral("=IF(A3>0,\"есть\",\"нет\")&\" <&>\""));
    s.range(QStringLiteral("B2")).setFormula(QStringLiteral("=A1>A2"));
    s.range(QStringLiteral("B3")).setFormula(QStringLiteral("=A1/0"));
    s.range(QStringLiteral("B4")).setFormula(QStringLiteral("=VLOOKUP(1,A1:A2,1)"));
    s.range(QStringLiteral("B5")).setFormula(QStringLiteral("=C9")); // an empty cell

    const QString path = book->saveAs(dir.file(QStringLiteral("book.xlsx")));
    const std::pair<const char*, const char*> expected[] = {
        {"A3", "><f>SUM(A1:A2)</f><v>0.3</v></c>"},
        {"A4", "><f>A3*2+Лист2!A1</f><v>3.1</v></c>"},
        {"B1", " t=\"str\"><f>IF(A3&gt;0,&quot;есть&quot;,&quot;нет&quot;)&amp;&quot; "
               "&lt;&amp;&gt;&quot;</f><v>есть &lt;&amp;&gt;</v></c>"},
        {"B2", " t=\"b\"><f>A1&gt;A2</f><v>0</v></c>"},
        {"B3", " t=\"e\"><f>A1/0</f><v>#DIV/0!</v></c>"},
        // A function the layer does not compute is left to the spreadsheet.
        {"B4", "><f>VLOOKUP(1,A1:A2,1)</f></c>"},
        {"B5", "><f>C9</f><v>0</v></c>"},
    };
    for (const auto& [ref, tail] : expected) {
        const QString stored = storedCell(path, QString::fromLatin1(ref));
        EXPECT_TRUE(stored.endsWith(QString::fromUtf8(tail))) << ref << " " << stored.toStdString();
    }
    // The spreadsheet still recalculates on opening.
    EXPECT_TRUE(QString::fromUtf8(package::readAll(path).value(QStringLiteral("xl/workbook.xml")))
                    .contains(QStringLiteral("fullCalcOnLoad=\"1\"")));
}

// What LibreOffice Calc 7.4 computes for each formula of an .xlsx without
// stored results; the workbook layer stores the same, so that nothing a
// reader sees changes when the program recalculates.
TEST_F(SheetWorkbookTest, ComparesAndSubtractsAsTheSpreadsheetProgramDoes) {
    const std::pair<const char*, QVariant> cases[] = {
        // Figures with binary remainders.
        {"=0.1+0.2=0.3", true},
        {"=0.1+0.2-0.3", 0.0},
        {"=0.1+0.2>0.3", false},
        {"=(1+1E-15)-1", 0.0},
        {"=-0.1-0.2+0.3", 0.0},
        {"=IF(0.1+0.2-0.3=0,\"zero\",\"not\")", QStringLiteral("zero")},
        // Equal to 15 significant digits, apart from the 15th on; whole
        // numbers held exactly stay apart.
        {"=1+1E-15=1", true},
        {"=1+1E-14=1", false},
        {"=1+1E-13=1", false},
        {"=1234567890123456=1234567890123457", false},
        // Ordinary results stay as computed.
        {"=(1+1E-13)-1", (1 + 1e-13) - 1},
        {"=100.15-100", 100.15 - 100},
        // Texts come after figures, logicals among the figures; an empty
        // cell (B1) is 0 or "".
        {"=\"12\">5", true},
        {"=5<\"4\"", true},
        {"=\"5\"=5", false},
        {"=\"a\"<TRUE", false},
        {"=TRUE>5", false},
        {"=FALSE<TRUE", true},
        {"=B1=0", true},
        {"=B1=\"\"", true},
        {"=B1<\"a\"", true},
        {"=B1=FALSE", true},
        {"=B1=\" \"", false},
        {"=\"ABC\"=\"abc\"", true},
    };
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    int row = 0;
    for (const auto& [formula, expected] : cases) {
        s.cell(++row, 1).setFormula(QString::fromUtf8(formula));
    }
    row = 0;
    for (const auto& [formula, expected] : cases) {
        const QVariant computed = s.cell(++row, 1).value();
        EXPECT_TRUE(computed.typeId() == expected.typeId() && computed == expected)
            << formula << " gave " << computed.toString().toStdString();
    }
    // The file holds the same results.
    const QString path = book->saveAs(dir.file(QStringLiteral("book.xlsx")));
    EXPECT_TRUE(storedCell(path, QStringLiteral("A1")).endsWith(QStringLiteral("<v>1</v></c>")));
    EXPECT_TRUE(storedCell(path, QStringLiteral("A2")).endsWith(QStringLiteral("<v>0</v></c>")));
}

TEST_F(SheetWorkbookTest, FormatsReadBackAfterSaving) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    s.range(QStringLiteral("A1"), QStringLiteral("C3")).frame();
    s.range(QStringLiteral("E1:G1")).setBorders(EdgeTop | InsideVertical);
    FontPatch font;
    font.name = QStringLiteral("Arial Cyr");
    font.size = 12;
    font.bold = true;
    font.italic = true;
    s.range(QStringLiteral("A5:B5")).setFont(font);
    s.cell(6, 1).setFillColorIndex(15);
    s.cell(6, 2).setNumberFormat(QStringLiteral("# ##0.00"));
    s.cell(6, 3).setNumberFormat(QStringLiteral("0.00"));
    s.cell(6, 4).setHorizontalAlignment(HAlign::Center);
    s.cell(6, 4).setVerticalAlignment(VAlign::Top);
    s.cell(6, 4).setWrapText(true);
    s.setColumnWidth(3, 3, 8);
    s.setRowHeight(7, 7, 21);
    s.setRowsHidden(8, 9, true);
    s.freezePanes(5, 1);

    auto again = roundTrip(*book);
    Worksheet& t = again->sheet(1);
    const auto sides = [&](int row, int column) {
        const CellFormat f = t.cell(row, column).format();
        return QString::fromLatin1("%1%2%3%4")
            .arg(f.left == LineStyle::Thin ? 'L' : '-')
            .arg(f.top == LineStyle::Thin ? 'T' : '-')
            .arg(f.right == LineStyle::Thin ? 'R' : '-')
            .arg(f.bottom == LineStyle::Thin ? 'B' : '-');
    };
    EXPECT_EQ(sides(1, 1), QStringLiteral("LTRB"));
    EXPECT_EQ(sides(2, 2), QStringLiteral("LTRB")); // inner lines on every side
    EXPECT_EQ(sides(4, 1), QStringLiteral("----"));
    EXPECT_EQ(sides(1, 5), QStringLiteral("-TR-"));
    EXPECT_EQ(sides(1, 6), QStringLiteral("LTR-"));
    EXPECT_EQ(sides(1, 7), QStringLiteral("LT--"));
    const CellFormat a5 = t.cell(5, 2).format();
    EXPECT_EQ(a5.font.name, QStringLiteral("Arial Cyr"));
    EXPECT_EQ(a5.font.size, 12);
    EXPECT_TRUE(a5.font.bold);
    EXPECT_TRUE(a5.font.italic);
    EXPECT_FALSE(t.cell(5, 3).format().font.bold);
    EXPECT_EQ(t.cell(6, 1).format().fill, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(t.cell(6, 2).format().numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(t.cell(6, 3).format().numberFormat, QStringLiteral("0.00"));
    const CellFormat d6 = t.cell(6, 4).format();
    EXPECT_EQ(d6.horizontal, HAlign::Center);
    EXPECT_EQ(d6.vertical, VAlign::Top);
    EXPECT_TRUE(d6.wrap);
    EXPECT_DOUBLE_EQ(t.columnWidth(3), 8);
    EXPECT_DOUBLE_EQ(t.rowHeight(7), 21);
    EXPECT_TRUE(t.isRowHidden(9));
    EXPECT_FALSE(t.isRowHidden(10));
    EXPECT_EQ(t.frozenRows(), 4);
    EXPECT_EQ(t.frozenColumns(), 0);
}

TEST_F(SheetWorkbookTest, EqualFormatsAreStoredOnce) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    const auto before = book->styles().formatCount();
    for (int r = 1; r <= 50; ++r) {
        s.cell(r, 1).setBold(true);
        s.cell(r, 2).setBold(true);
    }
    s.range(QStringLiteral("A1:B50")).frame();
    // bold, then bold with lines on all sides
    EXPECT_EQ(book->styles().formatCount(), before + 2);
}

TEST_F(SheetWorkbookTest, InsertedRowsMoveFormulasMergesAndTakeTheFormatsAbove) {
    auto book = Workbook::create(2);
    Worksheet& s = book->sheet(1);
    for (int r = 1; r <= 3; ++r) {
        s.cell(r, 1).setValue(r);
    }
    s.cell(2, 2).setBold(true);
    s.cell(4, 1).setFormulaR1C1(QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    s.range(QStringLiteral("A6:C6")).merge();
    book->sheet(2).cell(1, 1).setFormula(QStringLiteral("=Лист1!A4*2"));

    s.insertRows(3, 2);
    EXPECT_EQ(s.cell(6, 1).formula(), QStringLiteral("=SUM(A1:A5)")); // the total grew
    EXPECT_EQ(book->sheet(2).cell(1, 1).formula(), QStringLiteral("=Лист1!A6*2"));
    EXPECT_TRUE(s.cell(8, 2).isMerged());
    EXPECT_EQ(s.cell(8, 1).mergeArea().address(), QStringLiteral("A8:C8"));
    EXPECT_TRUE(s.cell(3, 2).format().font.bold); // from row 2
    EXPECT_FALSE(s.cell(3, 1).value().isValid());
    s.cell(3, 1).setValue(100);
    EXPECT_DOUBLE_EQ(s.cell(6, 1).number(), 106);

    s.deleteRows(1, 2);
    EXPECT_EQ(s.cell(4, 1).formula(), QStringLiteral("=SUM(A1:A3)"));
    s.deleteRows(1, 3);
    EXPECT_EQ(s.cell(1, 1).formula(), QStringLiteral("=SUM(#REF!)"));
    EXPECT_EQ(s.cell(3, 1).mergeArea().address(), QStringLiteral("A3:C3"));

    s.cell(1, 5).setFormula(QStringLiteral("=SUM(B1:D1)"));
    s.insertColumns(2, 1);
    EXPECT_EQ(s.cell(1, 6).formula(), QStringLiteral("=SUM(C1:E1)"));
    EXPECT_EQ(s.cell(3, 1).mergeArea().address(), QStringLiteral("A3:D3"));
    s.deleteColumns(1, 1);
    EXPECT_EQ(s.cell(1, 5).formula(), QStringLiteral("=SUM(B1:D1)"));
    EXPECT_EQ(s.cell(3, 1).mergeArea().address(), QStringLiteral("A3:C3"));
    roundTrip(*book);
}

// The frozen head moves with its rows and columns, as in the spreadsheet
// program: a column deleted from the frozen ones leaves fewer frozen.
TEST_F(SheetWorkbookTest, FrozenRowsAndColumnsMoveWithTheCells) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    s.freezePanes(8, 4); // rows 1-7 and columns A-C
    s.insertRows(8, 2);  // below the frozen rows
    s.insertColumns(2, 1);
    EXPECT_EQ(s.frozenRows(), 7);
    EXPECT_EQ(s.frozenColumns(), 4);
    s.insertRows(1, 2);
    s.deleteColumns(3, 4); // two frozen columns and two beyond
    EXPECT_EQ(s.frozenRows(), 9);
    EXPECT_EQ(s.frozenColumns(), 2);
    s.deleteRows(5, 10);
    EXPECT_EQ(s.frozenRows(), 4);
}

TEST_F(SheetWorkbookTest, CopiedBlockKeepsFormatsMergesHeightsAndMovesFormulas) {
    auto book = Workbook::create();
    Worksheet& s = book->sheet(1);
    s.cell(1, 1).setValue(QStringLiteral("Итого"));
    s.range(QStringLiteral("A1:B1")).merge();
    s.cell(1, 3).setFormulaR1C1(QStringLiteral("=SUM(R[1]C:R[2]C)"));
    s.cell(1, 3).setBold(true);
    s.range(QStringLiteral("A1:C2")).frame();
    s.setRowHeight(2, 2, 30);

    s.range(QStringLiteral("A1:C2")).copyTo(s.cell(10, 2));
    EXPECT_EQ(s.cell(10, 2).text(), QStringLiteral("Итого"));
    EXPECT_EQ(s.cell(10, 2).mergeArea().address(), QStringLiteral("B10:C10"));
    EXPECT_EQ(s.cell(10, 4).formulaR1C1(), QStringLiteral("=SUM(R[1]C:R[2]C)"));
    EXPECT_TRUE(s.cell(10, 4).format().font.bold);
    EXPECT_EQ(s.cell(11, 3).format().bottom, LineStyle::Thin);
    EXPECT_DOUBLE_EQ(s.rowHeight(11), 30);
    EXPECT_TRUE(s.cell(1, 1).isMerged()); // the source stays

    // A copy over itself, shifted by one row, reads the source before writing.
    s.range(QStringLiteral("A20:A22")).setValue(QStringLiteral("x"));
    s.cell(21, 1).setValue(2);
    s.range(QStringLiteral("A20:A22")).copyTo(s.cell(21, 1));
    EXPECT_EQ(s.cell(22, 1).value(), QVariant(2.0));

    s.cell(30, 2).setFormulaR1C1(QStringLiteral("=R[-1]C+1"));
    s.cell(30, 2).autoFill(s.range(QStringLiteral("B30:E30")));
    EXPECT_EQ(s.cell(30, 5).formula(), QStringLiteral("=E29+1"));
    roundTrip(*book);
}

TEST_F(SheetWorkbookTest, SheetsAreAddedCopiedRenamedAndDeleted) {
    auto book = Workbook::create();
    Worksheet& first = book->sheet(1);
    first.setName(QStringLiteral("Пациенты"));
    first.cell(1, 1).setValue(5);
    first.range(QStringLiteral("A1:B1")).merge();
    Worksheet& totals = book->addSheet(QStringLiteral("Итоги"));
    totals.cell(1, 1).setFormula(QStringLiteral("=Пациенты!A1*2"));
    EXPECT_EQ(&book->activeSheet(), &totals);

    Worksheet& front = book->addSheet({}, 1);
    EXPECT_EQ(front.index(), 1);
    EXPECT_EQ(front.name(), QStringLiteral("Лист1"));
    Worksheet& copy = book->copySheetAfter(2, 3);
    EXPECT_EQ(copy.name(), QStringLiteral("Пациенты (2)"));
    EXPECT_EQ(copy.index(), 4);
    EXPECT_TRUE(copy.cell(1, 1).isMerged());
    EXPECT_EQ(book->copySheetBefore(2, 2).name(), QStringLiteral("Пациенты (3)"));

    EXPECT_EQ(&book->sheet(QStringLiteral("итоги")), &totals); // any case
    book->sheet(QStringLiteral("ПАЦИЕНТЫ"))
        .setName(QStringLiteral("Пациенты, пролеченные в стационе за год"));
    EXPECT_EQ(book->sheet(3).name(), QStringLiteral("Пациенты, пролеченные в стацион"));
    EXPECT_EQ(totals.cell(1, 1).formula(),
              QStringLiteral("='Пациенты, пролеченные в стацион'!A1*2"));
    EXPECT_DOUBLE_EQ(totals.cell(1, 1).number(), 10);

    for (const char* bad : {"Итоги", "ИТОГИ", "a/b", "[1]", "", "'x'"}) {
        EXPECT_THROW(front.setName(QString::fromUtf8(bad)), SheetError) << bad;
    }
    book->deleteSheet(3);
    EXPECT_EQ(totals.cell(1, 1).formula(), QStringLiteral("=#REF!*2"));
    EXPECT_EQ(book->sheetCount(), 4);

    auto again = roundTrip(*book);
    QStringList names;
    for (int i = 1; i <= again->sheetCount(); ++i) {
        names << again->sheet(i).name();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Лист1"), QStringLiteral("Пациенты (3)"),
                                  QStringLiteral("Итоги"), QStringLiteral("Пациенты (2)")}));
}

TEST_F(SheetWorkbookTest, TemplatePartsTheLayerDoesNotTouchAreKept) {
    // A template with a part of its own, a rich text, a print setup and a
    // shared formula, as a spreadsheet program writes them.
    auto made = Workbook::create();
    made->sheet(1).cell(1, 1).setValue(1);
    made->sheet(1).setLandscape(true);
    const QString plain = made->saveAs(dir.file(QStringLiteral("plain.xlsx")));
    auto parts = package::readAll(plain);
    const QByteArray custom = "<?xml version=\"1.0\"?><custom>сохранить как есть</custom>";
    parts.insert(QStringLiteral("customXml/item1.xml"), custom);
    QByteArray sheetXml = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    sheetXml.replace("<c r=\"A1\"><v>1</v></c>",
                     "<c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
                     "si=\"0\">A1*2</f><v>2</v></c>"
                     "<c r=\"C1\" t=\"s\"><v>0</v></c>");
    sheetXml.replace(
        "</sheetData>",
        "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row></sheetData>");
    sheetXml.replace("</worksheet>", "<drawing r:id=\"rIdDrawing\"/></worksheet>");
    parts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml);
    parts.insert(
        QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdDrawing\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" "
        "Target=\"../drawings/drawing1.xml\"/></Relationships>");
    parts.insert(
        QStringLiteral("xl/drawings/drawing1.xml"),
        "<xdr:wsDr "
        "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>");
    QByteArray types = parts.value(QStringLiteral("[Content_Types].xml"));
    types.replace(
        "</Types>",
        "<Override PartName=\"/xl/drawings/drawing1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/></Types>");
    parts.insert(QStringLiteral("[Content_Types].xml"), types);
    parts.insert(QStringLiteral("xl/sharedStrings.xml"),
                 "<sst "
                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                 "main\"><si><r><rPr><b/></rPr><t>Жир</t></r><r><t>ный</t></r></si></sst>");
    {
        package::Writer writer(dir.file(QStringLiteral("template.xltx")));
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            writer.add(it.key(), it.value());
        }
        writer.commit();
    }

    auto book = Workbook::openTemplate(dir.path(), QStringLiteral("TEMPLATE.xlt"));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(1, 3).text(), QStringLiteral("Жирный"));
    EXPECT_EQ(s.cell(2, 2).formula(), QStringLiteral("=A2*2"));
    s.cell(5, 5).setValue(QStringLiteral("новое"));
    book->copySheetAfter(1, 1); // with a drawing of its own
    const QString saved = book->saveAs(dir.file(QStringLiteral("result.xltx")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("result.xlsx")));
    EXPECT_TRUE(packageProblems(saved).isEmpty())
        << packageProblems(saved).join(u'\n').toStdString();
    const auto written = package::readAll(saved);
    EXPECT_EQ(written.value(QStringLiteral("customXml/item1.xml")), custom);
    EXPECT_TRUE(written.value(QStringLiteral("xl/sharedStrings.xml")).contains("<b/>"));
    // The copy prints as its source does.
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        const QByteArray sheet = written.value(QString::fromLatin1(part));
        EXPECT_TRUE(sheet.contains("orientation=\"landscape\"")) << part;
        EXPECT_TRUE(sheet.contains("fitToWidth=\"1\"")) << part;
        EXPECT_TRUE(sheet.contains("<pageMargins")) << part;
    }
    EXPECT_TRUE(written.contains(QStringLiteral("xl/drawings/drawing2.xml")));
    EXPECT_TRUE(written.value(QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels"))
                    .contains("drawing2.xml"));
}

TEST_F(SheetWorkbookTest, WrittenSheetsPrintAsDocumentsUnlessTheySaidOtherwise) {
    auto book = Workbook::create(2);
    Worksheet& table = book->sheet(1);
    table.setName(QStringLiteral("Таблица"));
    table.cell(1, 1).setText(
        QStringLiteral("Длинная шапка таблицы, которая переносится на строки"));
    table.cell(1, 1).setWrapText(true);
    table.setColumnWidth(1, 1, 12);
    table.cell(3, 2).setNumber(123456789.5);
    table.cell(3, 2).setNumberFormat(QStringLiteral("#,##0.00"));
    table.cell(4, 2).setNumber(41.0 / 7.0); // an unrounded quotient
    table.cell(5, 2).setFormula(QStringLiteral("=B3*1000"));
    table.cell(6, 3).setText(QStringLiteral("4500123456789012")); // a policy number
    for (int c = 4; c <= 12; ++c) {
        table.cell(3, c).setNumber(c);
    }
    table.setColumnWidth(4, 12, 12);
    table.freezePanes(3, 1);
    Worksheet& own = book->sheet(2);
    own.cell(1, 1).setNumber(1);
    own.setLandscape(false);
    own.setFitToPage(1, 1);

    auto back = roundTrip(*book);
    Worksheet& t = back->sheet(1);
    // Wide enough for "123,456,789.50" and the product, for all 16 digits.
    EXPECT_GE(t.columnWidth(2), 15.0);
    EXPECT_GE(t.columnWidth(3), 16.0);
    EXPECT_EQ(t.cell(4, 2).format().numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_GT(t.rowHeight(1), 30.0);

    const auto parts = package::readAll(dir.file(QStringLiteral("book.xlsx")));
    const QString first =
        QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(first.contains(QStringLiteral("orientation=\"landscape\""))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("fitToWidth=\"1\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("fitToHeight=\"0\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("fitToPage=\"1\"")));
    const QString second =
        QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_TRUE(second.contains(QStringLiteral("orientation=\"portrait\"")));
    EXPECT_TRUE(second.contains(QStringLiteral("fitToHeight=\"1\"")));
    // The frozen head rows repeat on every page.
    const QString workbook = QString::fromUtf8(parts.value(QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("_xlnm.Print_Titles")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("'Таблица'!$1:$2")));
}

TEST_F(SheetWorkbookTest, WideAndLongTablesPrintLegiblyWithTitlesOnEveryPage) {
    auto book = Workbook::create(2);
    // A table far wider than a landscape page: a row number, a name, then
    // forty figures, its head frozen; a bold block title near each page end.
    Worksheet& wide = book->sheet(1);
    wide.setName(QStringLiteral("Широкая"));
    wide.cell(1, 2).setText(QStringLiteral("Учреждение"));
    for (int c = 3; c <= 42; ++c) {
        wide.cell(1, c).setText(QStringLiteral("Показатель %1").arg(c));
    }
    wide.setColumnWidth(1, 1, 4);
    wide.setColumnWidth(3, 42, 10);
    int r = 2;
    std::vector<int> blocks;
    for (int block = 1; block <= 4; ++block) {
        blocks.push_back(r);
        wide.cell(r, 1).setText(QStringLiteral("%1 Отделение").arg(block));
        wide.cell(r, 1).setBold(true);
        ++r;
        for (int i = 0; i < 23; ++i, ++r) {
            wide.cell(r, 1).setNumber(i + 1);
            // Cut by the number beside it unless its column grows.
            wide.cell(r, 2).setText(
                QStringLiteral("Городская больница № %1 имени Пирогова").arg(i));
            for (int c = 3; c <= 42; ++c) {
                wide.cell(r, c).setNumber(c * 1000 + i);
            }
        }
    }
    wide.freezePanes(2, 1);
    // A narrow table keeps its fit to the page width and repeats no column.
    Worksheet& narrow = book->sheet(2);
    narrow.setName(QStringLiteral("Узкая"));
    for (int i = 1; i <= 5; ++i) {
        narrow.cell(i, 1).setText(QStringLiteral("Строка"));
        narrow.cell(i, 2).setNumber(i);
    }
    auto back = roundTrip(*book);
    EXPECT_GE(back->sheet(1).columnWidth(2), 36.0);

    const auto parts = package::readAll(dir.file(QStringLiteral("book.xlsx")));
    const QString first =
        QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(first.contains(QStringLiteral("scale=\"60\""))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("fitToPage=\"1\"")));
    EXPECT_FALSE(first.contains(QStringLiteral("fitToWidth")));
    const QString workbook = QString::fromUtf8(parts.value(QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("'Широкая'!$A:$B,'Широкая'!$1:$1")))
        << workbook.toStdString();
    EXPECT_FALSE(workbook.contains(QStringLiteral("'Узкая'!")));

    // Every page break falls before a block title or leaves at least two of
    // the block's rows under a title that ends the page above it.
    const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
    std::vector<int> breaks;
    const QString rowBreaks = first.section(QStringLiteral("<rowBreaks"), 1)
                                  .section(QStringLiteral("</rowBreaks>"), 0, 0);
    for (auto it = brk.globalMatch(rowBreaks); it.hasNext();) {
        breaks.push_back(it.next().captured(1).toInt() + 1); // the row starting a page
    }
    ASSERT_FALSE(breaks.empty());
    for (const int start : breaks) {
        for (const int title : blocks) {
            EXPECT_FALSE(start > title && start <= title + 2)
                << "page starts at row " << start << ", its block title is on row " << title;
        }
    }
    EXPECT_TRUE(std::any_of(breaks.begin(), breaks.end(), [&](int start) {
        return std::find(blocks.begin(), blocks.end(), start) != blocks.end();
    }));

    const QString second =
        QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_TRUE(second.contains(QStringLiteral("fitToWidth=\"1\"")));
    EXPECT_FALSE(second.contains(QStringLiteral("rowBreaks")));
}

// A table of months, each under a merged head over its seven columns, and
// a block of twelve pairs under one head wider than any slice: printed in
// slices across, at a legible scale, no slice cuts a month or a pair, and
// the wide head is captioned on each slice.
TEST_F(SheetWorkbookTest, GroupsUnderMergedHeadsStayWholeOnTheirSlicesAcross) {
    const auto build = [](Worksheet& s, int groups, int width) {
        s.cell(1, 1).setText(QStringLiteral("Анализ выполнения заказов"));
        s.cell(3, 1).setText(QStringLiteral("ЛПУ"));
        s.range(3, 1, 4, 1).merge();
        s.setColumnWidth(1, 1, 40);
        for (int g = 0; g < groups; ++g) {
            const int first = 2 + g * width;
            s.cell(3, first).setText(QStringLiteral("Группа %1").arg(g + 1));
            s.range(3, first, 3, first + width - 1).merge();
            for (int c = first; c < first + width; ++c) {
                s.cell(4, c).setText(QStringLiteral("Графа"));
            }
        }
        s.range(3, 1, 4, 1 + groups * width).setBold(true);
        s.setColumnWidth(2, 1 + groups * width, 10);
        for (int r = 5; r <= 24; ++r) {
            s.cell(r, 1).setText(QStringLiteral("Больница № %1").arg(r - 4));
            for (int c = 2; c <= 1 + groups * width; ++c) {
                s.cell(r, c).setNumber(r * 1000 + c);
            }
        }
    };
    const auto columnBreaks = [](const QString& xml) {
        static const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
        QList<int> starts;
        const QString part = xml.section(QStringLiteral("<colBreaks"), 1)
                                 .section(QStringLiteral("</colBreaks>"), 0, 0);
        for (auto it = brk.globalMatch(part); it.hasNext();) {
            starts << it.next().captured(1).toInt() + 1;
        }
        return starts;
    };
    auto book = Workbook::create(3);
    // Fitted to six pages across, the months would print below a legible
    // scale: the sheet prints at a scale of its own, a month to a slice.
    Worksheet& months = book->sheet(1);
    build(months, 12, 7);
    months.setLandscape(true);
    months.setFitToPage(6, 0);
    // Twelve pairs under a head wider than a slice.
    Worksheet& pairs = book->sheet(2);
    build(pairs, 1, 24);
    for (int p = 0; p < 12; ++p) {
        pairs.cell(4, 2 + 2 * p).setText(QStringLiteral("Уровень %1").arg(p + 1));
        pairs.range(4, 2 + 2 * p, 4, 3 + 2 * p).merge();
        pairs.cell(5, 2 + 2 * p).setText(QStringLiteral("взр."));
        pairs.cell(5, 3 + 2 * p).setText(QStringLiteral("дет."));
    }
    pairs.range(5, 1, 5, 25).setBold(true);
    // A template has no figures to lay out yet: no breaks, no titles found.
    Worksheet& pattern = book->sheet(3);
    build(pattern, 12, 7);
    book->saveAsTemplate(dir.file(QStringLiteral("pattern.xltx")));
    const auto templateParts = package::readAll(dir.file(QStringLiteral("pattern.xltx")));
    EXPECT_FALSE(
        templateParts.value(QStringLiteral("xl/worksheets/sheet3.xml")).contains("colBreaks"));
    EXPECT_FALSE(templateParts.value(QStringLiteral("xl/workbook.xml")).contains("Print_Titles"));

    const QString path = book->saveAs(dir.file(QStringLiteral("groups.xlsx")));
    const auto parts = package::readAll(path);
    const QString first =
        QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    static const QRegularExpression scale(QStringLiteral("scale=\"(\\d+)\""));
    EXPECT_GE(scale.match(first).captured(1).toInt(), testsupport::kLeastPrintScale)
        << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("fitToWidth")));
    const QList<int> monthStarts = columnBreaks(first);
    ASSERT_FALSE(monthStarts.isEmpty());
    for (const int start : monthStarts) {
        EXPECT_EQ((start - 2) % 7, 0) << "a slice begins at column " << start;
    }
    const QList<int> pairStarts =
        columnBreaks(QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet2.xml"))));
    ASSERT_FALSE(pairStarts.isEmpty());
    // The head over all the pairs is captioned again on each slice.
    auto written = Workbook::open(path);
    for (const int start : pairStarts) {
        EXPECT_EQ((start - 2) % 2, 0) << "a slice begins at column " << start;
        EXPECT_EQ(written->sheet(2).cell(3, start).text(), QStringLiteral("Группа 1"));
        EXPECT_EQ(written->sheet(2).cell(3, start).mergeArea().column(), start);
    }
    const QStringList faults = testsupport::printLayoutFaults(path);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Blocks under heads of their own stay whole on a page, as many as fit, the
// marks moving with the rows; a block whose first row goes joins the one
// above it.
TEST_F(SheetWorkbookTest, MarkedBlocksStayWholeOnTheirPages) {
    auto book = Workbook::create(1);
    Worksheet& sheet = book->sheet(1);
    // Five blocks of 20 rows of 15 points: two fill 600 of a page's 680.
    for (int block = 0; block < 5; ++block) {
        const int top = 1 + 20 * block;
        sheet.cell(top, 1).setText(QStringLiteral("Учреждение %1").arg(block + 1));
        for (int c = 1; c <= 3; ++c) {
            sheet.cell(top + 1, c).setText(QStringLiteral("Графа %1-%2").arg(block).arg(c));
        }
        for (int r = top + 2; r < top + 20; ++r) {
            sheet.cell(r, 1).setText(QStringLiteral("Показатель"));
            sheet.cell(r, 2).setNumber(r);
            sheet.cell(r, 3).setNumber(r * 2);
        }
        if (block > 0) {
            sheet.setBlockStart(top);
        }
    }
    sheet.setBlockStart(1); // the first block needs no mark
    sheet.insertRows(1, 2); // blocks from 23, 43, 63 and 83
    sheet.cell(1, 1).setText(QStringLiteral("Анализ"));
    sheet.deleteRows(43, 1); // the third block runs on in the second: 23 to 61
    roundTrip(*book);

    const auto parts = package::readAll(dir.file(QStringLiteral("book.xlsx")));
    const QString xml = QString::fromUtf8(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
    QList<int> starts;
    for (auto it = brk.globalMatch(xml); it.hasNext();) {
        starts << it.next().captured(1).toInt() + 1;
    }
    // The titles with the first block, the long second block alone, the
    // last two together.
    EXPECT_EQ(starts, QList<int>({23, 62})) << xml.toStdString();
}

namespace {

QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SheetError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A small file system of its own in `folder`: a full disk or a read-only
// one can be had only so. Needs the right to mount (root); without it the
// cases that need one are skipped.
class ScratchMount {
public:
    ScratchMount(const QString& folder, unsigned long flags, const char* options)
        : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options) == 0;
    }
    ~ScratchMount() {
        if (mounted_) {
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace

TEST_F(SheetWorkbookTest, PrintLayoutMeasuresLettersAndPaddingAsPaperDoes) {
    auto book = Workbook::create(2);
    // A class name beside its codes: letters are wider than the digits a
    // column width counts.
    Worksheet& names = book->sheet(1);
    names.setColumnWidth(1, 1, 40);
    names.cell(1, 1).setText(QStringLiteral("Некоторые инфекционные и паразитарные болезни"));
    names.cell(1, 1).setFontSize(10);
    names.cell(1, 2).setText(QStringLiteral("A00-B99"));
    // A name and 29 columns of figures that fit a landscape width at 61 %
    // counted without their padding, at 56 % with it.
    Worksheet& wide = book->sheet(2);
    for (int r = 1; r <= 3; ++r) {
        wide.cell(r, 1).setText(QStringLiteral("Больница %1").arg(r));
        for (int c = 2; c <= 30; ++c) {
            wide.cell(r, c).setNumber(c);
        }
    }
    wide.setColumnWidth(1, 1, 12);
    wide.setColumnWidth(2, 30, 7.5);
    auto back = roundTrip(*book);
    EXPECT_GE(back->sheet(1).columnWidth(1), 49.0);
    const QStringList faults =
        testsupport::printLayoutFaults(dir.file(QStringLiteral("book.xlsx")));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(SheetWorkbookTest, TextsPrintWholeWhereTheirLettersAreWiderThanTheirCount) {
    auto book = Workbook::create(1);
    Worksheet& sheet = book->sheet(1);
    const auto font = [&sheet](int r, int c, const char* name, double size, bool bold) {
        FontPatch patch;
        patch.name = QString::fromUtf8(name);
        patch.size = size;
        patch.bold = bold;
        sheet.range(r, c, r, c).setFont(patch);
    };
    // A patronymic in capitals before the next column's date: its column
    // grows for letters wider than a character each.
    sheet.cell(1, 1).setText(QStringLiteral("КОНСТАНТИНОВИЧ"));
    font(1, 1, "Arial", 10, false);
    sheet.cell(1, 2).setText(QStringLiteral("12.03.1961"));
    // A diagnosis wrapped in a wide column: the row holds the lines its
    // letters fill, not the fewer a count of them makes.
    sheet.setColumnWidth(3, 3, 50);
    sheet.cell(1, 3).setText(
        QStringLiteral("Медицинский аборт полный или неуточненный без осложнений"));
    font(1, 3, "Arial", 9, false);
    sheet.range(1, 3, 1, 3).setWrapText(true);
    // A hospital's name wrapped in a narrow head: a line ends where the next
    // word does not fit.
    sheet.setColumnWidth(4, 4, 14);
    sheet.cell(2, 4).setText(QStringLiteral("Дорожная клиническая больница ОАО «РЖД»"));
    font(2, 4, "Arial", 9, true);
    sheet.range(2, 4, 2, 4).setWrapText(true);
    sheet.cell(3, 4).setNumber(12);
    const QStringList cut =
        testsupport::cutCellTexts(book->saveAs(dir.file(QStringLiteral("letters.xlsx"))));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST_F(SheetWorkbookTest, TextsOfAWideTablePrintWholeOnEverySlice) {
    // A table printed in slices across pages, its first two columns
    // repeated on each: a block's title alone in its row, a department
    // named in a word wider than its column with no figures beside it, and
    // the marks of the last column, wider than it.
    auto book = Workbook::create();
    Worksheet& sheet = book->sheet(1);
    sheet.cell(1, 2).setText(QStringLiteral("Учреждение"));
    for (int c = 3; c <= 42; ++c) {
        sheet.cell(1, c).setText(QStringLiteral("Графа %1").arg(c));
    }
    sheet.cell(1, 43).setText(QStringLiteral("Экспертиза"));
    sheet.range(1, 1, 1, 43).setBold(true);
    sheet.cell(2, 1).setText(
        QStringLiteral("Березовская ЦРБ, круглосуточный стационар, оказанная медицинская помощь"));
    for (int r = 3; r <= 30; ++r) {
        sheet.cell(r, 1).setNumber(r - 2);
        sheet.cell(r, 2).setText(QStringLiteral("Больница № %1").arg(r - 2));
        for (int c = 3; c <= 42 && r != 10; ++c) {
            sheet.cell(r, c).setNumber(c * 100 + r);
        }
        sheet.cell(r, 43).setText(QStringLiteral("МЭЭ+ЭКМП"));
    }
    sheet.cell(10, 2).setText(QStringLiteral("Травматологические отделения"));
    sheet.setColumnWidth(1, 1, 4);
    sheet.setColumnWidth(2, 2, 15);
    sheet.setColumnWidth(3, 42, 10);
    sheet.setPrintTitleColumns(1, 2);
    const QString path = book->saveAs(dir.file(QStringLiteral("slices.xlsx")));
    const QStringList cut = testsupport::cutCellTexts(path);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    const QStringList faults = testsupport::printLayoutFaults(path);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(SheetWorkbookTest, TitleRowsASheetIsGivenJoinTheTemplatesTitleColumns) {
    // A template told its row-naming columns; the book made from it names
    // its head rows.
    auto source = Workbook::create();
    Worksheet& sheet = source->sheet(1);
    sheet.setName(QStringLiteral("Свод"));
    sheet.cell(2, 2).setText(QStringLiteral("Учреждение"));
    for (int c = 3; c <= 60; ++c) {
        sheet.cell(2, c).setText(QStringLiteral("Графа"));
        sheet.cell(5, c).setNumber(c);
    }
    sheet.cell(5, 1).setNumber(1);
    sheet.cell(5, 2).setText(QStringLiteral("Областная больница"));
    sheet.setPrintTitleColumns(1, 2);
    source->saveAsTemplate(dir.file(QStringLiteral("wide.xltx")));
    const auto titles = [&](const QString& file) {
        const auto parts = package::readAll(dir.file(file));
        static const QRegularExpression name(
            QStringLiteral("_xlnm.Print_Titles\" localSheetId=\"0\">([^<]*)<"));
        return name.match(QString::fromUtf8(parts.value(QStringLiteral("xl/workbook.xml"))))
            .captured(1);
    };
    ASSERT_EQ(titles(QStringLiteral("wide.xltx")), QStringLiteral("'Свод'!$A:$B"));

    auto book = Workbook::open(dir.file(QStringLiteral("wide.xltx")));
    book->sheet(1).setPrintTitleRows(2, 4);
    book->saveAs(dir.file(QStringLiteral("made.xlsx")));
    EXPECT_EQ(titles(QStringLiteral("made.xlsx")), QStringLiteral("'Свод'!$A:$B,'Свод'!$2:$4"));

    // Told to repeat no columns, it drops the template's.
    auto plain = Workbook::open(dir.file(QStringLiteral("wide.xltx")));
    plain->sheet(1).setPrintTitleColumns(0, 0);
    plain->sheet(1).setPrintTitleRows(2, 2);
    plain->saveAs(dir.file(QStringLiteral("plain.xlsx")));
    EXPECT_EQ(titles(QStringLiteral("plain.xlsx")), QStringLiteral("'Свод'!$2:$2"));
}

TEST_F(SheetWorkbookTest, TableHeadRowsRepeatOnEveryPageUnlessTheSheetSaysOtherwise) {
    // A title, a head of two rows under merged captions with the columns'
    // numbers beneath, and a body of two hundred rows.
    auto book = Workbook::create(2);
    Worksheet& table = book->sheet(1);
    table.setName(QStringLiteral("Свод 8, 9"));
    table.cell(1, 1).setText(QStringLiteral("Свод по учреждениям за 2026 год"));
    table.cell(1, 1).setBold(true);
    const auto head = [&table](const QString& ref, const QString& text) {
        Range cell = table.range(ref);
        cell.merge();
        cell.setBold(true);
        table.range(ref.section(u':', 0, 0)).setText(text);
    };
    head(QStringLiteral("A3:A4"), QStringLiteral("№"));
    head(QStringLiteral("B3:B4"), QStringLiteral("Учреждение"));
    head(QStringLiteral("C3:D3"), QStringLiteral("Койко-дни"));
    head(QStringLiteral("C4"), QStringLiteral("всего"));
    head(QStringLiteral("D4"), QStringLiteral("дети"));
    for (int c = 1; c <= 4; ++c) {
        table.cell(5, c).setNumber(c);
        table.cell(5, c).setBold(true);
    }
    for (int r = 6; r <= 205; ++r) {
        table.cell(r, 1).setNumber(r - 5);
        table.cell(r, 2).setText(QStringLiteral("Больница %1").arg(r - 5));
        table.cell(r, 3).setNumber(r * 3);
        table.cell(r, 4).setNumber(r);
    }
    // A list of texts under no head repeats nothing.
    Worksheet& list = book->sheet(2);
    for (int r = 1; r <= 200; ++r) {
        list.cell(r, 1).setText(QStringLiteral("Строка %1").arg(r));
        list.cell(r, 2).setText(QStringLiteral("адрес %1").arg(r));
    }
    const QString path = book->saveAs(dir.file(QStringLiteral("heads.xlsx")));
    const auto titles = [](const QString& file) {
        const QString names =
            QString::fromUtf8(package::readAll(file).value(QStringLiteral("xl/workbook.xml")));
        static const QRegularExpression name(
            QStringLiteral("_xlnm.Print_Titles\" localSheetId=\"(\\d)\">([^<]*)<"));
        QStringList found;
        for (auto it = name.globalMatch(names); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << m.captured(1) + u' ' + m.captured(2);
        }
        return found;
    };
    EXPECT_EQ(titles(path), QStringList{QStringLiteral("0 'Свод 8, 9'!$3:$5")});
    const QStringList faults = testsupport::printLayoutFaults(path);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Opened and written again, the name keeps its sheet whole.
    const QString again = Workbook::open(path)->saveAs(dir.file(QStringLiteral("again.xlsx")));
    EXPECT_EQ(titles(again), titles(path));

    // Rows the report names, or frozen ones, win over the head found.
    auto own = Workbook::open(path);
    own->sheet(1).setPrintTitleRows(0, 0);
    own->sheet(2).freezePanes(2, 1);
    const QString ownPath = own->saveAs(dir.file(QStringLiteral("own.xlsx")));
    EXPECT_EQ(titles(ownPath), QStringList{QStringLiteral("1 'Лист2'!$1:$1")});
}

TEST_F(SheetWorkbookTest, FilesThatCannotBeReadAreNamedWithTheReason) {
    const QString none = dir.file(QStringLiteral("none.xlsx"));
    const QString text = dir.file(QStringLiteral("t9.xltx"));
    writeFile(text, "not a workbook");
    const QString binary = dir.file(QStringLiteral("t17.xls"));
    writeFile(binary, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    // A zip archive whose sheet part holds something else than a sheet.
    auto good = Workbook::create();
    good->sheet(1).cell(1, 1).setValue(1);
    const QString goodPath = good->saveAs(dir.file(QStringLiteral("good.xlsx")));
    const QString wrongSheet = dir.file(QStringLiteral("wrong.xlsx"));
    {
        package::Writer writer(wrongSheet);
        const auto parts = package::readAll(goodPath);
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            writer.add(it.key(), it.key() == QStringLiteral("xl/worksheets/sheet1.xml")
                                     ? QByteArray("<other/>")
                                     : it.value());
        }
        writer.commit();
    }
    // The same book cut short, as a copy broken off half way leaves it.
    QFile whole(goodPath);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.file(QStringLiteral("cut.xlsx"));
    writeFile(cut, whole.readAll().left(static_cast<qsizetype>(whole.size() / 2)));

    const struct {
        const char* what;
        std::function<void()> action;
        QString message;
    } cases[] = {
        {"missing", [&] { Workbook::open(none); },
         QStringLiteral("Не удалось открыть книгу \"%1\": файл не найден").arg(shown(none))},
        {"missing template",
         [&] { Workbook::openTemplate(dir.path(), QStringLiteral("\\GUZO\\G1.xlt")); },
         QStringLiteral("Шаблон \\GUZO\\G1.xlt не найден в папке \"%1\"").arg(shown(dir.path()))},
        {"text, no zip", [&] { Workbook::openTemplate(dir.path(), QStringLiteral("T9.xlt")); },
         QStringLiteral("Не удалось открыть книгу \"%1\": файл не является книгой Excel (.xlsx)")
             .arg(shown(text))},
        {"old binary", [&] { Workbook::openTemplate(dir.path(), QStringLiteral("t17.xls")); },
         QStringLiteral("Не удалось открыть книгу \"%1\": она в старом формате Excel 97-2003 "
                        "(.xls), а программа читает только книги .xlsx и .xltx")
             .arg(shown(binary))},
        {"sheet part no sheet", [&] { Workbook::open(wrongSheet); },
         QStringLiteral("Не удалось открыть книгу \"%1\": файл повреждён: часть "
                        "xl/worksheets/sheet1.xml не является листом книги")
             .arg(shown(wrongSheet))},
        {"cut short", [&] { Workbook::open(cut); },
         QStringLiteral("Не удалось открыть книгу \"%1\": файл не является книгой Excel (.xlsx)")
             .arg(shown(cut))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(c.action), c.message) << c.what;
    }

    auto book = Workbook::create();
    const struct {
        const char* what;
        std::function<void()> action;
        QString message;
    } misuse[] = {
        {"sheet name", [&] { book->sheet(QStringLiteral("СП")); }, "В книге нет листа \"СП\""},
        {"sheet number", [&] { book->sheet(2); }, "В книге нет листа 2 (листов в ней: 1)"},
        {"address", [&] { book->sheet(1).range(QStringLiteral("A0")); },
         "\"A0\" не является адресом ячейки"},
        {"row", [&] { book->sheet(1).cell(0, 1); }, "Строка 0 за пределами листа"},
        {"last sheet", [&] { book->deleteSheet(1); },
         "Нельзя удалить последний видимый лист книги"},
    };
    for (const auto& c : misuse) {
        EXPECT_EQ(errorOf(c.action), c.message) << c.what;
    }
}

// Each failed write names the book and the reason in the user's words, and
// leaves nothing behind, not even a part.
TEST_F(SheetWorkbookTest, FilesThatCannotBeWrittenAreNamedWithTheReason) {
    writeFile(dir.file(QStringLiteral("blocked")), {});
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    const QString full = dir.file(QStringLiteral("full"));
    const QString readOnly = dir.file(QStringLiteral("readonly"));
    const ScratchMount small(full, 0, "size=64k");
    const ScratchMount locked(readOnly, MS_RDONLY, "size=64k");

    auto book = Workbook::create();
    // Random digits do not compress: far more than the small disk holds.
    quint32 seed = 12345;
    for (int r = 1; r <= 400; ++r) {
        for (int c = 1; c <= 20; ++c) {
            seed = seed * 1103515245u + 12345u;
            book->sheet(1).cell(r, c).setText(QString::number(seed));
        }
    }
    const auto before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const struct {
        const char* what;
        QString path;
        QString reason;
        bool needsMount;
    } cases[] = {
        {"no folder", dir.file(QStringLiteral("нет/out.xlsx")),
         QStringLiteral("папка \"%1\" не существует").arg(shown(dir.file(QStringLiteral("нет")))),
         false},
        {"folder is a file", dir.file(QStringLiteral("blocked/out.xlsx")),
         QStringLiteral("\"%1\" не папка, а файл").arg(shown(dir.file(QStringLiteral("blocked")))),
         false},
        {"name taken by a folder", dir.file(QStringLiteral("taken.xlsx")),
         QStringLiteral("указана папка, а не файл"), false},
        {"full disk", full + QStringLiteral("/out.xlsx"),
         QStringLiteral("на диске нет свободного места"), true},
        {"read-only disk", readOnly + QStringLiteral("/out.xlsx"),
         QStringLiteral("диск доступен только для чтения"), true},
    };
    for (const auto& c : cases) {
        if (c.needsMount && !(small.mounted() && locked.mounted())) {
            std::cout << "no right to mount: skipped " << c.what << "\n";
            continue;
        }
        EXPECT_EQ(
            errorOf([&] { book->saveAs(c.path); }),
            QStringLiteral("Не удалось записать книгу \"%1\": %2").arg(shown(c.path), c.reason))
            << c.what;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_TRUE(QDir(full).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The zip library's codes, with or without the system's reason.
TEST(SheetPackage, ZipFailuresReadInRussian) {
    const struct {
        int zip;
        int system;
        const char* text;
    } cases[] = {
        {ZIP_ER_SEEK, ENOSPC, "на диске нет свободного места"},
        {ZIP_ER_WRITE, EDQUOT, "исчерпана дисковая квота пользователя"},
        {ZIP_ER_TMPOPEN, EACCES, "нет прав доступа"},
        {ZIP_ER_OPEN, ENOENT, "файл или папка не найдены"},
        {ZIP_ER_WRITE, 0, "ошибка записи на диск"},
        {ZIP_ER_NOZIP, 0, "файл не является книгой Excel (.xlsx)"},
        {ZIP_ER_CRC, 0, "файл повреждён"},
        {ZIP_ER_INCONS, 0, "файл повреждён"},
        {ZIP_ER_ENCRNOTSUPP, 0, "файл сжат или зашифрован способом, который программа не читает"},
        {ZIP_ER_MEMORY, 0, "недостаточно памяти"},
        {ZIP_ER_NOENT, 0, "файл не найден"},
        {ZIP_ER_INUSE, 0, "ошибка архива zip (код 29)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(package::zipFailureText(c.zip, c.system), QString::fromUtf8(c.text))
            << c.zip << " " << c.system;
    }
}

TEST_F(SheetWorkbookTest, ShownWorkbooksAreSavedUnderUniqueNames) {
    Workbook::setDesktopOpening(false);
    Workbook::clearShownFiles();
    auto book = Workbook::create();
    book->sheet(1).cell(1, 1).setValue(QStringLiteral("видно"));
    book->setAuthor(QStringLiteral("Trellant"));
    const QString first = book->show();
    const QString second = book->show();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(Workbook::shownFiles(), (QStringList{first, second}));
    EXPECT_TRUE(
        package::readAll(first).value(QStringLiteral("docProps/core.xml")).contains("Trellant"));
    EXPECT_EQ(Workbook::open(first)->author(), QStringLiteral("Trellant"));
    QFile::remove(first);
    QFile::remove(second);
}

} // namespace
