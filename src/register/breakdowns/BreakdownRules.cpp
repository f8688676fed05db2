/*
 * Turns one register into two breakdowns, by bed profile and by insurer, and presents them as
 * workbooks and as a grid. Each Load function runs its SQL with the optional payment condition,
 * copies the result into a wider table, fills the calculated columns and adds up the totals. The
 * Write functions lay such rows out on a sheet and leave the total row to spreadsheet formulas.
 * BreakdownModel finds its columns in the table by field name, so the grid does not depend on the
 * order of the query's columns.
 */
#include "register/breakdowns/BreakdownRules.h"

#include "core/data/DecimalRounding.h"

#include "core/exports/FunctionOLEObject.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/widgets/NumberText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace reg {

using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::ResultTable;

double RoundHalfEven(double value, int decimals) {
    return core::roundHalfEven(value, decimals);
}

double KdPerPatient(double kd, double cnt) {
    if (cnt == 0) {
        return 0;
    }
    // The two roundings can differ from a single one: 937 bed-days for 125 patients are 7.496,
    // then 7.50, then 8, where rounding once would give 7. Halves go to the even number, so 5
    // bed-days for 2 patients give 2.
    return RoundHalfEven(RoundHalfEven(kd / cnt, 2), 0);
}

double CostPerPatient(double cost, double cnt) {
    // A half cent goes to the even cent: a cost of 1 for 8 patients is 0.125 and gives 0.12, while
    // 3 for 8 is 0.375 and gives 0.38.
    return cnt == 0 ? 0 : RoundHalfEven(cost / cnt, 2);
}

double CostPerBedDay(double cost, double kd) {
    return kd == 0 ? 0 : RoundHalfEven(cost / kd, 2);
}

QString PercentText(double count, double total) {
    if (total == 0) {
        return QStringLiteral("0.00");
    }
    // Three significant digits first; the text then shows two decimals.
    const double significant = QString::number(count * 100 / total, 'g', 3).toDouble();
    // 1 case of 3 is 33.3333, cut to 33.3 and shown as "33.30", so three equal shares add up to
    // 99.90 and not to 100. A small share keeps its decimals: 1 of 300 becomes 0.333 and shows as
    // "0.33".
    return QString::number(significant, 'f', 2);
}

QString BreakdownOplatMacro(const QString& alias, int mtlPaySplit, int payMode) {
    if (mtlPaySplit == 0) {
        return {};
    }
    // The text goes straight into the SQL, so the alias must be the one the query uses: "mtl" in
    // ProfileSQL, "m" in both insurer queries. Alias m with pay mode 1 gives "and m.oplat=1".
    return QStringLiteral("and %1.oplat=%2").arg(alias).arg(payMode);
}

namespace {

ColumnInfo numberColumn(const QString& name, int scale) {
    ColumnInfo info;
    info.name = name;
    info.type = ColumnType::Number;
    info.scale = scale;
    return info;
}

// The text type also decides the look in the grid: BreakdownModel aligns such a column to the
// left.
ColumnInfo textColumn(const QString& name) {
    ColumnInfo info;
    info.name = name;
    info.type = ColumnType::Text;
    return info;
}

// The source's columns and rows, ready for calculated columns behind them.
ResultTable copyWith(const ResultTable& source, const QList<ColumnInfo>& extra) {
    // The extra columns go last, so the source columns keep their indexes and the first extra one
    // has the index source.columnCount().
    ResultTable table(source.columns() + extra);
    for (int row = 0; row < source.rowCount(); ++row) {
        // The row has to exist before its cells are set: setValue is given a column but no row.
        table.appendRow();
        for (int column = 0; column < source.columnCount(); ++column) {
            table.setValue(column, source.value(row, column));
        }
    }
    return table;
}

} // namespace

