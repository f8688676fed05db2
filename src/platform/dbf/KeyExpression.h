#pragma once

#include "platform/dbf/DbfField.h"
#include "platform/text/CodePage.h"

#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <vector>

namespace platform::dbf {

class KeyExpressionError : public std::runtime_error {
public:
    enum class Kind {
        Unsupported,  // syntax or a function this layer does not evaluate
        MissingField, // names a field the table lacks
        WrongType,    // a field of a type the construct cannot take
    };
    KeyExpressionError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// An index key expression over the fields of one table, compiled to the bytes
// it makes of a record. Understood: C, D and L fields, "+" to join them,
// parentheses, an "alias->" prefix, UPPER(), STR(n[, length[, decimals]])
// and DTOS(d). Keys are the code-page bytes of the record, so texts keep the
// table's code page and sort byte by byte.
class KeyExpression {
public:
    // Throws KeyExpressionError.
    KeyExpression(const QString& text, const QList<DbfField>& fields, text::CodePage page);

    const QString& text() const { return text_; }
    int keyLength() const { return keyLength_; }
    // Writes keyLength() bytes made from a whole record (deletion mark first).
    void evaluate(const char* record, char* out) const;
    QByteArray evaluate(const char* record) const;

    // The names an expression uses as fields, found without understanding
    // it: identifiers not followed by "(" or "->", outside quoted strings.
    static QStringList namesUsedAsFields(const QString& text);

    struct Segment {
        enum class Kind { Copy, Number } kind = Kind::Copy;
        int offset = 0;   // in the record
        int length = 0;   // bytes taken from the record
        int width = 0;    // bytes put into the key
        int decimals = 0; // Number only
        bool upper = false;
    };

private:
    QString text_;
    std::vector<Segment> segments_;
    int keyLength_ = 0;
    const std::array<char, 256>* upperTable_ = nullptr;
};

} // namespace platform::dbf
