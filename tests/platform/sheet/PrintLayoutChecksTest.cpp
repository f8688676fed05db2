// The print-layout check that every produced workbook goes through: for
// each fault a book that has it and one that does not.
#include "support/PrintLayoutChecks.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/Workbook.h"
#include "support/TempDir.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using platform::sheet::Workbook;
using platform::sheet::Worksheet;
using testsupport::printLayoutFaults;

namespace {

// A head row, then blocks of a bold title ("1 Отделение") over 23 rows of
// a number, an institution and `figures` columns of figures.
constexpr int kBlocks = 4;
constexpr int kBlockRows = 23;

void fillTable(Worksheet& sheet, int figures) {
    sheet.cell(1, 2).setText(QStringLiteral("Учреждение"));
    for (int c = 3; c < 3 + figures; ++c) {
        sheet.cell(1, c).setText(QStringLiteral("Графа %1").arg(c));
    }
    sheet.setColumnWidth(1, 1, 4);
    sheet.setColumnWidth(2, 2, 30);
    sheet.setColumnWidth(3, 2 + figures, 10);
    int r = 2;
    for (int block = 1; block <= kBlocks; ++block) {
        sheet.cell(r, 1).setText(QStringLiteral("%1 Отделение").arg(block));
        sheet.cell(r, 1).setBold(true);
        ++r;
        for (int i = 0; i < kBlockRows; ++i, ++r) {
            sheet.cell(r, 1).setNumber(i + 1);
            sheet.cell(r, 2).setText(QStringLiteral("Больница № %1").arg(i + 1));
            for (int c = 3; c < 3 + figures; ++c) {
                sheet.cell(r, c).setNumber(c * 10 + i);
            }
        }
    }
    sheet.freezePanes(2, 1);
}

// A register over several pages: a title of labels and their values
// ("ЛПУ:" and the institution, bold as captions are), the column heads in
// row 9 and 150 cases under them.
void fillLabelledRegister(Worksheet& sheet) {
    const QStringList labels{QStringLiteral("ЛПУ:"), QStringLiteral("ОГРН:"),
                             QStringLiteral("Стационар:"), QStringLiteral("Месяц:")};
    for (int r = 1; r <= labels.size(); ++r) {
        sheet.cell(r, 1).setText(labels[r - 1]);
        sheet.cell(r, 2).setText(QStringLiteral("Областная клиническая больница"));
        sheet.range(r, 1, r, 2).setBold(true);
    }
    const QStringList heads{QStringLiteral("Ф.И.О."), QStringLiteral("Полис"),
                            QStringLiteral("Профиль"), QStringLiteral("К-д"),
                            QStringLiteral("Стоимость")};
    for (int c = 1; c <= heads.size(); ++c) {
        sheet.cell(9, c).setText(heads[c - 1]);
    }
    sheet.range(9, 1, 9, 5).setBold(true);
    sheet.range(9, 1, 9, 5).setHorizontalAlignment(platform::sheet::HAlign::Center);
    for (int r = 10; r < 160; ++r) {
        sheet.cell(r, 1).setText(QStringLiteral("Иванов И.И. %1").arg(r));
        sheet.cell(r, 2).setText(QStringLiteral("45%1").arg(r, 14, 10, QChar(u'0')));
        sheet.cell(r, 3).setText(QStringLiteral("Терапевтические"));
        sheet.cell(r, 4).setNumber(r % 12 + 1);
        sheet.cell(r, 5).setNumber(1000 + r);
    }
}

// A list wider than a page whose second column, the policy series, is
// empty in every row (all policies single numbers), the policy number and
// the names after it.
void fillListWithEmptySeries(Worksheet& sheet) {
    sheet.setLandscape(true);
    const QStringList heads{QStringLiteral("№ п/п"), QStringLiteral("Серия полиса"),
                            QStringLiteral("Номер полиса"), QStringLiteral("Фамилия"),
                            QStringLiteral("Имя")};
    for (int c = 1; c <= 24; ++c) {
        sheet.cell(2, c).setText(c <= heads.size() ? heads[c - 1]
                                                   : QStringLiteral("Графа %1").arg(c));
    }
    sheet.range(2, 1, 2, 24).setBold(true);
    sheet.setColumnWidth(1, 1, 5);
    sheet.setColumnWidth(2, 3, 12);
    sheet.setColumnWidth(4, 5, 13);
    sheet.setColumnWidth(6, 24, 14);
    for (int r = 3; r < 40; ++r) {
        sheet.cell(r, 1).setNumber(r - 2);
        sheet.cell(r, 3).setText(QStringLiteral("45%1").arg(r, 14, 10, QChar(u'0')));
        sheet.cell(r, 4).setText(QStringLiteral("Петров"));
        sheet.cell(r, 5).setText(QStringLiteral("Пётр"));
        for (int c = 6; c <= 24; ++c) {
            sheet.cell(r, c).setText(QStringLiteral("Запись %1").arg(c));
        }
    }
}

// Surnames and patronymics in capitals, wrapped in columns of 12 and 10
// characters: a double surname breaks after its hyphen, a patronymic wider
// than its column nowhere but inside.
void fillWrappedNames(Worksheet& sheet) {
    sheet.cell(1, 1).setText(QStringLiteral("Фамилия"));
    sheet.cell(1, 2).setText(QStringLiteral("Отчество"));
    sheet.setColumnWidth(1, 1, 12);
    sheet.setColumnWidth(2, 2, 10);
    for (int r = 2; r <= 5; ++r) {
        sheet.cell(r, 1).setText(QStringLiteral("РИМСКИЙ-КОРСАКОВ"));
        sheet.cell(r, 2).setText(QStringLiteral("АЛЕКСАНДРОВИЧ"));
    }
    sheet.range(1, 1, 5, 2).setWrapText(true);
}

// Rewrites one part of a written workbook.
void rewritePart(const QString& path, const QString& part,
                 const std::function<QString(QString)>& change) {
    QMap<QString, QByteArray> parts = platform::sheet::package::readAll(path);
    parts[part] = change(QString::fromUtf8(parts.value(part))).toUtf8();
    platform::sheet::package::Writer writer(path);
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        writer.add(it.key(), it.value());
    }
    writer.commit();
}

