#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// Columns of a book that a rule does not hold for, with the reason: codes
// written as texts beside figures (a profile code heading a column of
// counts), or figures whose format shows their significant digits as they
// are (shares of three digits: 33.3, 0.125).
struct ExceptedColumn {
    enum class Rule { Codes, VaryingDecimals };
    Rule rule = Rule::Codes;
    QString book;   // the file's name without its folder and suffix
    QString sheet;  // the sheet's name
    QString column; // "C"; empty for every column of the sheet
    QString reason;
};

// The faults of a written workbook (.xlsx) that keep a reader from taking its
// cells as data, read from the file as a plain reader would (the stored values
// and formats, nothing recalculated), in plain words, one per sheet, column
// and kind of fault; empty when the book is sound:
// - a text whose whole content is a date ("18.08.1953");
// - a text whose whole content is a number in a column that holds numbers
//   (dates aside), unless the column is excepted for codes;
// - a number under a head that names its column as codes ("Код ЛПУ"):
//   codes are texts;
// - a number under a head in roubles ("сумма, руб.", not thousands) not
//   shown as money, "#,##0.00"; a head merged across columns heads each of
//   them, through the sub-heads right under it that name no measure of
//   their own ("План Р" over "взр.", not "% вып.");
// - a number shown with a varying count of decimals ("#,##0.##": money
//   printed as "40,386,000."), unless the column is excepted;
// - a number stored with more decimals than its format shows, or with
//   binary noise beyond 15 significant digits (149105785.70000002);
// - a formula without a stored result, or whose stored result differs from
//   what the workbook layer computes for it.
// Texts the template (`templatePath`, when given) holds in the same cell are
// the template's own and not judged.
QStringList bookDataFaults(const QString& xlsxPath, const QString& templatePath = {},
                           const std::vector<ExceptedColumn>& excepted = {});

} // namespace testsupport
