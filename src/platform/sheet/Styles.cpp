/*
 * Holds a stylesheet as one XML document and works out new cell styles from existing ones. Loading
 * indexes the fonts, fills, borders and cell formats by their serialized text. A patch copies an
 * entry, changes the copy and interns it, so equal results share one index and styles already used
 * by other cells keep their look. Additions go straight into the document, which makes saving a
 * plain serialization. Reading goes the other way, from a cell format index through its ids to
 * fonts, borders, fills and format codes. Number formats, decimals and date variants have lookups
 * of their own.
 */
#include "platform/sheet/Styles.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/XmlUtil.h"

#include <QRegularExpression>

#include <array>
#include <cstring>

namespace platform::sheet {
namespace {

// The smallest stylesheet a new workbook starts from: the single cell format points at entry 0 of
// each collection. Spreadsheet programs treat the first two fills as fixed, none and gray125, so a
// fill added later starts at index 2.
const char* const kNewStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="10"/><name val="Arial"/><family val="2"/>)"
    R"(<charset val="204"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// The stylesheet schema is a sequence, so a section created late, such as numFmts, must still come
// before fonts. This list is what ensureTopLevel passes on as that order.
const char* const kTopLevelOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                      "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                      "tableStyles",  "colors",  "extLst"};
const char* const kFontOrder[] = {"b",       "i",      "strike", "condense",  "extend",
                                  "outline", "shadow", "u",      "vertAlign", "sz",
                                  "color",   "name",   "family", "charset",   "scheme"};
// Border children in file order. patchBorder writes just the four plain sides and the diagonal,
// but the list also names the others that a loaded border may hold.
const char* const kBorderOrder[] = {"start",  "end",      "left",     "right",     "top",
                                    "bottom", "diagonal", "vertical", "horizontal"};

// One predefined number format, which a file may refer to by id without declaring it under
// numFmts.
struct BuiltinFormat {
    std::uint32_t id;
    const char* code;
};
const BuiltinFormat kBuiltinFormats[] = {
    {0, "General"},    {1, "0"},          {2, "0.00"},         {3, "#,##0"},
    {4, "#,##0.00"},   {9, "0%"},         {10, "0.00%"},       {11, "0.00E+00"},
    {12, "# ?/?"},     {13, "# ?\?/?\?"}, {14, "mm-dd-yy"},    {15, "d-mmm-yy"},
    {16, "d-mmm"},     {17, "mmm-yy"},    {18, "h:mm AM/PM"},  {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},      {21, "h:mm:ss"},   {22, "m/d/yy h:mm"}, {45, "mm:ss"},
    {46, "[h]:mm:ss"}, {47, "mmss.0"},    {48, "##0.0E+0"},    {49, "@"},
};

// Null stands for "write no style attribute", which is how patchBorder turns a side off.
const char* lineStyleName(LineStyle style) {
    switch (style) {
    case LineStyle::None:
        return nullptr;
    case LineStyle::Thin:
        return "thin";
    case LineStyle::Medium:
        return "medium";
    case LineStyle::Thick:
        return "thick";
    case LineStyle::Dashed:
        return "dashed";
    case LineStyle::Dotted:
        return "dotted";
    case LineStyle::Double:
        return "double";
    case LineStyle::Hair:
        return "hair";
    }
    return nullptr;
}

// Expects a non-null string, which pugixml gives even for a missing attribute: that arrives as ""
// and means no line. A style outside the table, such as "mediumDashed", is shown as Thin so the
// border does not vanish.
LineStyle lineStyleOf(const char* name) {
    static const std::pair<const char*, LineStyle> names[] = {
        {"thin", LineStyle::Thin},     {"medium", LineStyle::Medium}, {"thick", LineStyle::Thick},
        {"dashed", LineStyle::Dashed}, {"dotted", LineStyle::Dotted}, {"double", LineStyle::Double},
        {"hair", LineStyle::Hair}};
    for (const auto& [text, style] : names) {
        if (std::strcmp(text, name) == 0) {
            return style;
        }
    }
    return *name ? LineStyle::Thin : LineStyle::None;
}

// General has no name because it is expressed by leaving the attribute out. Callers must not
// compare a string with that null.
const char* hAlignName(HAlign align) {
    switch (align) {
    case HAlign::General:
        return nullptr;
    case HAlign::Left:
        return "left";
    case HAlign::Center:
        return "center";
    case HAlign::Right:
        return "right";
    case HAlign::Justify:
        return "justify";
    case HAlign::CenterAcrossSelection:
        return "centerContinuous";
    case HAlign::Fill:
        return "fill";
    }
    return nullptr;
}

// Bottom is the default vertical alignment in the file format, so it is null here and
// patchAlignment drops the attribute.
const char* vAlignName(VAlign align) {
    switch (align) {
    case VAlign::Top:
        return "top";
    case VAlign::Center:
        return "center";
    case VAlign::Bottom:
        return nullptr;
    case VAlign::Justify:
        return "justify";
    }
    return nullptr;
}

// Writes opaque ARGB: the colour's own alpha is masked off and FF put in front. The padding to six
// digits matters for dark colours: pure blue is 0x0000FF and gives "FF0000FF".
std::string rgbText(const QColor& color) {
    return QStringLiteral("FF%1")
        .arg(color.rgb() & 0xFFFFFF, 6, 16, QChar(u'0'))
        .toUpper()
        .toStdString();
}

// Returns an invalid QColor when the element is missing or uses a form not resolved here, such as
// a theme colour. An explicit rgb wins over an index.
QColor colorOf(pugi::xml_node color) {
    if (!color) {
        return {};
    }
    if (const auto rgb = color.attribute("rgb")) {
        const QString text = QString::fromUtf8(rgb.value());
        // The last six digits are the colour, so "FFFF0000" and "FF0000" both give red and the
        // alpha is ignored.
        return QColor::fromRgb(text.right(6).toUInt(nullptr, 16));
    }
    if (const auto indexed = color.attribute("indexed")) {
        const int index = indexed.as_int();
        // File indexes 8 to 63 are the 56 palette entries, which paletteColor counts from 1: index
        // 8 becomes 1 (black) and 63 becomes 56.
        return index >= 8 && index < 64 ? paletteColor(index - 7) : QColor();
    }
    return {};
}

// A bare element such as <b/> means on; the flag is off when the element is missing or says
// val="0".
bool flagOf(pugi::xml_node element) {
    if (!element) {
        return false;
    }
    const auto val = element.attribute("val");
    return !val || val.as_bool();
}

// Code as written by the callers, in the form the file keeps it: a space
// between "#" and "##0" is the local thousands separator.
QString normalizedFormatCode(const QString& code) {
    QString out = code;
    out.replace(QStringLiteral("# ##"), QStringLiteral("#,##"));
    // The empty code and both the English and Russian names of the general format become one
    // spelling, so that numberFormatId finds built-in id 0.
    if (out.isEmpty() || out.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        out.compare(QStringLiteral("Основной"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("General");
    }
    return out;
}

bool codeShowsDate(const QString& code) {
    // Drops the parts that are not placeholders: quoted text, bracketed sections, escaped
    // characters, and the character after "_" or "*". Without this the "d" in "[Red]0" or the "d"
    // in 0" days" would pass for a day. "[h]:mm:ss" loses its bracket but is still recognised by
    // the minutes and seconds.
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    QString bare = code;
    bare.remove(noise);
    static const QRegularExpression dateParts(QStringLiteral("[dmyhs]"),
                                              QRegularExpression::CaseInsensitiveOption);
    return bare.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0 &&
           dateParts.match(bare).hasMatch();
}

// The decimals a code shows for a positive number: "#,##0.00" 2, "0%" 2,
// "0.##" 2 at most; none for the general form, dates, texts, fractions,
// exponents and codes that scale by thousands.
std::optional<int> decimalsOfCode(const QString& code) {
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    // Sections are split by semicolons and the first one applies to positive numbers, so the
    // others are ignored.
    QString bare = code.section(u';', 0, 0);
    bare.remove(noise);
    // The case-insensitive search for E catches exponents and also the word General, which
    // contains that letter.
    if (codeShowsDate(bare) || bare.contains(u'/') || bare.contains(u'E', Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    int decimals = 0;
    bool digits = false;
    bool afterPoint = false;
    for (qsizetype i = 0; i < bare.size(); ++i) {
        const QChar c = bare[i];
        if (c == u'0' || c == u'#' || c == u'?') {
            digits = true;
            // Optional places count as well, so "0.0#" gives 2.
            decimals += afterPoint ? 1 : 0;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u'%') {
            // A percent sign multiplies the shown value by 100, so it stands for two more decimals
            // of the stored number: "0.0%" gives 1 + 2 = 3, as 0.125 is shown as 12.5%.
            decimals += 2;
        } else if (c == u',' && digits && !afterPoint &&
                   (i + 1 >= bare.size() || !QStringLiteral("0#?").contains(bare[i + 1]))) {
            return std::nullopt; // "0," shows thousands; "#,##0" only groups them
        }
    }
    // A code without digit placeholders, such as "@" or pure quoted text, shows no figure to
    // round.
    if (!digits) {
        return std::nullopt;
    }
    return decimals;
}

} // namespace

// Colour indexes run from 1 to 56; anything outside gives an invalid colour. Several entries
// repeat, for example 5 and 32 are both 0x0000FF, so a colour does not lead back to a single
// index.
QColor paletteColor(int colorIndex) {
    static const std::array<unsigned, 56> palette = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    if (colorIndex < 1 || colorIndex > 56) {
        return {};
    }
    return QColor::fromRgb(palette[colorIndex - 1]);
}

StyleSheet::StyleSheet() {
    doc_.load_string(kNewStyles);
    load();
}

// Throws SheetError on malformed XML, and load throws it when the root is something else. The
// default parse options drop comments and whitespace between elements, so indentation does not
// make equal entries look different to intern.
StyleSheet::StyleSheet(const QByteArray& xml) {
    if (!doc_.load_buffer(xml.constData(), xml.size(), pugi::parse_default)) {
        throw SheetError(QStringLiteral("файл повреждён: часть стилей не является правильным XML"));
    }
    load();
}

// The prefix is joined as it stands, so it must carry its own colon: "x:" and "font" give
// "x:font". Every lookup and creation of an element has to pass through here or hand prefix_ to
// the XML helper, or files with a prefixed namespace would not match.
std::string StyleSheet::qualified(const char* name) const {
    return prefix_ + name;
}

pugi::xml_node StyleSheet::child(pugi::xml_node parent, const char* name) const {
    return parent.child(qualified(name).c_str());
}

// The prefix must be known before any collection is read, since element names are built from it.
// Afterwards each collection has at least one entry, which lets patched and format fall back to
// index 0 without a further check.
void StyleSheet::load() {
    const pugi::xml_node root = doc_.document_element();
    prefix_ = xml::prefixOf(root);
    if (xml::localName(root) != "styleSheet") {
        throw SheetError(
            QStringLiteral("файл повреждён: часть стилей не является таблицей стилей"));
    }
    loadCollection(fonts_, "fonts", "font");
    loadCollection(fills_, "fills", "fill");
    loadCollection(borders_, "borders", "border");
    loadCollection(xfs_, "cellXfs", "xf");
    if (fonts_.items.empty()) {
        // The temporary document lives until the end of the full expression, long enough for
        // intern to copy the node out of it.
        intern(fonts_, pugi::xml_document().append_child(qualified("font").c_str()));
    }
    if (fills_.items.empty()) {
        pugi::xml_document temp;
        auto fill = temp.append_child(qualified("fill").c_str());
        fill.append_child(qualified("patternFill").c_str()).append_attribute("patternType") =
            "none";
        intern(fills_, fill);
    }
    if (borders_.items.empty()) {
        intern(borders_, pugi::xml_document().append_child(qualified("border").c_str()));
    }
    // The fallback format refers to entry 0 of the other collections, which the steps above have
    // made sure exists.
    if (xfs_.items.empty()) {
        pugi::xml_document temp;
        auto xf = temp.append_child(qualified("xf").c_str());
        for (const char* name : {"numFmtId", "fontId", "fillId", "borderId"}) {
            xf.append_attribute(name) = 0;
        }
        intern(xfs_, xf);
    }
    // Uses a plain lookup, so a file without custom formats gets no empty numFmts section;
    // numberFormatId creates it when first needed.
    if (const auto numFmts = child(doc_.document_element(), "numFmts")) {
        const std::string fmtName = qualified("numFmt");
        for (auto fmt : numFmts.children(fmtName.c_str())) {
            customFormats_[fmt.attribute("numFmtId").as_uint()] =
                QString::fromUtf8(fmt.attribute("formatCode").value());
        }
    }
}

pugi::xml_node StyleSheet::ensureTopLevel(const char* name) {
    return xml::ensureChild(doc_.document_element(), prefix_, name, std::begin(kTopLevelOrder),
                            std::end(kTopLevelOrder));
}

// The items are handles into doc_, not copies, and their position is the index that the file's ids
// refer to.
void StyleSheet::loadCollection(Collection& collection, const char* parentName,
                                const char* itemName) {
    collection.parent = ensureTopLevel(parentName);
    const std::string name = qualified(itemName);
    for (auto item : collection.parent.children(name.c_str())) {
        const auto index = static_cast<std::uint32_t>(collection.items.size());
        collection.items.push_back(item);
        // emplace keeps the first index when the file lists the same entry twice. Both stay in
        // items so later ids do not shift, but intern always answers with the earlier one.
        collection.byKey.emplace(xml::serialize(item), index);
    }
}

// Returns the index of an entry with exactly the same serialized text, or appends a deep copy and
// returns its new index. The candidate may therefore live in a temporary document. Matching is
// textual: the same attributes in another order count as a different entry.
std::uint32_t StyleSheet::intern(Collection& collection, pugi::xml_node candidate) {
    const std::string key = xml::serialize(candidate);
    if (const auto found = collection.byKey.find(key); found != collection.byKey.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(collection.items.size());
    collection.items.push_back(collection.parent.append_copy(candidate));
    collection.byKey.emplace(key, index);
    // The index is the last position, so the count is one more: adding a third font returns 2 and
    // writes count 3. The attribute is optional in files and is created when missing.
    collection.parent.attribute("count")
        ? collection.parent.attribute("count").set_value(index + 1)
        : collection.parent.append_attribute("count").set_value(index + 1);
    return index;
}

QByteArray StyleSheet::toXml() const {
    return xml::documentBytes(doc_);
}

QString StyleSheet::formatCode(std::uint32_t numFmtId) const {
    // The file's own declarations come first, so they override a built-in code with the same id.
    if (const auto found = customFormats_.find(numFmtId); found != customFormats_.end()) {
        return found->second;
    }
    for (const auto& builtin : kBuiltinFormats) {
        if (builtin.id == numFmtId) {
            return QString::fromLatin1(builtin.code);
        }
    }
    return QStringLiteral("General");
}

// Finds or creates the id for a code. Built-in ids are preferred, then a custom format with the
// same text, and only then is an entry added to both the XML and customFormats_, which must stay
// in step.
std::uint32_t StyleSheet::numberFormatId(const QString& requested) {
    const QString code = normalizedFormatCode(requested);
    for (const auto& builtin : kBuiltinFormats) {
        if (code == QLatin1String(builtin.code)) {
            return builtin.id;
        }
    }
    // Custom ids start at 164, below which ids are reserved for built-in formats. The loop raises
    // the candidate past each existing id: with 164 and 170 in use the next one is 171, leaving
    // the gap unfilled.
    std::uint32_t next = 164;
    for (const auto& [id, existing] : customFormats_) {
        if (existing == code) {
            return id;
        }
        next = std::max(next, id + 1);
    }
    auto numFmts = ensureTopLevel("numFmts");
    auto fmt = numFmts.append_child(qualified("numFmt").c_str());
    fmt.append_attribute("numFmtId") = next;
    fmt.append_attribute("formatCode") = code.toUtf8().constData();
    customFormats_[next] = code;
    xml::setAttribute(
        numFmts, "count",
        std::to_string(std::distance(numFmts.children().begin(), numFmts.children().end())));
    return next;
}

// Changes the given font in place, so it must be a copy and not an entry of fonts_. Fields not set
// in the patch leave their elements alone.
void StyleSheet::patchFont(pugi::xml_node font, const FontPatch& patch) const {
    auto flag = [&](const char* name, const std::optional<bool>& on) {
        if (!on) {
            return;
        }
        // Removing the element first also clears an old value: <b val="0"/> becomes <b/>, and a
        // double underline becomes a single one.
        font.remove_child(qualified(name).c_str());
        if (*on) {
            xml::ensureChild(font, prefix_, name, std::begin(kFontOrder), std::end(kFontOrder));
        }
    };
    auto value = [&](const char* name, const std::string& text) {
        auto element =
            xml::ensureChild(font, prefix_, name, std::begin(kFontOrder), std::end(kFontOrder));
        xml::setAttribute(element, "val", text);
    };
    flag("b", patch.bold);
    flag("i", patch.italic);
    flag("strike", patch.strikethrough);
    flag("outline", patch.outline);
    flag("shadow", patch.shadow);
    flag("u", patch.underline);
    // Superscript and subscript share one element. Switching one off removes it only if it holds
    // that very value, so superscript = false leaves a subscript font as it is.
    const auto vertAlign = child(font, "vertAlign");
    const std::string current = vertAlign ? vertAlign.attribute("val").value() : "";
    if (patch.superscript) {
        if (*patch.superscript) {
            value("vertAlign", "superscript");
        } else if (current == "superscript") {
            font.remove_child(vertAlign);
        }
    }
    if (patch.subscript) {
        // Read again because the superscript step may have added or removed the element. If both
        // are requested as true, subscript is applied last and wins.
        const auto now = child(font, "vertAlign");
        if (*patch.subscript) {
            value("vertAlign", "subscript");
        } else if (now && std::string(now.attribute("val").value()) == "subscript") {
            font.remove_child(now);
        }
    }
    if (patch.size) {
        value("sz", QString::number(*patch.size, 'g', 6).toStdString());
    }
    if (patch.color) {
        // The whole element goes, so a theme or indexed colour cannot remain beside the new rgb.
        // An invalid colour in the patch means back to the default.
        font.remove_child(qualified("color").c_str());
        if (patch.color->isValid()) {
            auto color = xml::ensureChild(font, prefix_, "color", std::begin(kFontOrder),
                                          std::end(kFontOrder));
            color.append_attribute("rgb") = rgbText(*patch.color).c_str();
        }
    }
    if (patch.name) {
        value("name", patch.name->toStdString());
        // A theme font would override the name in the spreadsheet program.
        font.remove_child(qualified("scheme").c_str());
    }
}

// The sides are a bit mask and those outside it keep their line. LineStyle::None empties a chosen
// side but leaves its element in place.
void StyleSheet::patchBorder(pugi::xml_node border, std::uint8_t sides, LineStyle style) const {
    const std::pair<std::uint8_t, const char*> names[] = {
        {LeftSide, "left"}, {RightSide, "right"}, {TopSide, "top"}, {BottomSide, "bottom"}};
    for (const auto& [bit, name] : names) {
        if (!(sides & bit)) {
            continue;
        }
        auto side = xml::ensureChild(border, prefix_, name, std::begin(kBorderOrder),
                                     std::end(kBorderOrder));
        side.remove_attribute("style");
        while (side.first_child()) {
            side.remove_child(side.first_child());
        }
        if (const char* styleName = lineStyleName(style)) {
            side.append_attribute("style") = styleName;
            side.append_child(qualified("color").c_str()).append_attribute("auto") = "1";
        }
    }
    // Sides the file leaves out are empty elements in the form Excel writes.
    for (const char* name : {"left", "right", "top", "bottom", "diagonal"}) {
        xml::ensureChild(border, prefix_, name, std::begin(kBorderOrder), std::end(kBorderOrder));
    }
}

// An invalid colour clears the fill. In a solid pattern the visible cell colour is the foreground
// one, which is also what format reads back.
void StyleSheet::patchFill(pugi::xml_node fill, const QColor& color) const {
    while (fill.first_child()) {
        fill.remove_child(fill.first_child());
    }
    auto pattern = fill.append_child(qualified("patternFill").c_str());
    if (!color.isValid()) {
        pattern.append_attribute("patternType") = "none";
        return;
    }
    pattern.append_attribute("patternType") = "solid";
    pattern.append_child(qualified("fgColor").c_str()).append_attribute("rgb") =
        rgbText(color).c_str();
    pattern.append_child(qualified("bgColor").c_str()).append_attribute("indexed") = "64";
}

void StyleSheet::patchAlignment(pugi::xml_node xf, const StylePatch& patch) const {
    if (!patch.horizontal && !patch.vertical && !patch.wrap) {
        return;
    }
    auto alignment = child(xf, "alignment");
    if (!alignment) {
        // Placed in front because alignment must precede protection inside a cell format.
        alignment = xf.prepend_child(qualified("alignment").c_str());
    }
    auto set = [&](const char* name, const char* value) {
        alignment.remove_attribute(name);
        if (value) {
            alignment.append_attribute(name) = value;
        }
    };
    if (patch.horizontal) {
        set("horizontal", hAlignName(*patch.horizontal));
    }
    if (patch.vertical) {
        set("vertical", vAlignName(*patch.vertical));
    }
    if (patch.wrap) {
        set("wrapText", *patch.wrap ? "1" : nullptr);
    }
    // Only an alignment with no attributes left is removed. Others that the patch does not cover,
    // such as an indent, keep it alive.
    if (!alignment.first_attribute()) {
        xf.remove_child(alignment);
        xf.remove_attribute("applyAlignment");
    } else {
        xml::setAttribute(xf, "applyAlignment", "1");
    }
}

// Returns the index of the format that looks like xfIndex with the patch applied; an unknown index
// is treated as 0. The base format is not altered, since any number of cells may share it.
std::uint32_t StyleSheet::patched(std::uint32_t xfIndex, const StylePatch& patch) {
    if (xfIndex >= xfs_.items.size()) {
        xfIndex = 0;
    }
    // Resetting frees the previous working copy, so no node from scratch_ may be kept between
    // calls.
    scratch_.reset();
    auto xf = scratch_.append_copy(xfs_.items[xfIndex]);
    // Copies the entry the format refers to, changes the copy, interns it and points the format at
    // the result. For a format with fontId 0, making it bold adds or finds the bold font, say
    // index 3, and writes fontId 3.
    auto replace = [&](Collection& collection, const char* idName, const char* applyName,
                       auto&& change) {
        std::uint32_t id = xf.attribute(idName).as_uint();
        if (id >= collection.items.size()) {
            id = 0;
        }
        pugi::xml_document temp;
        auto item = temp.append_copy(collection.items[id]);
        change(item);
        xml::setAttribute(xf, idName, std::to_string(intern(collection, item)));
        xml::setAttribute(xf, applyName, "1");
    };
    const FontPatch& f = patch.font;
    if (f.name || f.size || f.bold || f.italic || f.underline || f.strikethrough || f.superscript ||
        f.subscript || f.outline || f.shadow || f.color) {
        replace(fonts_, "fontId", "applyFont", [&](pugi::xml_node font) { patchFont(font, f); });
    }
    // A mask of 0 means the patch does not concern borders, whatever its borderStyle says.
    if (patch.borderSides) {
        replace(borders_, "borderId", "applyBorder", [&](pugi::xml_node border) {
            patchBorder(border, patch.borderSides, patch.borderStyle);
        });
    }
    if (patch.fill) {
        replace(fills_, "fillId", "applyFill",
                [&](pugi::xml_node fill) { patchFill(fill, *patch.fill); });
    }
    if (patch.numberFormat) {
        xml::setAttribute(xf, "numFmtId", std::to_string(numberFormatId(*patch.numberFormat)));
        xml::setAttribute(xf, "applyNumberFormat", "1");
    }
    patchAlignment(xf, patch);
    // Must come last: the text that intern compares includes the ids and alignment set above.
    return intern(xfs_, xf);
}

// Never fails on odd ids: an unknown format reads as format 0, and an unknown font, border or fill
// leaves the defaults of CellFormat. Missing elements are harmless too, as pugixml answers a null
// node with empty values.
CellFormat StyleSheet::format(std::uint32_t xfIndex) const {
    CellFormat out;
    if (xfIndex >= xfs_.items.size()) {
        xfIndex = 0;
    }
    const auto xf = xfs_.items[xfIndex];
    const auto fontId = xf.attribute("fontId").as_uint();
    if (fontId < fonts_.items.size()) {
        const auto font = fonts_.items[fontId];
        out.font.name = QString::fromUtf8(child(font, "name").attribute("val").value());
        out.font.size = child(font, "sz").attribute("val").as_double();
        out.font.bold = flagOf(child(font, "b"));
        out.font.italic = flagOf(child(font, "i"));
        const auto u = child(font, "u");
        // Underline is a named kind and not a boolean, so flagOf would not do: <u/> and <u
        // val="double"/> are on, "none" is off.
        out.font.underline = u && std::string(u.attribute("val").value()) != "none";
        out.font.strikethrough = flagOf(child(font, "strike"));
        out.font.color = colorOf(child(font, "color"));
    }
    out.numberFormat = formatCode(xf.attribute("numFmtId").as_uint());
    const auto borderId = xf.attribute("borderId").as_uint();
    if (borderId < borders_.items.size()) {
        const auto border = borders_.items[borderId];
        out.left = lineStyleOf(child(border, "left").attribute("style").value());
        out.right = lineStyleOf(child(border, "right").attribute("style").value());
        out.top = lineStyleOf(child(border, "top").attribute("style").value());
        out.bottom = lineStyleOf(child(border, "bottom").attribute("style").value());
    }
    const auto fillId = xf.attribute("fillId").as_uint();
    if (fillId < fills_.items.size()) {
        const auto pattern = child(fills_.items[fillId], "patternFill");
        // Other patterns are not reported as a fill colour.
        if (std::string(pattern.attribute("patternType").value()) == "solid") {
            out.fill = colorOf(child(pattern, "fgColor"));
        }
    }
    const auto alignment = child(xf, "alignment");
    const std::string h = alignment.attribute("horizontal").value();
    // General is left out because its name is null, and comparing a std::string with null is
    // undefined. The same holds for Bottom in the vertical loop.
    for (HAlign a : {HAlign::Left, HAlign::Center, HAlign::Right, HAlign::Justify,
                     HAlign::CenterAcrossSelection, HAlign::Fill}) {
        if (h == hAlignName(a)) {
            out.horizontal = a;
        }
    }
    const std::string v = alignment.attribute("vertical").value();
    for (VAlign a : {VAlign::Top, VAlign::Center, VAlign::Justify}) {
        if (v == vAlignName(a)) {
            out.vertical = a;
        }
    }
    out.wrap = alignment.attribute("wrapText").as_bool();
    return out;
}

bool StyleSheet::isDate(std::uint32_t xf) const {
    if (xf >= xfs_.items.size()) {
        return false;
    }
    const auto id = xfs_.items[xf].attribute("numFmtId").as_uint();
    // The built-in date and time ids, as listed in kBuiltinFormats. Custom ones from 164 up are
    // judged by their code.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) {
        return true;
    }
    return id >= 164 && codeShowsDate(formatCode(id));
}

bool StyleSheet::isText(std::uint32_t xf) const {
    return xf < xfs_.items.size() &&
           formatCode(xfs_.items[xf].attribute("numFmtId").as_uint()) == QLatin1String("@");
}

// Cached by number format id, so cell formats that share one are worked out once. A "no fixed
// decimals" answer is stored as well.
std::optional<int> StyleSheet::shownDecimals(std::uint32_t xf) const {
    if (xf >= xfs_.items.size()) {
        return std::nullopt;
    }
    const auto id = xfs_.items[xf].attribute("numFmtId").as_uint();
    if (const auto found = decimals_.find(id); found != decimals_.end()) {
        return found->second;
    }
    const std::optional<int> decimals = decimalsOfCode(formatCode(id));
    decimals_.emplace(id, decimals);
    return decimals;
}

// Gives the index of a format that shows a date, keeping all other traits of xf. A format that
// already shows dates is returned as is, even when withTime asks for a time it does not show.
std::uint32_t StyleSheet::withDateFormat(std::uint32_t xf, bool withTime) {
    // Formats only ever get added, so an answer once found stays right.
    const std::uint64_t key = (static_cast<std::uint64_t>(xf) << 1) | (withTime ? 1 : 0);
    // The key packs both inputs into one number: format 5 is 10 without time and 11 with it.
    if (const auto found = dateFormats_.find(key); found != dateFormats_.end()) {
        return found->second;
    }
    // A date in a cell formatted for figures or text would read as a serial
    // number; a date format of the template's own stays.
    std::uint32_t result = xf;
    if (!isDate(xf)) {
        StylePatch patch;
        patch.numberFormat =
            withTime ? QStringLiteral("dd.mm.yyyy h:mm") : QStringLiteral("dd.mm.yyyy");
        result = patched(xf, patch);
    }
    dateFormats_.emplace(key, result);
    return result;
}

// Applies one patch to many cells: each distinct format is patched once and later cells get the
// remembered index, which saves the copying and serializing in patched. The answers hold only
// while patch_ stays the same.
std::uint32_t StylePatcher::operator()(std::uint32_t xf) {
    if (const auto found = done_.find(xf); found != done_.end()) {
        return found->second;
    }
    const std::uint32_t result = styles_.patched(xf, patch_);
    done_.emplace(xf, result);
    return result;
}

} // namespace platform::sheet
