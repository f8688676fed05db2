/*
 * Opens, builds, edits and writes spreadsheet packages. loadPackage takes the parts it knows out
 * of the package and parses them, while the rest goes into parts_ as bytes and is written out
 * again at saving. entries_ holds the sheets in tab order and active_ is a position in it, so
 * inserting and deleting must adjust active_; names_ refers to sheets by key instead. The sheet
 * list, the worksheet relationships and the defined names are taken out of the loaded XML and made
 * anew by writePackage, after it has settled print titles, layout, numbers and results.
 */
#include "platform/sheet/Workbook.h"

#include "platform/os/Launcher.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/XmlUtil.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace platform::sheet {
namespace {

// The type strings below are joined from this one at start-up. Constants of one source are
// initialised in the order of their definition, so it has to stay above them.
const QString kRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPackageRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kWorksheetType = kRelNs + QStringLiteral("/worksheet");
const QString kStylesType = kRelNs + QStringLiteral("/styles");
const QString kStringsType = kRelNs + QStringLiteral("/sharedStrings");
const QString kOfficeDocumentType = kRelNs + QStringLiteral("/officeDocument");
const QString kCoreType = QStringLiteral(
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
const QString kAppType = kRelNs + QStringLiteral("/extended-properties");

// The areas of a defined name ("'ЭКОН 8, 9'!$A:$B,'ЭКОН 8, 9'!$2:$2"): split
// at the commas outside quoted sheet names.
QStringList nameAreas(const QString& text) {
    QStringList areas;
    QString area;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'') {
            quoted = !quoted; // a doubled quote inside a name toggles twice
        }
        if (c == u',' && !quoted) {
            areas << area.trimmed();
            area.clear();
        } else {
            area += c;
        }
    }
    areas << area.trimmed();
    // An empty text gives an empty list, not a list with one empty area.
    areas.removeAll(QString());
    return areas;
}

const QString kSheetMainType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
const QString kTemplateMainType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml");
const QString kMacroMainType =
    QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml");
const QString kWorksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString kStylesContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString kStringsContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
const QString kCoreContentType =
    QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml");
const QString kAppContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml");
const QString kRelsContentType =
    QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");

// The file format fixes the order of the workbook's children. writePackage passes this list to
// xml::ensureChild, so a further name has to go in at its place in the sequence.
const char* const kWorkbookOrder[] = {"fileVersion",    "fileSharing",
                                      "workbookPr",     "workbookProtection",
                                      "bookViews",      "sheets",
                                      "functionGroups", "externalReferences",
                                      "definedNames",   "calcPr",
                                      "oleSize",        "customWorkbookViews",
                                      "pivotCaches",    "smartTagPr",
                                      "smartTagTypes",  "webPublishing",
                                      "fileRecoveryPr", "webPublishObjects",
                                      "extLst"};

const char* const kEmptyWorksheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="12.75"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";

// <sheets/> stays empty here; writePackage fills it in its own copy of the document, from
// entries_.
const char* const kNewWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<workbookPr/><bookViews><workbookView/></bookViews><sheets/><calcPr/></workbook>)";

// The authoring program's mark in the document properties.
const char* const kApplication = "Trellant";

QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, such as "a.xml", gives
// "_rels/a.xml.rels".
QString relsPathOf(const QString& part) {
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// A relationship target, relative to the folder of the part that names it,
// as a part name of the package.
QString resolveTarget(const QString& fromFolder, const QString& target) {
    // A leading slash counts from the root of the package, and part names are kept without it.
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    // cleanPath works out the "..": "../media/image1.png" named from "xl/worksheets" becomes
    // "xl/media/image1.png".
    const QString joined = fromFolder.isEmpty() ? target : fromFolder + u'/' + target;
    return QDir::cleanPath(joined);
}

// The reverse of resolveTarget. Both paths get a leading slash so that they are compared from the
// same root: from "xl/worksheets", "xl/drawings/drawing2.xml" becomes "../drawings/drawing2.xml".
QString relativeTarget(const QString& fromFolder, const QString& part) {
    return QDir(u'/' + fromFolder).relativeFilePath(u'/' + part);
}

QString attr(pugi::xml_node node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

// Guards shownList(); take it before reading or changing the list.
QMutex& shownMutex() {
    static QMutex mutex;
    return mutex;
}

QStringList& shownList() {
    static QStringList list;
    return list;
}

// The environment variable is read once, on the first call: opening is on unless the variable has
// a non-empty value. After that setDesktopOpening decides.
bool& openingSwitch() {
    static bool on = qEnvironmentVariableIsEmpty("TRELLANT_SHEET_NO_OPEN");
    return on;
}

// Makes the root element when the document is still empty, so that a new workbook, which has
// loaded no relationships, is saved the same way as an opened one.
pugi::xml_node relationshipsRoot(pugi::xml_document& doc) {
    if (!doc.document_element()) {
        auto root = doc.append_child("Relationships");
        root.append_attribute("xmlns") = kPackageRelNs.toUtf8().constData();
    }
    return doc.document_element();
}

void addRelationship(pugi::xml_document& doc, const QString& id, const QString& type,
                     const QString& target) {
    auto rel = relationshipsRoot(doc).append_child("Relationship");
    rel.append_attribute("Id") = id.toUtf8().constData();
    rel.append_attribute("Type") = type.toUtf8().constData();
    rel.append_attribute("Target") = target.toUtf8().constData();
}

// Collects the matching nodes first and removes them afterwards, since removing the node the loop
// stands on would break the iteration.
void removeRelationships(pugi::xml_document& doc,
                         const std::function<bool(pugi::xml_node)>& which) {
    std::vector<pugi::xml_node> doomed;
    for (auto rel : doc.document_element().children()) {
        if (which(rel)) {
            doomed.push_back(rel);
        }
    }
    for (auto rel : doomed) {
        rel.parent().remove_child(rel);
    }
}

} // namespace

// One tab of the workbook. Either sheet is set, or opaqueName and relId describe a tab whose part
// is carried along unparsed. rels points to a document from the start, so users test its root
// element and not the pointer.
struct Workbook::SheetEntry {
    // Taken from a running counter and not changed when tabs move, which makes it the handle by
    // which defined names find their sheet.
    int key = 0;
    std::unique_ptr<Worksheet> sheet; // none: a chart or dialog sheet kept as it is
    QString opaqueName;
    QString sheetId;
    // As the file has it, for instance "hidden". An empty state counts as visible in deleteSheet
    // and is not written.
    QString state;
    QString relId; // of an opaque sheet
    std::unique_ptr<pugi::xml_document> rels = std::make_unique<pugi::xml_document>();

    QString name() const { return sheet ? sheet->name() : opaqueName; }
};

// Defined here because destroying the entries needs the full SheetEntry, which is known only from
// this point on.
Workbook::Workbook() = default;
Workbook::~Workbook() = default;

// ---- opening ---------------------------------------------------------------------

std::unique_ptr<Workbook> Workbook::create(int sheetCount) {
    std::unique_ptr<Workbook> book(new Workbook);
    book->createParts(std::max(1, sheetCount));
    return book;
}

std::unique_ptr<Workbook> Workbook::open(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw SheetError(QStringLiteral("Не удалось открыть книгу \"%1\": файл не найден")
                             .arg(QDir::toNativeSeparators(path)));
    }
    QFile file(path);
    // These four bytes begin an OLE compound file, the container of the old format. They are
    // tested before the package is read, so that the user is told about the format and not about a
    // broken archive.
    if (file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4)) {
        throw SheetError(QStringLiteral("Не удалось открыть книгу \"%1\": она в старом формате "
                                        "Excel 97-2003 (.xls), а программа читает только книги "
                                        ".xlsx и .xltx")
                             .arg(QDir::toNativeSeparators(path)));
    }
    file.close();
    std::unique_ptr<Workbook> book(new Workbook);
    book->sourcePath_ = path;
    try {
        book->loadPackage(path);
    } catch (const SheetError& error) {
        throw SheetError(QStringLiteral("Не удалось открыть книгу \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), error.message()));
    }
    return book;
}

std::unique_ptr<Workbook> Workbook::openTemplate(const QString& folder, const QString& name) {
    const QString path = os::findTemplate(folder, name);
    if (path.isEmpty()) {
        throw SheetError(QStringLiteral("Шаблон %1 не найден в папке \"%2\"")
                             .arg(name, QDir::toNativeSeparators(folder)));
    }
    return open(path);
}

// Gives a new book the same members that loadPackage fills from a file, so that the rest of the
// class need not tell the two apart.
void Workbook::createParts(int sheetCount) {
    styles_ = std::make_unique<StyleSheet>();
    strings_ = std::make_unique<SharedStrings>();
    workbookDoc_.load_string(kNewWorkbook);
    workbookPart_ = QStringLiteral("xl/workbook.xml");
    stylesPart_ = QStringLiteral("xl/styles.xml");
    stringsPart_ = QStringLiteral("xl/sharedStrings.xml");
    defaults_.insert(QStringLiteral("rels"), kRelsContentType);
    defaults_.insert(QStringLiteral("xml"), QStringLiteral("application/xml"));
    for (int i = 0; i < sheetCount; ++i) {
        addSheet();
    }
    // Each added sheet became the active one; go back to the first.
    active_ = 0;
}

// Reads from the outside in: content types, root relationships, workbook, its relationships,
// styles and strings, and then the sheets. take() removes what it returns, so what is left in
// files at the end is what this class has not read and must carry along. A part that is not there
// comes back as an empty array, which the callers test for.
void Workbook::loadPackage(const QString& path) {
    QMap<QString, QByteArray> files = package::readAll(path);
    auto take = [&](const QString& name) {
        const QByteArray bytes = files.value(name);
        files.remove(name);
        return bytes;
    };
    const QString notABook = QStringLiteral("файл не является книгой Excel (.xlsx)");
    const QByteArray contentTypes = take(QStringLiteral("[Content_Types].xml"));
    const QByteArray rootRels = take(QStringLiteral("_rels/.rels"));
    if (contentTypes.isEmpty() || rootRels.isEmpty()) {
        throw SheetError(notABook);
    }
    pugi::xml_document types;
    xml::parse(types, contentTypes, QStringLiteral("[Content_Types].xml"));
    for (auto node : types.document_element().children()) {
        if (xml::localName(node) == "Default") {
            defaults_.insert(attr(node, "Extension").toLower(), attr(node, "ContentType"));
        } else if (xml::localName(node) == "Override") {
            // Content types name a part with a leading slash, while the keys of files and parts_
            // have none.
            QString part = attr(node, "PartName");
            overrides_.insert(part.startsWith(u'/') ? part.mid(1) : part,
                              attr(node, "ContentType"));
        }
    }

    xml::parse(rootRels_, rootRels, QStringLiteral("_rels/.rels"));
    QString corePart;
    for (auto rel : rootRels_.document_element().children()) {
        const QString type = attr(rel, "Type");
        if (type == kOfficeDocumentType) {
            workbookPart_ = resolveTarget({}, attr(rel, "Target"));
        } else if (type == kCoreType) {
            corePart = resolveTarget({}, attr(rel, "Target"));
        } else if (type == kAppType) {
            // Taken and thrown away: writePackage writes application properties of its own.
            take(resolveTarget({}, attr(rel, "Target")));
        }
    }
    // writePackage adds these three again under fixed ids, so left in they would be written twice.
    // Other root relationships stay.
    removeRelationships(rootRels_, [](pugi::xml_node rel) {
        const QString type = attr(rel, "Type");
        return type == kOfficeDocumentType || type == kCoreType || type == kAppType;
    });
    const QByteArray workbookBytes = take(workbookPart_);
    if (workbookPart_.isEmpty() || workbookBytes.isEmpty()) {
        throw SheetError(notABook + QStringLiteral(": в нём нет части книги"));
    }
    if (!corePart.isEmpty()) {
        const QByteArray core = take(corePart);
        if (!core.isEmpty()) {
            xml::parse(coreProps_, core, corePart);
            for (auto node : coreProps_.document_element().children()) {
                // Matched by local name, so the prefix the file uses does not matter.
                if (xml::localName(node) == "creator") {
                    author_ = QString::fromUtf8(node.text().get());
                }
            }
        }
    }
    // The content type of the main part marks a macro workbook. writePackage declares that kind
    // again unless a template is asked for.
    macroEnabled_ = overrides_.value(workbookPart_).contains(QStringLiteral("macroEnabled"));
    xml::parse(workbookDoc_, workbookBytes, workbookPart_);
    if (xml::localName(workbookDoc_.document_element()) != "workbook") {
        throw SheetError(notABook);
    }
    const QString folder = folderOf(workbookPart_);
    const QString workbookRelsPart = relsPathOf(workbookPart_);
    const QByteArray relsBytes = take(workbookRelsPart);
    if (relsBytes.isEmpty()) {
        throw SheetError(notABook + QStringLiteral(": в нём нет связей частей книги"));
    }
    xml::parse(workbookRels_, relsBytes, workbookRelsPart);
    // Filled before the worksheet relationships are removed below, because the sheet list names
    // its parts by these ids.
    QMap<QString, std::pair<QString, QString>> targets; // id -> (type, part)
    for (auto rel : workbookRels_.document_element().children()) {
        const QString type = attr(rel, "Type");
        const QString part = resolveTarget(folder, attr(rel, "Target"));
        targets.insert(attr(rel, "Id"), {type, part});
        if (type == kStylesType) {
            stylesPart_ = part;
        } else if (type == kStringsType) {
            stringsPart_ = part;
        } else if (type.endsWith(QStringLiteral("/calcChain"))) {
            take(part); // the spreadsheet program rebuilds it
            // The declaration goes with the part, or the content types would name something the
            // package no longer holds.
            overrides_.remove(part);
        }
    }
    // Worksheets get new part names and relationships at each saving. The relationships of chart
    // and dialog sheets stay, as their entries go on using the old ids.
    removeRelationships(workbookRels_, [](pugi::xml_node rel) {
        const QString type = attr(rel, "Type");
        return type == kWorksheetType || type.endsWith(QStringLiteral("/calcChain"));
    });
    // A book without styles or strings gets fresh ones; writePackage notices the missing
    // relationship and adds it.
    if (stylesPart_.isEmpty()) {
        stylesPart_ = folder + QStringLiteral("/styles.xml");
        styles_ = std::make_unique<StyleSheet>();
    } else {
        styles_ = std::make_unique<StyleSheet>(take(stylesPart_));
    }
    if (stringsPart_.isEmpty()) {
        stringsPart_ = folder + QStringLiteral("/sharedStrings.xml");
        strings_ = std::make_unique<SharedStrings>();
    } else {
        strings_ = std::make_unique<SharedStrings>(take(stringsPart_));
    }

    // The elements may carry a namespace prefix, as in "x:sheets", so child names are looked up
    // with the one the root has.
    const std::string prefix = xml::prefixOf(workbookDoc_.document_element());
    auto sheets = workbookDoc_.document_element().child((prefix + "sheets").c_str());
    for (auto node : sheets.children()) {
        const QString relId = attr(node, "r:id");
        const auto target = targets.value(relId);
        SheetEntry entry;
        entry.key = nextKey_++;
        entry.sheetId = attr(node, "sheetId");
        entry.state = attr(node, "state");
        if (target.first == kWorksheetType) {
            const QByteArray bytes = take(target.second);
            if (bytes.isEmpty()) {
                throw SheetError(QStringLiteral("файл повреждён: у листа \"%1\" нет ячеек")
                                     .arg(attr(node, "name")));
            }
            entry.sheet.reset(new Worksheet(*this, attr(node, "name")));
            entry.sheet->load(bytes, target.second);
            const QByteArray rels = take(relsPathOf(target.second));
            if (!rels.isEmpty()) {
                xml::parse(*entry.rels, rels, relsPathOf(target.second));
            }
        } else {
            // The part of such a sheet is not taken, so it stays in files and passes into parts_
            // below.
            entry.opaqueName = attr(node, "name");
            entry.relId = relId;
        }
        entries_.push_back(std::move(entry));
    }
    // Counts worksheets only, so a book of nothing but chart sheets is refused. From here on
    // sheet(1) can be relied on.
    if (sheetCount() == 0) {
        throw SheetError(QStringLiteral("в книге нет ни одного листа"));
    }
    // The list is rebuilt from entries_ at saving; the emptied element keeps its place among its
    // siblings.
    sheets.remove_children();

    if (auto names = workbookDoc_.document_element().child((prefix + "definedNames").c_str())) {
        for (auto node : names.children()) {
            DefinedName name;
            for (auto a : node.attributes()) {
                if (std::string_view(a.name()) == "localSheetId") {
                    // localSheetId is a position among all the sheets, opaque ones included, and
                    // would point elsewhere once sheets are added or deleted. The key is kept
                    // instead, and writePackage turns it back into a position.
                    const int index = a.as_int();
                    if (index >= 0 && index < static_cast<int>(entries_.size())) {
                        name.localSheet = entries_[index].key;
                    }
                } else {
                    name.attributes.emplace_back(a.name(), a.value());
                }
            }
            name.text = QString::fromUtf8(node.text().get());
            names_.push_back(std::move(name));
        }
        workbookDoc_.document_element().remove_child(names);
    }
    if (auto view = workbookDoc_.document_element()
                        .child((prefix + "bookViews").c_str())
                        .child((prefix + "workbookView").c_str())) {
        // The clamp keeps a wrong activeTab within the entries; a missing one reads as 0.
        active_ = std::clamp(view.attribute("activeTab").as_int(), 0,
                             static_cast<int>(entries_.size()) - 1);
    }
    // activeSheet() dereferences the entry without a test, so active_ must stand on a real
    // worksheet.
    if (!entries_[active_].sheet) {
        active_ = entryIndex(sheet(1));
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        parts_.insert(it.key(), it.value());
    }
}

// ---- sheets ----------------------------------------------------------------------

int Workbook::sheetCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const SheetEntry& e) { return e.sheet != nullptr; }));
}

