/*
 * Converts typed text, doubles and date serial numbers into each other, and error texts into codes
 * and back. parseTyped tries the number pattern first and the date pattern second, taking a date's
 * number from serialOf; dateTimeOf is the way back. significant() is the rounding step that
 * shown() applies before and after scaling.
 */
#include "platform/sheet/ValueText.h"

#include "platform/sheet/Cell.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>

namespace platform::sheet {

namespace {
// The position is the code, "#REF!" being 3, so the order must not change. Unknown codes and texts
// both fall back to 2, "#VALUE!".
const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
}

const char* errorText(std::uint32_t code) {
    return code < std::size(kErrors) ? kErrors[code] : kErrors[2];
}

std::uint32_t errorCode(const char* text) {
    for (std::uint32_t i = 0; i < std::size(kErrors); ++i) {
        if (std::strcmp(kErrors[i], text) == 0) {
            return i;
        }
    }
    return 2;
}

namespace value {
namespace {

// Day 0. It makes 1 March 1900 day 61, as in the spreadsheet, which counts a 29 February 1900 that
// never was.
const QDate& epoch() {
    static const QDate day(1899, 12, 30);
    return day;
}

} // namespace

Typed parseTyped(const QString& text) {
    // All parts are optional, so blank text or a lone sign matches too; the test for digits below
    // leaves those as text.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?(?:[eE]([+-]?\\d{1,3}))?\\s*$"));
    static const QRegularExpression date(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    Typed typed;
    if (const auto m = number.match(text); m.hasMatch()) {
        const QString whole = m.captured(2);
        const QString fraction = m.captured(3);
        QString digits = whole + fraction;
        // Leading zeros do not count towards the 15 digits: "0.001" has one.
        while (digits.startsWith(u'0')) {
            digits.remove(0, 1);
        }
        if (!whole.isEmpty() || !fraction.isEmpty()) {
            if (digits.size() > 15) {
                return typed; // would lose digits: kept as the text it is
            }
            QString canonical = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
            if (!fraction.isEmpty()) {
                canonical += u'.' + fraction;
            }
            if (!m.captured(4).isEmpty()) {
                canonical += u'e' + m.captured(4);
            }
            bool ok = false;
            const double v = canonical.toDouble(&ok);
            // A number beyond the range of a double, such as "1e999", stays text.
            if (ok && std::isfinite(v)) {
                typed.kind = Typed::Kind::Number;
                typed.number = v;
            }
        }
        return typed;
    }
    if (const auto m = date.match(text); m.hasMatch()) {
        const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (!day.isValid()) {
            return typed;
        }
        if (m.captured(4).isEmpty()) {
            typed.kind = Typed::Kind::Date;
            typed.number = serialOf(day);
            return typed;
        }
        // Missing seconds read as 0. An hour of 25 matches the pattern but is no valid time, so
        // the text stays text.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (time.isValid()) {
            typed.kind = Typed::Kind::DateTime;
            typed.number = serialOf(QDateTime(day, time));
        }
    }
    return typed;
}

double serialOf(const QDate& date) {
    return static_cast<double>(epoch().daysTo(date));
}

double serialOf(const QDateTime& dateTime) {
    return serialOf(dateTime.date()) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// floor() also suits negative serials: -0.25 is day -1 at 18:00. A fraction rounded up to 24 hours
// is carried into the next day by addMSecs.
QDateTime dateTimeOf(double serial) {
    const double days = std::floor(serial);
    const auto msecs = static_cast<int>(std::llround((serial - days) * 86400000.0));
    return QDateTime(epoch().addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(msecs);
}

double significant(double number) {
    if (!std::isfinite(number) || number == 0) {
        return number;
    }
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific, 14);
    double result = number;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

double shown(double number, int decimals) {
    if (!std::isfinite(number)) {
        return number;
    }
    const double scale = std::pow(10.0, decimals);
    // 1.005 * 100 is 100.49999999999999 in binary and would round down; cut to 15 digits it is
    // 100.5, which gives 101 and so 1.01.
    const double scaled = significant(significant(number) * scale);
    if (std::fabs(scaled) >= 1e15) {
        return significant(number); // nothing left to round
    }
    return significant(std::round(scaled) / scale);
}

QString numberText(double number) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    return text.replace(u'e', u'E');
}

} // namespace value
} // namespace platform::sheet
