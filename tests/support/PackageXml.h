#pragma once

#include <QByteArray>

#include <pugixml.hpp>

#include <vector>

namespace testsupport {

// Reading a written workbook's parts as a plain reader would. Nodes are
// matched by their name without a namespace prefix: templates written by
// other programs prefix the spreadsheet namespace ("x:sheetPr").
const char* localName(const pugi::xml_node& node);
pugi::xml_node child(const pugi::xml_node& parent, const char* name);
std::vector<pugi::xml_node> children(const pugi::xml_node& parent, const char* name);
// False for an empty or malformed part.
bool parse(pugi::xml_document& doc, const QByteArray& bytes);

} // namespace testsupport
