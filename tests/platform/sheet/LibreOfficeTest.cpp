// Opens produced workbooks in a real spreadsheet program, LibreOffice Calc
// run headless, and checks what it computes and shows.
#include "PackageCheck.h"

#include "platform/os/OfficeProfile.h"
#include "platform/sheet/TemplateSource.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace platform::sheet;

namespace {

using Table = std::vector<QStringList>;

// Splits CSV text into rows by walking it once, with a flag for being inside quotes. Commas and
// line breaks within quotes belong to the field, so a,"b, ""c""" gives the two fields a and b,
// "c". A row is stored when its line feed is reached, so the last row needs one too.
Table parseCsv(const QString& text) {
    Table rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before the closing one; otherwise its first half
            // would end the field. The extra step skips the second half.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows.push_back(row);
            row.clear();
            // Carriage returns outside quotes are dropped, so both kinds of line ending read the
            // same.
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    return rows;
}

// Gives each test its own temporary folder and the path of the soffice program. shown() is the way
// through it: workbooks go in, and the cells come back as the program displays them.
class SheetLibreOfficeTest : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so shown() can rely on a path being
    // there.
    void SetUp() override {
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "LibreOffice (soffice) is not installed; install libreoffice-calc to "
                            "check workbooks in a real spreadsheet program";
        }
    }

    // Every sheet of every file as the program shows it: file -> sheet -> rows.
    std::map<QString, std::map<QString, Table>> shown(const QStringList& files) {
        // The packages are checked before the program opens them, so a structural error is
        // reported by the name of its part and not just as a strange cell later on. The run
        // continues either way.
        for (const QString& file : files) {
            const QStringList problems = packageProblems(file);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        }
        const QString out = dir_.file(QStringLiteral("csv"));
        QProcess calc;
        // A profile of its own, so that runs do not wait for each other.
        QStringList arguments{
            platform::os::officeProfileArgument(dir_.file(QStringLiteral("profile"))),
            QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("--convert-to"),
            // UTF-8, numbers in the en-US form, cells as shown, every sheet.
            QStringLiteral(
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1"),
            QStringLiteral("--outdir"), out};
        // One run converts all the files, which spares a program start for each.
        calc.start(soffice_, arguments + files);
        // The limit is in milliseconds, four minutes. A conversion that wrote nothing appears as a
        // missing entry in the result, which is why callers test for their file before using at().
        EXPECT_TRUE(calc.waitForFinished(240000)) << "LibreOffice did not finish";
        std::map<QString, std::map<QString, Table>> result;
        for (const QString& file : files) {
            const QString base = QFileInfo(file).completeBaseName();
            for (const QFileInfo& csv :
                 QDir(out).entryInfoList({base + QStringLiteral("-*.csv")})) {
                QFile f(csv.filePath());
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                // The program names its output after workbook and sheet, as in
                // formulas-Данные.csv. Cutting off the base name and the hyphen, 8 + 1 characters
                // here, leaves the sheet name as the key.
                result[base][csv.completeBaseName().mid(base.size() + 1)] =
                    parseCsv(QString::fromUtf8(f.readAll()));
            }
        }
        return result;
    }

    // Row and column count from 1 as in the sheet. A place beyond the table reads as empty, so a
    // comparison fails with a message instead of reading out of bounds.
    static QString at(const Table& table, int row, int column) {
        return row <= static_cast<int>(table.size()) && column <= table[row - 1].size()
                   ? table[row - 1][column - 1]
                   : QString();
    }

    QString soffice_;
    testsupport::TempDir dir_;
};

