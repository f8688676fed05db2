// What every workbook gets before it is written, so that it prints like a
// document without each report arranging it: an A4 page setup that fits the
// table to the page width (landscape when the table is wider than a portrait
// page), numbers in a readable form, columns wide enough for the numbers
// they show, and rows tall enough for their wrapped texts. A template or a
// report that set any of these itself keeps its own choice.
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/WorksheetOrder.h"
#include "platform/sheet/XmlUtil.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::sheet {

namespace {

// Character widths of the default font that a portrait A4 page holds
// between its margins.
constexpr double kPortraitWidth = 95.0;
// Sheets larger than this are data dumps, not documents: measuring every
// cell would slow their writing for nothing.
constexpr int kMeasuredRows = 5000;
// Points per line of wrapped text, per point of font size.
constexpr double kLineHeight = 1.3;

const char* const kSheetPrOrder[] = {"tabColor", "outlinePr", "pageSetUpPr"};

// Decimals a number format shows: the zeros after its point.
int decimalsOf(const QString& format) {
    const QString first = format.section(u';', 0, 0);
    const int point = first.indexOf(u'.');
    if (point < 0) {
        return 0;
    }
    int count = 0;
    for (int i = point + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i) {
        ++count;
    }
    return count;
}

bool isGeneral(const QString& format) {
    return format.isEmpty() || format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

// The length of the text a number shows in the format.
int shownLength(double number, const QString& format, bool date) {
    if (date) {
        return 10;
    }
    const bool percent = format.contains(u'%');
    const double value = percent ? number * 100 : number;
    const int decimals = isGeneral(format) ? 0 : decimalsOf(format);
    QString text = QString::number(std::fabs(value), 'f', decimals);
    if (isGeneral(format)) {
        text = QString::number(std::fabs(value), 'g', 10);
    }
    int length = int(text.size()) + (value < 0 ? 1 : 0) + (percent ? 1 : 0);
    if (format.contains(u',')) {
        const int point = text.indexOf(u'.');
        const int whole = point < 0 ? int(text.size()) : point;
        length += (whole - 1) / 3;
    }
    return length;
}

double fontScale(const CellFormat& format) {
    const double size = format.font.size > 0 ? format.font.size : 11.0;
    return size / 11.0 * (format.font.bold ? 1.1 : 1.0);
}

// A text of digits only, such as a policy number kept as text: shown whole,
// never wrapped.
bool isDigitCode(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d{9,}$"));
    return digits.match(text.trimmed()).hasMatch();
}

} // namespace

void Worksheet::setFitToPage(int wide, int tall) {
    auto root = doc_.document_element();
    auto properties = xml::ensureChild(root, prefix_, "sheetPr", std::begin(kWorksheetOrder),
                                       std::end(kWorksheetOrder));
    auto setupProperties = xml::ensureChild(properties, prefix_, "pageSetUpPr",
                                            std::begin(kSheetPrOrder), std::end(kSheetPrOrder));
    xml::setAttribute(setupProperties, "fitToPage", "1");
    xml::ensureChild(root, prefix_, "pageMargins", std::begin(kWorksheetOrder),
                     std::end(kWorksheetOrder));
    auto setup = xml::ensureChild(root, prefix_, "pageSetup", std::begin(kWorksheetOrder),
                                  std::end(kWorksheetOrder));
    if (!setup.attribute("paperSize")) {
        setup.append_attribute("paperSize") = "9"; // A4
    }
    xml::setAttribute(setup, "fitToWidth", std::to_string(wide));
    xml::setAttribute(setup, "fitToHeight", std::to_string(tall));
}

void Worksheet::preparePrint() {
    const int lastR = lastRow();
    const int lastC = lastColumn();
    if (lastR == 0 || lastC == 0) {
        return;
    }
    StyleSheet& styles = book_->styles();

    if (lastR <= kMeasuredRows) {
        // Merged areas: their texts spread over several columns or rows.
        const auto mergedAt = [this](int r, int c) -> const CellRect* {
            for (const CellRect& m : merges_) {
                if (m.contains(r, c) && !m.isSingleCell()) {
                    return &m;
                }
            }
            return nullptr;
        };
        std::vector<double> wanted(static_cast<size_t>(lastC) + 1, 0.0);
        std::vector<double> tall(static_cast<size_t>(lastR) + 1, 0.0);
        StylePatch twoDecimals;
        twoDecimals.numberFormat = QStringLiteral("#,##0.00");
        // A column with an unrounded fraction in general form is a column of
        // money or averages: all its general numbers get two decimals, so
        // that "57816" does not stand under "28,928.54".
        const auto numberOf = [this](const Cell& cell, int r, double& number) {
            if (cell.kind == CellKind::Number) {
                number = cell.number;
                return true;
            }
            if (cell.kind == CellKind::Formula) {
                const QVariant v = evaluateCell(*this, r, cell.column + 1);
                number = v.toDouble();
                return v.typeId() == QMetaType::Double && std::isfinite(number);
            }
            return false;
        };
        std::vector<bool> fractional(static_cast<size_t>(lastC) + 1, false);
        for (int r = 1; r <= lastR; ++r) {
            for (const Cell& cell : rows_[r - 1].cells) {
                double number = 0;
                if (numberOf(cell, r, number) &&
                    isGeneral(styles.format(cell.style).numberFormat) &&
                    !styles.isDate(cell.style) && std::fabs(number - std::round(number)) > 1e-9) {
                    fractional[cell.column + 1] = true;
                }
            }
        }
        for (int r = 1; r <= lastR; ++r) {
            for (Cell& cell : rows_[r - 1].cells) {
                const int c = cell.column + 1;
                double number = 0;
                bool isNumber = false;
                QString text;
                if (cell.kind == CellKind::Number) {
                    number = cell.number;
                    isNumber = true;
                } else if (cell.kind == CellKind::Formula) {
                    const QVariant v = evaluateCell(*this, r, c);
                    if (v.typeId() == QMetaType::Double) {
                        number = v.toDouble();
                        isNumber = std::isfinite(number);
                    } else {
                        text = v.toString();
                    }
                } else if (cell.kind == CellKind::Text) {
                    text = book_->strings().text(cell.index);
                } else {
                    continue;
                }
                CellFormat format = styles.format(cell.style);
                if (isNumber && fractional[c] && isGeneral(format.numberFormat) &&
                    !styles.isDate(cell.style)) {
                    // An unrounded quotient shows with the decimals money has.
                    cell.style = styles.patched(cell.style, twoDecimals);
                    format = styles.format(cell.style);
                }
                const CellRect* merged = mergedAt(r, c);
                const double scale = fontScale(format);
                if (isNumber || isDigitCode(text)) {
                    if (merged) {
                        continue;
                    }
                    const int length = isNumber ? shownLength(number, format.numberFormat,
                                                              styles.isDate(cell.style))
                                                : int(text.trimmed().size());
                    wanted[c] = std::max(wanted[c], length * scale + 1.5);
                    continue;
                }
                if (!format.wrap || text.isEmpty()) {
                    continue;
                }
                if (!merged) {
                    // A wrapped caption breaks between words, never inside one.
                    double longestWord = 0;
                    for (const QString& word : text.split(
                             QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                        longestWord = std::max(longestWord, double(word.size()));
                    }
                    wanted[c] = std::max(wanted[c], longestWord * scale + 1.5);
                }
                if (merged && merged->row1 != merged->row2) {
                    continue;
                }
                double width = 0;
                for (int k = merged ? merged->col1 : c; k <= (merged ? merged->col2 : c); ++k) {
                    width += columnWidth(k);
                }
                const double perLine = std::max(1.0, (width - 1.0) / scale);
                int lines = 0;
                for (const QString& line : text.split(u'\n')) {
                    lines += std::max(1, int(std::ceil(double(line.size()) / perLine)));
                }
                const double size = format.font.size > 0 ? format.font.size : 11.0;
                tall[r] = std::max(tall[r], lines * size * kLineHeight + 2.0);
            }
        }
        for (int c = 1; c <= lastC; ++c) {
            if (wanted[c] > columnWidth(c) && !isColumnHidden(c)) {
                setColumnWidth(c, c, std::ceil(wanted[c]));
            }
        }
        for (int r = 1; r <= lastR; ++r) {
            if (tall[r] > rowHeight(r)) {
                setRowHeight(r, r, std::ceil(tall[r]));
            }
        }
    }

    // Page: A4, as wide as the table, as many pages down as it takes.
    auto root = doc_.document_element();
    auto setup = root.child((prefix_ + "pageSetup").c_str());
    const bool oriented = setup && setup.attribute("orientation");
    const bool fitted = setup && (setup.attribute("fitToWidth") || setup.attribute("scale"));
    if (!fitted) {
        setFitToPage(1, 0);
    }
    if (!oriented) {
        double width = 0;
        for (int c = 1; c <= lastC; ++c) {
            width += isColumnHidden(c) ? 0.0 : columnWidth(c);
        }
        setLandscape(width > kPortraitWidth);
    }
}

} // namespace platform::sheet
