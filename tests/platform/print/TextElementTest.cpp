/*
 * Prints small reports to PDF and reads the result back, so text elements are judged by the words
 * on the page and where they stand. Each printing test fills a source, hands it to a Report,
 * places fields on a band, writes the PDF into a temporary folder and parses it. Boxes are given
 * in millimetres from the band's corner, while the parsed words are in points, so the checks
 * convert with pointsPerMm and add a 10 mm left margin. The last test skips the PDF and asks a
 * Band's shapes for their geometry directly.
 */
#include "PdfReader.h"

#include "platform/fb/ResultTable.h"
#include "platform/print/Report.h"
#include "platform/print/TableSource.h"
#include "support/TempDir.h"

#include <QDate>

#include <gtest/gtest.h>

#include <set>

using namespace platform::print;
using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::ResultTable;
using printtest::PdfContent;
using printtest::readPdf;

namespace {

ColumnInfo column(const QString& name, ColumnType type) {
    ColumnInfo info;
    info.name = name;
    info.type = type;
    return info;
}

} // namespace

TEST(TextElements, MemoWrapsAndItsBandGrowsSoTheNextRecordStaysClear) {
    testsupport::TempDir dir;
    const QString longText = QStringLiteral(
        "Острый аппендицит с местным перитонитом, осложнённый абсцессом брюшной полости, "
        "оперирован в день поступления, послеоперационный период без осложнений, выписан "
        "под наблюдение хирурга поликлиники по месту жительства");
    // Two records are needed: the long note stretches the first band, and the second shows where
    // the next one begins.
    MemorySource rows({QStringLiteral("CODE"), QStringLiteral("NOTE")});
    rows.addRow({QStringLiteral("K35.2"), longText})
        .addRow({QStringLiteral("K35.3"), QStringLiteral("Следующая")});
    Report report;
    report.setSource(rows);
    // The band is drawn 6 mm high, room for about one line, so the memo fits only if the band
    // grows for this record.
    Band& row = report.addDetail(6);
    row.addField({0, 0, 20, 6}, QStringLiteral("CODE"));
    row.addMemoField({25, 0, 45, 6}, QStringLiteral("NOTE"));
    row.addLine({22, 0}, {22, 6}).stretchWithBand();
    report.writePdf(dir.file("memo.pdf"));

    const PdfContent pdf = readPdf(dir.file("memo.pdf"));
    ASSERT_EQ(pdf.pages.size(), 1);
    // Every word of the memo printed, over several lines within its 45 mm.
    std::set<int> lineTops;
    double memoBottom = 0;
    // One point of slack on either side allows for rounding. The height of 1e6 leaves the vertical
    // position free, so only the left and right limits of the memo count: 35 mm to 80 mm from the
    // page edge.
    const QRectF column(25 * printtest::pointsPerMm + 10 * printtest::pointsPerMm - 1, 0,
                        45 * printtest::pointsPerMm + 2, 1e6);
    for (const QString& word : longText.split(QLatin1Char(' '))) {
        const printtest::PdfWord found = pdf.word(word);
        // Pages count from 1. The assertion stops the test here, because the box of a word that
        // was not found would say nothing about the layout.
        ASSERT_EQ(found.page, 1) << word.toStdString();
        EXPECT_TRUE(column.contains(found.box)) << word.toStdString();
        // Tops are rounded to whole points so that words on the same line fall into one set entry;
        // the size of the set is then the number of lines.
        lineTops.insert(qRound(found.box.top()));
        memoBottom = std::max(memoBottom, found.box.bottom());
    }
    EXPECT_GE(lineTops.size(), 4u);
    // Y grows down the page, so a top at or beyond memoBottom means the second record starts below
    // the last memo line. Both its fields are checked, as each could overlap on its own.
    EXPECT_GE(pdf.word(QStringLiteral("Следующая")).box.top(), memoBottom);
    EXPECT_GE(pdf.word(QStringLiteral("K35.3")).box.top(), memoBottom);
}

