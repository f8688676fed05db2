/*
 * Draws one page of a finished layout, converting millimetres to device pixels only at the moment
 * of drawing. The bands are painted in their stored order, and each element uses the text, height
 * and shift the layout gave it. Only texts that depend on the page are composed here, since the
 * number of pages is now known. A band too tall for its page is cut where the footers begin.
 */
#include "platform/print/PagePainter.h"

#include "platform/print/ReportDefinition.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace platform::print::layout {

namespace {

constexpr double mmPerInch = 25.4;

// Millimetres on the paper to the device's pixels.
class Scale {
public:
    explicit Scale(const QPaintDevice& device)
        : x_(device.logicalDpiX() / mmPerInch), y_(device.logicalDpiY() / mmPerInch) {}

    QPointF point(const QPointF& mm) const { return {mm.x() * x_, mm.y() * y_}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }
    // Pen widths have no direction, so the horizontal factor serves for all lines.
    double width(double mm) const { return mm * x_; }

private:
    double x_;
    double y_;
};

class BandPainter {
public:
    BandPainter(QPainter& painter, const ReportDefinition& report, const Scale& scale)
        : painter_(painter), report_(report), scale_(scale) {}

    void paint(const PlacedBand& placed, const PrintState& pageState, double bodyBottom) {
        // Confines the clip to this band; otherwise it would still hide the footers, which are
        // painted later.
        painter_.save();
        const QPointF origin(report_.margins().left(), placed.top);
        if (placed.clipped) {
            // Spans the whole paper width and ends at the footers: a band at 200 mm on a page
            // whose body ends at 270 shows its first 70 mm.
            const QRectF room(0, placed.top, report_.paperSize().width(), bodyBottom - placed.top);
            painter_.setClipRect(scale_.rect(room));
        }
        const auto& elements = placed.band->elements();
        for (size_t i = 0; i < elements.size(); ++i) {
            const PlacedElement& shown = placed.elements[i];
            // The position is tested only for cut bands. Page footers start exactly at the end of
            // the body and would otherwise be skipped.
            if (!shown.printed ||
                (placed.clipped && startsBelow(*elements[i], placed, shown.shift, bodyBottom))) {
                continue;
            }
            if (const TextElement* text = elements[i]->asText()) {
                PrintState state = pageState;
                // The page state is shared by all bands, so the record number is set on a copy.
                state.recordNumber = placed.recordNumber;
                const QString content =
                    text->dependsOnPage() ? text->text(placed.record, state) : shown.text;
                paintText(*text, content, origin + QPointF(0, shown.shift), shown.height);
            } else if (const ShapeElement* shape = elements[i]->asShape()) {
                // A shape pushed down keeps its lower edge's distance from the
                // band's bottom: it grows only by what the band grew beyond the push.
                paintShape(*shape, origin + QPointF(0, shown.shift),
                           placed.height - placed.band->height() - shown.shift);
            }
        }
        painter_.restore();
    }

private:
    // Text under the cut would stay in the file, found by a search though unseen.
    static bool startsBelow(const Element& element, const PlacedBand& placed, double shift,
                            double bodyBottom) {
        double top = 0;
        if (const TextElement* text = element.asText()) {
            top = text->geometry().top();
        } else if (const ShapeElement* shape = element.asShape()) {
            // The same growth paint() hands to the shape. In a band grown from 10 to 17 mm, an
            // unshifted shape gets 7 and one pushed down by 7 gets 0.
            const double growth = placed.height - placed.band->height() - shift;
            top = shape->kind() == ShapeElement::Kind::Line
                      ? std::min(shape->line(growth).p1().y(), shape->line(growth).p2().y())
                      : shape->box(growth).top();
        }
        // An element starting exactly at the cut is left out, while one that starts above it is
        // drawn and clipped. With the band at 200, a shift of 5 and the cut at 270, a top of 65 is
        // skipped and 60 is drawn.
        return placed.top + shift + top >= bodyBottom;
    }

