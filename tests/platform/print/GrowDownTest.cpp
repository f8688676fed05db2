#include "platform/print/Layout.h"
#include "platform/print/PagePainter.h"
#include "platform/print/Report.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform::print;

namespace {

constexpr double kRow = 5.5;
constexpr double kCaption = 80;
constexpr double kValue = 110;

const QString kLong =
    QStringLiteral("Хроническая ишемическая болезнь сердца с постинфарктным кардиосклерозом, "
                   "осложнённая хронической сердечной недостаточностью второй стадии, с "
                   "нарушениями ритма по типу постоянной формы фибрилляции предсердий");

// A page of a form: caption and value rows in one band, a note under them.
struct FormRows {
    Report report;
    Band* band = nullptr;

    explicit FormRows(const QStringList& values) {
        band = &report.addTitle(values.size() * kRow + 4);
        double y = 0;
        for (const QString& value : values) {
            band->addLabel({0, y, kCaption, kRow}, QStringLiteral("Подпись"));
            band->addLabel({kCaption, y, kValue, kRow}, value)
                .growDown()
                .frame(Sides(Side::Bottom), 0.1);
            y += kRow;
        }
        band->addLabel({0, y, 190, 4}, QStringLiteral("Примечание"));
        band->addLine({0, y + 4}, {190, y + 4});
    }

    layout::Layout layOut() const {
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(11811); // 300 dpi, as a printer measures
        device.setDotsPerMeterY(11811);
        return layout::layOut(report, device);
    }
};

// The element's top and bottom in the band as laid out.
std::pair<double, double> span(const layout::PlacedBand& placed, size_t index) {
    const Element& element = *placed.band->elements().at(index);
    const layout::PlacedElement& out = placed.elements.at(index);
    if (const TextElement* text = element.asText()) {
        const double top = text->geometry().top() + out.shift;
        return {top, top + out.height};
    }
    const QLineF line = element.asShape()->line(0);
    return {line.p1().y() + out.shift, line.p2().y() + out.shift};
}

} // namespace

TEST(GrowDown, ValuesThatFitKeepTheBandAsDrawn) {
    const FormRows form({QStringLiteral("123   c 01.03.2024"), QString(), QStringLiteral("I10")});
    const layout::Layout result = form.layOut();
    ASSERT_EQ(result.pages.size(), 1u);
    const layout::PlacedBand& placed = result.pages[0].bands.at(0);
    EXPECT_DOUBLE_EQ(placed.height, form.band->height());
    for (size_t i = 0; i < placed.elements.size(); ++i) {
        EXPECT_EQ(placed.elements[i].shift, 0) << i;
        if (placed.band->elements()[i]->asText()) {
            EXPECT_DOUBLE_EQ(span(placed, i).second - span(placed, i).first,
                             placed.band->elements()[i]->asText()->geometry().height())
                << i;
        }
    }
}

TEST(GrowDown, LongValueGrowsItsRowAndEverythingBelowMovesClear) {
    // Two long values, one above the other, and one beside a short row: the
    // pushes add up down the band and nothing overlaps.
    const FormRows form({QStringLiteral("короткое"), kLong, QStringLiteral("I10"), kLong,
                         QStringLiteral("последнее")});
    const layout::Layout result = form.layOut();
    ASSERT_EQ(result.pages.size(), 1u);
    const layout::PlacedBand& placed = result.pages[0].bands.at(0);

    // Elements: caption, value per row, then note and its rule.
    const auto value = [](int row) { return size_t(2 * row + 1); };
    const auto caption = [](int row) { return size_t(2 * row); };
    const double grown = span(placed, value(1)).second - span(placed, value(1)).first;
    EXPECT_GT(grown, 2 * kRow) << "the long value wraps over several lines";
    EXPECT_DOUBLE_EQ(span(placed, value(0)).second - span(placed, value(0)).first, kRow);

    for (int row = 0; row < 5; ++row) {
        // The caption stays at the top of its grown row.
        EXPECT_DOUBLE_EQ(span(placed, caption(row)).first, span(placed, value(row)).first) << row;
        if (row > 0) {
            EXPECT_GE(span(placed, value(row)).first + 1e-9, span(placed, value(row - 1)).second)
                << row;
        }
    }
    const size_t note = value(4) + 1;
    const size_t rule = note + 1;
    EXPECT_GE(span(placed, note).first + 1e-9, span(placed, value(4)).second);
    EXPECT_DOUBLE_EQ(span(placed, rule).first, span(placed, note).first + 4);
    const double growth = placed.height - form.band->height();
    EXPECT_DOUBLE_EQ(placed.elements[note].shift, growth);
    EXPECT_NEAR(growth, 2 * (grown - kRow), 1e-9);
}

TEST(GrowDown, AGrownBandThatNoLongerFitsItsPageGoesWholeToTheNext) {
    Report report;
    // Fills the page (277 mm of body) but for 8 mm.
    report.addTitle(269);
    Band& rows = report.addSummary(kRow + 1);
    rows.addLabel({kCaption, 0, kValue, kRow}, kLong).growDown();
    rows.addLabel({0, kRow, 50, 1}, QStringLiteral("под"));
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(11811);
    device.setDotsPerMeterY(11811);
    const layout::Layout result = layout::layOut(report, device);
    ASSERT_EQ(result.pages.size(), 2u);
    ASSERT_EQ(result.pages[1].bands.size(), 1u);
    const layout::PlacedBand& moved = result.pages[1].bands[0];
    EXPECT_EQ(moved.band, &rows);
    EXPECT_FALSE(moved.clipped);
    EXPECT_GT(moved.height, kRow + 1 + kRow);
}

TEST(GrowDown, ThePaintedRowsBelowALongValueDoNotTouchIt) {
    // Painted at 300 dpi: the ink of the long value and of the row under it
    // are separated by blank lines, and every line of the value has ink.
    FormRows form({kLong, QStringLiteral("ниже")});
    const layout::Layout result = form.layOut();
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        layout::paintPage(painter, form.report, result, 0);
    }
    const auto inkRows = [&](double fromMm, double toMm, double leftMm, double rightMm) {
        const double px = 300 / 25.4;
        int rows = 0;
        for (int y = int(fromMm * px); y < int(toMm * px); ++y) {
            for (int x = int(leftMm * px); x < int(rightMm * px); ++x) {
                if (qGray(page.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    const layout::PlacedBand& placed = result.pages[0].bands.at(0);
    const auto [top, bottom] = span(placed, 1);
    const double left = 10 + kCaption;
    // The value's own text, its last line included, lies inside its grown box.
    EXPECT_GT(inkRows(10 + bottom - kRow, 10 + bottom - 0.3, left, left + kValue), 0);
    // The next row's text starts below the value's box.
    const auto [nextTop, nextBottom] = span(placed, 3);
    EXPECT_GE(nextTop, bottom - 1e-9);
    EXPECT_GT(inkRows(10 + nextTop + 0.3, 10 + nextBottom - 0.3, left, left + kValue), 0);
}