// Numbers count worksheets from 1 and pass over opaque entries: with a worksheet, a chart sheet
// and a worksheet, sheet(2) is the third entry. Use entryIndex to get from a sheet to its position
// in entries_.
Worksheet& Workbook::sheet(int index) {
    int seen = 0;
    for (SheetEntry& entry : entries_) {
        if (entry.sheet && ++seen == index) {
            return *entry.sheet;
        }
    }
    throw SheetError(
        QStringLiteral("В книге нет листа %1 (листов в ней: %2)").arg(index).arg(sheetCount()));
}

Worksheet& Workbook::sheet(const QString& name) {
    if (Worksheet* found = findSheet(name)) {
        return *found;
    }
    throw SheetError(QStringLiteral("В книге нет листа \"%1\"").arg(name));
}

Worksheet* Workbook::findSheet(const QString& name) {
    return const_cast<Worksheet*>(std::as_const(*this).findSheet(name));
}

const Worksheet* Workbook::findSheet(const QString& name) const {
    for (const SheetEntry& entry : entries_) {
        if (entry.sheet && entry.sheet->name().compare(name, Qt::CaseInsensitive) == 0) {
            return entry.sheet.get();
        }
    }
    return nullptr;
}

bool Workbook::nameTaken(const QString& name, const Worksheet* except) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const SheetEntry& entry) {
        return entry.sheet.get() != except && entry.name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Compares addresses, not names, so a sheet of another book is refused even if this one has a
// sheet of the same name.
int Workbook::entryIndex(const Worksheet& sheet) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].sheet.get() == &sheet) {
            return static_cast<int>(i);
        }
    }
    throw SheetError(QStringLiteral("Лист \"%1\" не из этой книги").arg(sheet.name()));
}