// Fills a data sheet with three rows and a total, plus a second sheet that refers to it, and then
// inserts a row in the middle. Everything from row 3 down ends up one row lower than it is written
// here, so the checks look for the total in row 6 and not in row 5.
void fillFormulaBook(Workbook& book) {
    Worksheet& data = book.sheet(1);
    data.setName(QStringLiteral("Данные"));
    data.cell(1, 1).setValue(QStringLiteral("Профиль"));
    const char* names[] = {"терапия", "хирургия", "кардиология"};
    for (int i = 0; i < 3; ++i) {
        data.cell(i + 2, 1).setValue(QString::fromUtf8(names[i]));
        // SUM skips text cells, so the checked total of 1060 shows that these strings were stored
        // as numbers.
        data.cell(i + 2, 2).setValue(QString::number((i + 1) * 10)); // numbers as text
        data.cell(i + 2, 3).setValue((i + 1) * 4);
        // Column D is B * 100 / C, for the first row 10 * 100 / 4 = 250. The three original rows
        // all give 250.
        data.cell(i + 2, 4).setFormulaR1C1(QStringLiteral("=RC[-2]*100/RC[-1]"));
    }
    data.range(QStringLiteral("D2:D4")).setNumberFormat(QStringLiteral("0.00"));
    data.cell(5, 1).setValue(QStringLiteral("Итого:"));
    // The formula is resolved for each cell of the range by itself: B5 sums B2:B4 and C5 sums
    // C2:C4.
    data.range(QStringLiteral("B5:C5")).setFormulaR1C1(QStringLiteral("=SUM(R[-3]C:R[-1]C)"));
    data.cell(5, 4).setFormula(QStringLiteral("=СУММ(D2:D4)"));
    // The blank in the pattern groups thousands; in the en-US output 20750 has to appear as
    // 20,750.00.
    data.cell(5, 4).setNumberFormat(QStringLiteral("# ##0.00"));
    // The range would include this cell, so it has to show 0 and no circular reference error.
    data.cell(6, 2).setFormulaR1C1(QStringLiteral("=SUM(R[-0]C:R[-1]C)")); // a total of no rows
    data.cell(7, 1).setValue(QStringLiteral("31.12.2024"));
    // A value that begins with an equals sign is taken as a formula, here in R1C1 form. R[-2]C
    // from row 7 is the total in row 5, and it still has to point there after the insertion.
    data.cell(7, 2).setValue(QStringLiteral("=IF(R[-2]C>50,\"больше\",\"меньше\")"));
    data.range(QStringLiteral("A1:D5")).frame();
    Worksheet& totals = book.addSheet(QStringLiteral("Итоги"));
    // After the insertion this must read B6. Left at B5 it would take the last data row, 30, and
    // show 60 instead of 2120.
    totals.cell(1, 1).setFormula(QStringLiteral("=Данные!B5*2"));
    // A row inserted into the data after the totals were written: every
    // formula follows.
    data.insertRows(3, 1);
    // Row 3 lies inside the summed ranges, so they grow to rows 2 to 5 and take in these values:
    // 1000 + 10 + 20 + 30 = 1060 and 5 + 4 + 8 + 12 = 29.
    data.cell(3, 1).setValue(QStringLiteral("неврология"));
    data.cell(3, 2).setValue(1000);
    data.cell(3, 3).setValue(5);
    // Copying shifts the relative references one row down, which makes it B3 * 100 / C3 = 20000.
    data.cell(2, 4).copyTo(data.cell(3, 4));
}

TEST_F(SheetLibreOfficeTest, ComputesR1C1FormulasAndShowsTexts) {
    auto book = Workbook::create();
    fillFormulaBook(*book);
    const QString file = book->saveAs(dir_.file(QStringLiteral("formulas.xlsx")));

    const auto result = shown({file});
    // Assertions guard the lookups, since at() throws for a missing key.
    ASSERT_TRUE(result.count(QStringLiteral("formulas"))) << "no CSV written";
    const auto& sheets = result.at(QStringLiteral("formulas"));
    ASSERT_TRUE(sheets.count(QStringLiteral("Данные")) && sheets.count(QStringLiteral("Итоги")));
    const Table& data = sheets.at(QStringLiteral("Данные"));
    // The header has text in one cell, but the row is written as wide as the used area, four
    // columns.
    EXPECT_EQ(data[0], (QStringList{QStringLiteral("Профиль"), {}, {}, {}}));
    EXPECT_EQ(at(data, 3, 1), QStringLiteral("неврология"));
    EXPECT_EQ(at(data, 2, 4), QStringLiteral("250.00"));
    EXPECT_EQ(at(data, 3, 4), QStringLiteral("20000.00"));
    EXPECT_EQ(at(data, 6, 1), QStringLiteral("Итого:"));
    EXPECT_EQ(at(data, 6, 2), QStringLiteral("1060"));
    EXPECT_EQ(at(data, 6, 3), QStringLiteral("29"));
    // The total spans the inserted row as well: 250 + 20000 + 250 + 250.
    EXPECT_EQ(at(data, 6, 4), QStringLiteral("20,750.00"));
    EXPECT_EQ(at(data, 7, 2), QStringLiteral("0"));
    EXPECT_EQ(at(data, 8, 1), QStringLiteral("31.12.2024"));
    EXPECT_EQ(at(data, 8, 2), QStringLiteral("больше"));
    EXPECT_EQ(at(sheets.at(QStringLiteral("Итоги")), 1, 1), QStringLiteral("2120"));
}

