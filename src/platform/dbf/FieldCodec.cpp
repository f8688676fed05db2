/*
 * Converts single field values between the stored bytes of a record and QVariant, with a decoding
 * and an encoding helper for each of text, number, date and logical. decodeField() and
 * encodeField() pick the helper by field type, and the helpers share no state, so calls may come
 * in any order. When writing, a helper finishes its value or throws FieldValueError before
 * encodeField() touches the buffer, so a refused value leaves the caller's bytes as they were. "No
 * value" is settled by isNullValue() before a type is looked at; when reading, each decoder
 * recognises its own blanks.
 */
#include "platform/dbf/FieldCodec.h"

#include "platform/text/VariantKind.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstring>

namespace platform::dbf {
namespace {

bool isBlankByte(char c) {
    return c == ' ' || c == '\0';
}

// The result is a view into the caller's bytes, valid only as long as they are. Input of nothing
// but blanks gives an empty view, which the decoders take as "no value".
QByteArrayView trimmed(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlankByte(bytes[begin])) {
        ++begin;
    }
    while (end > begin && isBlankByte(bytes[end - 1])) {
        --end;
    }
    return bytes.sliced(begin, end - begin);
}

// The stored bytes as the user can read them in a message: printable ASCII
// as it is, anything else as \xNN (such bytes only stand in number, date and
// logical fields of a damaged or foreign file).
std::string quoted(QByteArrayView bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        // Bytes from 0x80 up would be negative in a signed char; as unsigned, 0xE0 comes out as
        // \xe0.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')).toStdString();
        }
    }
    return text + '"';
}

std::string quoted(const QVariant& value) {
    return "\"" + value.toString().toStdString() + "\"";
}

// Only the end is trimmed: leading blanks belong to the text, while trailing ones are the padding
// encodeField() adds.
QVariant decodeText(QByteArrayView stored, text::CodePage page) {
    qsizetype end = stored.size();
    while (end > 0 && isBlankByte(stored[end - 1])) {
        --end;
    }
    return text::decode(page, stored.data(), end);
}

// A sign alone, or no text at all, is not a number, so at least one digit must follow.
bool isWholeNumber(QByteArrayView text) {
    qsizetype i = (text.startsWith('-') || text.startsWith('+')) ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

QVariant decodeNumber(const DbfField& field, QByteArrayView stored) {
    const QByteArrayView text = trimmed(stored);
    if (text.isEmpty()) {
        return {};
    }
    bool ok = false;
    // Whole numbers skip double so that long ones keep all their digits. A number too big for
    // qint64 leaves ok false and falls through to double, as does "12.5" found in a field declared
    // without decimals.
    if (field.decimals == 0 && isWholeNumber(text)) {
        const qlonglong whole = text.toLongLong(&ok);
        if (ok) {
            return QVariant::fromValue<qint64>(whole);
        }
    }
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        throw FieldValueError("ожидалось число, а записано " + quoted(stored));
    }
    return value;
}

QVariant decodeDate(QByteArrayView stored) {
    const QByteArrayView text = trimmed(stored);
    // Eight zeros count as an empty date just as blanks do.
    if (text.isEmpty() || text == "00000000") {
        return {};
    }
    // The digits are checked first because toInt() would also take a sign or spaces. QDate then
    // refuses impossible days: "20230230" is all digits but still throws.
    bool digits = text.size() == 8;
    for (qsizetype i = 0; digits && i < 8; ++i) {
        digits = text[i] >= '0' && text[i] <= '9';
    }
    const QDate date =
        digits ? QDate(text.first(4).toInt(), text.sliced(4, 2).toInt(), text.sliced(6, 2).toInt())
               : QDate();
    if (!date.isValid()) {
        throw FieldValueError("ожидалась дата (ГГГГММДД), а записано " + quoted(stored));
    }
    return date;
}

QVariant decodeLogical(QByteArrayView stored) {
    // Only the first byte decides; a field of no bytes reads as blank.
    switch (stored.isEmpty() ? ' ' : stored[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    case ' ':
    case '?':
    case '\0':
        return {};
    default:
        throw FieldValueError("ожидалось логическое значение (T или F), а записано " +
                              quoted(stored));
    }
}

// Empty strings and byte arrays and invalid dates count as null too, so an empty string sent to a
// number or date field writes a blank instead of failing. A string of spaces is not empty and goes
// on to the encoder.
bool isNullValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    const int type = value.metaType().id();
    return (type == QMetaType::QString && value.toString().isEmpty()) ||
           (type == QMetaType::QByteArray && value.toByteArray().isEmpty()) ||
           (type == QMetaType::QDate && !value.toDate().isValid()) ||
           (type == QMetaType::QDateTime && !value.toDateTime().isValid());
}

QString typeName(const QVariant& value) {
    return QString::fromLatin1(value.typeName());
}

