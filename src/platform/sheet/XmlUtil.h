#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <string>
#include <string_view>

// Small helpers over pugixml for the parts of a workbook package.
namespace platform::sheet::xml {

// "x:" of "x:worksheet", empty for the default namespace.
std::string prefixOf(pugi::xml_node element);
std::string_view localName(pugi::xml_node element);

// The child `name` of `parent`, created at the place that the schema's
// sequence `order` gives it when missing.
template <typename It>
pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& prefix, const char* name,
                           It orderBegin, It orderEnd);

void setAttribute(pugi::xml_node node, const char* name, const std::string& value);
std::string serialize(pugi::xml_node node);
// The whole part with the declaration Office writes.
QByteArray documentBytes(const pugi::xml_document& doc);
// Parses a part; throws SheetError naming the part when it is not XML.
void parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& partName);

// Text escaped for element content or attribute values.
void appendEscaped(std::string& out, std::string_view text);

// ---- implementation ----

template <typename It>
pugi::xml_node ensureChild(pugi::xml_node parent, const std::string& prefix, const char* name,
                           It orderBegin, It orderEnd) {
    const std::string full = prefix + name;
    if (auto existing = parent.child(full.c_str())) {
        return existing;
    }
    It position = orderBegin;
    while (position != orderEnd && std::string_view(*position) != name) {
        ++position;
    }
    if (position != orderEnd) {
        for (auto child : parent.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            const std::string_view childName = localName(child);
            for (It later = std::next(position); later != orderEnd; ++later) {
                if (childName == *later) {
                    return parent.insert_child_before(full.c_str(), child);
                }
            }
        }
    }
    return parent.append_child(full.c_str());
}

} // namespace platform::sheet::xml
