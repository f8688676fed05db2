/*
 * Turns workbook parts into pugixml trees and back into bytes, and supplies the name and attribute
 * helpers used on the tree between the two. Output is collected in memory by a pugixml writer and
 * is unindented, so no whitespace is added to the content. appendEscaped serves callers that build
 * XML as plain text and bypasses the tree.
 */
#include "platform/sheet/XmlUtil.h"

#include "platform/sheet/SheetError.h"

namespace platform::sheet::xml {
namespace {

struct StringWriter : pugi::xml_writer {
    std::string out;
    // pugixml may deliver one document in several chunks, so each call has to append.
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

} // namespace

std::string prefixOf(pugi::xml_node element) {
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// The view points into the node's own name, so it must not outlive the node or a rename.
std::string_view localName(pugi::xml_node element) {
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void setAttribute(pugi::xml_node node, const char* name, const std::string& value) {
    auto attribute = node.attribute(name);
    if (!attribute) {
        attribute = node.append_attribute(name);
    }
    attribute.set_value(value.c_str());
}

std::string serialize(pugi::xml_node node) {
    StringWriter writer;
    node.print(writer, "", pugi::format_raw);
    return writer.out;
}

QByteArray documentBytes(const pugi::xml_document& doc) {
    StringWriter writer;
    // The declaration goes in first and the tree is appended after it; format_no_declaration stops
    // pugixml from adding a second one.
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(writer.out);
}

void parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& partName) {
    // parse_ws_pcdata_single keeps whitespace that is an element's only content, as in <t> </t>,
    // while whitespace between elements is still dropped.
    const auto result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                        pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result || !doc.document_element()) {
        throw SheetError(
            QStringLiteral("файл повреждён: часть %1 не является правильным XML (ошибка около "
                           "байта %2)")
                .arg(partName)
                .arg(static_cast<qint64>(result.offset)));
    }
}

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            // A literal carriage return would be read back as a line feed, because XML parsers
            // normalize line ends.
            out += "&#13;";
            break;
        default:
            // Control characters other than tab and line feed are not XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                // Two hex digits complete the _x00HH_ form: byte 0x0B becomes _x000B_.
                out += "_x00";
                out += "0123456789ABCDEF"[(c >> 4) & 0xF];
                out += "0123456789ABCDEF"[c & 0xF];
                out += '_';
            } else {
                out += c;
            }
        }
    }
}

} // namespace platform::sheet::xml
