/*
 * Builds reports band by band, writes them to PDF in a temporary directory and checks what
 * pdftotext reads back. Bands, fields and margins are measured in millimetres while word boxes
 * come back in points, so expected positions are multiplied by pointsPerMm. Text is checked by
 * page, line and order, and positions where placement matters. Sources are declared before the
 * reports that use them and so outlive them. Where single pages are indexed, the page count is
 * asserted first, so that a short PDF ends the test instead of reading past the list.
 */
#include "PdfReader.h"

#include "platform/print/Report.h"
#include "support/TempDir.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform::print;
using printtest::PdfContent;
using printtest::pointsPerMm;
using printtest::readPdf;

namespace {

// Heads, fields and widths are parallel tables: index i describes one column in all three. A
// column added to one has to be added to the others at the same place, because the loop that
// builds the list is bounded by the heads alone.
const QStringList licenceHeads = {QStringLiteral("Наименование ЛПУ"),
                                  QStringLiteral("Тип стационара"),
                                  QStringLiteral("Профиль койки"),
                                  QStringLiteral("Дата нач."),
                                  QStringLiteral("Дата окон."),
                                  QStringLiteral("МЗ"),
                                  QStringLiteral("Уров."),
                                  QStringLiteral("Воз."),
                                  QStringLiteral("Ур.Бюд."),
                                  QStringLiteral("Воз.Бд")};
const QStringList licenceFields = {QStringLiteral("LPUNAME"),  QStringLiteral("TSNAME"),
                                   QStringLiteral("PROFNAME"), QStringLiteral("DATE_BEG"),
                                   QStringLiteral("DATE_END"), QStringLiteral("MZNAME"),
                                   QStringLiteral("UROV"),     QStringLiteral("VOZRAST"),
                                   QStringLiteral("UR_B"),     QStringLiteral("VOZ_B")};
// Millimetres. They add up to 190, which is the width of a portrait A4 page (210) less 10 on
// either side, so a wider column has to be paid for by another.
const double licenceWidths[] = {34, 28, 30, 18, 18, 14, 12, 12, 12, 12};

// A list of the shape the licence prints have: title, framed column heads,
// one framed line per record and the page number at the foot.
void buildLicenceList(Report& report, const DataSource& licences) {
    report.setTitle(QStringLiteral("Список лицензий"));
    report.setSource(licences);
    QFont font = report.font();
    font.setPointSizeF(7);
    report.setFont(font);
    report.addTitle(12)
        .addLabel({0, 2, report.printableWidth(), 8}, QStringLiteral("Список лицензий"))
        .fontSize(12)
        .bold()
        .align(Qt::AlignHCenter);
    // This reference is still used after addDetail has been called, so the report must keep a band
    // where it is when further bands are added.
    Band& heads = report.addColumnHeader(6);
    Band& row = report.addDetail(5);
    // Head and field of a column share the same x and width, which makes their frames line up. The
    // third column, for example, starts at 34 + 28 = 62.
    double x = 0;
    for (int i = 0; i < licenceHeads.size(); ++i) {
        heads.addLabel({x, 0, licenceWidths[i], 6}, licenceHeads[i]).frame().padding(0.5).bold();
        row.addField({x, 0, licenceWidths[i], 5}, licenceFields[i]).frame().padding(0.5);
        x += licenceWidths[i];
    }
    report.addPageFooter(8).addSystem({0, 2, 60, 5}, SystemField::PageNumber,
                                      QStringLiteral("Страница "));
}

// Values follow the order of licenceFields. The dates are real QDate values, so the report has to
// format them itself, and the first record ends in two nulls to show that blank cells do not
// disturb the line.
MemorySource licenceRows() {
    MemorySource rows(licenceFields);
    rows.addRow({QStringLiteral("ГБУ Курганская ОКБ"), QStringLiteral("круглосуточный"),
                 QStringLiteral("терапевтический"), QDate(2015, 1, 1), QDate(2015, 12, 31),
                 QStringLiteral("ОМС"), QStringLiteral("Р"), QStringLiteral("В"), QVariant(),
                 QVariant()});
    rows.addRow({QStringLiteral("ЦРБ Шадринская"), QStringLiteral("дневной"),
                 QStringLiteral("хирургический"), QDate(2016, 3, 1), QDate(2016, 8, 31),
                 QStringLiteral("Бюджет"), QStringLiteral("Г"), QStringLiteral("Д"),
                 QStringLiteral("К"), QStringLiteral("О")});
    return rows;
}

// The phrases appear on the line from left to right.
void expectInOrder(const QString& line, const QStringList& phrases) {
    // An empty line, which is what lineWith returns when nothing matched, fails on the first
    // phrase. The assertion leaves this helper only; the calling test goes on with its other
    // checks.
    qsizetype from = 0;
    for (const QString& phrase : phrases) {
        const qsizetype at = line.indexOf(phrase, from);
        ASSERT_GE(at, 0) << "\"" << phrase.toStdString() << "\" missing or out of order in \""
                         << line.toStdString() << "\"";
        // The search goes on behind the match, so a short phrase such as "Р" or "В" cannot be
        // found inside a column that was already passed.
        from = at + phrase.size();
    }
}

// Collects the first capture group of each match in text order, so the pattern needs a group
// around its digits. Conversion to int drops leading zeros: "Строка007" gives 7.
QList<int> numbersOf(const QString& text, const QString& pattern) {
    QList<int> numbers;
    auto matches = QRegularExpression(pattern).globalMatch(text);
    while (matches.hasNext()) {
        numbers.append(matches.next().captured(1).toInt());
    }
    return numbers;
}

} // namespace

