/*
 * Compiles an index key expression once into a flat list of segments, then makes keys by running
 * that list over raw record bytes. tokenize() splits the text, and Parser turns the tokens into
 * segments, resolving field names to record offsets through RecordLayout. Syntax, field and type
 * errors surface in the constructor, so evaluate() has only bytes to copy, upper-case or reformat.
 * Each segment has a fixed width, which makes the key length the same for every record.
 * namesUsedAsFields() stands apart from all this and scans the text with regular expressions, so
 * it also works on expressions the parser refuses.
 */
#include "platform/dbf/KeyExpression.h"

#include "platform/dbf/RecordLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::dbf {
namespace {

using Kind = KeyExpressionError::Kind;
using Segment = KeyExpression::Segment;

struct Token {
    enum class Type { Identifier, Number, Open, Close, Comma, Plus, Arrow, End } type;
    QString text;
};

// Spaces separate tokens and are dropped. Characters outside the grammar, quotes and dots among
// them, throw, so string constants never reach the parser.
std::vector<Token> tokenize(const QString& text) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == u'_')) {
                ++i;
            }
            // Upper-casing here lets function() compare names with upper-case literals:
            // "upper(name)" and "UPPER(NAME)" give the same tokens.
            tokens.push_back({Token::Type::Identifier, text.mid(start, i - start).toUpper()});
        } else if (c.isDigit()) {
            const qsizetype start = i;
            while (i < text.size() && text.at(i).isDigit()) {
                ++i;
            }
            // Two characters are compared at once, so a lone "-" falls to the last branch and is
            // refused.
            tokens.push_back({Token::Type::Number, text.mid(start, i - start)});
        } else if (text.mid(i, 2) == QLatin1String("->")) {
            tokens.push_back({Token::Type::Arrow, QStringLiteral("->")});
            i += 2;
        } else {
            // Type::End stands for "no such symbol" here; the real End token is added once, after
            // the loop.
            const Token::Type type = c == u'('   ? Token::Type::Open
                                     : c == u')' ? Token::Type::Close
                                     : c == u',' ? Token::Type::Comma
                                     : c == u'+' ? Token::Type::Plus
                                                 : Token::Type::End;
            if (type == Token::Type::End) {
                throw KeyExpressionError(Kind::Unsupported,
                                         QStringLiteral("неожиданный символ \"%1\"").arg(c));
            }
            tokens.push_back({type, QString(c)});
            ++i;
        }
    }
    // This closing token means the list is never empty, which the "size() - 1" in peek() and
    // take() depends on.
    tokens.push_back({Token::Type::End, QString()});
    return tokens;
}

// Recursive descent: expression() is terms joined by "+", and a term is a parenthesised
// expression, a function call or a field. Each method consumes the tokens it recognises and throws
// KeyExpressionError on anything else. The upper flag is handed down the calls, so UPPER(A+B)
// marks the segments of both fields.
class Parser {
public:
    Parser(const QString& text, const RecordLayout& layout)
        : tokens_(tokenize(text)), layout_(layout) {}

    std::vector<Segment> parse() {
        std::vector<Segment> segments = expression(false);
        // Without this check, text left after a complete expression, as in "NAME)", would be
        // ignored.
        expect(Token::Type::End, QStringLiteral("конец выражения"));
        return segments;
    }

private:
    // Looking past the end gives the End token again, so callers need no bounds check.
    const Token& peek(size_t ahead = 0) const {
        return tokens_[std::min(position_ + ahead, tokens_.size() - 1)];
    }
    Token take() {
        const Token token = peek();
        // The position stops at End, which can therefore be taken any number of times.
        if (position_ < tokens_.size() - 1) {
            ++position_;
        }
        return token;
    }
    void expect(Token::Type type, const QString& what) {
        if (peek().type != type) {
            throw KeyExpressionError(
                Kind::Unsupported,
                QStringLiteral("ожидалось %1 на месте \"%2\"").arg(what, peek().text));
        }
        take();
    }

    std::vector<Segment> expression(bool upper) {
        std::vector<Segment> segments = term(upper);
        while (peek().type == Token::Type::Plus) {
            take();
            // Segments keep the order of the terms, and fields are joined at full width, trailing
            // blanks included, so every part starts at a fixed place in the key.
            for (Segment& s : term(upper)) {
                segments.push_back(s);
            }
        }
        return segments;
    }