Worksheet& Workbook::activeSheet() {
    return *entries_[active_].sheet;
}

void Workbook::activate(Worksheet& sheet) {
    active_ = entryIndex(sheet);
}

QString Workbook::freeSheetName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Лист%1").arg(n);
        if (!nameTaken(name, nullptr)) {
            return name;
        }
    }
}

QString Workbook::copyName(const QString& source) const {
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Sheet names hold at most 31 characters, so the source name is cut to make room for the
        // suffix: 27 characters remain before " (2)" and 26 before " (10)".
        const QString name = source.left(31 - suffix.size()) + suffix;
        if (!nameTaken(name, nullptr)) {
            return name;
        }
    }
}

// Takes over the sheet, gives it a new key and a sheetId one above the highest in use (ids 1 and 5
// give 6), and makes it the active one. The position counts entries, not worksheets, and is
// clamped to the list. The returned reference points into entries_, so the next insertion or
// deletion makes it invalid.
Workbook::SheetEntry& Workbook::insertEntry(std::unique_ptr<Worksheet> sheet, int position) {
    SheetEntry entry;
    entry.key = nextKey_++;
    int maxId = 0;
    for (const SheetEntry& e : entries_) {
        maxId = std::max(maxId, e.sheetId.toInt());
    }
    entry.sheetId = QString::number(maxId + 1);
    entry.sheet = std::move(sheet);
    position = std::clamp(position, 0, static_cast<int>(entries_.size()));
    entries_.insert(entries_.begin() + position, std::move(entry));
    active_ = position;
    return entries_[position];
}

// Position in entries_ of worksheet `index` (1-based); the end for 0.
static int positionOf(Workbook& book, int index, const std::function<int(Worksheet&)>& entryOf,
                      int end) {
    return index <= 0 ? end : entryOf(book.sheet(index));
}

Worksheet& Workbook::addSheet(const QString& name, int before) {
    // Worked out first, so a wrong sheet number throws before anything is made.
    const int position = positionOf(
        *this, before, [&](Worksheet& s) { return entryIndex(s); },
        static_cast<int>(entries_.size()));
    std::unique_ptr<Worksheet> sheet(new Worksheet(*this, {}));
    sheet->load(QByteArray(kEmptyWorksheet), QStringLiteral("new sheet"));
    sheet->setName(name.isEmpty() ? freeSheetName() : name);
    // The caller gets the worksheet, which the entry owns through a pointer; unlike a reference to
    // the entry, it stays valid when entries_ grows.
    return *insertEntry(std::move(sheet), position).sheet;
}

Worksheet& Workbook::copySheetBefore(int source, int before) {
    return copySheetAt(source, entryIndex(sheet(before)));
}

Worksheet& Workbook::copySheetAfter(int source, int after) {
    // One past the entry of that worksheet, not its number plus one: opaque sheets take up
    // positions but have no number.
    return copySheetAt(source, entryIndex(sheet(after)) + 1);
}

// Copies the sheet's content, then the parts its relationships lead to, then the names bound to
// it. The copy must be in entries_ before duplicateRelatedParts runs, as that looks up its entry.
Worksheet& Workbook::copySheetAt(int source, int position) {
    Worksheet& original = sheet(source);
    const SheetEntry& originalEntry = entries_[entryIndex(original)];
    // originalEntry refers into entries_, and insertEntry may move the whole vector. The key and
    // the relationships are therefore copied before the insertion.
    const int originalKey = originalEntry.key;
    auto rels = std::make_unique<pugi::xml_document>();
    rels->reset(*originalEntry.rels);
    std::unique_ptr<Worksheet> copy(new Worksheet(*this, {}));
    copy->copyFrom(original);
    copy->setName(copyName(original.name()));
    const QString copyNameText = copy->name();
    SheetEntry& entry = insertEntry(std::move(copy), position);
    entry.rels = std::move(rels);
    // The path serves just for its folder, against which the relative targets are resolved; a
    // worksheet gets its part name only at saving.
    duplicateRelatedParts(*entry.sheet, QStringLiteral("xl/worksheets/sheet.xml"));
    // Names that belong to the source sheet (print titles, print area) belong
    // to the copy too.
    std::vector<DefinedName> added;
    // The new names are gathered apart, since adding to names_ inside the loop could move the
    // elements it runs over. The texts are changed to name the copy instead of the source.
    for (const DefinedName& name : names_) {
        if (name.localSheet == originalKey) {
            DefinedName copyOfName = name;
            copyOfName.localSheet = entry.key;
            copyOfName.text = formula::renamedSheet(name.text, original.name(), copyNameText);
            added.push_back(copyOfName);
        }
    }
    names_.insert(names_.end(), added.begin(), added.end());
    return *entry.sheet;
}

QString Workbook::freePartName(const QString& pattern) const {
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        if (!parts_.contains(name)) {
            return name;
        }
    }
}

