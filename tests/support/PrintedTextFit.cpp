/*
 * Lays a report out against a small image with a printer's resolution and measures the texts the
 * layout placed. Each printed, non-blank text element is cut into the pieces that have to fit on
 * one line, each piece is measured in the element's font, and a piece wider than the box becomes
 * one message. An empty list means that no measured text is cut.
 */
#include "support/PrintedTextFit.h"

#include "platform/print/Layout.h"
#include "platform/print/ReportDefinition.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace testsupport {

namespace {

constexpr double kMmPerInch = 25.4;
// Below a tenth of a millimetre a text touches its frame, it is not cut.
constexpr double kTolerance = 0.1;

} // namespace

QStringList cutTexts(const platform::print::ReportDefinition& report) {
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(11811); // 300 dpi, as a printer measures
    device.setDotsPerMeterY(11811);
    const platform::print::layout::Layout laid = platform::print::layout::layOut(report, device);
    QStringList faults;
    for (const platform::print::layout::Page& page : laid.pages) {
        for (const platform::print::layout::PlacedBand& placed : page.bands) {
            const auto& elements = placed.band->elements();
            // Placed elements pair with the band's own by index; the second bound stops the loop
            // where the placed list is shorter.
            for (size_t i = 0; i < elements.size() && i < placed.elements.size(); ++i) {
                const platform::print::TextElement* text = elements[i]->asText();
                const QString shown = placed.elements[i].text;
                if (!text || !placed.elements[i].printed || shown.trimmed().isEmpty()) {
                    continue;
                }
                const QFontMetricsF metrics(text->font(report.font()), &device);
                // Padding comes off both sides: a 20 mm box padded by 1 mm leaves 18 mm.
                const double room = text->geometry().width() - 2 * text->paddingMm();
                // Wrapped text can break at whitespace, so only single words can be too wide;
                // other text breaks at newlines alone.
                const QStringList pieces =
                    text->wraps() ? shown.split(QRegularExpression(QStringLiteral("\\s+")),
                                                Qt::SkipEmptyParts)
                                  : shown.split(u'\n');
                for (const QString& piece : pieces) {
                    // Device dots to millimetres: 150 dots at 300 dpi are 12.7 mm.
                    const double need =
                        metrics.horizontalAdvance(piece) * kMmPerInch / device.logicalDpiX();
                    if (need > room + kTolerance) {
                        const QString fault = QStringLiteral("'%1' needs %2 mm in a %3 mm box")
                                                  .arg(piece)
                                                  .arg(need, 0, 'f', 1)
                                                  .arg(room, 0, 'f', 1);
                        if (!faults.contains(fault)) {
                            faults << fault;
                        }
                    }
                }
            }
        }
    }
    return faults;
}

} // namespace testsupport