    std::vector<Segment> term(bool upper) {
        if (peek().type == Token::Type::Open) {
            take();
            std::vector<Segment> inner = expression(upper);
            expect(Token::Type::Close, QStringLiteral("\")\""));
            return inner;
        }
        // Only a following "(" makes a name a function; a field called STR still works as a field
        // when used alone.
        if (peek().type == Token::Type::Identifier && peek(1).type == Token::Type::Open) {
            return function(upper);
        }
        const int field = fieldReference();
        const DbfField& definition = layout_.field(field);
        switch (definition.type) {
        case FieldType::Character:
        case FieldType::Date:
        case FieldType::Logical:
            return {copyOf(field, upper)};
        case FieldType::Numeric:
        case FieldType::Float:
            throw KeyExpressionError(
                Kind::Unsupported, QStringLiteral("числовое поле %1 допустимо только внутри STR()")
                                       .arg(definition.name));
        case FieldType::Memo:
            break;
        }
        throw KeyExpressionError(
            Kind::WrongType,
            QStringLiteral("поле memo %1 не может быть ключом").arg(definition.name));
    }

    std::vector<Segment> function(bool upper) {
        const QString name = take().text;
        take(); // "("
        std::vector<Segment> result;
        if (name == QLatin1String("UPPER")) {
            // Passes true whatever the outer flag is, and everything nested inside inherits it.
            result = expression(true);
        } else if (name == QLatin1String("DTOS")) {
            // A date field already holds its digits as YYYYMMDD, the form DTOS() returns, so its
            // bytes are simply copied.
            const int field = typedField({FieldType::Date}, name);
            result = {copyOf(field, upper)};
        } else if (name == QLatin1String("STR")) {
            result = {number(typedField({FieldType::Numeric, FieldType::Float}, name))};
        } else {
            throw KeyExpressionError(Kind::Unsupported,
                                     QStringLiteral("функция %1() не поддерживается").arg(name));
        }
        expect(Token::Type::Close, QStringLiteral("\")\""));
        return result;
    }

    // STR(field) keeps the field's own width and decimals, as Clipper does.
    Segment number(int field) {
        const DbfField& definition = layout_.field(field);
        Segment segment{Segment::Kind::Number, layout_.offset(field), definition.length,
                        definition.length,     definition.decimals,   false};
        // A given length also resets the decimals: for a field with two decimals, STR(N) keeps
        // both, STR(N,10) has none and STR(N,10,2) asks for them again.
        if (peek().type == Token::Type::Comma) {
            take();
            segment.width = numberArgument();
            segment.decimals = 0;
            if (peek().type == Token::Type::Comma) {
                take();
                segment.decimals = numberArgument();
            }
        }
        // Decimals need room for the dot and one digit before it: width 5 allows at most three, as
        // in "0.000", so STR(N,5,4) is refused.
        if (segment.width < 1 || segment.decimals < 0 ||
            (segment.decimals > 0 && segment.decimals > segment.width - 2)) {
            throw KeyExpressionError(
                Kind::Unsupported,
                QStringLiteral("недопустимая STR(): ширина %1, знаков после запятой %2")
                    .arg(segment.width)
                    .arg(segment.decimals));
        }
        return segment;
    }

    int numberArgument() {
        if (peek().type != Token::Type::Number) {
            throw KeyExpressionError(
                Kind::Unsupported,
                QStringLiteral("ожидалось число на месте \"%1\"").arg(peek().text));
        }
        return take().text.toInt();
    }

    // Unlike term(), this takes just a field reference, so DTOS() and STR() cannot hold a nested
    // expression.
    int typedField(std::initializer_list<FieldType> allowed, const QString& function) {
        const int field = fieldReference();
        const DbfField& definition = layout_.field(field);
        if (std::find(allowed.begin(), allowed.end(), definition.type) == allowed.end()) {
            throw KeyExpressionError(Kind::WrongType,
                                     QStringLiteral("%1() не принимает поле %2")
                                         .arg(function, describeField(definition)));
        }
        return field;
    }

    int fieldReference() {
        if (peek().type != Token::Type::Identifier) {
            throw KeyExpressionError(
                Kind::Unsupported,
                QStringLiteral("ожидалось поле на месте \"%1\"").arg(peek().text));
        }
        // The alias is read and dropped: in "ARCHIVE->NAME" only NAME is looked up, in the table
        // at hand, whatever the alias says.
        QString name = take().text;
        if (peek().type == Token::Type::Arrow) {
            take();
            if (peek().type != Token::Type::Identifier) {
                throw KeyExpressionError(Kind::Unsupported,
                                         QStringLiteral("после \"->\" ожидалось поле"));
            }
            name = take().text;
        }
        const int field = layout_.indexOf(name);
        if (field < 0) {
            throw KeyExpressionError(Kind::MissingField,
                                     QStringLiteral("в таблице нет поля %1").arg(name));
        }
        return field;
    }

