#include "platform/dbf/DbfField.h"

#include "platform/dbf/DbfError.h"

#include <QRegularExpression>

namespace platform::dbf {

std::optional<FieldType> fieldTypeFromLetter(char letter) {
    switch (letter) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case 'M':
        return static_cast<FieldType>(letter);
    default:
        return std::nullopt;
    }
}

char fieldTypeLetter(FieldType type) {
    return static_cast<char>(type);
}

QString fieldDefinitionProblem(const DbfField& field) {
    static const QRegularExpression validName(QStringLiteral("^[A-Z][A-Z0-9_]{0,9}$"));
    if (!validName.match(field.name).hasMatch()) {
        return QStringLiteral("field name \"%1\" is not 1 to 10 letters, digits or underscores "
                              "starting with a letter")
            .arg(field.name);
    }
    const auto bad = [&](const QString& why) {
        return QStringLiteral("field %1: %2").arg(describeField(field), why);
    };
    switch (field.type) {
    case FieldType::Character:
        if (field.length < 1 || field.length > 254) {
            return bad(QStringLiteral("text length must be 1 to 254"));
        }
        if (field.decimals != 0) {
            return bad(QStringLiteral("a text field has no decimals"));
        }
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        if (field.length < 1 || field.length > 20) {
            return bad(QStringLiteral("numeric length must be 1 to 20"));
        }
        // The point takes one position and at least one digit precedes it.
        if (field.decimals < 0 || (field.decimals > 0 && field.decimals > field.length - 2)) {
            return bad(QStringLiteral("decimals must leave room for a digit and the point"));
        }
        break;
    case FieldType::Date:
        if (field.length != 8 || field.decimals != 0) {
            return bad(QStringLiteral("a date field is 8 long"));
        }
        break;
    case FieldType::Logical:
        if (field.length != 1 || field.decimals != 0) {
            return bad(QStringLiteral("a logical field is 1 long"));
        }
        break;
    case FieldType::Memo:
        if (field.length != 10 || field.decimals != 0) {
            return bad(QStringLiteral("a memo field is 10 long"));
        }
        break;
    }
    return {};
}

QString describeField(const DbfField& field) {
    const QChar letter = QLatin1Char(fieldTypeLetter(field.type));
    if (field.decimals > 0) {
        return QStringLiteral("%1 %2(%3,%4)")
            .arg(field.name)
            .arg(letter)
            .arg(field.length)
            .arg(field.decimals);
    }
    return QStringLiteral("%1 %2(%3)").arg(field.name).arg(letter).arg(field.length);
}

QList<DbfField> parseFieldList(const QStringList& lines, const QString& file) {
    QList<DbfField> fields;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const auto fail = [&](const QString& why) {
            return DbfError(
                file, QStringLiteral("field list line %1 \"%2\": %3").arg(i + 1).arg(line, why));
        };
        if (line.isEmpty()) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(';'));
        if (parts.size() < 3 || parts.size() > 4) {
            throw fail(QStringLiteral("expected name;type;length;decimals"));
        }
        DbfField field;
        field.name = parts.at(0).trimmed().toUpper();
        const QString letter = parts.at(1).trimmed().toUpper();
        const auto type =
            letter.size() == 1 ? fieldTypeFromLetter(letter.at(0).toLatin1()) : std::nullopt;
        if (!type) {
            throw fail(QStringLiteral("unknown field type \"%1\"").arg(letter));
        }
        field.type = *type;
        bool lengthOk = false;
        bool decimalsOk = true;
        field.length = parts.at(2).trimmed().toInt(&lengthOk);
        field.decimals = parts.size() == 4 ? parts.at(3).trimmed().toInt(&decimalsOk) : 0;
        if (!lengthOk || !decimalsOk) {
            throw fail(QStringLiteral("length and decimals must be whole numbers"));
        }
        if (const QString problem = fieldDefinitionProblem(field); !problem.isEmpty()) {
            throw fail(problem);
        }
        for (const DbfField& earlier : fields) {
            if (earlier.name == field.name) {
                throw fail(QStringLiteral("field %1 is listed twice").arg(field.name));
            }
        }
        fields.append(field);
    }
    if (fields.isEmpty()) {
        throw DbfError(file, QStringLiteral("the field list is empty"));
    }
    return fields;
}

} // namespace platform::dbf