ProfileBreakdown LoadProfileBreakdown(platform::fb::Database& database, const QVariant& repn,
                                      int mtlPaySplit, int payMode) {
    ResultTable source;
    // Only the query is inside the try block, so an error in the calculations below would keep its
    // own text.
    try {
        platform::fb::Query ProfileSQL(database, QString::fromUtf8(breakdownsql::ProfileSQL));
        ProfileSQL.setMacro(QStringLiteral("oplat"),
                            BreakdownOplatMacro(QStringLiteral("mtl"), mtlPaySplit, payMode));
        ProfileSQL.setParam(QStringLiteral("p_Repn"), repn);
        source = ProfileSQL.open();
    } catch (const std::exception&) {
        throw std::runtime_error("Ошибка открытия реестра по профилям");
    }

    ProfileBreakdown result;
    // Index of the first calculated column. The offsets base to base + 3 below follow the order of
    // the list given to copyWith, so both must change together.
    const int base = source.columnCount();
    result.rows = copyWith(source, {numberColumn(QStringLiteral("COST2"), 2),
                                    numberColumn(QStringLiteral("KDCNT"), 0),
                                    numberColumn(QStringLiteral("COST2CNT"), 2),
                                    numberColumn(QStringLiteral("COST2KD"), 2)});
    ResultTable& rows = result.rows;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const double cost = rows.number(row, QStringLiteral("COST"));
        const double cnt = rows.number(row, QStringLiteral("CNT"));
        const double kd = rows.number(row, QStringLiteral("KD"));
        rows.setValueAt(row, base, RoundHalfEven(cost, 2));
        rows.setValueAt(row, base + 1, KdPerPatient(kd, cnt));
        rows.setValueAt(row, base + 2, CostPerPatient(cost, cnt));
        rows.setValueAt(row, base + 3, CostPerBedDay(cost, kd));
        // The total adds the unrounded cost, not COST2, so rounding in single rows does not build
        // up in it.
        result.totals.cost += cost;
        result.totals.cnt += rows.integer(row, QStringLiteral("CNT"));
        result.totals.kd += rows.integer(row, QStringLiteral("KD"));
        result.totals.kdoms += rows.integer(row, QStringLiteral("KDOMS"));
    }
    return result;
}

CompanyBreakdown LoadCompanyBreakdown(platform::fb::Database& database, const QVariant& repn,
                                      int mtlPaySplit, int payMode) {
    // Both queries call MTL "m", so one condition serves them and the totals cover the same sheets
    // as the rows.
    const QString macro = BreakdownOplatMacro(QStringLiteral("m"), mtlPaySplit, payMode);
    CompanyBreakdown result;
    ResultTable source;
    try {
        platform::fb::Query CompanySQL(database, QString::fromUtf8(breakdownsql::CompanySQL));
        CompanySQL.setMacro(QStringLiteral("oplat"), macro);
        CompanySQL.setParam(QStringLiteral("p_REPN"), repn);
        // This query is read only for its sums. They must be complete before the rows are
        // calculated, because every share is divided by totals.cases.
        const ResultTable header = CompanySQL.open();
        for (int row = 0; row < header.rowCount(); ++row) {
            result.totals.cost += header.number(row, QStringLiteral("COST"));
            // KDMTL is the sum of KDOMS, so this total corresponds to kdoms of the profile
            // breakdown, not to its kd.
            result.totals.kd += header.integer(row, QStringLiteral("KDMTL"));
            // COUNT is the name Firebird gives to the query's count(distinct s.id_ill), which has
            // no alias: cases are counted, not sheets.
            result.totals.cases += header.integer(row, QStringLiteral("COUNT"));
        }
        platform::fb::Query CompSQL(database, QString::fromUtf8(breakdownsql::CompSQL));
        CompSQL.setMacro(QStringLiteral("oplat"), macro);
        CompSQL.setParam(QStringLiteral("p_REPN"), repn);
        source = CompSQL.open();
    } catch (const std::exception&) {
        throw std::runtime_error("Ошибка открытия реестра по компаниям");
    }

    const int base = source.columnCount();
    result.rows = copyWith(source, {textColumn(QStringLiteral("PCNT"))});
    for (int row = 0; row < result.rows.rowCount(); ++row) {
        // An insurer with 1 case of 8 gets "12.50". With no cases there are no rows either, or
        // PercentText returns "0.00".
        result.rows.setValueAt(row, base,
                               PercentText(result.rows.number(row, QStringLiteral("COUNT")),
                                           static_cast<double>(result.totals.cases)));
    }
    return result;
}

// ---- Workbooks ---------------------------------------------------------------------

namespace {

constexpr int kProfileFirstRow = 11;
// Rows 1 to 3 hold the title and row 4 the column titles.
constexpr int kCompanyFirstRow = 5;

} // namespace