// Gives a copied sheet drawings, comments and the like of its own. Each internal target is stored
// again under a free name and the relationship is pointed at it; images and external links stay
// shared. With common parts, deleting one of the two sheets would take them away from the other.
void Workbook::duplicateRelatedParts(Worksheet& copy, const QString& sourcePart) {
    SheetEntry& entry = entries_[entryIndex(copy)];
    pugi::xml_document& rels = *entry.rels;
    // A sheet without relationships has nothing to duplicate.
    if (!rels.document_element()) {
        return;
    }
    const QString sheetFolder = folderOf(sourcePart);
    // Copies one part together with the parts it leads to and returns the new name. It is a
    // std::function because the lambda calls itself, for example for the charts of a drawing.
    std::function<QString(const QString&)> duplicate = [&](const QString& part) -> QString {
        const QFileInfo info(part);
        const QString stem =
            info.completeBaseName().remove(QRegularExpression(QStringLiteral("\\d+$")));
        // "xl/drawings/drawing12.xml" loses its digits and becomes the pattern
        // "xl/drawings/drawing%1.xml", which freePartName fills with the first free number.
        const QString pattern =
            folderOf(part) + u'/' + stem + QStringLiteral("%1.") + info.suffix();
        const QString fresh = freePartName(pattern);
        // Stored before the recursion below, so that freePartName sees the name as taken and does
        // not hand it out again for a nested part.
        parts_.insert(fresh, parts_.value(part));
        if (overrides_.contains(part)) {
            overrides_.insert(fresh, overrides_.value(part));
        }
        const QString partRels = relsPathOf(part);
        if (parts_.contains(partRels)) {
            pugi::xml_document inner;
            xml::parse(inner, parts_.value(partRels), partRels);
            for (auto rel : inner.document_element().children()) {
                const QString type = attr(rel, "Type");
                if (attr(rel, "TargetMode") == u"External" ||
                    type.endsWith(QStringLiteral("/image"))) {
                    continue;
                }
                const QString target = resolveTarget(folderOf(part), attr(rel, "Target"));
                if (parts_.contains(target)) {
                    // Targets are relative to the part that holds them, so the new one is worked
                    // out from the folder of the copy.
                    rel.attribute("Target").set_value(
                        relativeTarget(folderOf(fresh), duplicate(target)).toUtf8().constData());
                }
            }
            parts_.insert(relsPathOf(fresh), xml::documentBytes(inner));
        }
        return fresh;
    };
    std::vector<pugi::xml_node> dropped;
    for (auto rel : rels.document_element().children()) {
        const QString type = attr(rel, "Type");
        if (attr(rel, "TargetMode") == u"External" || type.endsWith(QStringLiteral("/image"))) {
            continue;
        }
        // Tables and pivot tables carry workbook-wide names: the copy goes without them.
        if (type.endsWith(QStringLiteral("/table")) ||
            type.endsWith(QStringLiteral("/pivotTable"))) {
            dropped.push_back(rel);
            continue;
        }
        const QString target = resolveTarget(sheetFolder, attr(rel, "Target"));
        // A target that is not among the kept parts is left as it stands.
        if (parts_.contains(target)) {
            rel.attribute("Target").set_value(
                relativeTarget(sheetFolder, duplicate(target)).toUtf8().constData());
        }
    }
    if (!dropped.empty()) {
        for (auto rel : dropped) {
            rels.document_element().remove_child(rel);
        }
        // The tableParts element refers to the relationships just removed, and left in place it
        // would name ids that no longer exist.
        auto root = copy.doc_.document_element();
        root.remove_child((copy.prefix_ + "tableParts").c_str());
    }
}

void Workbook::deleteSheet(int index) {
    deleteSheet(sheet(index));
}

// Removes the sheet with its parts, its names and the references to it. The checks come first, so
// a refused deletion changes nothing. Afterwards `doomed` no longer exists, and the caller must
// not use it.
void Workbook::deleteSheet(Worksheet& doomed) {
    const int position = entryIndex(doomed);
    const int visible = static_cast<int>(std::count_if(
        entries_.begin(), entries_.end(), [](const SheetEntry& e) { return e.state.isEmpty(); }));
    // Two rules at once: one worksheet must remain, or active_ would have nothing to stand on, and
    // one visible tab must remain, where a visible chart sheet counts as well. A hidden worksheet
    // may go while another worksheet is left.
    if (sheetCount() == 1 || (visible == 1 && entries_[position].state.isEmpty())) {
        throw SheetError(QStringLiteral("Нельзя удалить последний видимый лист книги"));
    }
    // Copied now, because the erase below destroys both the sheet and its entry.
    const QString name = doomed.name();
    const int key = entries_[position].key;
    // Parts only the sheet used (drawings, comments, print settings) go with it.
    if (auto root = entries_[position].rels->document_element()) {
        for (auto rel : root.children()) {
            const QString type = attr(rel, "Type");
            // Images stay, since copies of a sheet go on sharing them.
            if (attr(rel, "TargetMode") == u"External" || type.endsWith(QStringLiteral("/image"))) {
                continue;
            }
            const QString target =
                resolveTarget(QStringLiteral("xl/worksheets"), attr(rel, "Target"));
            parts_.remove(target);
            parts_.remove(relsPathOf(target));
            overrides_.remove(target);
        }
    }
    entries_.erase(entries_.begin() + position);
    // Names bound to the sheet would otherwise keep a key that no entry has.
    names_.erase(std::remove_if(names_.begin(), names_.end(),
                                [&](const DefinedName& n) { return n.localSheet == key; }),
                 names_.end());
    // Comes after the erase, so just the remaining sheets and names are changed. An empty new name
    // is how a deletion is passed on.
    renameReferences(name, {});
    // Deleting a tab to the left moves the active one down by one: active 3 with tab 1 deleted
    // gives 2, the same sheet. Deleting the active tab selects its left neighbour, or at position
    // 0 the tab that slides into its place.
    if (active_ >= position && active_ > 0) {
        --active_;
    }
    if (!entries_[active_].sheet) {
        active_ = entryIndex(sheet(1));
    }
}

// The flag makes writePackage replace the creator; without it the properties of an opened book go
// out as they were read.
void Workbook::setAuthor(const QString& author) {
    author_ = author;
    authorChanged_ = true;
}

