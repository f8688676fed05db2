/*
 * Rounds a double on its decimal text instead of by arithmetic: the value is printed, the text is
 * cut after the kept decimals, and the part cut off decides whether a one is carried into the kept
 * digits. Those digits are then parsed back into a double.
 */
#include "core/data/DecimalRounding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace core {

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) {
        return value;
    }
    // 400 characters hold any double in fixed form: the largest has 309 digits, and the smallest
    // need fewer than 330 characters.
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t point = text.find('.');
    const auto kept = static_cast<std::size_t>(decimals);
    // Text without a point is a whole number; testing that first keeps the subtraction from
    // running on npos.
    if (written.ec != std::errc() || point == std::string_view::npos ||
        text.size() - point - 1 <= kept) {
        return value + 0.0; // already that many decimals
    }
    const bool negative = text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    std::string digits(text.substr(first, point - first));
    digits += text.substr(point + 1, kept);
    // Never empty, since the return above took every text with no further decimals, so front() is
    // valid.
    const std::string_view rest = text.substr(point + 1 + kept);
    const bool aboveHalf =
        rest.front() > '5' ||
        (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
    const bool half = rest.front() == '5' && !aboveHalf;
    // Rounding 4.475 to 2 gives digits "447" and rest "5": an exact half after an odd 7, so 4.48.
    // With 4.465 the 6 is even and stays.
    if (aboveHalf || (half && (digits.back() - '0') % 2 == 1)) {
        // Carry the one through the digits: "0999" becomes "1000".
        std::size_t digit = digits.size();
        while (digit > 0 && digits[digit - 1] == '9') {
            digits[--digit] = '0';
        }
        // All digits were nines: 9.99 to one decimal goes from "99" through "00" to "100", and
        // splitting from the right gives 10.0.
        if (digit == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[digit - 1];
        }
    }
    // The rounded decimal reads back as the double nearest to it.
    std::string decimal = (negative ? "-" : "") + digits.substr(0, digits.size() - kept);
    if (kept > 0) {
        decimal += '.' + digits.substr(digits.size() - kept);
    }
    double rounded = 0;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), rounded);
    // "-0.00" parses as -0; adding 0.0 makes it plain zero.
    return rounded + 0.0;
}

} // namespace core
