/*
 * Turns an XML template description into a new Workbook in one pass. buildTemplate makes a
 * temporary SourceReader, whose build() parses the source, walks the sheets and hands the elements
 * inside each of them to apply(), which checks their attributes and then calls the Worksheet or a
 * Range of it. Elements take effect in document order, so a later one works on what the earlier
 * ones left. What is wrong with the source is thrown as a SheetError, and the half-made book is
 * freed with its unique_ptr.
 */
#include "platform/sheet/TemplateSource.h"

#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <pugixml.hpp>

namespace platform::sheet {
namespace {

// Owns the parsed document for one build. The nodes passed between the methods are light handles
// into doc_ and must not outlive the reader.
class SourceReader {
public:
    explicit SourceReader(QString path) : path_(std::move(path)) {}

    std::unique_ptr<Workbook> build() {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            throw SheetError(QStringLiteral("Не удалось прочитать описание шаблона \"%1\"")
                                 .arg(QDir::toNativeSeparators(path_)));
        }
        // Kept after the parse because lineOf counts the line breaks in it up to the place of an
        // error.
        const QByteArray bytes = file.readAll();
        // The encoding is fixed, so pugixml does not guess it. With parse_default a text made only
        // of blanks is dropped, and a cell holding just spaces reads as empty.
        const auto result = doc_.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                             pugi::parse_default, pugi::encoding_utf8);
        if (!result) {
            fail(QStringLiteral("ошибка XML в строке %1 (%2)")
                     .arg(lineOf(bytes, result.offset))
                     .arg(QString::fromUtf8(result.description())));
        }
        const auto root = doc_.document_element();
        if (std::string_view(root.name()) != "workbook") {
            fail(QStringLiteral("корневой элемент должен быть <workbook>"));
        }
        allow(root, {"author"});
        // A new book starts with one sheet. The first <sheet> takes it over and later ones are
        // added, so no spare sheet is left; a source without any <sheet> still gives a book with
        // one.
        auto book = Workbook::create(1);
        Worksheet* placeholder = &book->sheet(1);
        bool first = true;
        for (auto sheetNode : root.children()) {
            // Only elements are looked at; text standing between them is skipped without an error.
            if (sheetNode.type() != pugi::node_element) {
                continue;
            }
            if (std::string_view(sheetNode.name()) != "sheet") {
                fail(QStringLiteral("элемент <%1> не может стоять в <workbook>")
                         .arg(sheetNode.name()));
            }
            allow(sheetNode, {"name", "landscape", "fit"});
            Worksheet& sheet = first ? *placeholder : book->addSheet();
            first = false;
            sheet.setName(text(sheetNode, "name"));
            // The presence of the attribute decides, not its value: landscape="0" calls
            // setLandscape(false), while a missing one leaves the choice to the print layout made
            // at saving.
            if (sheetNode.attribute("landscape")) {
                sheet.setLandscape(sheetNode.attribute("landscape").as_bool());
            }
            if (sheetNode.attribute("fit")) {
                // "1x2" splits into 1 wide and 2 tall. value() gives an empty string past the end,
                // so "2" fails in toInt instead of reading out of range, and "1x2x3" fails on the
                // number of pieces. Zero is accepted, negative numbers are not.
                const QStringList pages =
                    QString::fromUtf8(sheetNode.attribute("fit").value()).split(u'x');
                bool wideOk = false;
                bool tallOk = false;
                const int wide = pages.value(0).toInt(&wideOk);
                const int tall = pages.value(1).toInt(&tallOk);
                if (pages.size() != 2 || !wideOk || !tallOk || wide < 0 || tall < 0) {
                    fail(QStringLiteral("fit=\"%1\" не задаёт страницы в ширину \"x\" в высоту")
                             .arg(sheetNode.attribute("fit").value()));
                }
                sheet.setFitToPage(wide, tall);
            }
            for (auto node : sheetNode.children()) {
                if (node.type() == pugi::node_element) {
                    apply(sheet, node);
                }
            }
        }
        if (root.attribute("author")) {
            book->setAuthor(text(root, "author"));
        }
        // addSheet makes each new sheet the active one, so the first is activated again at the
        // end.
        book->activate(book->sheet(1));
        return book;
    }

private:
    // Callers pass just the detail, and the path is put in front here. Both places are filled by
    // one arg() call, so a "%1" inside the path is not taken for a placeholder.
    [[noreturn]] void fail(const QString& what) const {
        throw SheetError(QStringLiteral("Описание шаблона \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path_), what));
    }

    static int lineOf(const QByteArray& bytes, ptrdiff_t offset) {
        return static_cast<int>(bytes.left(offset).count('\n')) + 1;
    }

    // A missing attribute gives an empty string, just like an empty one; callers that must tell
    // them apart test the attribute itself.
    QString text(pugi::xml_node node, const char* attribute) const {
        return QString::fromUtf8(node.attribute(attribute).value());
    }

    // Fails on the first attribute whose name is not in the list, compared exactly and with regard
    // to case. It does not ask that needed attributes be present.
    void allow(pugi::xml_node node, std::initializer_list<const char*> names) const {
        for (auto a : node.attributes()) {
            bool known = false;
            for (const char* name : names) {
                known |= std::string_view(a.name()) == name;
            }
            if (!known) {
                fail(QStringLiteral("у элемента <%1> нет атрибута \"%2\"")
                         .arg(node.name(), a.name()));
            }
        }
    }

    // The parse result serves just as a test, so that a bad address is reported with its element;
    // the range is then made from the text.
    Range rangeOf(Worksheet& sheet, pugi::xml_node node) const {
        const QString ref = text(node, "ref");
        if (!parseAddress(ref)) {
            fail(QStringLiteral("<%1 ref=\"%2\">: это не адрес ячейки").arg(node.name(), ref));
        }
        return sheet.range(ref);
    }

    // QColor also takes colour names such as "red". The check matters because an invalid colour in
    // a StylePatch means the automatic colour or no fill, so a typo would change the cell without
    // notice.
    QColor color(pugi::xml_node node, const char* attribute) const {
        const QColor c(text(node, attribute));
        if (!c.isValid()) {
            fail(QStringLiteral("\"%1\" не является цветом").arg(text(node, attribute)));
        }
        return c;
    }

    // Collects the attributes into one patch and applies it once. An attribute that is not given
    // leaves its optional unset and the cells keep that setting, whereas bold="0" turns bold off.
    // Frame and merge are not part of the patch and follow it.
    void format(const Range& range, pugi::xml_node node) const {
        StylePatch patch;
        if (node.attribute("font")) {
            patch.font.name = text(node, "font");
        }
        if (node.attribute("size")) {
            patch.font.size = node.attribute("size").as_double();
        }
        if (node.attribute("bold")) {
            patch.font.bold = node.attribute("bold").as_bool();
        }
        if (node.attribute("italic")) {
            patch.font.italic = node.attribute("italic").as_bool();
        }
        if (node.attribute("underline")) {
            patch.font.underline = node.attribute("underline").as_bool();
        }
        if (node.attribute("color")) {
            patch.font.color = color(node, "color");
        }
        if (node.attribute("fill")) {
            patch.fill = color(node, "fill");
        }
        if (node.attribute("format")) {
            patch.numberFormat = text(node, "format");
        }
        if (node.attribute("wrap")) {
            patch.wrap = node.attribute("wrap").as_bool();
        }
        if (node.attribute("align")) {
            static const QHash<QString, HAlign> aligns = {{"left", HAlign::Left},
                                                          {"center", HAlign::Center},
                                                          {"right", HAlign::Right},
                                                          {"general", HAlign::General},
                                                          {"justify", HAlign::Justify}};
            // Checked first because value() would turn an unknown word into a default HAlign,
            // which is General.
            if (!aligns.contains(text(node, "align"))) {
                fail(QStringLiteral("неизвестное выравнивание align=\"%1\"")
                         .arg(text(node, "align")));
            }
            patch.horizontal = aligns.value(text(node, "align"));
        }
        if (node.attribute("valign")) {
            static const QHash<QString, VAlign> aligns = {
                {"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}};
            if (!aligns.contains(text(node, "valign"))) {
                fail(QStringLiteral("неизвестное выравнивание valign=\"%1\"")
                         .arg(text(node, "valign")));
            }
            patch.vertical = aligns.value(text(node, "valign"));
        }
        range.applyStyle(patch);
        if (node.attribute("frame")) {
            const QString frame = text(node, "frame");
            // Has to come before as_bool(), which looks at the first character only and would read
            // "outline" as false.
            if (frame == u"outline") {
                range.setBorders(OutlineEdges);
            } else if (node.attribute("frame").as_bool()) {
                range.frame();
            }
        }
        if (node.attribute("merge").as_bool()) {
            range.merge();
        }
    }

    // Carries out one child element of a <sheet>. In each branch the attribute names are checked
    // before the sheet is touched.
    void apply(Worksheet& sheet, pugi::xml_node node) const {
        const std::string_view name = node.name();
        const std::initializer_list<const char*> formats = {
            "ref",  "font",   "size",  "bold",   "italic", "underline", "color",
            "fill", "format", "align", "valign", "wrap",   "frame",     "merge"};
        if (name == "columns" || name == "rows") {
            allow(node, {"ref", "width", "height", "hidden"});
            const QString ref = text(node, "ref");
            // A single column or row is doubled into a range, "A" to "A:A" and "10" to "10:10";
            // "B:D" goes in as it is.
            const auto rect = parseAddress(ref.contains(u':') ? ref : ref + u':' + ref);
            if (!rect) {
                fail(QStringLiteral("<%1 ref=\"%2\">: это не строки и не столбцы")
                         .arg(node.name(), ref));
            }
            if (name == "columns") {
                if (node.attribute("width")) {
                    sheet.setColumnWidth(rect->col1, rect->col2,
                                         node.attribute("width").as_double());
                }
                // Called without the attribute too, where as_bool() gives false: an element that
                // sets just a width also sets its columns to not hidden.
                sheet.setColumnsHidden(rect->col1, rect->col2, node.attribute("hidden").as_bool());
            } else {
                if (node.attribute("height")) {
                    sheet.setRowHeight(rect->row1, rect->row2,
                                       node.attribute("height").as_double());
                }
                sheet.setRowsHidden(rect->row1, rect->row2, node.attribute("hidden").as_bool());
            }
        } else if (name == "cell") {
            // An initializer_list cannot be extended at run time, so the names are copied and the
            // check of allow() is done here with the two extra ones.
            std::vector<const char*> names(formats);
            names.push_back("type");
            names.push_back("formula");
            for (auto a : node.attributes()) {
                if (std::find_if(names.begin(), names.end(), [&](const char* n) {
                        return std::string_view(n) == a.name();
                    }) == names.end()) {
                    fail(QStringLiteral("у элемента <cell> нет атрибута \"%1\"").arg(a.name()));
                }
            }
            const Range range = rangeOf(sheet, node);
            format(range, node);
            const QString content = QString::fromUtf8(node.text().get());
            // A formula comes first, and type and content are then not looked at. type="text"
            // writes even an empty content; a cell with none of them gets just its formats.
            if (node.attribute("formula")) {
                range.setFormula(text(node, "formula"));
            } else if (text(node, "type") == u"text") {
                range.setText(content);
            } else if (node.attribute("type")) {
                fail(QStringLiteral("неизвестный тип type=\"%1\"").arg(text(node, "type")));
            } else if (!content.isEmpty()) {
                range.setValue(content);
            }
        } else if (name == "range") {
            allow(node, formats);
            format(rangeOf(sheet, node), node);
        } else if (name == "freeze") {
            allow(node, {"ref"});
            const Range at = rangeOf(sheet, node);
            sheet.freezePanes(at.row(), at.column());
        } else {
            fail(QStringLiteral("элемент <%1> не может стоять в <sheet>").arg(node.name()));
        }
    }

    QString path_;
    pugi::xml_document doc_;
};

} // namespace

std::unique_ptr<Workbook> buildTemplate(const QString& sourcePath) {
    return SourceReader(sourcePath).build();
}

} // namespace platform::sheet
