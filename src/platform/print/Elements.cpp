/*
 * Holds the settings of a band's elements and works out what they show: the text of a record or of
 * the print run, the font, and the geometry of shapes in a band that has grown. Setters store a
 * value and return the element for chaining. Text goes from text() to rawText(), which picks the
 * source of the value by content type and puts the prefix in front. Measuring and drawing are left
 * to the callers.
 */
#include "platform/print/Elements.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace platform::print {

namespace {

// Month and day names in a date format are written in Russian whatever the
// workstation's language, as on the forms.
const QLocale& formLocale() {
    // Built once and then shared by every date written with a format.
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

} // namespace

bool Element::printsFor(const Record& record) const {
    // A hidden element never runs its predicate, and an empty predicate accepts every record.
    return visible_ && (!printWhen_ || printWhen_(record));
}

TextElement::TextElement(const QRectF& geometry, Content content)
    : geometry_(geometry), content_(content) {}

TextElement& TextElement::fontSize(double points) {
    size_ = points;
    return *this;
}

TextElement& TextElement::bold(bool on) {
    bold_ = on;
    return *this;
}

TextElement& TextElement::align(Qt::Alignment alignment) {
    // A vertical part left out keeps the text at the top, as labels print.
    if (!(alignment & Qt::AlignVertical_Mask)) {
        alignment |= Qt::AlignTop;
    }
    // With both defaults filled in, AlignRight alone is stored as AlignRight | AlignTop, and
    // AlignVCenter alone as AlignLeft | AlignVCenter.
    if (!(alignment & Qt::AlignHorizontal_Mask)) {
        alignment |= Qt::AlignLeft;
    }
    alignment_ = alignment;
    return *this;
}

TextElement& TextElement::wordWrap(bool on) {
    wordWrap_ = on;
    return *this;
}

TextElement& TextElement::autoStretch(bool on) {
    autoStretch_ = on;
    return *this;
}

// Pushing needs a box that wraps and stretches, so turning it on sets those too. Turning it off
// clears only the push; wrapping and stretching stay as they are.
TextElement& TextElement::growDown(bool on) {
    if (on) {
        wordWrap_ = true;
        autoStretch_ = true;
    }
    pushesBelow_ = on;
    return *this;
}

TextElement& TextElement::frame(Sides sides, double widthMm) {
    frameSides_ = sides;
    frameWidth_ = widthMm;
    return *this;
}

TextElement& TextElement::padding(double mm) {
    padding_ = mm;
    return *this;
}

TextElement& TextElement::prefix(const QString& text) {
    prefix_ = text;
    return *this;
}

TextElement& TextElement::from(const DataSource& source) {
    // Only the address is kept, so the source must outlive the element.
    source_ = &source;
    return *this;
}

TextElement& TextElement::format(Formatter formatter) {
    formatter_ = std::move(formatter);
    return *this;
}

// Zero rounds to whole numbers; a negative count, the initial state, turns number formatting off.
TextElement& TextElement::decimals(int digits) {
    decimals_ = digits;
    return *this;
}

TextElement& TextElement::dateFormat(const QString& format) {
    dateFormat_ = format;
    return *this;
}

TextElement& TextElement::visible(bool on) {
    visible_ = on;
    return *this;
}

TextElement& TextElement::printWhen(Predicate predicate) {
    printWhen_ = std::move(predicate);
    return *this;
}

// Dates, times and record numbers don't count, since they are the same whatever page the element
// lands on.
bool TextElement::dependsOnPage() const {
    return content_ == Content::System &&
           (system_ == SystemField::PageNumber || system_ == SystemField::PageCount ||
            system_ == SystemField::PageOfPages);
}

QString TextElement::text(const Record& record, const PrintState& state) const {
    QString result = rawText(record, state);
    // Memo fields written on Windows end their lines with CR LF; a lone CR
    // would print as a box.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must follow the CR LF replacement. Done first, it would turn "a\r\nb" into "a\n\nb" and add
    // an empty line.
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// The prefix is printed even when the value is empty, so "Total: " before a null field still shows
// "Total: ".
QString TextElement::rawText(const Record& record, const PrintState& state) const {
    switch (content_) {
    case Content::Fixed:
        return prefix_ + fixed_;
    case Content::Field:
        return prefix_ + fieldText(record);
    case Content::Expression:
        return prefix_ + (expression_ ? expression_(record) : QString());
    case Content::System:
        return prefix_ + systemText(state);
    }
    return {};
}

// The first setting that applies wins: formatter, decimals, date format, then the source's own
// text. The formatter also receives null values and has to cope with them.
QString TextElement::fieldText(const Record& record) const {
    if (formatter_) {
        return formatter_(record.value(field_));
    }
    if (decimals_ >= 0) {
        const QVariant value = record.value(field_);
        return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', decimals_);
    }
    if (!dateFormat_.isEmpty()) {
        const QVariant value = record.value(field_);
        // Values of other types ignore the date format and fall through to the source's own text.
        if (value.typeId() == QMetaType::QDate) {
            return formLocale().toString(value.toDate(), dateFormat_);
        }
        if (value.typeId() == QMetaType::QDateTime) {
            return formLocale().toString(value.toDateTime(), dateFormat_);
        }
    }
    return record.text(field_);
}

QString TextElement::systemText(const PrintState& state) const {
    // A date format set on the element replaces the standard one for Date, Time and DateTime
    // alike. All three read the same printTime, so they agree across the report.
    const auto stamp = [&](const QString& standard) {
        return formLocale().toString(state.printTime,
                                     dateFormat_.isEmpty() ? standard : dateFormat_);
    };
    switch (system_) {
    case SystemField::Date:
        return stamp(QStringLiteral("dd.MM.yyyy"));
    case SystemField::Time:
        return stamp(QStringLiteral("hh:mm:ss"));
    case SystemField::DateTime:
        return stamp(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case SystemField::PageNumber:
        return QString::number(state.pageNumber);
    case SystemField::PageCount:
        return QString::number(state.pageCount);
    case SystemField::PageOfPages:
        return QStringLiteral("%1 из %2").arg(state.pageNumber).arg(state.pageCount);
    case SystemField::RecordNumber:
        return QString::number(state.recordNumber);
    }
    return {};
}

// Unset and false differ: bold(false) removes the weight of a bold base font, while an element
// where bold was never called keeps it.
QFont TextElement::font(const QFont& base) const {
    QFont result = base;
    if (size_) {
        result.setPointSizeF(*size_);
    }
    if (bold_) {
        result.setBold(*bold_);
    }
    return result;
}

// Each constructor fills only its own geometry; the other member stays a null line or rectangle.
ShapeElement::ShapeElement(Kind kind, const QLineF& line) : kind_(kind), line_(line) {}

ShapeElement::ShapeElement(Kind kind, const QRectF& box) : kind_(kind), box_(box) {}

ShapeElement& ShapeElement::fill(const QColor& color) {
    fill_ = color;
    return *this;
}

ShapeElement& ShapeElement::stretchWithBand(bool on) {
    stretch_ = on;
    return *this;
}

// With stretching on and a growth of 5, a rule from (10, 0) to (10, 8) ends at (10, 13), and one
// from (0, 8) to (50, 8) moves to y = 13 at both ends. Without stretching or growth the line is
// returned as drawn.
QLineF ShapeElement::line(double growth) const {
    QLineF result = line_;
    if (stretch_ && growth > 0) {
        // The lower end keeps its distance from the band's bottom: a vertical
        // rule lengthens, a rule along the bottom moves down whole.
        const double lower = std::max(result.p1().y(), result.p2().y());
        // Exact comparison works here because lower is a copy of one of these two values. When
        // both ends are level, both tests hold.
        if (result.p1().y() == lower) {
            result.setP1(result.p1() + QPointF(0, growth));
        }
        if (result.p2().y() == lower) {
            result.setP2(result.p2() + QPointF(0, growth));
        }
    }
    return result;
}

QRectF ShapeElement::box(double growth) const {
    QRectF result = box_;
    if (stretch_ && growth > 0) {
        // setBottom() leaves the top edge in place, so a box 8 mm high with a growth of 5 becomes
        // 13 mm high.
        result.setBottom(result.bottom() + growth);
    }
    return result;
}

} // namespace platform::print
