/*
 * Reads a saved workbook package and reports structural errors as text, so that tests can show
 * them all at once. It first parses the XML parts, then checks that content types and parts match,
 * that relationships lead to existing parts, and finally that sheet names, cells, formats, shared
 * strings and merged areas agree with each other. The later checks work on the documents parsed at
 * the start and append to the same list, so an empty list means that none of the checks found
 * anything.
 */
#include "PackageCheck.h"

#include "platform/sheet/CellRef.h"
#include "platform/sheet/Package.h"

#include <QDir>
#include <QSet>

#include <pugixml.hpp>

using namespace platform::sheet;

namespace {

// A missing attribute gives an empty string, since pugixml returns an empty handle and not an
// error.
QString attr(pugi::xml_node node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

// The folder of a part in the package root is the empty string.
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString sourceOfRels(const QString& relsPart) {
    // "xl/_rels/workbook.xml.rels" -> "xl"
    const QString folder = folderOf(relsPart);
    // For the root file _rels/.rels the result is empty, which the target check below treats as
    // the package root.
    return folder.endsWith(QStringLiteral("_rels")) ? folderOf(folder) : folder;
}

} // namespace

QStringList packageProblems(const QString& path) {
    QStringList problems;
    const auto parts = package::readAll(path);
    // Looking up a part that is not there adds an empty document, and loops over it find nothing.
    // References into a std::map stay valid when entries are added, so they can be held across
    // later lookups.
    std::map<QString, pugi::xml_document> docs;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key().endsWith(QStringLiteral(".xml")) ||
            it.key().endsWith(QStringLiteral(".rels"))) {
            if (!docs[it.key()].load_buffer(it.value().constData(), it.value().size())) {
                problems << it.key() + QStringLiteral(" is not XML");
            }
        }
    }
    if (parts.firstKey() != QStringLiteral("[Content_Types].xml") &&
        !parts.contains(QStringLiteral("[Content_Types].xml"))) {
        problems << QStringLiteral("no content types");
        // Without the content types, the comparisons below would report every part.
        return problems;
    }
    QSet<QString> defaults;
    QSet<QString> overrides;
    QString workbookType;
    for (auto node : docs[QStringLiteral("[Content_Types].xml")].document_element().children()) {
        if (std::string_view(node.name()) == "Default") {
            defaults.insert(attr(node, "Extension").toLower());
        } else {
            // Part names begin with a slash here, while the package keys do not, so it is cut off
            // before comparing.
            overrides.insert(attr(node, "PartName").mid(1));
            if (attr(node, "PartName") == QStringLiteral("/xl/workbook.xml")) {
                workbookType = attr(node, "ContentType");
            }
        }
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key() == QStringLiteral("[Content_Types].xml")) {
            // This part describes the others and is not listed in itself.
            continue;
        }
        // A part needs an entry of its own or one for its extension. Extensions are compared in
        // lower case on both sides.
        if (!overrides.contains(it.key()) &&
            !defaults.contains(it.key().section(u'.', -1).toLower())) {
            problems << it.key() + QStringLiteral(" has no content type");
        }
    }
    for (const QString& part : overrides) {
        if (!parts.contains(part)) {
            problems << QStringLiteral("content type for missing part ") + part;
        }
    }
    // A book made from a template must change the type of its main part when it is saved as .xlsx.
    if (path.endsWith(QStringLiteral(".xlsx")) &&
        workbookType.contains(QStringLiteral("template"))) {
        problems << QStringLiteral(".xlsx file with a template workbook part");
    }
    for (auto& [name, doc] : docs) {
        if (!name.endsWith(QStringLiteral(".rels"))) {
            continue;
        }
        for (auto rel : doc.document_element().children()) {
            // External targets, such as web links, lie outside the package.
            if (attr(rel, "TargetMode") == QStringLiteral("External")) {
                continue;
            }
            QString target = attr(rel, "Target");
            // A target with a leading slash counts from the root, any other from the folder of the
            // part that owns the relationships. From xl/worksheets, ../media/a.png becomes
            // xl/media/a.png, which can be looked up as a key.
            target = target.startsWith(u'/')
                         ? target.mid(1)
                         : QDir::cleanPath(sourceOfRels(name).isEmpty()
                                               ? target
                                               : sourceOfRels(name) + u'/' + target);
            if (!parts.contains(target)) {
                problems << name + QStringLiteral(" points at missing ") + target;
            }
        }
    }
    const auto& workbook = docs[QStringLiteral("xl/workbook.xml")];
    QSet<QString> names;
    for (auto sheet : workbook.document_element().child("sheets").children("sheet")) {
        const QString name = attr(sheet, "name").toLower();
        // Names must be unique regardless of case and at most 31 characters long.
        if (names.contains(name) || name.size() > 31) {
            problems << QStringLiteral("bad sheet name ") + name;
        }
        names.insert(name);
    }
    const auto& styles = docs[QStringLiteral("xl/styles.xml")];
    const auto xfCount = static_cast<unsigned>(
        std::distance(styles.document_element().child("cellXfs").children("xf").begin(),
                      styles.document_element().child("cellXfs").children("xf").end()));
    const auto& sst = docs[QStringLiteral("xl/sharedStrings.xml")];
    const auto stringCount =
        static_cast<unsigned>(std::distance(sst.document_element().children("si").begin(),
                                            sst.document_element().children("si").end()));
    for (auto& [name, doc] : docs) {
        if (!name.startsWith(QStringLiteral("xl/worksheets/sheet"))) {
            continue;
        }
        // Starting from 0 also catches a row without a number, as its attribute reads as 0.
        int lastRow = 0;
        for (auto row : doc.document_element().child("sheetData").children("row")) {
            const int r = row.attribute("r").as_int();
            if (r <= lastRow) {
                problems << name + QStringLiteral(": row %1 out of order").arg(r);
            }
            lastRow = r;
            int lastColumn = 0;
            for (auto c : row.children("c")) {
                const auto rect = parseAddress(attr(c, "r"));
                // Cells must carry their row's number and go strictly from left to right, so a
                // repeated column is reported as well.
                if (!rect || rect->row1 != r || rect->col1 <= lastColumn) {
                    problems << name + QStringLiteral(": cell ") + attr(c, "r") +
                                    QStringLiteral(" out of place");
                    // A misplaced cell leaves lastColumn alone, so the next one is measured
                    // against the last good cell.
                    continue;
                }
                lastColumn = rect->col1;
                // Format indexes count from 0, so one equal to the count is already too large. A
                // cell without the attribute uses format 0, which therefore has to exist.
                if (c.attribute("s").as_uint() >= xfCount) {
                    problems << name + QStringLiteral(": cell ") + attr(c, "r") +
                                    QStringLiteral(" has no format");
                }
                // For this cell type the value is an index into the shared strings. If that part
                // is absent the count is 0 and each such cell is reported.
                if (attr(c, "t") == QStringLiteral("s") &&
                    c.child("v").text().as_uint() >= stringCount) {
                    problems << name + QStringLiteral(": cell ") + attr(c, "r") +
                                    QStringLiteral(" has no text");
                }
            }
        }
        std::vector<CellRect> merges;
        for (auto merge : doc.document_element().child("mergeCells").children("mergeCell")) {
            const auto rect = parseAddress(attr(merge, "ref"));
            // Each area is compared with those before it, so an overlapping pair is reported once.
            for (const CellRect& other : merges) {
                if (rect && rect->intersects(other)) {
                    problems << name + QStringLiteral(": merged areas overlap at ") +
                                    attr(merge, "ref");
                }
            }
            if (rect) {
                merges.push_back(*rect);
            }
        }
    }
    return problems;
}