// A book laid out by hand, as the workbook layer would not leave it: printed
// at 60 % with `titles` repeated and nothing else arranged.
QString savedAsLaidOut(const QString& path, const std::function<void(Worksheet&)>& build,
                       const QString& titles, bool landscape) {
    auto book = Workbook::create();
    build(book->sheet(1));
    book->sheet(1).setLandscape(landscape);
    book->sheet(1).setPrintScale(60);
    book->setLayoutKept(true);
    const QString saved = book->saveAs(path);
    rewritePart(saved, QStringLiteral("xl/workbook.xml"), [&titles](QString xml) {
        return xml.replace(QStringLiteral("</sheets>"),
                           QStringLiteral("</sheets><definedNames><definedName "
                                          "name=\"_xlnm.Print_Titles\" localSheetId=\"0\">%1"
                                          "</definedName></definedNames>")
                               .arg(titles));
    });
    return saved;
}

// A PDF of pages of text lines, as pdftotext reads a printout back.
void writePdf(const QString& path, const QList<QStringList>& pages) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&pdf);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            pdf.newPage();
        }
        int y = 400;
        for (const QString& line : pages[p]) {
            painter.drawText(300, y, line);
            y += 300;
        }
    }
}

class PrintLayoutChecks : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(PrintLayoutChecks, NameEachFaultOfTheSheetsPrintLayout) {
    struct Case {
        const char* what;
        std::function<void(Worksheet&)> build; // on a book written as it is
        bool layoutKept;
        QStringList faults; // each found in one fault, in order
    };
    const std::vector<Case> cases{
        {"a wide table as the workbook layer prints it",
         [](Worksheet& s) { fillTable(s, 40); },
         false,
         {}},
        {"a narrow table fitted to its page width",
         [](Worksheet& s) { fillTable(s, 5); },
         false,
         {}},
        {"a narrow table at its own small scale",
         [](Worksheet& s) {
             fillTable(s, 5);
             s.setPrintScale(40);
         },
         true,
         {"prints at 40 % (its own scale), below 60 %"}},
        {"a wide table fitted to one page width",
         [](Worksheet& s) {
             fillTable(s, 40);
             s.setLandscape(true);
             s.setFitToPage(1, 0);
         },
         true,
         {"prints at 25 % (fitted to 1 page(s) wide and 0 tall), below 60 %"}},
        {"a long narrow table fitted to one page",
         [](Worksheet& s) {
             fillTable(s, 5);
             s.setFitToPage(1, 1);
         },
         true,
         {"(fitted to 1 page(s) wide and 1 tall), below 60 %"}},
        {"a wide table at a legible scale without row names on later pages",
         [](Worksheet& s) {
             fillTable(s, 40);
             s.setPrintScale(60);
         },
         true,
         {"is 4 pages wide and repeats no columns naming its rows",
          "is longer than a page and repeats no head rows"}},
        {"a long table without its head on later pages",
         [](Worksheet& s) { fillTable(s, 4); },
         true,
         {"is longer than a page and repeats no head rows"}},
        {"a wide list repeats its row names beyond an empty series column",
         [](Worksheet& s) { fillListWithEmptySeries(s); },
         false,
         {}},
        {"a register under a title of labels repeats its column heads",
         [](Worksheet& s) { fillLabelledRegister(s); },
         false,
         {}},
        {"a patronymic wider than its wrapped column",
         [](Worksheet& s) { fillWrappedNames(s); },
         true,
         {"B2: АЛЕКСАНДРОВИЧ is a word wider than its column"}},
        {"a column of patronymics as the workbook layer widens it",
         [](Worksheet& s) { fillWrappedNames(s); },
         false,
         {}},
        {"a long list of texts has no head to repeat",
         [](Worksheet& s) {
             for (int r = 1; r <= 200; ++r) {
                 s.cell(r, 1).setText(QStringLiteral("Строка %1").arg(r));
                 s.cell(r, 2).setNumber(r);
             }
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = Workbook::create();
        c.build(book->sheet(1));
        book->setLayoutKept(c.layoutKept);
        const QString path = book->saveAs(dir.file(QStringLiteral("book.xlsx")));
        const QStringList faults = printLayoutFaults(path);
        ASSERT_EQ(faults.size(), c.faults.size()) << faults.join(u'\n').toStdString();
        for (qsizetype i = 0; i < faults.size(); ++i) {
            EXPECT_TRUE(faults[i].startsWith(QStringLiteral("book.xlsx, sheet \"Лист1\": ")))
                << faults[i].toStdString();
            EXPECT_TRUE(faults[i].contains(c.faults[i])) << faults[i].toStdString();
        }
    }
}

TEST_F(PrintLayoutChecks, NameATitleRepeatedInPlaceOfTheColumnHeads) {
    const QString path =
        savedAsLaidOut(dir.file(QStringLiteral("register.xlsx")), fillLabelledRegister,
                       QStringLiteral("'Лист1'!$1:$4"), true);
    EXPECT_EQ(printLayoutFaults(path),
              QStringList{QStringLiteral("register.xlsx, sheet \"Лист1\": repeats rows 1 to 4 on "
                                         "every page but not the column heads of row 9")});
}

TEST_F(PrintLayoutChecks, NameALastPageOfTotalsAlone) {
    // 60 rows, the last block's total, an empty row and the grand total.
    const auto build = [](Worksheet& s) {
        for (int c = 1; c <= 3; ++c) {
            s.cell(1, c).setText(QStringLiteral("Графа %1").arg(c));
        }
        s.range(1, 1, 1, 3).setBold(true);
        for (int r = 2; r <= 61; ++r) {
            s.cell(r, 1).setText(QStringLiteral("Профиль %1").arg(r));
            s.cell(r, 2).setNumber(r);
            s.cell(r, 3).setNumber(r * 2);
        }
        for (const int r : {62, 64}) {
            s.cell(r, 1).setText(r == 62 ? QStringLiteral("Итого:") : QStringLiteral("Всего:"));
            s.cell(r, 2).setNumber(100);
            s.cell(r, 3).setNumber(200);
            s.range(r, 1, r, 3).setBold(true);
        }
    };
    const auto brokenBefore = [&](int row) {
        const QString path = savedAsLaidOut(dir.file(QStringLiteral("totals.xlsx")), build,
                                            QStringLiteral("'Лист1'!$1:$1"), false);
        rewritePart(path, QStringLiteral("xl/worksheets/sheet1.xml"), [row](QString xml) {
            return xml.replace(QStringLiteral("</worksheet>"),
                               QStringLiteral("<rowBreaks count=\"1\" manualBreakCount=\"1\">"
                                              "<brk id=\"%1\" max=\"16383\" man=\"1\"/>"
                                              "</rowBreaks></worksheet>")
                                   .arg(row - 1));
        });
        return printLayoutFaults(path);
    };
    EXPECT_EQ(brokenBefore(62),
              QStringList{QStringLiteral("totals.xlsx, sheet \"Лист1\": the last page, from row "
                                         "62, holds only the closing row(s) 62 to 64")});
    EXPECT_EQ(brokenBefore(64),
              QStringList{QStringLiteral("totals.xlsx, sheet \"Лист1\": the last page, from row "
                                         "64, holds only the closing row(s) 64 to 64")});
    EXPECT_EQ(brokenBefore(61), QStringList());
}

TEST_F(PrintLayoutChecks, NameATitleCutOnTheSlicesOfAWideTable) {
    // A title merged along the whole width over a table printed in slices
    // across pages, each slice repeating the columns that name the rows.
    const QString title = QStringLiteral(
        "Свод показателей работы стационаров по учреждениям области за январь - декабрь 2026 "
        "года по состоянию базы на 18.12.2026");
    const auto build = [&title](Worksheet& s) {
        s.cell(1, 1).setText(title);
        s.cell(1, 1).setBold(true);
        s.range(1, 1, 1, 42).merge();
        s.cell(3, 2).setText(QStringLiteral("Учреждение"));
        for (int c = 3; c <= 42; ++c) {
            s.cell(3, c).setText(QStringLiteral("Графа %1").arg(c));
        }
        s.range(3, 1, 3, 42).setBold(true);
        for (int r = 4; r <= 60; ++r) {
            s.cell(r, 1).setNumber(r - 3);
            s.cell(r, 2).setText(QStringLiteral("Больница № %1").arg(r - 3));
            for (int c = 3; c <= 42; ++c) {
                s.cell(r, c).setNumber(c * 100 + r);
            }
        }
        s.setColumnWidth(1, 1, 4);
        s.setColumnWidth(2, 2, 30);
        s.setColumnWidth(3, 42, 10);
    };
    // As the workbook layer prints it: the title wraps within the repeated
    // columns.
    auto book = Workbook::create();
    build(book->sheet(1));
    const QString path = book->saveAs(dir.file(QStringLiteral("sliced.xlsx")));
    EXPECT_EQ(printLayoutFaults(path), QStringList());

    // Laid out by hand with the same titles but the title left across.
    const QString keptPath = savedAsLaidOut(dir.file(QStringLiteral("kept.xlsx")), build,
                                            QStringLiteral("'Лист1'!$A:$B,'Лист1'!$3:$3"), false);
    const QStringList faults = printLayoutFaults(keptPath);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("is cut on the pages after the first across")))
        << faults[0].toStdString();
}