int WriteProfileSheet(platform::sheet::Workbook& book, const BreakdownHeader& header,
                      const ResultTable& rows) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    sheet.cell(4, 2).setValue(header.lpu);
    sheet.cell(5, 2).setValue(header.careType);
    sheet.cell(6, 2).setValue(header.month);
    sheet.cell(7, 2).setValue(header.origin);

    // The order here is the order of the sheet's columns 1 to 12. The total formulas and money
    // formats below go by these positions, so moving a field means adjusting them as well.
    static const char* const fields[] = {"NAME",  "CNT",   "KD",    "KDOMS", "COST2",    "TER_PR",
                                         "FFOMS", "ZIZAD", "TRAIN", "KDCNT", "COST2CNT", "COST2KD"};
    const int count = rows.rowCount();
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < 12; ++column) {
            const QString field = QString::fromLatin1(fields[column]);
            const platform::sheet::Range cell = sheet.cell(kProfileFirstRow + row, column + 1);
            if (column == 0) {
                cell.setText(rows.text(row, field));
            } else if (field == u"FFOMS" || field == u"ZIZAD" || field == u"TRAIN") {
                // Modernisation money is only shown where there is some.
                if (rows.number(row, field) > 0) {
                    // Otherwise the cell is left untouched, and SUM in the total row passes over
                    // an empty cell.
                    cell.setNumber(rows.number(row, field));
                }
            } else {
                cell.setNumber(rows.number(row, field));
            }
        }
    }

    // The row right below the list: 3 profiles fill rows 11 to 13 and the total stands in row 14.
    // Without profiles it is row 11 itself.
    const int total = kProfileFirstRow + count;
    sheet.cell(total, 1).setValue(QStringLiteral("Итого:"));
    // Formulas over no rows would point at the total row itself.
    if (count > 0) {
        // Relative addresses let one text serve every column: with 3 rows it is (R[-3]C:R[-1]C),
        // which from row 14 means rows 11 to 13 of the same column.
        const QString span = QStringLiteral("(R[-%1]C:R[-1]C)").arg(count);
        sheet.range(total, 2, total, 9).setFormulaR1C1(QStringLiteral("=SUM") + span);
        // The per-patient and per-bed-day columns cannot be added up, so they are averaged. Each
        // profile counts once, whatever its number of patients.
        sheet.range(total, 10, total, 12).setFormulaR1C1(QStringLiteral("=AVERAGE") + span);
    }
    // Money shows as money even where every sum is whole or there is none,
    // as the modernisation columns often are.
    for (const auto& [first, last] : {std::pair{5, 9}, std::pair{11, 12}}) {
        // Column 10 lies between the two spans because KDCNT is a whole number of days, not money.
        // The range includes the total row, so the formulas get the format too.
        sheet.range(kProfileFirstRow, first, total, last)
            .setNumberFormat(QStringLiteral("#,##0.00"));
    }
    core::SelectCellsBold(book, total, 1, total, 12, true);
    core::FrameCells(book, kProfileFirstRow, 1, total, 12);
    return total;
}

int WriteCompanySheet(platform::sheet::Workbook& book, const QString& caption,
                      const BreakdownHeader& header, int workYear, const ResultTable& rows) {
    platform::sheet::Worksheet& sheet = book.activeSheet();
    sheet.cell(1, 1).setValue(caption + QStringLiteral(" ") + header.lpu);
    // The year comes separately because BreakdownHeader holds only the month.
    sheet.cell(2, 1).setValue(QStringLiteral("за ") + header.month + QStringLiteral(" ") +
                              QString::number(workYear) + QStringLiteral(" года."));
    sheet.cell(3, 1).setValue(QStringLiteral("тип стационара: ") + header.careType);

    const QStringList titles{QStringLiteral("№"),       QStringLiteral("Наименование компании"),
                             QStringLiteral("Больных"), QStringLiteral("%"),
                             QStringLiteral("К-д"),     QStringLiteral("Стоимость, руб")};
    for (int column = 0; column < titles.size(); ++column) {
        sheet.cell(4, column + 1).setText(titles[column]);
    }

    const int count = rows.rowCount();
    for (int row = 0; row < count; ++row) {
        const int line = kCompanyFirstRow + row;
        sheet.cell(line, 1).setNumber(row + 1);
        sheet.cell(line, 2).setText(rows.text(row, QStringLiteral("COMP_NAME")));
        sheet.cell(line, 3).setNumber(rows.number(row, QStringLiteral("COUNT")));
        const platform::sheet::Range share = sheet.cell(line, 4);
        share.setValue(rows.text(row, QStringLiteral("PCNT")));
        share.setNumberFormat(QStringLiteral("0.00"));
        sheet.cell(line, 5).setNumber(rows.number(row, QStringLiteral("KDMTL")));
        sheet.cell(line, 6).setNumber(rows.number(row, QStringLiteral("COST")));
    }

    const int total = kCompanyFirstRow + count;
    // With 3 insurers the rows are 5 to 7, so last is 7 and total is 8, and column C gets
    // "=SUM(C5:C7)". With none, last would be the title row 4.
    const int last = total - 1;
    // Formulas over no rows would point at the total row itself.
    if (count > 0) {
        for (const char* column : {"C", "D", "E", "F"}) {
            const QString letter = QString::fromLatin1(column);
            sheet.range(letter + QString::number(total))
                .setFormula(
                    QStringLiteral("=SUM(%1%2:%1%3)").arg(letter).arg(kCompanyFirstRow).arg(last));
        }
        sheet.cell(total, 4).setNumberFormat(QStringLiteral("0.00"));
    }

    const platform::sheet::Range title = sheet.range(QStringLiteral("A1:F3"));
    // Merged across, row by row: each of the three title lines keeps its own text.
    title.merge(true);
    title.setHorizontalAlignment(platform::sheet::HAlign::Center);
    title.setBold(true);
    sheet.range(total, 1, total, 2).merge();
    sheet.cell(total, 1).setValue(QStringLiteral("Всего:"));
    sheet.range(QStringLiteral("A4:F4")).setHorizontalAlignment(platform::sheet::HAlign::Center);
    // Fitted only now, when all texts are in the cells, so that the widths take them into account.
    sheet.autoFitColumns(1, 6);
    core::FrameActiveRange(book, QStringLiteral("A4"),
                           QStringLiteral("F") + QString::number(total));
    sheet.range(kCompanyFirstRow, 3, total, 6)
        .setHorizontalAlignment(platform::sheet::HAlign::Center);
    return total;
}

