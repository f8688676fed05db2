/*
 * Reads a workbook twice, as raw XML parts and through the workbook layer, and lists the cells
 * whose stored form keeps them from being read as data. Shared strings, format codes and sheet
 * targets are collected first, because cells and sheets refer to them by index or id. Each sheet
 * is then walked in file order: texts set the head remembered for their columns, and the numbers
 * after them are judged by that head. Numbers stored as texts wait until the sheet's end, when the
 * columns that hold real numbers are known. Faults found in the sheets are tallied by sheet,
 * column and kind, and each tally becomes one line.
 */
#include "support/BookDataChecks.h"

#include "support/PackageXml.h"

#include "platform/sheet/CellRef.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/Workbook.h"

#include <QDate>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace testsupport {

namespace {

using platform::sheet::Workbook;
using platform::sheet::Worksheet;

// Looks at direct children only and compares local names, so the elements are found whatever
// namespace prefix the writer of the file used.
template <typename Each> void eachChild(const pugi::xml_node& parent, const char* name, Each each) {
    for (pugi::xml_node node : parent.children()) {
        if (std::strcmp(localName(node), name) == 0) {
            each(node);
        }
    }
}

// All the text of a node's <t> elements, as a rich or plain string holds it.
QString textOf(const pugi::xml_node& node) {
    QString text;
    // The search goes to any depth, because a rich string keeps its text in runs. The pieces are
    // joined with nothing between them: "Код " and "ЛПУ" give "Код ЛПУ".
    for (const pugi::xpath_node& t : node.select_nodes(".//*[local-name()='t']")) {
        text += QString::fromUtf8(t.node().text().get());
    }
    return text;
}

// What the styles part says of each cell format: its number format code.
std::vector<QString> formatCodes(const QByteArray& styles) {
    // The position in the result is the index that a cell's s attribute holds, so every xf has to
    // add exactly one entry. Styles that cannot be parsed give an empty list, and cells then get
    // an empty code.
    pugi::xml_document doc;
    std::vector<QString> codes;
    if (!parse(doc, styles)) {
        return codes;
    }
    const pugi::xml_node root = doc.document_element();
    QMap<unsigned, QString> custom;
    eachChild(child(root, "numFmts"), "numFmt", [&](const pugi::xml_node& fmt) {
        custom.insert(fmt.attribute("numFmtId").as_uint(),
                      QString::fromUtf8(fmt.attribute("formatCode").value()));
    });
    // The built-in codes a reader would need here: those with decimals (none
    // of them varies its decimals).
    eachChild(child(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
        const unsigned id = xf.attribute("numFmtId").as_uint();
        // A code defined in the book goes before the built-in ones. An id found in neither place
        // comes out as General, for which fixedDecimals answers -1.
        codes.push_back(custom.value(id, id == 2   ? QStringLiteral("0.00")
                                         : id == 4 ? QStringLiteral("#,##0.00")
                                                   : QStringLiteral("General")));
    });
    return codes;
}

// The decimals a code shows, when it fixes them; -1 for the general form,
// dates and texts. `varying` is set for codes such as "#,##0.##".
int fixedDecimals(const QString& code, bool& varying) {
    // Takes out quoted text, bracketed parts, escaped characters and padding, whose letters and
    // digits are not placeholders. Left in, the d of "[Red]0.00" would make a number format look
    // like a date.
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*."));
    // Only the first section is read, the one that applies to positive numbers when a code has
    // several.
    QString bare = code.section(u';', 0, 0);
    bare.remove(noise);
    // Set before the early return, so the caller's flag has a value whichever way the function
    // ends.
    varying = false;
    static const QRegularExpression dateParts(QStringLiteral("[dmyhs]"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (bare.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        dateParts.match(bare).hasMatch() ||
        !bare.contains(QRegularExpression(QStringLiteral("[0#]")))) {
        return -1;
    }
    const qsizetype point = bare.indexOf(u'.');
    int decimals = 0;
    if (point >= 0) {
        // "#,##0.00" gives 2. "#,##0.##" gives 2 as well, but sets varying, because # shows a
        // digit only where there is one.
        for (qsizetype i = point + 1; i < bare.size(); ++i) {
            if (bare[i] == u'0') {
                ++decimals;
            } else if (bare[i] == u'#') {
                varying = true;
                ++decimals;
            }
        }
    }
    // A percent sign shows the value multiplied by 100, so the stored number may have two more
    // decimals: "0.0%" gives 1 + 2 = 3, and 0.125 appears in full as 12.5%.
    return decimals + 2 * int(bare.count(u'%'));
}

// Significant digits of a stored number's text ("149105785.70000002": 17).
int significantDigits(const QString& stored) {
    // The exponent, sign and point do not count, and neither do zeros at either end: "0.00120"
    // becomes "000120", then "12", which is 2 digits. "1500" also gives 2, and zero gives 0.
    QString mantissa = stored.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    mantissa.remove(u'-').remove(u'.');
    while (mantissa.startsWith(u'0')) {
        mantissa.remove(0, 1);
    }
    while (mantissa.endsWith(u'0')) {
        mantissa.chop(1);
    }
    return int(mantissa.size());
}

// How money is shown in every book.
const QString kMoneyFormat = QStringLiteral("#,##0.00");

bool sameNumber(double a, double b) {
    // The tolerance grows with the larger of the two numbers and is never below 1e-12: at
    // 1,000,000 it is 0.000001. Results that differ only in the last bits of a double thus count
    // as equal.
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// Faults of one kind in one column, with a count and an example.
struct Tally {
    int count = 0;
    QString example;
};

} // namespace

QStringList bookDataFaults(const QString& xlsxPath, const QString& templatePath,
                           const std::vector<ExceptedColumn>& excepted) {
    QMap<QString, QByteArray> parts;
    std::unique_ptr<Workbook> book;
    std::unique_ptr<Workbook> blank;
    // A book or template that cannot be opened becomes the single fault returned, so the caller
    // gets a message and not an exception.
    try {
        parts = platform::sheet::package::readAll(xlsxPath);
        book = Workbook::open(xlsxPath);
        // Without a template blank stays null, and no cell is later excused as the template's own.
        if (!templatePath.isEmpty()) {
            blank = Workbook::open(templatePath);
        }
    } catch (const std::exception& error) {
        return {xlsxPath + QStringLiteral(": ") + QString::fromUtf8(error.what())};
    }
    const QString bookName = QFileInfo(xlsxPath).completeBaseName();

    std::vector<QString> strings;
    {
        pugi::xml_document doc;
        if (parse(doc, parts.value(QStringLiteral("xl/sharedStrings.xml")))) {
            // Empty strings are added too, since cells refer to these entries by position and a
            // skipped one would shift all that follow.
            eachChild(doc.document_element(), "si",
                      [&](const pugi::xml_node& si) { strings.push_back(textOf(si)); });
        }
    }
    const std::vector<QString> formats = formatCodes(parts.value(QStringLiteral("xl/styles.xml")));

    pugi::xml_document workbookDoc;
    pugi::xml_document rels;
    parse(workbookDoc, parts.value(QStringLiteral("xl/workbook.xml")));
    parse(rels, parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    QMap<QString, QString> targets;
    eachChild(rels.document_element(), "Relationship", [&](const pugi::xml_node& rel) {
        QString target = QString::fromUtf8(rel.attribute("Target").value());
        // Targets are brought to the form of the part names: both "/xl/worksheets/sheet1.xml" and
        // "worksheets/sheet1.xml" become "xl/worksheets/sheet1.xml".
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(QString::fromUtf8(rel.attribute("Id").value()), target);
    });

    static const QRegularExpression dateText(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    // Accepts a comma or a point before the decimals but no grouping spaces, so "1 234" does not
    // count as a number here.
    static const QRegularExpression numberText(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    // Matches "Код" or "Коды" as a whole first word, so "Кодировка" is not a head of codes. The
    // word boundary needs the Unicode option, without which Cyrillic letters do not count as word
    // characters.
    static const QRegularExpression codeHead(QStringLiteral("^коды?\\b"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::UseUnicodePropertiesOption);

    // (sheet, column, kind) -> tally, in the order found.
    std::map<std::tuple<QString, QString, QString>, Tally> tallies;
    // Rule, book and sheet have to match exactly, while an empty column matches them all. The
    // reason is not consulted.
    const auto exempt = [&](ExceptedColumn::Rule rule, const QString& sheet, int column) {
        const QString letters = platform::sheet::columnName(column);
        return std::any_of(excepted.begin(), excepted.end(), [&](const ExceptedColumn& e) {
            return e.rule == rule && e.book == bookName && e.sheet == sheet &&
                   (e.column.isEmpty() || e.column == letters);
        });
    };
    const auto note = [&](const QString& sheet, int column, const QString& kind,
                          const QString& example) {
        Tally& tally = tallies[{sheet, platform::sheet::columnName(column), kind}];
        // The first cell found supplies the example; later ones only raise the count.
        if (tally.count++ == 0) {
            tally.example = example;
        }
    };

    pugi::xml_node sheets = child(workbookDoc.document_element(), "sheets");
    int sheetIndex = 0;
    for (pugi::xml_node entry : sheets.children()) {
        // Counted before the sheet is read, so that an unreadable sheet still takes its place and
        // the ones after it keep their position for the match with the template. Positions start
        // at 1.
        ++sheetIndex;
        const QString name = QString::fromUtf8(entry.attribute("name").value());
        pugi::xml_document sheetDoc;
        if (!parse(sheetDoc, parts.value(targets.value(
                                 QString::fromUtf8(entry.attribute("r:id").value()))))) {
            // The fault concerns the whole sheet; column 1 merely fills the tally's key, and the
            // line will show it as column A.
            note(name, 1, QStringLiteral("the sheet's part cannot be read"), {});
            continue;
        }
        Worksheet* layerSheet = book->findSheet(name);
        // A sheet the run renamed is its template's sheet at the same place.
        Worksheet* blankSheet = !blank                              ? nullptr
                                : blank->findSheet(name)            ? blank->findSheet(name)
                                : sheetIndex <= blank->sheetCount() ? &blank->sheet(sheetIndex)
                                                                    : nullptr;
        // Columns where at least one number that is not a date was stored or computed. Filled
        // during the walk and read after it.
        std::set<int> numberColumns;
        // What the nearest head above names a column as: codes ("Код ЛПУ"),
        // roubles ("сумма, руб.") or something else. A head merged across
        // columns names each of them, and the sub-heads right under it
        // ("План Р" over "взр.") keep its roubles, unless they name a
        // measure of their own ("% вып.").
        enum class Head { Other, Codes, Money };
        struct Heading {
            Head head = Head::Other;
            bool across = false; // merged across columns, or under such a head
            int lastRow = 0;
        };
        std::map<int, Heading> heads;
        const auto under = [&heads](Head head, int column) {
            const auto found = heads.find(column);
            return found != heads.end() && found->second.head == head;
        };
        std::vector<platform::sheet::CellRect> merges;
        // The merged areas come after the cells in a sheet's XML, but headAt needs them while the
        // cells are walked, so they are collected beforehand.
        eachChild(child(sheetDoc.document_element(), "mergeCells"), "mergeCell",
                  [&](const pugi::xml_node& merge) {
                      if (const auto area = platform::sheet::parseAddress(
                              QString::fromUtf8(merge.attribute("ref").value()))) {
                          merges.push_back(*area);
                      }
                  });
        const auto headAt = [&](int row, int column, const QString& text) {
            // A head of codes wins over one in roubles, and "тыс. руб." counts as Other, so
            // figures in thousands are not held to the money format.
            const Head head = codeHead.match(text).hasMatch() ? Head::Codes
                              : text.contains(QStringLiteral("руб"), Qt::CaseInsensitive) &&
                                      !text.contains(QStringLiteral("тыс"), Qt::CaseInsensitive)
                                  ? Head::Money
                                  : Head::Other;
            // A merged area keeps its text in its top left cell, so the area is looked up by that
            // corner. A cell that starts no merge is treated as an area of one cell.
            const auto merged = std::find_if(merges.begin(), merges.end(), [&](const auto& m) {
                return m.row1 == row && m.col1 == column;
            });
            const platform::sheet::CellRect area =
                merged != merges.end() ? *merged
                                       : platform::sheet::CellRect{row, column, row, column};
            for (int c = area.col1; c <= area.col2; ++c) {
                Heading& heading = heads[c];
                // Say "Сумма, руб." is merged over C4:E4, so that C, D and E are Money with last
                // row 4. "взр." in D5 directly follows (4 + 1 = 5) and keeps Money, now with last
                // row 5, so a further row of sub-heads can follow it. "% вып." in E5 turns E to
                // Other, and so does a plain text in D9, because 5 + 1 is not 9.
                const bool subHead = heading.head == Head::Money && heading.across &&
                                     heading.lastRow + 1 == row && head == Head::Other &&
                                     !text.contains(u'%');
                heading = subHead ? Heading{Head::Money, true, area.row2}
                                  : Heading{head, area.col2 > area.col1, area.row2};
            }
        };
        // A cell the template holds as it is (the numbers of a head's
        // columns) is the template's own.
        const auto fromTemplate = [&](int row, int column, const QString& text) {
            return blankSheet != nullptr && blankSheet->findCell(row, column) != nullptr &&
                   blankSheet->cell(row, column).text().trimmed() == text;
        };
        const auto checkMoney = [&](int row, int column, const QString& code,
                                    const QString& stored) {
            // Only the first section has to be the money format, so a code with its own form for
            // negative numbers passes.
            if (under(Head::Money, column) && code.section(u';', 0, 0) != kMoneyFormat &&
                !fromTemplate(row, column, stored)) {
                note(name, column, QStringLiteral("money not shown as ") + kMoneyFormat,
                     stored + QStringLiteral(" in ") + code);
            }
        };
        struct NumberText {
            int row, column;
            QString text;
        };
        // Held back because a text "12" in row 5 can come before the first real number of its
        // column, perhaps in row 40.
        std::vector<NumberText> numberTexts;
        const pugi::xml_node data = child(sheetDoc.document_element(), "sheetData");
        eachChild(data, "row", [&](const pugi::xml_node& rowNode) {
            eachChild(rowNode, "c", [&](const pugi::xml_node& c) {
                const auto ref =
                    platform::sheet::parseAddress(QString::fromUtf8(c.attribute("r").value()));
                if (!ref) {
                    return;
                }
                const int row = ref->row1, column = ref->col1;
                const QLatin1String type(c.attribute("t").value());
                const pugi::xml_node f = child(c, "f");
                const pugi::xml_node v = child(c, "v");
                const QString stored = QString::fromUtf8(v.text().get());
                // A cell without a style attribute reads as 0, which is the first cell format.
                const size_t style = c.attribute("s").as_uint();
                const QString code = style < formats.size() ? formats[style] : QString();
                bool varying = false;
                const int decimals = fixedDecimals(code, varying);
                // Clearing the flag for an excepted column also lets the check for more decimals
                // than shown go ahead, with each # counted as a place: 0.125 under "0.###" has its
                // 3 places and passes.
                varying = varying && !exempt(ExceptedColumn::Rule::VaryingDecimals, name, column);
                static const QRegularExpression dateParts(
                    QStringLiteral("[dmy]"), QRegularExpression::CaseInsensitiveOption);
                const bool date = code.contains(dateParts) && code != QLatin1String("General");

                if (f) {
                    // With no stored result there is nothing to compare or judge, so the cell is
                    // left after this one fault, with the formula as its example.
                    if (!v) {
                        note(name, column, QStringLiteral("formulas without a stored result"),
                             QString::fromUtf8(f.text().get()));
                        return;
                    }
                    // If the layer has no sheet of this name the value stays invalid, and a
                    // formula with a numeric result is then reported as not computed.
                    const QVariant computed =
                        layerSheet ? layerSheet->cell(row, column).value() : QVariant();
                    bool same = false;
                    // Text and error results are compared as text, character for character.
                    if (type == QLatin1String("str") || type == QLatin1String("e")) {
                        same = computed.toString() == stored;
                    } else if (type == QLatin1String("b")) {
                        same = computed.typeId() == QMetaType::Bool &&
                               computed.toBool() == (stored == QLatin1String("1"));
                    } else {
                        // A date format reads back as a date: its serial is what is stored.
                        const double value = stored.toDouble();
                        double expected = computed.toDouble();
                        if (computed.typeId() == QMetaType::QDate ||
                            computed.typeId() == QMetaType::QDateTime) {
                            expected = layerSheet->cell(row, column).number();
                        }
                        // An invalid value converts to 0, so without the isValid() test a missing
                        // result would pass wherever 0 is stored.
                        same = computed.isValid() && sameNumber(value, expected);
                        if (!date) {
                            numberColumns.insert(column);
                        }
                        checkMoney(row, column, code, stored);
                        if (varying) {
                            note(name, column, QStringLiteral("figures with varying decimals"),
                                 code);
                        }
                        // A double holds any decimal number of 15 significant digits; longer texts
                        // come from binary arithmetic, as 0.1 + 0.2 stored as 0.30000000000000004,
                        // which has 17.
                        if (significantDigits(stored) > 15) {
                            note(name, column, QStringLiteral("results with binary noise"), stored);
                        }
                    }
                    if (!same) {
                        note(name, column,
                             QStringLiteral("stored results the layer does not compute"),
                             stored + QStringLiteral(" against ") + computed.toString());
                    }
                    // Results of formulas are not tested as codes or for decimals beyond the
                    // format: 10/8 stored as 1.25 under "0.0" is not reported.
                    return;
                }
                // A cell without a type attribute is a number, which is the file format's default.
                if (type.isEmpty() || type == QLatin1String("n")) {
                    // A cell can be there for its style alone, with no value to judge.
                    if (!v) {
                        return;
                    }
                    if (!date) {
                        numberColumns.insert(column);
                    }
                    if (under(Head::Codes, column) && !fromTemplate(row, column, stored)) {
                        note(name, column, QStringLiteral("codes written as numbers"), stored);
                    }
                    checkMoney(row, column, code, stored);
                    const double value = stored.toDouble();
                    if (varying) {
                        note(name, column, QStringLiteral("figures with varying decimals"), code);
                    }
                    // Noise is tested first and shuts out the next check, so one figure is not
                    // reported both for noise and for its extra decimals.
                    if (significantDigits(stored) > 15) {
                        note(name, column, QStringLiteral("figures with binary noise"), stored);
                    } else if (decimals >= 0 && !varying) {
                        // Under "0.00" the scale is 100: 12.34 comes back from the rounding
                        // unchanged, while 12.346 becomes 1235 / 100 = 12.35 and is reported.
                        const double scale = std::pow(10.0, decimals);
                        if (!sameNumber(value, std::round(value * scale) / scale)) {
                            note(name, column,
                                 QStringLiteral("figures with more decimals than shown"),
                                 stored + QStringLiteral(" in ") + code);
                        }
                    }
                    return;
                }
                QString text;
                if (type == QLatin1String("s")) {
                    // The cell stores an index into the shared strings. One beyond the list gives
                    // an empty text, which matches none of the patterns below.
                    const size_t index = stored.toUInt();
                    text = index < strings.size() ? strings[index] : QString();
                } else if (type == QLatin1String("inlineStr")) {
                    text = textOf(child(c, "is"));
                } else if (type == QLatin1String("str")) {
                    text = stored;
                } else {
                    // Cells of other types, such as booleans and errors, are not judged.
                    return;
                }
                text = text.trimmed();
                // Done before the template's texts are let go below, because a head that comes
                // from the template still has to name its column for the figures under it.
                if (!text.isEmpty() && !numberText.match(text).hasMatch()) {
                    headAt(row, column, text);
                }
                if (fromTemplate(row, column, text)) {
                    return;
                }
                // The parts are captured as day, month and year and checked against the calendar,
                // so "31.02.2024" is not reported as a date.
                if (const auto m = dateText.match(text);
                    m.hasMatch() &&
                    QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
                        .isValid()) {
                    note(name, column, QStringLiteral("dates written as text"), text);
                } else if (numberText.match(text).hasMatch()) {
                    numberTexts.push_back({row, column, text});
                }
            });
        });
        for (const NumberText& t : numberTexts) {
            // A text number is a fault only where its column also holds real numbers; a column
            // with nothing but such texts, as codes usually are, passes without an exception.
            if (!exempt(ExceptedColumn::Rule::Codes, name, t.column) &&
                numberColumns.count(t.column) > 0) {
                note(name, t.column, QStringLiteral("numbers written as text"), t.text);
            }
        }
    }

    QStringList faults;
    // The map is ordered by its key, so the lines come sorted by sheet name, then by column
    // letters as text (AA before B), then by kind. The same book thus gives the same list each
    // time.
    for (const auto& [where, tally] : tallies) {
        const auto& [sheet, column, kind] = where;
        faults << QStringLiteral("%1: %2!%3: %4 %5, e.g. \"%6\"")
                      .arg(bookName, sheet, column)
                      .arg(tally.count)
                      .arg(kind, tally.example);
    }
    return faults;
}

} // namespace testsupport
