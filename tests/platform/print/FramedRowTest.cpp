#include "platform/print/DataSource.h"
#include "platform/print/Layout.h"
#include "platform/print/PagePainter.h"
#include "platform/print/Report.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::print;

namespace {

constexpr double kRow = 5.5;
constexpr double kDpm = 11811; // 300 dpi, as a printer measures

const QString kLong =
    QStringLiteral("Эзофагогастродуоденоскопия с биопсией слизистой оболочки желудка и "
                   "двенадцатиперстной кишки под внутривенной анестезией с последующим "
                   "гистологическим исследованием материала");

// A framed table: code, name (the long one), and count cells, with a mark
// beside them that has no frame and a framed total line under them in the
// same band.
//   elements: 0 code, 1 name, 2 count, 3 mark, 4 total
struct FramedTable {
    MemorySource rows{{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("KOLVO")}};
    Report report;

    FramedTable() {
        rows.addRow({QStringLiteral("A01"), kLong, 2});
        rows.addRow({QStringLiteral("B02"), QStringLiteral("Осмотр"), 1});
        report.setSource(rows);
        Band& heads = report.addColumnHeader(kRow);
        heads.addLabel({0, 0, 20, kRow}, QStringLiteral("Код")).frame();
        heads.addLabel({20, 0, 90, kRow}, QStringLiteral("Наименование")).frame();
        heads.addLabel({110, 0, 15, kRow}, QStringLiteral("Кол-во")).frame();
        Band& row = report.addDetail(2 * kRow);
        row.addField({0, 0, 20, kRow}, QStringLiteral("CODE")).frame().growDown();
        row.addField({20, 0, 90, kRow}, QStringLiteral("NAME")).frame().growDown();
        // Framed but neither wrapping nor growing of its own.
        row.addField({110, 0, 15, kRow}, QStringLiteral("KOLVO")).frame();
        row.addLabel({130, 0, 10, kRow}, QStringLiteral("*"));
        row.addLabel({0, kRow, 125, kRow}, QStringLiteral("Итого")).frame();
    }

    layout::Layout layOut() const {
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(kDpm);
        device.setDotsPerMeterY(kDpm);
        return layout::layOut(report, device);
    }
};

double heightOf(const layout::PlacedBand& placed, size_t element) {
    return placed.elements.at(element).height;
}

} // namespace

TEST(FramedRow, CellsOfARowTakeTheHeightOfItsLongestValue) {
    const FramedTable table;
    const layout::Layout result = table.layOut();
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& bands = result.pages[0].bands;
    ASSERT_EQ(bands.size(), 3u); // the headings and two rows
    const layout::PlacedBand& grown = bands[1];
    const layout::PlacedBand& plain = bands[2];

    const double name = heightOf(grown, 1);
    EXPECT_GT(name, 2 * kRow) << "the long name wraps over several lines";
    EXPECT_DOUBLE_EQ(heightOf(grown, 0), name);
    EXPECT_DOUBLE_EQ(heightOf(grown, 2), name);
    // Not framed: nothing to close, it keeps its size.
    EXPECT_DOUBLE_EQ(heightOf(grown, 3), kRow);
    // The framed line under the row moves down whole rather than growing.
    EXPECT_DOUBLE_EQ(heightOf(grown, 4), kRow);
    EXPECT_NEAR(grown.elements[4].shift, name - kRow, 1e-9);
    EXPECT_NEAR(grown.height, name + kRow, 1e-9);

    // A row whose values fit stays as drawn, right under the grown one.
    for (size_t i = 0; i < plain.elements.size(); ++i) {
        EXPECT_DOUBLE_EQ(heightOf(plain, i), kRow) << i;
        EXPECT_DOUBLE_EQ(plain.elements[i].shift, 0) << i;
    }
    EXPECT_DOUBLE_EQ(plain.height, 2 * kRow);
    EXPECT_NEAR(plain.top, grown.top + grown.height, 1e-9);
}

TEST(FramedRow, TheFramesOfTheShortCellsCloseAroundTheGrownRow) {
    const FramedTable table;
    const layout::Layout result = table.layOut();
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.setDotsPerMeterX(kDpm);
    page.setDotsPerMeterY(kDpm);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        layout::paintPage(painter, table.report, result, 0);
    }
    const double px = 300 / 25.4;
    const double left = table.report.margins().left();
    // Whether anything is drawn across the given strip of the page, in mm.
    const auto inked = [&](double x0, double x1, double y0, double y1) {
        for (int y = int(y0 * px); y <= int(y1 * px); ++y) {
            for (int x = int(x0 * px); x <= int(x1 * px); ++x) {
                if (qGray(page.pixel(x, y)) < 128) {
                    return true;
                }
            }
        }
        return false;
    };
    const layout::PlacedBand& grown = result.pages[0].bands.at(1);
    const double top = grown.top;
    const double bottom = top + heightOf(grown, 1);

    // The code cell (left 0..20 mm) and the count cell (110..125 mm): their
    // side frames run down to the row's bottom, and their bottom frames lie
    // there, not where the row was drawn to end.
    for (const auto& [x0, x1] : {std::pair{0.0, 20.0}, std::pair{110.0, 125.0}}) {
        EXPECT_TRUE(inked(left + x0 - 0.2, left + x0 + 0.2, bottom - 1, bottom - 0.5)) << x0;
        EXPECT_TRUE(inked(left + x1 - 0.2, left + x1 + 0.2, bottom - 1, bottom - 0.5)) << x1;
        EXPECT_TRUE(inked(left + x0 + 1, left + x1 - 1, bottom - 0.2, bottom + 0.2)) << x0;
        EXPECT_FALSE(inked(left + x0 + 1, left + x1 - 1, top + kRow - 0.3, top + kRow + 0.3)) << x0;
    }
}