TEST_F(PrintLayoutChecks, NameAHeadSplitBetweenSlicesAndASliceWiderThanItsPage) {
    // Eight months of six columns each under a merged head, a name column
    // repeated on every slice; at 60 % a slice holds fourteen columns.
    const auto build = [](Worksheet& s) {
        s.cell(3, 1).setText(QStringLiteral("ЛПУ"));
        s.range(3, 1, 4, 1).merge();
        for (int m = 0; m < 8; ++m) {
            s.cell(3, 2 + 6 * m).setText(QStringLiteral("Месяц %1").arg(m + 1));
            s.range(3, 2 + 6 * m, 3, 7 + 6 * m).merge();
        }
        for (int c = 2; c <= 49; ++c) {
            s.cell(4, c).setText(QStringLiteral("Графа"));
        }
        s.range(3, 1, 4, 49).setBold(true);
        for (int r = 5; r <= 20; ++r) {
            s.cell(r, 1).setText(QStringLiteral("Больница № %1").arg(r - 4));
            for (int c = 2; c <= 49; ++c) {
                s.cell(r, c).setNumber(r * 100 + c);
            }
        }
        s.setColumnWidth(1, 1, 40);
        s.setColumnWidth(2, 49, 10);
    };
    auto book = Workbook::create();
    build(book->sheet(1));
    const QString path = book->saveAs(dir.file(QStringLiteral("months.xlsx")));
    EXPECT_EQ(printLayoutFaults(path), QStringList());

    // Left to the printer's own slices, the third and the fifth month are
    // cut.
    const QString keptPath = savedAsLaidOut(dir.file(QStringLiteral("kept.xlsx")), build,
                                            QStringLiteral("'Лист1'!$A:$A,'Лист1'!$3:$4"), true);
    EXPECT_EQ(printLayoutFaults(keptPath),
              QStringList({QStringLiteral("kept.xlsx, sheet \"Лист1\": the head \"Месяц 3\" is "
                                          "split between pages across at column P"),
                           QStringLiteral("kept.xlsx, sheet \"Лист1\": the head \"Месяц 5\" is "
                                          "split between pages across at column AD")}));

    // Breaks of its own after the fourth and the sixth month: the first
    // slice is too wide for the page, and the printer cuts it again.
    rewritePart(keptPath, QStringLiteral("xl/worksheets/sheet1.xml"), [](QString xml) {
        return xml.replace(QStringLiteral("</worksheet>"),
                           QStringLiteral("<colBreaks count=\"2\" manualBreakCount=\"2\">"
                                          "<brk id=\"25\" max=\"1048575\" man=\"1\"/>"
                                          "<brk id=\"37\" max=\"1048575\" man=\"1\"/>"
                                          "</colBreaks></worksheet>"));
    });
    const QStringList faults = printLayoutFaults(keptPath);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults[0], QStringLiteral("kept.xlsx, sheet \"Лист1\": the slice of columns B to Y "
                                        "is wider than its page"));
}