// The treatment-cost certificate as the register writes it: a row inserted
// above the row under the list for every stay, a framed block per
// institution with its sum line.
void writeCertificate(Worksheet& sheet) {
    struct Stay {
        int lpu;
        const char* lpuName;
        QDate in;
        QDate out;
        int kind;
        double cost;
    };
    // Stays have to be grouped by institution, because a change of number closes the block. The
    // first two add up to 1500.5, the last is a block of one row.
    const Stay stays[] = {
        {1, "ГБУЗ Первая больница", {2024, 2, 1}, {2024, 2, 10}, 1, 1000.25},
        {1, "ГБУЗ Первая больница", {2024, 3, 1}, {2024, 3, 5}, 2, 500.25},
        {2, "ГБУЗ Вторая больница", {2024, 4, 1}, {2024, 4, 3}, 1, 300},
    };
    sheet.cell(2, 4).setValue(QDate(2024, 5, 20));
    sheet.cell(4, 2).setValue(QStringLiteral("Иванов Иван Иванович"));
    sheet.cell(6, 2).setValue(QStringLiteral("с 01.01.2024 по 31.05.2024"));
    // row is the last row written and blockStart the first row of the open block. A current of 0
    // means that no institution has been started.
    int row = 10, blockStart = 11, current = 0, number = 0;
    double sum = 0;
    // Ends the open block and moves on to the next. With stays in rows 11 and 12 it merges
    // A11:A12, frames A11:E12, writes the sum into row 13, leaves row 14 blank and sets blockStart
    // to 15. Merging and framing come first, while row still points at the last stay.
    auto closeBlock = [&] {
        sheet.range(blockStart, 1, row, 1).merge();
        sheet.range(blockStart, 1, row, 5).frame();
        // Row + 1 is the free row about to be filled. Inserting at row + 2 leaves another free row
        // behind it and pushes the text under the list down.
        sheet.cell(row + 2, 1).entireRow().insert();
        ++row;
        sheet.range(row, 1, row, 5).merge();
        sheet.setRowHeight(row, row, 21);
        // QString::number drops trailing zeros, so the sums read 1500.5 and 300.
        sheet.cell(row, 1).setValue(
            QStringLiteral("Стоимость оказанных медицинских услуг, по медицинской организации, "
                           "составила: ") +
            QString::number(sum));
        sum = 0;
        sheet.cell(row + 2, 1).entireRow().insert();
        ++row;
        blockStart = row + 1;
    };
    for (const Stay& stay : stays) {
        // The first stay has no block before it, so there is nothing to close.
        if (stay.lpu != current && current != 0) {
            closeBlock();
        }
        sheet.cell(row + 2, 1).entireRow().insert();
        ++number;
        ++row;
        // The name goes into the first row of a block only; closeBlock later merges the column
        // over the rows below. This test needs the previous value of current, so it is updated
        // inside.
        if (stay.lpu != current) {
            sheet.cell(row, 1).setValue(QString::fromUtf8(stay.lpuName));
            current = stay.lpu;
        }
        sheet.cell(row, 2).setValue(number);
        sheet.cell(row, 3).setValue(stay.in);
        sheet.cell(row, 4).setValue(stay.out);
        sheet.cell(row, 5).setValue(stay.kind == 1
                                        ? QStringLiteral("Лечение в круглосуточном стационаре")
                                        : QStringLiteral("Лечение в дневном стационаре"));
        sum += stay.cost;
    }
    // No further stay follows to close the last block.
    closeBlock();
}