// ---- Grid model --------------------------------------------------------------------

BreakdownModel::BreakdownModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
    // Until setTable is called no column has a source, and data() returns nothing for it. The list
    // keeps the length of columns_ from here on, which setTable and data() rely on.
    for (int i = 0; i < columns_.size(); ++i) {
        sourceColumns_ << -1;
    }
}

void BreakdownModel::setTable(ResultTable table) {
    // The table and the column map change together inside the reset, so a view never sees new rows
    // through old column numbers.
    beginResetModel();
    table_ = std::move(table);
    for (int i = 0; i < columns_.size(); ++i) {
        sourceColumns_[i] = table_.columnIndex(columns_[i].field);
    }
    endResetModel();
}

int BreakdownModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i) {
        // Case is ignored, so a field may be written differently from the column title list. The
        // first match wins.
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int BreakdownModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell of this flat table, and cells have no children.
    return parent.isValid() ? 0 : table_.rowCount();
}

int BreakdownModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant BreakdownModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size()) {
        return {};
    }
    const int source = sourceColumns_[index.column()];
    // A field the table lacks leaves its column empty under its title instead of failing.
    if (source < 0) {
        return {};
    }
    const ColumnType type = table_.column(source).type;
    const bool numeric = type == ColumnType::Integer || type == ColumnType::Number;
    switch (role) {
    case Qt::DisplayRole:
        // Checked before the number formats, so a missing sum shows as an empty cell and not as an
        // amount.
        if (table_.isNull(index.row(), source)) {
            return QString();
        }
        if (columns_[index.column()].money) {
            return platform::widgets::moneyText(table_.number(index.row(), source));
        }
        if (type == ColumnType::Number) {
            // Fifteen significant digits hide the noise of binary fractions, and 'g' drops
            // trailing zeros: 0.1 + 0.2 shows as 0.3, and 12.50 as 12.5.
            return QString::number(table_.number(index.row(), source), 'g', 15);
        }
        return table_.text(index.row(), source);
    case Qt::EditRole:
        // The raw value, without the rounding and formatting of the displayed text.
        return table_.value(index.row(), source);
    case Qt::TextAlignmentRole:
        // The combined flags are a QFlags type, which needs fromValue to go into a QVariant.
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant BreakdownModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size()) {
            return {};
        }
        QString title = columns_[section].title;
        // "|" parts a title from its subtitle; "Боль- ных" is one word
        // broken over two lines of the title.
        static const QRegularExpression brokenWord(QStringLiteral("(\\w)- (\\w)"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        // "Койко-дней|Факт" becomes two lines, and its hyphen stays as it is because no space
        // follows. "Боль- ных" becomes "Боль-" above "ных". Without the Unicode option \w would
        // not match Cyrillic letters, and such words would stay unbroken.
        return title.replace(QLatin1Char('|'), QLatin1Char('\n'))
            .replace(brokenWord, QStringLiteral("\\1-\n\\2"));
    }
    // Row headers number the rows from 1.
    return section + 1;
}

} // namespace reg