TEST(ReportLayout, ListPrintsTitleHeadsEveryRecordAndPageNumberInCyrillic) {
    testsupport::TempDir dir;
    const MemorySource rows = licenceRows();
    Report report;
    buildLicenceList(report, rows);
    // The returned value is the number of pages written.
    ASSERT_EQ(report.writePdf(dir.file("list.pdf")), 1);

    const PdfContent pdf = readPdf(dir.file("list.pdf"));
    ASSERT_EQ(pdf.pages.size(), 1);
    EXPECT_FALSE(pdf.lineWith(1, QStringLiteral("Список лицензий")).isEmpty());
    expectInOrder(pdf.lineWith(1, QStringLiteral("Наименование")),
                  {QStringLiteral("Наименование"), QStringLiteral("Тип стационара"),
                   QStringLiteral("Профиль койки"), QStringLiteral("Дата нач."),
                   QStringLiteral("Дата окон."), QStringLiteral("МЗ"), QStringLiteral("Уров."),
                   QStringLiteral("Воз."), QStringLiteral("Ур.Бюд."), QStringLiteral("Воз.Бд")});
    // Eight phrases instead of ten, because the last two values of this record are null. The dates
    // are expected as day.month.year.
    expectInOrder(pdf.lineWith(1, QStringLiteral("Курганская")),
                  {QStringLiteral("ГБУ Курганская ОКБ"), QStringLiteral("круглосуточный"),
                   QStringLiteral("терапевтический"), QStringLiteral("01.01.2015"),
                   QStringLiteral("31.12.2015"), QStringLiteral("ОМС"), QStringLiteral("Р"),
                   QStringLiteral("В")});
    expectInOrder(pdf.lineWith(1, QStringLiteral("Шадринская")),
                  {QStringLiteral("ЦРБ Шадринская"), QStringLiteral("дневной"),
                   QStringLiteral("хирургический"), QStringLiteral("01.03.2016"),
                   QStringLiteral("31.08.2016"), QStringLiteral("Бюджет"), QStringLiteral("Г"),
                   QStringLiteral("Д"), QStringLiteral("К"), QStringLiteral("О")});
    EXPECT_FALSE(pdf.lineWith(1, QStringLiteral("Страница 1")).isEmpty());
    // Title, heads and records come down the page in that order.
    EXPECT_LT(pdf.word(QStringLiteral("лицензий")).box.top(),
              pdf.word(QStringLiteral("Наименование")).box.top());
    // Box coordinates grow downwards from the top of the page, so a smaller top means higher up.
    EXPECT_LT(pdf.word(QStringLiteral("Наименование")).box.top(),
              pdf.word(QStringLiteral("Курганская")).box.top());
    EXPECT_LT(pdf.word(QStringLiteral("Курганская")).box.top(),
              pdf.word(QStringLiteral("Шадринская")).box.top());
}