TEST_F(SheetLibreOfficeTest, CostCertificateTemplateTakesTheList) {
    const QString templates = dir_.file(QStringLiteral("templates"));
    QDir().mkpath(templates);
    // The template is built from its XML source on each run, so the test covers the template
    // builder too.
    buildTemplate(testsupport::sourceDir() + QStringLiteral("/templates/CostSpr.template.xml"))
        ->saveAsTemplate(templates + QStringLiteral("/CostSpr.xltx"));
    // The name is given with a leading backslash, in lower case and with the old extension, and
    // still has to find CostSpr.xltx.
    auto book = Workbook::openTemplate(templates, QStringLiteral("\\costspr.xlt"));
    writeCertificate(book->activeSheet());
    const QString file = book->saveAs(dir_.file(QStringLiteral("certificate.xlsx")));

    const auto result = shown({file});
    ASSERT_TRUE(result.count(QStringLiteral("certificate")));
    const Table& t = result.at(QStringLiteral("certificate")).at(QStringLiteral("Справка"));
    EXPECT_EQ(at(t, 2, 4), QStringLiteral("20.05.2024"));
    EXPECT_EQ(at(t, 4, 2), QStringLiteral("Иванов Иван Иванович"));
    // The table itself counts from 0, so index 10 is sheet row 11. Comparing the whole row also
    // fixes its width of five columns.
    EXPECT_EQ(t[10], (QStringList{QStringLiteral("ГБУЗ Первая больница"), QStringLiteral("1"),
                                  QStringLiteral("01.02.2024"), QStringLiteral("10.02.2024"),
                                  QStringLiteral("Лечение в круглосуточном стационаре")}));
    // The first cell is empty because it lies under the merged institution name.
    EXPECT_EQ(t[11], (QStringList{{},
                                  QStringLiteral("2"),
                                  QStringLiteral("01.03.2024"),
                                  QStringLiteral("05.03.2024"),
                                  QStringLiteral("Лечение в дневном стационаре")}));
    EXPECT_TRUE(at(t, 13, 1).endsWith(QStringLiteral("составила: 1500.5")))
        << at(t, 13, 1).toStdString();
    EXPECT_EQ(at(t, 15, 1), QStringLiteral("ГБУЗ Вторая больница"));
    // The numbering runs on across institutions and does not restart with a block.
    EXPECT_EQ(at(t, 15, 2), QStringLiteral("3"));
    EXPECT_TRUE(at(t, 16, 1).endsWith(QStringLiteral("составила: 300")));
    // Three stays and two closed blocks of two rows each insert 3 + 4 = 7 rows, which carries this
    // note from row 13 to row 20.
    EXPECT_EQ(at(t, 20, 1), QStringLiteral("Справка выдана для предъявления по месту требования."));

    // The layout the program showed, seen from the layer.
    auto again = Workbook::open(file);
    // CSV carries no merges, heights or borders, so these are read from the saved file.
    Worksheet& s = again->sheet(1);
    EXPECT_EQ(s.cell(11, 1).mergeArea().address(), QStringLiteral("A11:A12"));
    EXPECT_EQ(s.cell(13, 1).mergeArea().address(), QStringLiteral("A13:E13"));
    EXPECT_DOUBLE_EQ(s.rowHeight(13), 21);
    // Row 12 ends the first frame. Row 14, the blank row between the blocks, must not have taken
    // over a border when it was inserted.
    EXPECT_EQ(s.cell(12, 5).format().bottom, LineStyle::Thin);
    EXPECT_EQ(s.cell(14, 5).format().bottom, LineStyle::None);
    EXPECT_EQ(s.cell(12, 3).format().numberFormat, QStringLiteral("dd.mm.yyyy"));
    // The merge of the note has to travel down with its row.
    EXPECT_EQ(s.cell(20, 1).mergeArea().address(), QStringLiteral("A20:E20"));
}

} // namespace
