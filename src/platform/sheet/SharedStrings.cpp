/*
 * Keeps the workbook's texts in file order, so an index stored in a cell stays valid from loading
 * to writing. Loading fills the list, add() reuses an indexed text or appends one, and write()
 * emits the entries in the same order. The two vectors run in parallel, and the hash finds plain
 * texts only.
 */
#include "platform/sheet/SharedStrings.h"

#include "platform/sheet/XmlUtil.h"

#include <pugixml.hpp>

namespace platform::sheet {
namespace {

// Text of an <si> or <is>: its <t>, or the <t> of every run; phonetic runs
// (<rPh>) are not part of the text.
QString textOf(pugi::xml_node item, const std::string& prefix) {
    const std::string t = prefix + "t";
    // A direct text child wins; runs are joined only when there is none.
    if (auto plain = item.child(t.c_str())) {
        return QString::fromUtf8(plain.text().get());
    }
    QString text;
    const std::string runName = prefix + "r";
    for (auto run : item.children(runName.c_str())) {
        text += QString::fromUtf8(run.child(t.c_str()).text().get());
    }
    return text;
}

} // namespace

SharedStrings::SharedStrings(const QByteArray& xml) {
    pugi::xml_document doc;
    xml::parse(doc, xml, QStringLiteral("xl/sharedStrings.xml"));
    const auto root = doc.document_element();
    const std::string prefix = xml::prefixOf(root);
    const std::string itemName = prefix + "si";
    for (auto si : root.children(itemName.c_str())) {
        const QString text = textOf(si, prefix);
        const auto index = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(text);
        // Rich entries stay out of the hash, so add() with the same words gets a plain entry and
        // does not pick up the formatting.
        if (si.child((prefix + "r").c_str())) {
            std::string inner;
            for (auto child : si.children()) {
                inner += xml::serialize(child);
            }
            // Fills the gap left by plain entries: if item 2 is the first rich one, slots 0 and 1
            // become empty strings.
            richXml_.resize(texts_.size());
            richXml_.back() = std::move(inner);
        } else if (!index_.contains(text)) {
            index_.insert(text, index);
        }
    }
    // Covers plain entries after the last rich one, since write() reads both vectors with one
    // index.
    richXml_.resize(texts_.size());
}

std::uint32_t SharedStrings::add(const QString& text) {
    const auto found = index_.constFind(text);
    if (found != index_.constEnd()) {
        return *found;
    }
    const auto index = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(text);
    richXml_.emplace_back();
    index_.insert(text, index);
    return index;
}

// An index out of range gives an empty text. The reference points into the vector, so a later
// add() may invalidate it.
const QString& SharedStrings::text(std::uint32_t index) const {
    static const QString none;
    return index < texts_.size() ? texts_[index] : none;
}

void SharedStrings::write(std::string& out) const {
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"";
    out += std::to_string(texts_.size());
    out += "\">";
    for (size_t i = 0; i < texts_.size(); ++i) {
        out += "<si>";
        if (!richXml_[i].empty()) {
            out += richXml_[i];
        } else {
            const QByteArray utf8 = texts_[i].toUtf8();
            // Without xml:space, a reader may drop spaces at the ends of the text.
            const bool keepSpaces =
                !texts_[i].isEmpty() && (texts_[i].front().isSpace() ||
                                         texts_[i].back().isSpace() || texts_[i].contains(u'\n'));
            out += keepSpaces ? "<t xml:space=\"preserve\">" : "<t>";
            xml::appendEscaped(out, std::string_view(utf8.constData(), utf8.size()));
            out += "</t>";
        }
        out += "</si>";
    }
    out += "</sst>";
}

} // namespace platform::sheet
