#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// How texts turn into cell values and back.
namespace platform::sheet::value {

// What a text typed into a cell becomes: a number ("12", "-3.5", "1,25",
// "1e3") or a date ("31.12.2024", optionally with "hh:mm[:ss]"); anything
// else stays text. Digit strings too long to be held exactly stay text.
struct Typed {
    enum class Kind { Text, Number, Date, DateTime };
    Kind kind = Kind::Text;
    double number = 0; // the number, or the date as a serial number
};
Typed parseTyped(const QString& text);

// Serial numbers of the 1900 date system, as the file stores dates.
double serialOf(const QDate& date);
double serialOf(const QDateTime& dateTime);
QDateTime dateTimeOf(double serial);

// The number as the spreadsheet keeps it: 15 significant digits, so that
// the binary noise of a computation (149105785.70000002) goes.
double significant(double number);
// The number as a cell showing `decimals` decimals prints it, rounded the
// way the spreadsheet shows it (halves away from zero on the figure of 15
// digits): 2.675 with two decimals is 2.68.
double shown(double number, int decimals);

// Shortest text that reads back as the same number, with "." as the
// decimal point ("12.5", "3", "1E+20").
QString numberText(double number);

} // namespace platform::sheet::value
