/*
 * Checks and converts the field definitions a dBase table is built from. A textual field list goes
 * through parseFieldList line by line: it splits the line, maps the type letter and passes the
 * result to fieldDefinitionProblem, which holds the limits on names, lengths and decimals. That
 * function returns its verdict as text instead of throwing, so a caller can add its own context;
 * here the line's number and text are added and a DbfError is thrown.
 */
#include "platform/dbf/DbfField.h"

#include "platform/dbf/DbfError.h"

#include <QRegularExpression>

namespace platform::dbf {

// An unlisted letter gives nullopt, so the cast cannot produce a FieldType outside its
// enumerators. Lower-case letters are not matched, so callers upper-case first where that matters.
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
        return QStringLiteral("имя поля \"%1\" должно состоять из 1-10 латинских букв, цифр или "
                              "знаков подчёркивания и начинаться с буквы")
            .arg(field.name);
    }
    // Used only after the name has passed, so the message can quote the field in its short form.
    const auto bad = [&](const QString& why) {
        return QStringLiteral("поле %1: %2").arg(describeField(field), why);
    };
    switch (field.type) {
    case FieldType::Character:
        if (field.length < 1 || field.length > 254) {
            return bad(QStringLiteral("длина текста должна быть от 1 до 254"));
        }
        if (field.decimals != 0) {
            return bad(QStringLiteral("у текстового поля не бывает знаков после запятой"));
        }
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        if (field.length < 1 || field.length > 20) {
            return bad(QStringLiteral("длина числа должна быть от 1 до 20"));
        }
        // The point takes one position and at least one digit precedes it.
        if (field.decimals < 0 || (field.decimals > 0 && field.decimals > field.length - 2)) {
            // N(5,3) passes because 3 is not above 5 - 2, which leaves room for 9.999; N(5,4) is
            // refused. Without decimals this test does not apply, so N(1,0) is valid.
            return bad(
                QStringLiteral("после знаков дробной части не остаётся места для цифры и точки"));
        }
        break;
    case FieldType::Date:
        if (field.length != 8 || field.decimals != 0) {
            return bad(QStringLiteral("длина поля даты должна быть 8"));
        }
        break;
    case FieldType::Logical:
        if (field.length != 1 || field.decimals != 0) {
            return bad(QStringLiteral("длина логического поля должна быть 1"));
        }
        break;
    case FieldType::Memo:
        if (field.length != 10 || field.decimals != 0) {
            return bad(QStringLiteral("длина поля memo должна быть 10"));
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
        // Line numbers count from 1 and include blank lines. The line and the reason go into one
        // arg() call, so a "%3" inside the line is not taken for a placeholder.
        const auto fail = [&](const QString& why) {
            return DbfError(
                file,
                QStringLiteral("список полей, строка %1 \"%2\": %3").arg(i + 1).arg(line, why));
        };
        if (line.isEmpty()) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(';'));
        if (parts.size() < 3 || parts.size() > 4) {
            throw fail(QStringLiteral("ожидалось имя;тип;длина;знаков после запятой"));
        }
        DbfField field;
        field.name = parts.at(0).trimmed().toUpper();
        const QString letter = parts.at(1).trimmed().toUpper();
        // toLatin1() gives 0 for a character outside Latin-1, so a Cyrillic look-alike of a type
        // letter is reported as unknown.
        const auto type =
            letter.size() == 1 ? fieldTypeFromLetter(letter.at(0).toLatin1()) : std::nullopt;
        if (!type) {
            throw fail(QStringLiteral("неизвестный тип поля \"%1\"").arg(letter));
        }
        field.type = *type;
        bool lengthOk = false;
        // Starts true because a line of three parts never sets it: "ID;N;11" gets 0 decimals.
        // "ID;N;11;" has an empty fourth part, which is not a number, and is refused.
        bool decimalsOk = true;
        field.length = parts.at(2).trimmed().toInt(&lengthOk);
        field.decimals = parts.size() == 4 ? parts.at(3).trimmed().toInt(&decimalsOk) : 0;
        if (!lengthOk || !decimalsOk) {
            throw fail(
                QStringLiteral("длина и число знаков после запятой должны быть целыми числами"));
        }
        if (const QString problem = fieldDefinitionProblem(field); !problem.isEmpty()) {
            throw fail(problem);
        }
        // Names are already upper-cased here, so "id" and "ID" count as the same field.
        for (const DbfField& earlier : fields) {
            if (earlier.name == field.name) {
                throw fail(QStringLiteral("поле %1 указано дважды").arg(field.name));
            }
        }
        fields.append(field);
    }
    // Reached with an empty list and also with one that holds nothing but blank lines.
    if (fields.isEmpty()) {
        throw DbfError(file, QStringLiteral("список полей пуст"));
    }
    return fields;
}

} // namespace platform::dbf