    QPen pen(double widthMm, Qt::PenStyle style = Qt::SolidLine) const {
        QPen result(Qt::black);
        result.setWidthF(scale_.width(widthMm));
        result.setStyle(style);
        // Flat caps end a line at its end points; Qt's default square cap would add half the pen
        // width at either end.
        result.setCapStyle(Qt::FlatCap);
        return result;
    }

    // Draws the content first and the frame over it. The frame follows the height from the layout,
    // not the drawn one, and appears around an empty text too, so the cells of a table stay
    // closed.
    void paintText(const TextElement& text, const QString& content, const QPointF& origin,
                   double height) {
        QRectF box = text.geometry().translated(origin);
        box.setHeight(height);
        if (!content.isEmpty()) {
            const double padding = text.paddingMm();
            // The same inner width the layout measured with, so the lines wrap as they did there
            // and fit the height.
            const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
            painter_.setFont(text.font(report_.font()));
            // The painter still holds the pen of the element before, which may be coloured by
            // style or set to draw nothing.
            painter_.setPen(Qt::black);
            int flags = int(text.alignment());
            if (text.wraps()) {
                flags |= Qt::TextWordWrap;
            }
            painter_.drawText(scale_.rect(inner), flags, content);
        }
        const Sides sides = text.frameSides();
        if (sides) {
            painter_.setPen(pen(text.frameWidth()));
            const QRectF frame = scale_.rect(box);
            if (sides & Side::Left) {
                painter_.drawLine(frame.topLeft(), frame.bottomLeft());
            }
            if (sides & Side::Top) {
                painter_.drawLine(frame.topLeft(), frame.topRight());
            }
            if (sides & Side::Right) {
                painter_.drawLine(frame.topRight(), frame.bottomRight());
            }
            if (sides & Side::Bottom) {
                painter_.drawLine(frame.bottomLeft(), frame.bottomRight());
            }
        }
    }

    void paintShape(const ShapeElement& shape, const QPointF& origin, double growth) {
        // A width of 0 has to become no pen at all, because Qt draws a pen of width 0 as a line
        // one pixel wide.
        painter_.setPen(shape.penWidthMm() > 0 ? pen(shape.penWidthMm(), shape.style())
                                               : QPen(Qt::NoPen));
        // Set for unfilled shapes as well, or they would take over the fill of the shape before
        // them.
        painter_.setBrush(shape.fillColor().isValid() ? QBrush(shape.fillColor())
                                                      : QBrush(Qt::NoBrush));
        switch (shape.kind()) {
        case ShapeElement::Kind::Line: {
            const QLineF line = shape.line(growth).translated(origin);
            painter_.drawLine(scale_.point(line.p1()), scale_.point(line.p2()));
            break;
        }
        case ShapeElement::Kind::Rectangle:
            painter_.drawRect(scale_.rect(shape.box(growth).translated(origin)));
            break;
        case ShapeElement::Kind::Ellipse:
            painter_.drawEllipse(scale_.rect(shape.box(growth).translated(origin)));
            break;
        }
    }

    QPainter& painter_;
    const ReportDefinition& report_;
    const Scale& scale_;
};

} // namespace

void paintPage(QPainter& painter, const ReportDefinition& report, const Layout& layout,
               int pageIndex) {
    const Scale scale(*painter.device());
    // The index counts from 0, and at() throws std::out_of_range if there is no such page. The
    // page number shown is one higher.
    const Page& page = layout.pages.at(static_cast<size_t>(pageIndex));
    const PrintState state{pageIndex + 1, static_cast<int>(layout.pages.size()), layout.printTime,
                           0};
    BandPainter bands(painter, report, scale);
    for (const PlacedBand& placed : page.bands) {
        bands.paint(placed, state, page.bodyBottom);
    }
}

} // namespace platform::print::layout