    Segment copyOf(int field, bool upper) const {
        const int length = layout_.field(field).length;
        return Segment{Segment::Kind::Copy, layout_.offset(field), length, length, 0, upper};
    }

    std::vector<Token> tokens_;
    size_t position_ = 0;
    // Borrowed, so the layout must outlive the parser; the constructor of KeyExpression keeps both
    // within its own body.
    const RecordLayout& layout_;
};

// Maps each byte of the page to its upper-case byte. A byte stays as it is when its upper case is
// not exactly one character that the page can hold in one byte, so upper-casing never changes the
// length of a key.
std::array<char, 256> makeUpperTable(text::CodePage page) {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char original = static_cast<char>(byte);
        const QString character = text::decode(page, &original, 1);
        const QString upper = character.toUpper();
        const QByteArray encoded = text::encode(page, upper);
        table[byte] = upper.size() == 1 && text::canEncode(page, upper) && encoded.size() == 1
                          ? encoded[0]
                          : original;
    }
    return table;
}

// Both tables are built on the first call and live until the program ends, so a KeyExpression can
// keep a plain pointer to one and be copied freely.
const std::array<char, 256>* upperTableFor(text::CodePage page) {
    static const std::array<char, 256> oem = makeUpperTable(text::CodePage::Cp866);
    static const std::array<char, 256> windows = makeUpperTable(text::CodePage::Win1251);
    return page == text::CodePage::Cp866 ? &oem : &windows;
}

void writeNumber(const Segment& segment, const char* stored, char* out) {
    const QByteArray text = QByteArray(stored, segment.length).trimmed();
    bool ok = false;
    const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    QByteArray formatted =
        QByteArray::number(ok || text.isEmpty() ? value : 0.0, 'f', segment.decimals);
    // With width 4 and one decimal, 1234.5 gives "1234.5", six characters, and the key gets
    // "****". The width must hold, or the following segments would shift.
    if (formatted.size() > segment.width) {
        formatted = QByteArray(segment.width, '*'); // what STR() gives for a number too wide
    }
    // Right alignment makes non-negative numbers sort correctly byte by byte: " 9" comes before
    // "10" because a space is less than a digit.
    const qsizetype pad = segment.width - formatted.size();
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, formatted.constData(), formatted.size());
}

} // namespace

KeyExpression::KeyExpression(const QString& text, const QList<DbfField>& fields,
                             text::CodePage page)
    : text_(text.trimmed()), upperTable_(upperTableFor(page)) {
    // The layout is needed only while parsing; the segments keep plain offsets and lengths.
    const RecordLayout layout(fields);
    segments_ = Parser(text_, layout).parse();
    // A text field of 10, DTOS() of a date of 8 and STR(N,6) make a key of 24 bytes.
    for (const Segment& segment : segments_) {
        keyLength_ += segment.width;
    }
}

// The record must follow the same field list the constructor was given, as offsets are not checked
// here.
void KeyExpression::evaluate(const char* record, char* out) const {
    for (const Segment& segment : segments_) {
        if (segment.kind == Segment::Kind::Number) {
            writeNumber(segment, record + segment.offset, out);
        } else if (segment.upper) {
            // The bytes index a table of 256, and as signed chars those from 0x80 up would be
            // negative.
            const auto* from = reinterpret_cast<const unsigned char*>(record + segment.offset);
            for (int i = 0; i < segment.length; ++i) {
                out[i] = (*upperTable_)[from[i]];
            }
        } else {
            std::memcpy(out, record + segment.offset, segment.length);
        }
        out += segment.width;
    }
}

QByteArray KeyExpression::evaluate(const char* record) const {
    // The array can start uninitialized because the segment widths add up to keyLength_ and each
    // segment fills its whole width.
    QByteArray key(keyLength_, Qt::Uninitialized);
    evaluate(record, key.data());
    return key;
}

QStringList KeyExpression::namesUsedAsFields(const QString& text) {
    // Strings may stand in double quotes, single quotes or square brackets.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'|\\[[^\\]]*\\]"));
    // The closing \b stops the match from backing off to a shorter name, such as "ST" out of
    // "STR(". From UPPER(A->NAME) only NAME is found.
    static const QRegularExpression name(
        QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\b(?!\\s*(\\(|->))"));
    QString unquoted = text;
    // A space goes in place of each string so that the names on either side of it do not run
    // together.
    unquoted.replace(quoted, QStringLiteral(" "));
    QStringList names;
    for (auto it = name.globalMatch(unquoted); it.hasNext();) {
        const QString found = it.next().captured(0).toUpper();
        if (!names.contains(found)) {
            names.append(found);
        }
    }
    return names;
}

} // namespace platform::dbf