TEST_F(PrintLayoutChecks, NameAPageBreakThatLeavesABlockTitleAlone) {
    auto book = Workbook::create();
    fillTable(book->sheet(1), 40);
    const QString path = book->saveAs(dir.file(QStringLiteral("blocks.xlsx")));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(printLayoutFaults(path).isEmpty());

    // The layer breaks before a title; one row later the page ends on it.
    const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
    int moved = 0;
    rewritePart(path, part, [&](QString xml) {
        for (auto it = brk.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int last = m.captured(1).toInt();
            if ((last - 1) % (kBlockRows + 1) == 0 && moved == 0) { // the row before a title
                moved = last + 1;
                xml.replace(m.capturedStart(), m.capturedLength(),
                            QStringLiteral("<brk id=\"%1\"").arg(moved));
            }
        }
        return xml;
    });
    ASSERT_GT(moved, 0) << "no break before a block title";
    const QStringList faults = printLayoutFaults(path);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults[0], QStringLiteral("blocks.xlsx, sheet \"Лист1\": the page ending at row %1 "
                                        "ends on the block title \"%2 Отделение\"")
                             .arg(moved)
                             .arg((moved - 2) / (kBlockRows + 1) + 1));
}

TEST_F(PrintLayoutChecks, ReadTheRenderedPagesForHashesAndTitlesEndingAPage) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "poppler-utils (pdftotext) are needed to read a PDF";
    }
    auto book = Workbook::create();
    fillTable(book->sheet(1), 5);
    const QString xlsx = book->saveAs(dir.file(QStringLiteral("blocks.xlsx")));
    struct Case {
        const char* what;
        QList<QStringList> pages;
        QStringList faults;
    };
    const std::vector<Case> cases{
        {"clean pages",
         {{QStringLiteral("1 Отделение"), QStringLiteral("1 Больница № 1 30 40")},
          {QStringLiteral("2 Отделение"), QStringLiteral("1 Больница № 1 30 40")}},
         {}},
        {"a number too wide for its column",
         {{QStringLiteral("1 Больница № 1 ### 40")}, {QStringLiteral("2 Больница № 2 31 41")}},
         {QStringLiteral("book.pdf: page 1 shows \"###\" for a number wider than its column")}},
        {"a page ending on its block title",
         {{QStringLiteral("1 Больница № 1 30 40"), QStringLiteral("2 Отделение")},
          {QStringLiteral("1 Больница № 1 30 40")}},
         {QStringLiteral("book.pdf: page 1 ends on the block title \"2 Отделение\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir.file(QStringLiteral("book.pdf"));
        writePdf(pdf, c.pages);
        EXPECT_EQ(printLayoutFaults(xlsx, pdf), c.faults);
    }
    EXPECT_EQ(printLayoutFaults(xlsx, dir.file(QStringLiteral("none.pdf"))),
              QStringList{dir.file(QStringLiteral("none.pdf")) + QStringLiteral(": no such PDF")});
}

} // namespace

TEST_F(PrintLayoutChecks, NameTheCellTextsThePageCuts) {
    // A sheet laid out by hand, with no print area: its title runs on past
    // the table's last column and prints whole there, a note longer than
    // the page is cut at its edge. Of two rows under a name wrapped into
    // four lines, the one as tall as Excel makes four lines holds it.
    const QString title = QStringLiteral(
        "Исполнение плана по оплачиваемым услугам специализированной медицинской помощи");
    const QString note = title + u' ' + title + u' ' + title;
    const QString name = QStringLiteral("Дорожная клиническая больница ОАО «РЖД»");
    auto book = Workbook::create();
    Worksheet& sheet = book->sheet(1);
    sheet.setColumnWidth(1, 2, 10);
    sheet.setColumnWidth(3, 3, 14);
    sheet.cell(1, 1).setText(title);
    sheet.cell(2, 1).setNumber(1);
    sheet.cell(2, 2).setNumber(2);
    sheet.cell(3, 1).setText(note);
    platform::sheet::FontPatch font;
    font.name = QStringLiteral("Arial");
    font.size = 9;
    font.bold = true;
    for (const int r : {5, 6}) {
        sheet.cell(r, 3).setText(name);
        sheet.range(r, 3, r, 3).setFont(font);
        sheet.range(r, 3, r, 3).setWrapText(true);
    }
    sheet.setRowHeight(5, 5, 49);
    sheet.setRowHeight(6, 6, 38);
    book->setLayoutKept(true);
    const QStringList cut =
        testsupport::cutCellTexts(book->saveAs(dir.file(QStringLiteral("texts.xlsx"))));
    ASSERT_EQ(cut.size(), 2) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("Лист1!A3: Исполнение плана")))
        << cut[0].toStdString();
    EXPECT_EQ(cut[1], QStringLiteral("Лист1!C6: ") + name);
}
