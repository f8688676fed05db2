/*
 * Tests whether a diagnosis code is covered by a comma-separated list of codes and ranges.
 * MkbListMatch first evens out the code and the list, then hands the items one by one to
 * itemCovers and stops at the first that covers. itemCovers tells the shape of an item by its
 * length and the places of its dots and dashes, and small helpers compare the code with the
 * category or range found there. Nothing is kept between calls, and an item of unknown shape gives
 * false rather than an error.
 */
#include "workbooks/ksgsum/KsgSummary.h"

#include <optional>

namespace workbooks {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The number of two digit characters at `at` (from 0); nothing when they
// are no digits, so that a malformed range covers nothing.
std::optional<int> twoDigits(const QString& text, qsizetype at) {
    if (at + 1 >= text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) {
        return std::nullopt;
    }
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// "A00", "A00.1" or "A00.12": the category `category` itself or one of its
// sub-codes of one or two digits.
bool categoryWithSubCodes(const QString& code, QStringView category) {
    if (!code.startsWith(category) || category.size() != 3) {
        return false;
    }
    if (code.size() == 3) {
        return true;
    }
    if (code[3] != u'.') {
        return false;
    }
    if (code.size() == 5) {
        return isDigit(code[4]);
    }
    return code.size() == 6 && isDigit(code[4]) && isDigit(code[5]);
}

// Every category letter + number from `from` to `to` with its sub-codes.
bool categoryRange(const QString& code, QChar letter, std::optional<int> from,
                   std::optional<int> to) {
    // A reversed range covers nothing; itemCovers relies on this when it raises `from` by one.
    if (!from || !to || *to < *from || code.size() < 3 || code[0] != letter) {
        return false;
    }
    const std::optional<int> number = twoDigits(code, 1);
    if (!number || *number < *from || *number > *to) {
        return false;
    }
    // The number is in range, so the code's own first three characters serve as the category and
    // just the sub-code is left to check. For "A00-A09", "A05.1" passes with 5 while "A05.x"
    // fails.
    return categoryWithSubCodes(code, QStringView(code).left(3));
}

// The item followed by exactly one digit.
bool followedByDigit(const QString& code, QStringView item) {
    return code.size() == item.size() + 1 && code.startsWith(item) && isDigit(code.back());
}

// The shapes exclude one another by length or by the separator at the fourth place, so at most one
// branch below applies to an item.
bool itemCovers(const QString& code, const QString& item) {
    const qsizetype n = item.size();
    if (n < 3) {
        return false;
    }
    const QStringView v(item);
    auto at = [&item, n](qsizetype position) { // positions from 1
        return position <= n ? item[position - 1] : QChar();
    };
    const QChar letter = item[0];
    bool covered = false;
    if (n == 3) {
        covered = covered || categoryWithSubCodes(code, v);
    }
    // "A00." covers the bare "A00" but none of its sub-codes.
    if (n == 4 && at(4) == u'.') {
        covered = covered || code == item || code == v.left(3);
    }
    // "A00.1" takes itself and finer codes such as "A00.12", but not the bare "A00".
    if (n == 5 && at(4) == u'.') {
        covered = covered || code == item || followedByDigit(code, v);
    }
    if ((n == 6 || n == 7) && at(4) == u'.') {
        covered = covered || code == item;
    }
    if (n == 7 && at(4) == u'-' && at(5) == letter) {
        covered = covered || categoryRange(code, letter, twoDigits(item, 1), twoDigits(item, 5));
    }
    if (n == 9 && at(4) == u'.' && at(6) == u'-') {
        // The first category is cut by its sub-code and has its own tests, so the range of whole
        // categories starts one later: "A00.1-A05" runs from A01 to A05. An unreadable number
        // stays empty and makes the range cover nothing.
        const std::optional<int> from = twoDigits(item, 1);
        covered =
            covered || code == v.left(5) || code == v.mid(6, 3) ||
            followedByDigit(code, v.left(4)) ||
            categoryRange(code, letter, from ? std::optional(*from + 1) : from, twoDigits(item, 7));
    }
    if (n == 9 && at(4) == u'-' && at(8) == u'.') {
        const std::optional<int> from = twoDigits(item, 1);
        covered =
            covered || categoryWithSubCodes(code, v.left(3)) || code == v.mid(4, 5) ||
            (followedByDigit(code, v.mid(4, 5)) && isDigit(at(9)) && code.back() <= at(9)) ||
            categoryRange(code, letter, from ? std::optional(*from + 1) : from, twoDigits(item, 5));
    }
    if (n == 11 && at(4) == u'.' && at(10) == u'.' && at(6) == u'-') {
        if (v.left(3) == v.mid(6, 3)) {
            // A00.1-A00.5: the sub-codes of one category between two digits.
            const bool inSpan = (code.size() == 5 || code.size() == 6) &&
                                code.startsWith(v.left(4)) && isDigit(code[4]) && isDigit(at(5)) &&
                                isDigit(at(11)) && code[4] >= at(5) && code[4] <= at(11) &&
                                (code.size() == 5 || isDigit(code[5]));
            covered = covered || inSpan;
        }
        // For one category, as in "A00.1-A00.5", the range runs from 1 to 0 and adds nothing to
        // the span above.
        const std::optional<int> from = twoDigits(item, 1);
        covered =
            covered || code == v.left(5) || code == v.mid(6, 3) ||
            followedByDigit(code, v.left(5)) ||
            categoryRange(code, letter, from ? std::optional(*from + 1) : from, twoDigits(item, 7));
    }
    if (n == 13 && at(4) == u'.' && at(11) == u'.' && at(7) == u'-' && v.left(3) == v.mid(7, 3)) {
        // A00.10-A00.15: two-digit sub-codes, the ones below 10 also with one.
        const std::optional<int> from = twoDigits(item, 4);
        const std::optional<int> to = twoDigits(item, 11);
        // "A00.05-A00.15" reads as 5 to 15: "A00.7" counts as 7 and "A00.12" as 12, while the bare
        // "A00" is not covered.
        if (from && to && code.startsWith(v.left(4))) {
            std::optional<int> number;
            if (code.size() == 6) {
                number = twoDigits(code, 4);
            } else if (code.size() == 5 && isDigit(code[4])) {
                number = code[4].unicode() - u'0';
            }
            covered = covered || (number && *number >= *from && *number <= *to);
        }
    }
    return covered;
}

} // namespace

bool MkbListMatch(const QString& code, const QString& list) {
    QString wanted = code;
    // Six characters are the longest code the sub-code tests know, so a seventh is dropped, unless
    // the code is the whole list and can match as it stands.
    if (wanted.size() == 7 && wanted != list) {
        wanted.truncate(6);
    }
    // The ICD-10 dagger and asterisk marks would upset the length tests: "A17.0+" becomes "A17.0".
    // They are taken from the code alone, not from the items.
    wanted.remove(u'*');
    wanted.remove(u'+');

    QString items = list.trimmed();
    // "F10.0-F19.9" reads "F10-F19.9".
    if (items.startsWith(u'F') && items.contains(u'-') && items.mid(3, 2) == QLatin1String(".0")) {
        items.remove(3, 2);
    }
    qsizetype start = 0;
    while (start < items.size()) {
        const qsizetype comma = items.indexOf(u',', start);
        if (comma < 0 && QStringView(items).mid(start).trimmed().isEmpty()) {
            break;
        }
        const qsizetype end = comma < 0 ? items.size() : comma;
        // An empty item between two commas is shorter than three characters, covers nothing and is
        // passed over.
        if (itemCovers(wanted, items.mid(start, end - start))) {
            return true;
        }
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    return false;
}

} // namespace workbooks
