#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Figures as every window shows them, in the form the program's Russian
// users read since the analyses set it: money and other reals with their
// digits grouped by thousands (a no-break space) and a point before the
// decimals, "1 385 261.87"; counts as whole numbers in plain digits, as the
// codes beside them are written.
namespace platform::widgets {

QString moneyText(double value);
QString realText(double value, int decimals);
QString countText(qint64 value);

// What a user typed into a number field: a comma or a point before the
// decimals, spaces between the groups. Nothing when it is no number.
std::optional<double> typedNumber(const QString& text);

} // namespace platform::widgets