// The 130 records of 6 mm need 780 mm, more than two A4 pages could hold, so there is at least one
// page that is neither first nor last. That middle page shows that headers and footers repeat
// while the title and the summary do not.
TEST(ReportLayout, LongSourceFillsPagesWithRepeatedHeadersAndNumberedFooters) {
    testsupport::TempDir dir;
    MemorySource rows({QStringLiteral("NAME")});
    const int count = 130;
    for (int i = 1; i <= count; ++i) {
        // Padded to three digits, so record 7 becomes "Строка007". The number lets the test
        // recover the printed order from the text.
        rows.addRow({QStringLiteral("Строка%1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    Report report(QStringLiteral("Длинный список"));
    report.setSource(rows);
    // A fixed print time makes the date in the page header predictable.
    report.setPrintTime(QDateTime(QDate(2024, 2, 1), QTime(9, 30)));
    report.addPageHeader(6).addSystem({0, 0, 60, 5}, SystemField::Date,
                                      QStringLiteral("Напечатано "));
    report.addTitle(10).addLabel({0, 0, 100, 8}, QStringLiteral("Заголовок отчёта"));
    report.addColumnHeader(6).addLabel({0, 0, 100, 6}, QStringLiteral("Шапка колонок"));
    Band& row = report.addDetail(6);
    row.addSystem({0, 0, 15, 6}, SystemField::RecordNumber, QStringLiteral("№"));
    row.addField({20, 0, 60, 6}, QStringLiteral("NAME"));
    // The text comes from the whole source and not from the record passed in. The lambda holds
    // rows by reference, so rows has to live until the PDF is written.
    report.addSummary(8).addExpression({0, 0, 100, 6}, [&](const Record&) {
        return QStringLiteral("Итого строк: %1").arg(rows.rowCount());
    });
    // Shared by the band and by the position checks below, so that both change together.
    const double footerHeight = 10;
    Band& footer = report.addPageFooter(footerHeight);
    footer.addSystem({0, 2, 60, 5}, SystemField::PageNumber, QStringLiteral("Страница "));
    footer.addSystem({100, 2, 60, 5}, SystemField::PageOfPages, QStringLiteral("Лист "));
    const int pages = report.writePdf(dir.file("long.pdf"));

    const PdfContent pdf = readPdf(dir.file("long.pdf"));
    ASSERT_GE(pages, 3);
    ASSERT_EQ(pdf.pages.size(), pages);
    // Every record once, in order, numbered as it goes.
    EXPECT_EQ(numbersOf(pdf.all(), QStringLiteral("Строка(\\d+)")).size(), count);
    // Comparing with the full list 1 to 130 catches a record that was lost, repeated or moved at a
    // page break. The same list serves for the record numbers, which must run on across pages
    // instead of starting again.
    QList<int> expected(count);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbersOf(pdf.all(), QStringLiteral("Строка(\\d+)")), expected);
    EXPECT_EQ(numbersOf(pdf.all(), QStringLiteral("№(\\d+)")), expected);

    // Page height less the bottom margin and the footer: 297 - 10 - 10 = 277 mm, or about 785
    // points from the top.
    const double footerTop = (297 - 10 - footerHeight) * pointsPerMm;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdf.pages.at(page - 1);
        EXPECT_TRUE(text.contains(QStringLiteral("Напечатано 01.02.2024")));
        EXPECT_TRUE(text.contains(QStringLiteral("Шапка колонок")));
        // Comparing with a condition checks both sides at once: the title must be on page 1 and
        // must be absent from the others. The summary is treated the same way for the last page.
        EXPECT_EQ(text.contains(QStringLiteral("Заголовок отчёта")), page == 1);
        EXPECT_EQ(text.contains(QStringLiteral("Итого строк: 130")), page == pages);
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1").arg(page)));
        EXPECT_TRUE(text.contains(QStringLiteral("Лист %1 из %2").arg(page).arg(pages)));
        // The footer sits at the foot and no record runs into it.
        double footerWordTop = 0;
        // The largest bottom edge among the page's records, that is, the one nearest to the
        // footer.
        double lowestRecord = 0;
        for (const auto& word : pdf.words) {
            if (word.page != page) {
                continue;
            }
            // The prefix ends in a blank, so pdftotext reports it as a word apart from the page
            // number. A record's text has no blank and is matched by its beginning.
            if (word.text == QStringLiteral("Страница")) {
                footerWordTop = word.box.top();
            } else if (word.text.startsWith(QStringLiteral("Строка"))) {
                lowestRecord = std::max(lowestRecord, word.box.bottom());
            }
        }
        // On a page without the footer word the value is still 0, so this check fails there too.
        EXPECT_GE(footerWordTop, footerTop);
        EXPECT_LE(lowestRecord, footerTop + 0.5);
    }
    // The first page holds as many records as fit it: the next one would not have.
    const int onFirstPage = numbersOf(pdf.pages.at(0), QStringLiteral("Строка(\\d+)")).size();
    // Taken off the height are the bottom margin, the footer, the top margin, the page header, the
    // title and the column heads. That leaves 297 - 52 = 245 mm, and 245 / 6 = 40.8 is cut to 40
    // records.
    EXPECT_EQ(onFirstPage, static_cast<int>((297 - 10 - footerHeight - 10 - 6 - 10 - 6) / 6));
}

// A source without rows and no source at all are different things. With an empty source the detail
// band is left out; with none it prints, and its field does not stop the report. Title, column
// heads and summary print in both cases.
TEST(ReportLayout, EmptyOrMissingSourceDecidesWhetherDetailPrints) {
    testsupport::TempDir dir;
    const MemorySource empty({QStringLiteral("CODE")});
    struct Case {
        const char* name;
        const DataSource* source;
        bool detailPrinted;
    };
    for (const Case& c : {Case{"empty source", &empty, false}, Case{"no source", nullptr, true}}) {
        SCOPED_TRACE(c.name);
        Report report;
        // setSource is given a reference, so the null case must skip the call instead of
        // dereferencing the pointer.
        if (c.source) {
            report.setSource(*c.source);
        }
        report.addTitle(10).addLabel({0, 0, 100, 8}, QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ"));
        report.addColumnHeader(6).addLabel({0, 0, 40, 6}, QStringLiteral("МКБ-10"));
        Band& detail = report.addDetail(6);
        detail.addLabel({0, 0, 40, 6}, QStringLiteral("Деталь"));
        detail.addField({50, 0, 40, 6}, QStringLiteral("CODE"));
        report.addSummary(6).addLabel({0, 0, 40, 6}, QStringLiteral("Итог"));
        // Both cases write to the same file, so it has to be read back before the next turn of the
        // loop.
        ASSERT_EQ(report.writePdf(dir.file("r.pdf")), 1);
        const QString text = readPdf(dir.file("r.pdf")).all();
        EXPECT_TRUE(text.contains(QStringLiteral("МЭСЫ ПО НОЗОЛОГИЯМ")));
        EXPECT_TRUE(text.contains(QStringLiteral("МКБ-10")));
        EXPECT_TRUE(text.contains(QStringLiteral("Итог")));
        EXPECT_EQ(text.contains(QStringLiteral("Деталь")), c.detailPrinted);
    }
}

TEST(ReportLayout, PageSizeOrientationAndMarginsPlaceTheText) {
    testsupport::TempDir dir;
    Report report;
    report.setPage(QPageSize::A4, QPageLayout::Landscape);
    // The order is left, top, right, bottom. Four values that are not all alike help to show a
    // margin applied to the wrong side, and the printable width becomes 297 - 25 - 10 = 262 mm.
    report.setMargins(QMarginsF(25, 15, 10, 10));
    EXPECT_DOUBLE_EQ(report.printableWidth(), 297 - 35);
    report.addTitle(10).addLabel({0, 0, 60, 8}, QStringLiteral("Угол"));
    report.addTitle(10)
        .addLabel({0, 0, report.printableWidth(), 8}, QStringLiteral("Справа"))
        .align(Qt::AlignRight);
    report.writePdf(dir.file("landscape.pdf"));

    const PdfContent pdf = readPdf(dir.file("landscape.pdf"));
    // Turned to landscape, the page is about 842 by 595 points.
    EXPECT_NEAR(pdf.pageSize.width(), 297 * pointsPerMm, 1);
    EXPECT_NEAR(pdf.pageSize.height(), 210 * pointsPerMm, 1);
    const QRectF corner = pdf.word(QStringLiteral("Угол")).box;
    // The left margin of 25 mm is about 70.9 points and the top margin of 15 mm about 42.5. The
    // vertical tolerance is wider, since a word's box need not begin exactly at the top of its
    // band.
    EXPECT_NEAR(corner.left(), 25 * pointsPerMm, 1.5);
    EXPECT_NEAR(corner.top(), 15 * pointsPerMm, 3);
    // Right alignment ends at the right margin, 287 mm or about 813.5 points from the left edge.
    EXPECT_NEAR(pdf.word(QStringLiteral("Справа")).box.right(), (297 - 10) * pointsPerMm, 1.5);
}

// Each record prints a small detail band, and the middle one a band of 400 mm as well. Page 1
// takes "перед" and "огромная", the tall band fills page 2, and "после" follows on page 3.
TEST(ReportLayout, BandTallerThanAPageGetsAPageOfItsOwnAndTheReportGoesOn) {
    testsupport::TempDir dir;
    MemorySource rows({QStringLiteral("NAME")});
    rows.addRow({QStringLiteral("перед")})
        .addRow({QStringLiteral("огромная")})
        .addRow({QStringLiteral("после")});
    Report report;
    report.setSource(rows);
    report.addDetail(8).addField({0, 0, 60, 6}, QStringLiteral("NAME"));
    // The condition is given the current record, so this second detail band appears for one of the
    // three rows.
    Band& tall = report.addDetail(400).setPrintWhen([](const Record& r) {
        return r.text(QStringLiteral("NAME")) == QStringLiteral("огромная");
    });
    tall.addLabel({0, 0, 60, 6}, QStringLiteral("Высокая полоса"));
    // Cut off where the footer begins rather than printed over it.
    tall.addLabel({0, 280, 60, 6}, QStringLiteral("Под обрезом"));
    report.addPageFooter(8).addSystem({0, 0, 60, 6}, SystemField::PageNumber,
                                      QStringLiteral("Страница "));
    ASSERT_EQ(report.writePdf(dir.file("tall.pdf")), 3);
    const PdfContent pdf = readPdf(dir.file("tall.pdf"));
    EXPECT_TRUE(pdf.pages.at(0).contains(QStringLiteral("перед")));
    EXPECT_TRUE(pdf.pages.at(0).contains(QStringLiteral("огромная")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("Высокая полоса")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("Страница 2")));
    // With 10 mm margins and the footer of 8 mm a page has 297 - 20 - 8 = 269 mm for bands, so a
    // label at 280 lies beyond the cut.
    EXPECT_FALSE(pdf.all().contains(QStringLiteral("Под обрезом")));
    EXPECT_TRUE(pdf.pages.at(2).contains(QStringLiteral("после")));
}

// Two records that each start a page give exactly two pages, which is enough to see both options:
// page 1 has the footer but no header, page 2 the header but no footer. The summary still fits
// under the second record and adds no page.
TEST(ReportLayout, HeaderAndFooterOptionsAndForcedPageBreak) {
    testsupport::TempDir dir;
    MemorySource rows({QStringLiteral("NAME")});
    rows.addRow({QStringLiteral("первая")}).addRow({QStringLiteral("вторая")});
    Report report;
    report.setSource(rows);
    report.setFirstPageHeader(false);
    report.setLastPageFooter(false);
    report.addPageHeader(6).addLabel({0, 0, 60, 6}, QStringLiteral("ВерхСтраницы"));
    // One record a page; the first one needs no blank page before it.
    report.addDetail(6).setStartsNewPage().addField({0, 0, 60, 6}, QStringLiteral("NAME"));
    report.addSummary(6).addLabel({0, 0, 60, 6}, QStringLiteral("Итоги"));
    report.addPageFooter(6).addLabel({0, 0, 60, 6}, QStringLiteral("НизСтраницы"));
    ASSERT_EQ(report.writePdf(dir.file("options.pdf")), 2);
    const PdfContent pdf = readPdf(dir.file("options.pdf"));
    EXPECT_FALSE(pdf.pages.at(0).contains(QStringLiteral("ВерхСтраницы")));
    EXPECT_TRUE(pdf.pages.at(0).contains(QStringLiteral("первая")));
    EXPECT_TRUE(pdf.pages.at(0).contains(QStringLiteral("НизСтраницы")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("ВерхСтраницы")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("вторая")));
    EXPECT_TRUE(pdf.pages.at(1).contains(QStringLiteral("Итоги")));
    EXPECT_FALSE(pdf.pages.at(1).contains(QStringLiteral("НизСтраницы")));
}