// Passes one shift of rows or columns to the places that may refer to the edited sheet: the
// formulas of all the worksheets, the sheet's own other references and the defined names. The
// parameter is const, yet the sheet belongs to this book and is changed here.
void Workbook::shiftReferences(const Worksheet& edited, formula::Axis axis, int at, int count) {
    for (SheetEntry& entry : entries_) {
        if (entry.sheet) {
            entry.sheet->shiftFormulas(edited.name(), axis, at, count);
        }
    }
    const_cast<Worksheet&>(edited).shiftSheetReferences(axis, at, count);
    for (DefinedName& name : names_) {
        name.text = formula::shifted(name.text, {}, edited.name(), axis, at, count);
    }
}

// Changes the texts of formulas and defined names, not the name of the sheet itself. deleteSheet
// calls it too, with an empty new name.
void Workbook::renameReferences(const QString& oldName, const QString& newName) {
    for (SheetEntry& entry : entries_) {
        if (entry.sheet) {
            entry.sheet->renameInFormulas(oldName, newName);
        }
    }
    for (DefinedName& name : names_) {
        name.text = formula::renamedSheet(name.text, oldName, newName);
    }
}

// ---- saving ----------------------------------------------------------------------

QString Workbook::saveAs(const QString& requested) {
    QString path = requested;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The other Excel suffixes are replaced and anything else is added to: "a.xls" becomes
    // "a.xlsx", while "report.v2" becomes "report.v2.xlsx". The comparison is in lower case, so
    // ".XLSX" is kept as written. Callers should go on with the returned path, which may differ
    // from the one they asked for.
    if (suffix == u"xls" || suffix == u"xlt" || suffix == u"xltx" || suffix == u"xlsm") {
        path = path.left(path.size() - suffix.size()) + QStringLiteral("xlsx");
    } else if (suffix != u"xlsx") {
        path += QStringLiteral(".xlsx");
    }
    writePackage(path, false);
    return path;
}

// Unlike saveAs, uses the path as it is given, whatever its suffix.
void Workbook::saveAsTemplate(const QString& path) {
    writePackage(path, true);
}

QString Workbook::show() {
    const QString folder = os::tempFolder();
    if (folder.isEmpty()) {
        throw SheetError(QStringLiteral("Нет папки временных файлов, чтобы сохранить книгу"));
    }
    QString base =
        sourcePath_.isEmpty() ? QStringLiteral("Книга") : QFileInfo(sourcePath_).completeBaseName();
    // The time stamp goes down to the second. Books shown within the same second get "_2", "_3"
    // and so on, so an earlier file is not overwritten.
    base += u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(base + QStringLiteral("_%1.xlsx").arg(n));
    }
    saveAs(path);
    {
        // The file is listed once it has been written, so a failed save leaves no entry. The lock
        // ends with this block, before present(), which may show a message and wait for the user.
        QMutexLocker lock(&shownMutex());
        shownList().append(path);
    }
    if (desktopOpening()) {
        present(path);
    }
    return path;
}

// Returns false after telling the user where the file is; the saved book stays there either way.
bool Workbook::present(const QString& path) {
    if (os::openDocument(path)) {
        return true;
    }
    ui::information(QStringLiteral("Нет программы для открытия книг Excel (.xlsx).\n"
                                   "Книга сохранена в файле:\n%1")
                        .arg(QDir::toNativeSeparators(path)));
    return false;
}

void Workbook::setDesktopOpening(bool on) {
    openingSwitch() = on;
}

bool Workbook::desktopOpening() {
    // Without a screen (tests, servers) there is no program to show it in.
    const QString platform = QGuiApplication::platformName();
    return openingSwitch() && platform != u"offscreen" && platform != u"minimal";
}

QStringList Workbook::shownFiles() {
    QMutexLocker lock(&shownMutex());
    return shownList();
}

void Workbook::clearShownFiles() {
    QMutexLocker lock(&shownMutex());
    shownList().clear();
}

