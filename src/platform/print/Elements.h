#pragma once

#include "platform/print/DataSource.h"

#include <QColor>
#include <QDateTime>
#include <QFlags>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What a band is made of. Every position and size is in millimetres from the
// top-left corner of the band; font sizes are in points.
namespace platform::print {

// Values that belong to the print run rather than to a record.
enum class SystemField {
    Date,        // the date of the print, "dd.MM.yyyy"
    Time,        // "hh:mm:ss"
    DateTime,    // "dd.MM.yyyy hh:mm:ss"
    PageNumber,  // "2"
    PageCount,   // "5"
    PageOfPages, // "2 из 5"
    RecordNumber // position of the band's record among the printed ones, from 1
};

// What a system field and the page-dependent texts read.
struct PrintState {
    int pageNumber = 0;
    int pageCount = 0;
    QDateTime printTime;
    int recordNumber = 0;
};

enum class Side { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8 };
Q_DECLARE_FLAGS(Sides, Side)
Q_DECLARE_OPERATORS_FOR_FLAGS(Sides)
inline constexpr Sides AllSides = Sides(Side::Left) | Side::Top | Side::Right | Side::Bottom;

class TextElement;
class ShapeElement;

class Element {
public:
    virtual ~Element() = default;
    virtual const TextElement* asText() const { return nullptr; }
    virtual const ShapeElement* asShape() const { return nullptr; }

    // Whether the element prints for this record of its band.
    bool printsFor(const Record& record) const;

protected:
    bool visible_ = true;
    Predicate printWhen_;
};

// Text in a box: fixed text (a label or a memo), a field of the current
// record, a computed expression or a system field. Single-line texts are cut
// at the edges of their box; wrapped ones can make their band taller.
class TextElement final : public Element {
public:
    enum class Content { Fixed, Field, Expression, System };
    using Expression = std::function<QString(const Record&)>;
    using Formatter = std::function<QString(const QVariant&)>;

    TextElement(const QRectF& geometry, Content content);
    const TextElement* asText() const override { return this; }

    // Font: whatever is not set here comes from the report's font.
    TextElement& fontSize(double points);
    TextElement& bold(bool on = true);

    // Left and top unless set.
    TextElement& align(Qt::Alignment alignment);
    TextElement& wordWrap(bool on = true);
    // The box grows downward to the height of its text, and its band with it.
    TextElement& autoStretch(bool on = true);
    // A value too long for the box's width wraps onto further lines instead of
    // being cut at the edge; the box and its band grow to hold them, and what
    // lies below the box in the band moves down as far, so rows of a form stay
    // clear of one another. A value that fits keeps the box as drawn.
    TextElement& growDown(bool on = true);
    // A framed box that stands in one row with a value that grows (the same
    // top and bottom as drawn) grows with it, so a framed table row grows as
    // a whole and its frames stay closed.
    TextElement& frame(Sides sides = AllSides, double widthMm = 0.2);
    // Room kept between the box's edges and its text.
    TextElement& padding(double mm);
    // Printed before the value (the "Text" of a system field: "Страница ").
    TextElement& prefix(const QString& text);

    // A field read from another source than the band's: that source's current
    // record (its first row unless the report is going through it).
    TextElement& from(const DataSource& source);
    // How a field's value is written: a formatter before a number of decimals,
    // decimals before a date format. A date format also shapes system dates.
    TextElement& format(Formatter formatter);
    TextElement& decimals(int digits);
    TextElement& dateFormat(const QString& format);

    TextElement& visible(bool on);
    TextElement& printWhen(Predicate predicate);

    // For the band that builds it.
    void setFixedText(const QString& text) { fixed_ = text; }
    void setField(const QString& field) { field_ = field; }
    void setExpression(Expression expression) { expression_ = std::move(expression); }
    void setSystemField(SystemField field) { system_ = field; }

    // Read by the layout and the painter.
    const QRectF& geometry() const { return geometry_; }
    Content content() const { return content_; }
    const QString& field() const { return field_; }
    const DataSource* boundSource() const { return source_; }
    // Page numbers are known only when the whole report is laid out.
    bool dependsOnPage() const;
    QString text(const Record& record, const PrintState& state) const;
    QFont font(const QFont& base) const;
    Qt::Alignment alignment() const { return alignment_; }
    bool wraps() const { return wordWrap_; }
    bool stretches() const { return autoStretch_; }
    bool pushesBelow() const { return pushesBelow_; }
    Sides frameSides() const { return frameSides_; }
    double frameWidth() const { return frameWidth_; }
    double paddingMm() const { return padding_; }

private:
    QString rawText(const Record& record, const PrintState& state) const;
    QString fieldText(const Record& record) const;
    QString systemText(const PrintState& state) const;

    QRectF geometry_;
    Content content_;
    QString fixed_;
    QString field_;
    Expression expression_;
    SystemField system_ = SystemField::PageNumber;
    const DataSource* source_ = nullptr;

    std::optional<double> size_;
    std::optional<bool> bold_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap_ = false;
    bool autoStretch_ = false;
    bool pushesBelow_ = false;
    Sides frameSides_;
    double frameWidth_ = 0.2;
    double padding_ = 0;
    QString prefix_;
    Formatter formatter_;
    int decimals_ = -1;
    QString dateFormat_;
};

// Lines, rectangles and ellipses. A shape that stretches with its band keeps
// its lower edge as far from the band's bottom as drawn, however tall the
// band has grown, so the rules of a table stay closed around a stretched memo.
class ShapeElement final : public Element {
public:
    enum class Kind { Line, Rectangle, Ellipse };

    ShapeElement(Kind kind, const QLineF& line); // a line from p1 to p2
    ShapeElement(Kind kind, const QRectF& box);
    const ShapeElement* asShape() const override { return this; }

    ShapeElement& fill(const QColor& color);
    ShapeElement& stretchWithBand(bool on = true);

    Kind kind() const { return kind_; }
    // The line, or the box, in a band grown by that many millimetres.
    QLineF line(double growth) const;
    QRectF box(double growth) const;
    double penWidthMm() const { return penWidth_; }
    Qt::PenStyle style() const { return style_; }
    const QColor& fillColor() const { return fill_; }

private:
    Kind kind_;
    QLineF line_;
    QRectF box_;
    double penWidth_ = 0.2;
    Qt::PenStyle style_ = Qt::SolidLine;
    QColor fill_; // invalid: not filled
    bool stretch_ = false;
};

} // namespace platform::print
