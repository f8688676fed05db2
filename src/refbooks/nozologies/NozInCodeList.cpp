#include "refbooks/nozologies/NozInCodeList.h"

#include <QStringList>

namespace refbooks {

NozListError::NozListError(QString text)
    : std::runtime_error(text.toStdString()), text_(std::move(text)) {}

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text) {
    for (QChar c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return !text.isEmpty();
}

// A code of the shape X00, X00., X00.1 or X00.12 with only the letter left
// unchecked; anything else is not a code a list can name.
bool isCodeShape(const QString& code) {
    if (code.size() < 3 || code.size() > 6 || !allDigits(QStringView(code).mid(1, 2))) {
        return false;
    }
    if (code.size() == 3) {
        return true;
    }
    return code.at(3) == QLatin1Char('.') &&
           (code.size() == 4 || allDigits(QStringView(code).mid(4)));
}

// A base's subcodes: the base itself and the base followed by one or two
// more digits (after the dot for a three-character base).
bool isSubcode(const QString& code, const QString& base) {
    if (code == base) {
        return true;
    }
    if (base.size() == 3) {
        return code.size() >= 5 && code.size() <= 6 && code.startsWith(base + QLatin1Char('.')) &&
               allDigits(QStringView(code).mid(4));
    }
    // X00.1: the one further digit.
    return base.size() == 5 && code.size() == 6 && code.startsWith(base) && isDigit(code.at(5));
}

// The code without its dot, so that the plain text order is the order of
// the classification: a code sorts after its parent and before the next one.
QString orderKey(const QString& code) {
    QString key = code;
    key.remove(QLatin1Char('.'));
    return key;
}

// A bound of a range: X00, X00.1 or X00.12.
bool isBoundShape(const QString& bound) {
    return bound.size() == 3 ||
           ((bound.size() == 5 || bound.size() == 6) && bound.at(3) == QLatin1Char('.'));
}

void requireBoundDigits(const QString& bound, const QString& item) {
    const bool digits = allDigits(QStringView(bound).mid(1, 2)) &&
                        (bound.size() == 3 || allDigits(QStringView(bound).mid(4)));
    if (!digits) {
        throw NozListError(
            QStringLiteral("В списке нозологий МЭСа диапазон \"%1\" содержит не цифру там, где "
                           "должен быть номер")
                .arg(item));
    }
}

bool rangeCovers(const QString& code, const QString& item, int dash) {
    const QString low = item.left(dash);
    const QString high = item.mid(dash + 1);
    if (!isBoundShape(low) || !isBoundShape(high)) {
        return false;
    }
    requireBoundDigits(low, item);
    requireBoundDigits(high, item);
    if (low.at(0) != high.at(0) || code.at(0) != low.at(0)) {
        return false;
    }
    const QString key = orderKey(code);
    const QString lowKey = orderKey(low);
    const QString highKey = orderKey(high);
    return key >= lowKey && (key <= highKey || key.startsWith(highKey));
}

bool itemCovers(const QString& code, const QString& item) {
    const int dash = item.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        return rangeCovers(code, item, dash);
    }
    switch (item.size()) {
    case 3:
        return isSubcode(code, item);
    case 4:
        // "X00." names the heading itself, written either way.
        return item.at(3) == QLatin1Char('.') && (code == item || code == item.left(3));
    case 5:
        return item.at(3) == QLatin1Char('.') && isSubcode(code, item);
    case 6:
        return item.at(3) == QLatin1Char('.') && code == item;
    default:
        return false;
    }
}

} // namespace

QString ReplaceAll(const QString& text, const QString& from, const QString& to) {
    if (from.isEmpty()) {
        return text;
    }
    QString result = text;
    return result.replace(from, to);
}

bool NozInCodeList(const QString& code, const QString& list) {
    QString subject = code;
    if (subject.size() == 7 && subject != list) {
        subject.truncate(6);
    }
    subject = ReplaceAll(ReplaceAll(subject, QStringLiteral("*"), {}), QStringLiteral("+"), {});
    if (!isCodeShape(subject)) {
        return false;
    }
    bool covered = false;
    for (const QString& piece : list.split(QLatin1Char(','))) {
        const QString item = piece.trimmed();
        // Every item is examined, so that a malformed range further on is
        // reported even when an earlier item already matched.
        if (!item.isEmpty() && itemCovers(subject, item)) {
            covered = true;
        }
    }
    return covered;
}

} // namespace refbooks