// Prepares, completes and writes, in that order. The workbook XML, relationships and properties
// are completed in copies, so that saving twice does not add the same elements twice. The
// worksheets and names_ are changed in place, which means that layout and print titles settled
// here stay with the book.
void Workbook::writePackage(const QString& path, bool asTemplate) {
    for (SheetEntry& entry : entries_) {
        // Opaque sheets, and the sheets of a book whose layout is kept, go out with the print
        // titles they have.
        if (!entry.sheet || layoutKept_) {
            continue;
        }
        Worksheet& sheet = *entry.sheet;
        // An iterator into names_. The erase or push_back at the end of this pass may make it
        // invalid, so it is looked up afresh for each sheet.
        const auto own = std::find_if(names_.begin(), names_.end(), [&](const DefinedName& n) {
            return n.localSheet == entry.key &&
                   std::any_of(n.attributes.begin(), n.attributes.end(), [](const auto& a) {
                       return a.first == "name" && a.second == "_xlnm.Print_Titles";
                   });
        });
        // What the sheet was told wins; else the template's own titles stay
        // and what the layer finds fills the direction they leave open. The
        // layout is made with the titles that will print.
        if (own != names_.end()) {
            // "'S'!$A:$B" gives columns 1 to 2 and "'S'!$2:$3" rows 2 to 3. Both patterns are tied
            // to the end of the area, so one that ends in "#REF!" matches neither and is dropped.
            static const QRegularExpression columnPart(QStringLiteral("!\\$([A-Z]+):\\$([A-Z]+)$"));
            static const QRegularExpression rowPart(QStringLiteral("!\\$(\\d+):\\$(\\d+)$"));
            for (const QString& part : nameAreas(own->text)) {
                // Rows the template named and the book has deleted (its
                // pattern rows) name nothing any more.
                if (const auto c = columnPart.match(part.trimmed());
                    c.hasMatch() && !sheet.titleColumnsSet_) {
                    sheet.setPrintTitleColumns(columnNumber(c.captured(1)),
                                               columnNumber(c.captured(2)));
                } else if (const auto r = rowPart.match(part.trimmed());
                           r.hasMatch() && !sheet.titleRowsSet_) {
                    sheet.setPrintTitleRows(r.captured(1).toInt(), r.captured(2).toInt());
                }
            }
        }
        sheet.preparePrint(asTemplate);
        // The head rows, and the columns naming the rows of a table wider
        // than its page, are printed on every page.
        const Worksheet::PrintTitles titles = sheet.printTitles();
        QString quoted = sheet.name();
        // Inside the quotes a single quote is written twice: A'B becomes 'A''B'. nameAreas relies
        // on the same rule when it reads the name back.
        quoted.replace(u'\'', QStringLiteral("''"));
        QStringList parts;
        if (titles.column1 > 0) {
            parts << QStringLiteral("'%1'!$%2:$%3")
                         .arg(quoted, columnName(titles.column1), columnName(titles.column2));
        }
        if (titles.row1 > 0) {
            parts << QStringLiteral("'%1'!$%2:$%3").arg(quoted).arg(titles.row1).arg(titles.row2);
        }
        // An existing name is changed in place and keeps its other attributes. It is erased when
        // no titles are left, as a name without an area would mean nothing.
        if (own != names_.end()) {
            if (parts.isEmpty()) {
                names_.erase(own);
            } else {
                own->text = parts.join(u',');
            }
        } else if (!parts.isEmpty()) {
            names_.push_back({{{"name", "_xlnm.Print_Titles"}}, entry.key, parts.join(u',')});
        }
    }
    // Numbers first, so that the results are computed from what is written.
    std::vector<Worksheet*> written;
    for (SheetEntry& entry : entries_) {
        if (entry.sheet) {
            entry.sheet->settleNumbers(!layoutKept_);
            written.push_back(entry.sheet.get());
        }
    }
    Worksheet::computeResults(written);
    const QString folder = folderOf(workbookPart_);
    const std::string prefix = xml::prefixOf(workbookDoc_.document_element());

    // Part names of the worksheets, in order.
    std::vector<QString> sheetParts(entries_.size());
    int n = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].sheet) {
            continue;
        }
        QString part;
        // n goes on counting from sheet to sheet, so no number is given twice. Names found in
        // parts_ are skipped, since that part is written as well and the package would hold two of
        // the same name.
        do {
            part = folder + QStringLiteral("/worksheets/sheet%1.xml").arg(++n);
        } while (parts_.contains(part));
        sheetParts[i] = part;
    }

    // Workbook part and its relationships.
    pugi::xml_document workbook;
    // From here on work is done on copies of the loaded documents.
    workbook.reset(workbookDoc_);
    pugi::xml_document rels;
    rels.reset(workbookRels_);
    auto root = workbook.document_element();
    // The sheet elements below carry r:id, which needs this prefix to be declared.
    if (!root.attribute("xmlns:r")) {
        root.append_attribute("xmlns:r") = kRelNs.toUtf8().constData();
    }
    auto ensure = [&](pugi::xml_node parent, const char* name) {
        return xml::ensureChild(parent, prefix, name, std::begin(kWorkbookOrder),
                                std::end(kWorkbookOrder));
    };
    auto sheets = ensure(root, "sheets");
    for (size_t i = 0; i < entries_.size(); ++i) {
        const SheetEntry& entry = entries_[i];
        // A worksheet gets an id made from its position and a new relationship. An opaque sheet
        // keeps its old id, whose relationship is still in workbookRels_.
        QString relId = entry.relId;
        if (entry.sheet) {
            relId = QStringLiteral("rIdSheet%1").arg(i + 1);
            addRelationship(rels, relId, kWorksheetType, relativeTarget(folder, sheetParts[i]));
        }
        auto node = sheets.append_child((prefix + "sheet").c_str());
        node.append_attribute("name") = entry.name().toUtf8().constData();
        node.append_attribute("sheetId") = entry.sheetId.toUtf8().constData();
        if (!entry.state.isEmpty()) {
            node.append_attribute("state") = entry.state.toUtf8().constData();
        }
        node.append_attribute("r:id") = relId.toUtf8().constData();
    }
    // An opened book usually brings these two relationships along; they are added just where they
    // are missing, as in a new book.
    bool hasStyles = false, hasStrings = false;
    for (auto rel : rels.document_element().children()) {
        hasStyles |= attr(rel, "Type") == kStylesType;
        hasStrings |= attr(rel, "Type") == kStringsType;
    }
    if (!hasStyles) {
        addRelationship(rels, QStringLiteral("rIdStyles"), kStylesType,
                        relativeTarget(folder, stylesPart_));
    }
    if (!hasStrings) {
        addRelationship(rels, QStringLiteral("rIdStrings"), kStringsType,
                        relativeTarget(folder, stringsPart_));
    }
    if (!names_.empty()) {
        auto names = ensure(root, "definedNames");
        for (const DefinedName& name : names_) {
            auto node = names.append_child((prefix + "definedName").c_str());
            for (const auto& [key, value] : name.attributes) {
                node.append_attribute(key.c_str()) = value.c_str();
            }
            // Turns the key back into the present position, opaque sheets included. A name whose
            // localSheet matches no key gets no localSheetId.
            for (size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].key == name.localSheet) {
                    node.append_attribute("localSheetId") = static_cast<unsigned>(i);
                }
            }
            node.text().set(name.text.toUtf8().constData());
        }
    }
    auto view = ensure(root, "bookViews").child((prefix + "workbookView").c_str());
    if (!view) {
        view = ensure(root, "bookViews").append_child((prefix + "workbookView").c_str());
    }
    // firstSheet is the position of the leftmost tab in view and may no longer fit after sheets
    // were added or deleted. activeTab counts all the sheets, just as active_ does.
    view.remove_attribute("firstSheet");
    xml::setAttribute(view, "activeTab", std::to_string(active_));
    // Formulas carry no computed values: the program computes them on opening.
    xml::setAttribute(ensure(root, "calcPr"), "fullCalcOnLoad", "1");

    // Document properties.
    pugi::xml_document core;
    // Properties read from a file are kept with what else they hold; a new book gets a fresh set
    // with the present time in UTC as its creation date.
    if (coreProps_.document_element()) {
        core.reset(coreProps_);
    } else {
        const QString created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        core.load_string(
            QStringLiteral(
                R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
                R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
                R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
                R"(<dcterms:created xsi:type="dcterms:W3CDTF">%1</dcterms:created></cp:coreProperties>)")
                .arg(created)
                .toUtf8()
                .constData());
    }
    // The creator is touched when setAuthor was called or the properties are new; otherwise the
    // one from the file stays.
    if (authorChanged_ || !coreProps_.document_element()) {
        pugi::xml_node creator;
        for (auto node : core.document_element().children()) {
            if (xml::localName(node) == "creator") {
                creator = node;
            }
        }
        if (!creator) {
            // Without this declaration the prefix of the element added below would be unknown and
            // the part would not be well-formed for readers that check namespaces.
            if (!core.document_element().attribute("xmlns:dc")) {
                core.document_element().append_attribute("xmlns:dc") =
                    "http://purl.org/dc/elements/1.1/";
            }
            creator = core.document_element().prepend_child("dc:creator");
        }
        creator.text().set(author_.toUtf8().constData());
    }
    std::string app = "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "extended-properties\"><Application>";
    app += kApplication;
    app += "</Application></Properties>";

    pugi::xml_document rootRels;
    rootRels.reset(rootRels_);
    // The old relationships of these three kinds were removed at loading, so each is there once.
    addRelationship(rootRels, QStringLiteral("rIdWorkbook"), kOfficeDocumentType, workbookPart_);
    addRelationship(rootRels, QStringLiteral("rIdCore"), kCoreType,
                    QStringLiteral("docProps/core.xml"));
    addRelationship(rootRels, QStringLiteral("rIdApp"), kAppType,
                    QStringLiteral("docProps/app.xml"));

    // Content types: the parts written here, then the kept ones.
    QMap<QString, QString> types;
    // Saving as a template comes before the macro kind: a macro book saved that way is declared a
    // plain template.
    types.insert(workbookPart_, asTemplate      ? kTemplateMainType
                                : macroEnabled_ ? kMacroMainType
                                                : kSheetMainType);
    types.insert(stylesPart_, kStylesContentType);
    types.insert(stringsPart_, kStringsContentType);
    types.insert(QStringLiteral("docProps/core.xml"), kCoreContentType);
    types.insert(QStringLiteral("docProps/app.xml"), kAppContentType);
    for (const QString& part : sheetParts) {
        if (!part.isEmpty()) {
            types.insert(part, kWorksheetContentType);
        }
    }
    QMap<QString, QString> defaults = defaults_;
    // Set whatever the source declared, because relationship parts are written below and get no
    // declaration of their own.
    defaults.insert(QStringLiteral("rels"), kRelsContentType);
    if (!defaults.contains(QStringLiteral("xml"))) {
        defaults.insert(QStringLiteral("xml"), QStringLiteral("application/xml"));
    }
    // overrides_ still names parts that were read and taken at loading, such as the old
    // worksheets. Going by parts_ declares just what is written; a kept part without an override
    // falls under the default of its extension.
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
        if (overrides_.contains(it.key())) {
            types.insert(it.key(), overrides_.value(it.key()));
        }
    }
    pugi::xml_document contentTypes;
    auto typesRoot = contentTypes.append_child("Types");
    typesRoot.append_attribute("xmlns") =
        "http://schemas.openxmlformats.org/package/2006/content-types";
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        auto node = typesRoot.append_child("Default");
        node.append_attribute("Extension") = it.key().toUtf8().constData();
        node.append_attribute("ContentType") = it.value().toUtf8().constData();
    }
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        auto node = typesRoot.append_child("Override");
        node.append_attribute("PartName") = (u'/' + it.key()).toUtf8().constData();
        node.append_attribute("ContentType") = it.value().toUtf8().constData();
    }

    package::Writer writer(path);
    writer.add(QStringLiteral("[Content_Types].xml"), xml::documentBytes(contentTypes));
    writer.add(QStringLiteral("_rels/.rels"), xml::documentBytes(rootRels));
    writer.add(QStringLiteral("docProps/core.xml"), xml::documentBytes(core));
    writer.add(QStringLiteral("docProps/app.xml"),
               QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n") +
                   QByteArray::fromStdString(app));
    writer.add(workbookPart_, xml::documentBytes(workbook));
    writer.add(relsPathOf(workbookPart_), xml::documentBytes(rels));
    writer.add(stylesPart_, styles_->toXml());
    // The string table is turned into bytes here, before the sheets are added. Writing the rows
    // must not add strings, as they would be missing from it.
    std::string strings;
    strings_->write(strings);
    writer.add(stringsPart_, QByteArray::fromStdString(strings));
    for (size_t i = 0; i < entries_.size(); ++i) {
        Worksheet* sheet = entries_[i].sheet.get();
        if (!sheet) {
            continue;
        }
        // Tells head() whether this is the active tab, so that it agrees with activeTab in the
        // workbook part.
        const bool selected = static_cast<int>(i) == active_;
        // Large sheets are compressed lightly: saving stays fast, the file
        // grows by a few per cent.
        const bool large = sheet->rows_.size() > 20000;
        // The writer gets a function that makes a producer. Each producer has counters of its own
        // and so starts from the beginning. One call appends a piece to out and returns true while
        // more is to come: first the head, then rows in portions, and at last the tail with false.
        // The sheet is held by a bare pointer and must exist until the stream has been read.
        writer.addStream(
            sheetParts[i],
            [sheet, selected] {
                // Held by shared_ptr because values captured by copy are const inside the lambda,
                // and copies of the producer must go on from the same place.
                auto stage = std::make_shared<int>(0);
                auto next = std::make_shared<int>(0);
                return [sheet, selected, stage, next](std::string& out) {
                    if (*stage == 0) {
                        out += sheet->head(selected);
                        *stage = 1;
                        return true;
                    }
                    if (*stage == 1) {
                        // writeRows moves *next forward, and the stage ends when it reaches the
                        // number of rows. If it stood still, the stream would not come to an end.
                        // A sheet without rows passes through here once.
                        sheet->writeRows(out, *next);
                        if (*next >= static_cast<int>(sheet->rows_.size())) {
                            *stage = 2;
                        }
                        return true;
                    }
                    out += sheet->tail();
                    return false;
                };
            },
            large ? 1 : 6);
        // A relationships part is written just when it would hold something.
        if (entries_[i].rels->document_element() &&
            entries_[i].rels->document_element().first_child()) {
            writer.add(relsPathOf(sheetParts[i]), xml::documentBytes(*entries_[i].rels));
        }
    }
    // The parts that were not parsed go in last, together with the copies made by
    // duplicateRelatedParts.
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
        writer.add(it.key(), it.value());
    }
    writer.commit();
}

} // namespace platform::sheet
