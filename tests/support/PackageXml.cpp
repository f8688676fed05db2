/*
 * Looks up parsed XML nodes by local name, so that "x:sheet" and "sheet" match alike, and reports
 * a missing node by a null node or an empty vector.
 */
#include "support/PackageXml.h"

#include <cstring>

namespace testsupport {

const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children()) {
        if (std::strcmp(localName(node), name) == 0) {
            return node;
        }
    }
    // Lookups on a null pugixml node give null again, so callers can chain child() calls without
    // checking each step.
    return {};
}

std::vector<pugi::xml_node> children(const pugi::xml_node& parent, const char* name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node node : parent.children()) {
        if (std::strcmp(localName(node), name) == 0) {
            found.push_back(node);
        }
    }
    return found;
}

bool parse(pugi::xml_document& doc, const QByteArray& bytes) {
    return !bytes.isEmpty() && doc.load_buffer(bytes.constData(), size_t(bytes.size()));
}

} // namespace testsupport