TEST(TextElements, ResultTableValuesPrintAsTheGridsShowThemOrAsFormatted) {
    testsupport::TempDir dir;
    ResultTable table({column(QStringLiteral("FAMILY"), ColumnType::Text),
                       column(QStringLiteral("KD"), ColumnType::Integer),
                       column(QStringLiteral("OCNCOST"), ColumnType::Number),
                       column(QStringLiteral("OUT_STAC"), ColumnType::Timestamp)});
    table.appendRow();
    table.setText(0, QStringLiteral("Сидорова"));
    table.setInteger(1, 12);
    table.setNumber(2, 15234.5);
    table.setTicks(3, ResultTable::ticksOf(QDateTime(QDate(2016, 3, 9), QTime(0, 0))));
    // KD and OUT_STAC are left unset in this row, which makes them null for the field checks
    // below.
    table.appendRow();
    table.setText(0, QStringLiteral("Кузнецов"));
    // 0.125 lies exactly between two roundings; the expected 0.13 fixes that halves go up rather
    // than to the even digit.
    table.setNumber(2, 0.125);
    const TableSource source(table);

    Report report;
    report.setSource(source);
    Band& row = report.addDetail(6);
    row.addField({0, 0, 30, 6}, QStringLiteral("family")); // names ignore case
    row.addField({32, 0, 15, 6}, QStringLiteral("KD")).prefix(QStringLiteral("кд="));
    row.addField({50, 0, 30, 6}, QStringLiteral("OCNCOST")).decimals(2).align(Qt::AlignRight);
    // The same timestamp is printed twice: here in the default form, where midnight shows no time
    // (09.03.2016), and next with its own date format.
    row.addField({85, 0, 30, 6}, QStringLiteral("OUT_STAC"));
    row.addField({120, 0, 30, 6}, QStringLiteral("OUT_STAC"))
        .dateFormat(QStringLiteral("d MMMM yyyy"));
    // The formatter receives the value itself, not its printed text, so it can compare numbers:
    // 15234.5 gives the first word and 0.125 the second.
    row.addField({155, 0, 30, 6}, QStringLiteral("OCNCOST")).format([](const QVariant& v) {
        return v.toDouble() > 1000 ? QStringLiteral("дорого") : QStringLiteral("дёшево");
    });
    report.writePdf(dir.file("table.pdf"));

    const PdfContent pdf = readPdf(dir.file("table.pdf"));
    // simplified() folds the gaps between fields into single spaces, so one comparison covers the
    // text and the order of the whole row.
    const QString first = pdf.lineWith(1, QStringLiteral("Сидорова")).simplified();
    EXPECT_EQ(first, QStringLiteral("Сидорова кд=12 15234.50 09.03.2016 9 марта 2016 дорого"));
    // Nulls print as nothing, also through decimals and date formats.
    const QString second = pdf.lineWith(1, QStringLiteral("Кузнецов")).simplified();
    // The prefix stays even when its value is null, hence the bare "кд=".
    EXPECT_EQ(second, QStringLiteral("Кузнецов кд= 0.13 дёшево"));
    // Right alignment puts the number's end at its box's right edge.
    EXPECT_NEAR(pdf.word(QStringLiteral("15234.50")).box.right(),
                (10 + 80) * printtest::pointsPerMm, 1.5);
}

