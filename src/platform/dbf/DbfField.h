#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::dbf {

// The field kinds this layer reads. Writing supports all but Memo.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
};

std::optional<FieldType> fieldTypeFromLetter(char letter);
char fieldTypeLetter(FieldType type);

struct DbfField {
    QString name; // upper-case ASCII, at most 10 characters, as stored in the file
    FieldType type = FieldType::Character;
    int length = 0;
    int decimals = 0;

    friend bool operator==(const DbfField&, const DbfField&) = default;
};

// Reads field lists in the "name;type;length;decimals" form ("ID;N;11;0",
// "NAME;C;50;0"); the decimals part may be left out. Names are upper-cased.
// Throws DbfError naming `file` (the table the list is meant for) for a line
// that is malformed or describes a field a dBase IV file cannot hold.
QList<DbfField> parseFieldList(const QStringList& lines, const QString& file = {});

// Empty when a new dBase IV file can hold the field; otherwise the reason.
QString fieldDefinitionProblem(const DbfField& field);

// "NAME C(30)" / "SUM N(15,2)", for messages.
QString describeField(const DbfField& field);

} // namespace platform::dbf