QByteArray encodeText(const QVariant& value, text::CodePage page) {
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        // No single date format is right for every text field; callers choose.
        throw FieldValueError("дату нельзя записать в текстовое поле без формата");
    default:
        if (!value.canConvert<QString>()) {
            throw FieldValueError("значение типа " + typeName(value).toStdString() +
                                  " нельзя записать в текстовое поле");
        }
        return text::encode(page, value.toString());
    }
}

// Returns exactly field.length bytes, right-aligned, which encodeField() relies on when it copies
// that many.
QByteArray encodeNumber(const DbfField& field, const QVariant& value) {
    QByteArray text;
    // Integers are formatted from their own digits, since a double loses exactness above 2^53.
    // ULongLong has its own branch because its upper half does not fit in a signed qlonglong. With
    // two decimals, 5 becomes "5.00".
    if (text::isIntegerValue(value)) {
        text = value.metaType().id() == QMetaType::ULongLong
                   ? QByteArray::number(value.toULongLong())
                   : QByteArray::number(value.toLongLong());
        if (field.decimals > 0) {
            text += '.' + QByteArray(field.decimals, '0');
        }
    } else {
        const int type = value.metaType().id();
        bool ok = type == QMetaType::Double || type == QMetaType::Float ||
                  type == QMetaType::QString || type == QMetaType::QByteArray;
        const double number = ok ? value.toDouble(&ok) : 0.0;
        if (!ok || !std::isfinite(number)) {
            throw FieldValueError("ожидалось число, а получено " + quoted(value));
        }
        text = QByteArray::number(number, 'f', field.decimals);
        // True when only zeros and a dot follow the sign: -0.004 with two decimals gives "-0.00",
        // where three zeros, one dot and the sign make up all five characters.
        if (text.startsWith('-') && text.count('0') + text.count('.') + 1 == text.size()) {
            text.remove(0, 1); // a value that rounds to zero is stored without a sign
        }
    }
    // The decimals count towards the width: 1234.5 in a field of length 6 with two decimals
    // becomes "1234.50", seven characters, and throws.
    if (text.size() > field.length) {
        throw FieldValueError("число " + text.toStdString() + " не помещается в поле");
    }
    return QByteArray(field.length - text.size(), ' ') + text;
}

QByteArray encodeDate(const QVariant& value) {
    QDate date;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text may be in the stored form, "20240131", or in ISO form, "2024-01-31"; the stored
        // form is tried first.
        const QString text = value.toString().trimmed();
        date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (!date.isValid()) {
            date = QDate::fromString(text, Qt::ISODate);
        }
        break;
    }
    default:
        break;
    }
    // Years outside 1 to 9999 have no four-digit form, and the stored date has room for just four.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        throw FieldValueError("ожидалась дата, а получено " + quoted(value));
    }
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Any non-zero integer is true, but text must be one of the four letters: the integer 1 gives 'T',
// the string "1" throws.
char encodeLogical(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Bool || text::isIntegerValue(value)) {
        return value.toBool() ? 'T' : 'F';
    }
    const QString text = value.toString().trimmed().toUpper();
    if (text == QLatin1String("T") || text == QLatin1String("Y")) {
        return 'T';
    }
    if (text == QLatin1String("F") || text == QLatin1String("N")) {
        return 'F';
    }
    throw FieldValueError("ожидалось логическое значение, а получено " + quoted(value));
}

} // namespace

QVariant decodeField(const DbfField& field, QByteArrayView stored, text::CodePage page) {
    switch (field.type) {
    case FieldType::Character:
        return decodeText(stored, page);
    case FieldType::Numeric:
    case FieldType::Float:
        return decodeNumber(field, stored);
    case FieldType::Date:
        return decodeDate(stored);
    case FieldType::Logical:
        return decodeLogical(stored);
    case FieldType::Memo:
        break;
    }
    throw FieldValueError("поле memo читается через файл memo");
}

void encodeField(const DbfField& field, const QVariant& value, text::CodePage page, char* out) {
    const auto length = static_cast<size_t>(field.length);
    // This comes before the switch, so a null is accepted for a memo field as well and leaves it
    // blank.
    if (isNullValue(value)) {
        std::memset(out, field.type == FieldType::Logical ? '?' : ' ', length);
        return;
    }
    switch (field.type) {
    case FieldType::Character: {
        const QByteArray bytes = encodeText(value, page);
        // The cut counts encoded bytes, not characters of the QString.
        const size_t used = std::min(length, static_cast<size_t>(bytes.size()));
        std::memcpy(out, bytes.constData(), used);
        std::memset(out + used, ' ', length - used);
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float:
        // The temporary array lives until the end of the statement, so the pointer stays valid
        // during the copy.
        std::memcpy(out, encodeNumber(field, value).constData(), length);
        return;
    case FieldType::Date:
        std::memcpy(out, encodeDate(value).constData(), length);
        return;
    case FieldType::Logical:
        *out = encodeLogical(value);
        return;
    case FieldType::Memo:
        break;
    }
    throw FieldValueError("поля memo не записываются");
}

} // namespace platform::dbf
