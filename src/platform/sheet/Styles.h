#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::sheet {

enum class HAlign { General, Left, Center, Right, Justify, CenterAcrossSelection, Fill };
enum class VAlign { Top, Center, Bottom, Justify };
enum class LineStyle { None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair };

// Sides of one cell's border, combined as bits.
enum BorderSide : std::uint8_t {
    LeftSide = 1,
    RightSide = 2,
    TopSide = 4,
    BottomSide = 8,
    AllSides = 15,
};

// Font settings to change; what is not set stays as it is. An invalid colour
// means the automatic one.
struct FontPatch {
    std::optional<QString> name;
    std::optional<double> size;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<bool> superscript;
    std::optional<bool> subscript;
    std::optional<bool> outline;
    std::optional<bool> shadow;
    std::optional<QColor> color;
};

// One change of cell formats, applied to every cell of a range.
struct StylePatch {
    FontPatch font;
    std::uint8_t borderSides = 0; // sides that get borderStyle
    LineStyle borderStyle = LineStyle::Thin;
    std::optional<QColor> fill; // invalid: no fill
    std::optional<QString> numberFormat;
    std::optional<HAlign> horizontal;
    std::optional<VAlign> vertical;
    std::optional<bool> wrap;
};

struct FontInfo {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    QColor color; // invalid: automatic
};

// What a cell looks like, read back from its format.
struct CellFormat {
    FontInfo font;
    QString numberFormat;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    LineStyle left = LineStyle::None;
    LineStyle right = LineStyle::None;
    LineStyle top = LineStyle::None;
    LineStyle bottom = LineStyle::None;
    QColor fill; // invalid: no fill
};

// The colour of an entry of the automation interface's 56-colour palette.
QColor paletteColor(int colorIndex);

// The style part of a workbook: fonts, fills, borders, number formats and
// the cell formats that combine them. Cell formats are looked up by their
// index (the "s" of a cell); changed formats are added once and reused.
class StyleSheet {
public:
    StyleSheet(); // the formats of a new workbook
    explicit StyleSheet(const QByteArray& xml);
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    QByteArray toXml() const;
    std::uint32_t formatCount() const { return static_cast<std::uint32_t>(xfs_.items.size()); }

    // The format `xf` with the patch applied.
    std::uint32_t patched(std::uint32_t xf, const StylePatch& patch);
    CellFormat format(std::uint32_t xf) const;
    bool isDate(std::uint32_t xf) const;
    bool isText(std::uint32_t xf) const;
    // The decimals `xf` shows a number with, when its format fixes them
    // ("0.00", "#,##0", "0.0%"); none for the general form, dates and texts.
    std::optional<int> shownDecimals(std::uint32_t xf) const;
    // `xf` showing dates ("dd.mm.yyyy", with the time "h:mm") unless it
    // already shows them.
    std::uint32_t withDateFormat(std::uint32_t xf, bool withTime);

private:
    struct Collection {
        pugi::xml_node parent;
        std::vector<pugi::xml_node> items;
        std::unordered_map<std::string, std::uint32_t> byKey;
    };

    void load();
    void loadCollection(Collection& collection, const char* parentName, const char* itemName);
    std::uint32_t intern(Collection& collection, pugi::xml_node candidate);
    pugi::xml_node child(pugi::xml_node parent, const char* name) const;
    pugi::xml_node ensureTopLevel(const char* name);
    std::string qualified(const char* name) const;
    QString formatCode(std::uint32_t numFmtId) const;
    std::uint32_t numberFormatId(const QString& code);

    void patchFont(pugi::xml_node font, const FontPatch& patch) const;
    void patchBorder(pugi::xml_node border, std::uint8_t sides, LineStyle style) const;
    void patchFill(pugi::xml_node fill, const QColor& color) const;
    void patchAlignment(pugi::xml_node xf, const StylePatch& patch) const;

    pugi::xml_document doc_;
    pugi::xml_document scratch_;
    std::string prefix_; // namespace prefix of the part's elements, usually empty
    Collection fonts_;
    Collection fills_;
    Collection borders_;
    Collection xfs_;
    std::unordered_map<std::uint32_t, QString> customFormats_;
    std::unordered_map<std::uint64_t, std::uint32_t> dateFormats_;
    mutable std::unordered_map<std::uint32_t, std::optional<int>> decimals_;
};

// Applies one patch to many formats, remembering each result.
class StylePatcher {
public:
    StylePatcher(StyleSheet& styles, StylePatch patch)
        : styles_(styles), patch_(std::move(patch)) {}
    std::uint32_t operator()(std::uint32_t xf);

private:
    StyleSheet& styles_;
    StylePatch patch_;
    std::unordered_map<std::uint32_t, std::uint32_t> done_;
};

} // namespace platform::sheet