TEST(TextElements, SingleRecordFormReadsSeveralSourcesAndPrintsConditionally) {
    testsupport::TempDir dir;
    // A card: its one record, a row picked out of a list of sheets, and
    // sick-leave dates printed only when set.
    MemorySource sheets({QStringLiteral("NOM_MTL"), QStringLiteral("OTDELENIE")});
    sheets.addRow({1, QStringLiteral("Хирургия")}).addRow({2, QStringLiteral("Реанимация")});
    // The row index counts from zero, so 1 picks the second sheet, number 2.
    const SingleRowSource shownSheet(sheets, 1);
    // 30.12.1899 is day zero of OLE dates and stands here for a date that was never set.
    const auto sickLeave = [](const Record& r) {
        return r.value(QStringLiteral("BL1_START")).toDate() != QDate(1899, 12, 30);
    };

    // The same card is printed with an unset and a set date; source and report are built anew in
    // each pass, and card.pdf is read before the next pass writes it again.
    for (const QDate opened : {QDate(1899, 12, 30), QDate(2016, 5, 4)}) {
        SCOPED_TRACE(opened.toString().toStdString());
        MemorySource oneCard({QStringLiteral("NOMIB"), QStringLiteral("BL1_START")});
        oneCard.addRow({QStringLiteral("12345"), opened});
        Report report;
        report.setSource(oneCard);
        Band& title = report.addTitle(40);
        title.addLabel({0, 0, 60, 6}, QStringLiteral("№ медицинской карты"));
        title.addField({62, 0, 30, 6}, QStringLiteral("NOMIB"));
        title.addField({0, 8, 60, 6}, QStringLiteral("OTDELENIE")).from(shownSheet);
        title.addField({62, 8, 30, 6}, QStringLiteral("NOM_MTL"))
            .from(shownSheet)
            .prefix(QStringLiteral("№ МТЛ: "));
        title.addLabel({0, 16, 40, 6}, QStringLiteral("Листок открыт")).printWhen(sickLeave);
        title.addField({42, 16, 30, 6}, QStringLiteral("BL1_START")).printWhen(sickLeave);
        title.addLabel({0, 24, 40, 6}, QStringLiteral("Скрытая надпись")).visible(false);
        title.addRectangle({0, 30, 90, 8}).fill(Qt::lightGray);
        report.writePdf(dir.file("card.pdf"));

        const QString text = readPdf(dir.file("card.pdf")).all();
        EXPECT_TRUE(text.contains(QStringLiteral("№ медицинской карты")));
        EXPECT_TRUE(text.contains(QStringLiteral("12345")));
        EXPECT_TRUE(text.contains(QStringLiteral("Реанимация")));
        EXPECT_TRUE(text.contains(QStringLiteral("№ МТЛ: 2")));
        // The first sheet's department must be absent, which shows that from() used the picked row
        // and did not start at the top of the list.
        EXPECT_FALSE(text.contains(QStringLiteral("Хирургия")));
        EXPECT_FALSE(text.contains(QStringLiteral("Скрытая")));
        // False for 1899 and true for 2016, so label and date must appear together or not at all.
        // The zero date itself may not be printed in either pass.
        const bool set = opened.year() > 1900;
        EXPECT_EQ(text.contains(QStringLiteral("Листок открыт")), set);
        EXPECT_EQ(text.contains(QStringLiteral("04.05.2016")), set);
        EXPECT_FALSE(text.contains(QStringLiteral("30.12.1899")));
    }
}

// With a 6 mm band grown by 10, a lower edge at y moves to y + 10 and an upper edge stays. The
// line drawn upwards from 5 to 1 becomes 15 to 1, so the lower end is found by its position and
// not by the drawing order. A horizontal line moves as a whole, and the box from 1 to 5 gets the
// height 14.
TEST(Shapes, StretchingKeepsTheLowerEdgeAsFarFromTheBandBottomAsDrawn) {
    Band band(6);
    // These references are read after further shapes were added, so the band has to keep its
    // elements at fixed addresses.
    const ShapeElement& rule = band.addLine({20, 0}, {20, 6}).stretchWithBand();
    const ShapeElement& upward = band.addLine({30, 5}, {30, 1}).stretchWithBand();
    const ShapeElement& underline = band.addLine({0, 6}, {90, 6}).stretchWithBand();
    const ShapeElement& box = band.addRectangle({0, 1, 90, 4}).stretchWithBand();
    const ShapeElement& fixed = band.addLine({40, 0}, {40, 6});
    const double growth = 10;
    EXPECT_EQ(rule.line(growth), QLineF(20, 0, 20, 16));
    EXPECT_EQ(upward.line(growth), QLineF(30, 15, 30, 1));
    EXPECT_EQ(underline.line(growth), QLineF(0, 16, 90, 16));
    EXPECT_EQ(box.box(growth), QRectF(0, 1, 90, 14));
    EXPECT_EQ(fixed.line(growth), QLineF(40, 0, 40, 6));
}
