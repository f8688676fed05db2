/*
 * Assembles the description of a report: bands filled with text and shape elements, and sections
 * holding detail bands and nested sub-details. Nothing is printed here; the add methods create an
 * object, store it in its owner and return a reference for further setup, while the setters return
 * the object itself for chaining. Objects are kept in the order they were added.
 */
#include "platform/print/Band.h"

namespace platform::print {

TextElement& Band::addText(const QRectF& mm, TextElement::Content content) {
    auto element = std::make_unique<TextElement>(mm, content);
    // The reference is taken before the move, which leaves element null. It stays good as the
    // vector grows, since only the owning pointers are moved.
    TextElement& result = *element;
    elements_.push_back(std::move(element));
    return result;
}

TextElement& Band::addLabel(const QRectF& mm, const QString& text) {
    TextElement& element = addText(mm, TextElement::Content::Fixed);
    element.setFixedText(text);
    return element;
}

TextElement& Band::addField(const QRectF& mm, const QString& field) {
    TextElement& element = addText(mm, TextElement::Content::Field);
    element.setField(field);
    return element;
}

TextElement& Band::addMemoField(const QRectF& mm, const QString& field) {
    // Both calls rely on their default argument of true. Wrapping alone would not let the box
    // grow.
    return addField(mm, field).wordWrap().autoStretch();
}

// An empty function is accepted and prints as the prefix alone.
TextElement& Band::addExpression(const QRectF& mm, TextElement::Expression expression) {
    TextElement& element = addText(mm, TextElement::Content::Expression);
    element.setExpression(std::move(expression));
    return element;
}

TextElement& Band::addSystem(const QRectF& mm, SystemField field, const QString& prefix) {
    TextElement& element = addText(mm, TextElement::Content::System);
    element.setSystemField(field);
    return element.prefix(prefix);
}

ShapeElement& Band::addLine(const QPointF& fromMm, const QPointF& toMm) {
    auto element = std::make_unique<ShapeElement>(ShapeElement::Kind::Line, QLineF(fromMm, toMm));
    ShapeElement& result = *element;
    elements_.push_back(std::move(element));
    return result;
}

ShapeElement& Band::addRectangle(const QRectF& mm) {
    auto element = std::make_unique<ShapeElement>(ShapeElement::Kind::Rectangle, mm);
    ShapeElement& result = *element;
    elements_.push_back(std::move(element));
    return result;
}

// An empty predicate lifts the condition, since printsFor() then accepts every record.
Band& Band::setPrintWhen(Predicate predicate) {
    printWhen_ = std::move(predicate);
    return *this;
}

Band& Band::setStartsNewPage(bool on) {
    startsNewPage_ = on;
    return *this;
}

// Defined where SubDetail is complete, because destroying subDetails_ deletes SubDetail objects
// and the header only forward-declares that type ahead of Section.
Section::~Section() = default;

Band& Section::addDetail(double heightMm) {
    details_.push_back(std::make_unique<Band>(heightMm));
    return *details_.back();
}

// Only the address of the child source is kept, so the source must outlive this section.
SubDetail& Section::addSubDetail(const DataSource& child) {
    subDetails_.push_back(std::make_unique<SubDetail>(child));
    return *subDetails_.back();
}

// The two lists are parallel: entry i of one belongs to entry i of the other, so they must grow
// together. Linking "id" to "orderId" and then "year" to "year" gives {id, year} and {orderId,
// year}.
SubDetail& SubDetail::link(const QString& masterField, const QString& childField) {
    masterFields_.append(masterField);
    childFields_.append(childField);
    return *this;
}

// Unlike link(), which accumulates, a second call replaces the first function.
SubDetail& SubDetail::setMatch(Match match) {
    match_ = std::move(match);
    return *this;
}

Band& SubDetail::addHeader(double heightMm) {
    headers_.push_back(std::make_unique<Band>(heightMm));
    return *headers_.back();
}

Band& SubDetail::addFooter(double heightMm) {
    footers_.push_back(std::make_unique<Band>(heightMm));
    return *footers_.back();
}

SubDetail& SubDetail::setPrintIfEmpty(bool on) {
    printIfEmpty_ = on;
    return *this;
}

} // namespace platform::print
