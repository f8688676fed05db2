/*
 * Chooses one Russian sentence for an engine failure by looking for known status codes in the
 * error's entries. engineErrorText tries the codes in a fixed order and the first match wins, so a
 * code that comes along with a more specific one is tested after it. The helpers fill in the
 * field, value, file or limits from the arguments stored with a code, and from the parameter that
 * the statement may have named through setParameter. failureText sends engine errors down this
 * path and gives other exceptions their own what().
 */
#include "platform/fb/EngineErrorText.h"

#include "platform/fb/EngineError.h"
#include "platform/os/SystemError.h"

#include <ibase.h>

namespace platform::fb {
namespace {

constexpr int kLongestShownValue = 60;

// Cuts by UTF-16 units: 60 stay as they are, 61 become the first 60 and an ellipsis.
QString shownValue(const QString& value) {
    return value.size() > kLongestShownValue ? value.left(kLongestShownValue) + QChar(0x2026)
                                             : value;
}

// Statements name their parameters after the columns they fill, often
// with a "p_" in front: ":p_NAME" fills NAME.
QString fieldOfParameter(const QString& parameter) {
    QString name = parameter;
    // Query stores parameter names in upper case, so the prefix must also match as "P_": "P_NAME"
    // becomes NAME, and a name without it is only put in upper case.
    if (name.startsWith(QLatin1String("p_"), Qt::CaseInsensitive)) {
        name.remove(0, 2);
    }
    return name.toUpper();
}

// The engine quotes names and puts the table before a column:
// "T"."REQ" -> REQ.
QString bareName(const QString& engineName) {
    return engineName.section(QLatin1Char('.'), -1).remove(QLatin1Char('"'));
}

// "поле NAME, значение "…": " when the statement knew the value, else "".
QString valuePlace(const EngineError& error) {
    if (error.parameter().isEmpty()) {
        return {};
    }
    // Both texts go in through one arg() call, so a "%1" inside the user's value is not taken for
    // a place mark.
    return QStringLiteral("поле %1, значение \"%2\": ")
        .arg(fieldOfParameter(error.parameter()), shownValue(error.parameterValue()));
}

QString truncationText(const EngineError& error) {
    // The engine gives the limit first and the actual length second. Without both numbers, as when
    // only isc_string_truncation is present, argumentsOf gives an empty list and the shorter
    // sentence is used.
    const QStringList limits = error.argumentsOf(isc_trunc_limits);
    if (limits.size() >= 2) {
        return valuePlace(error) +
               QStringLiteral("текст длиннее поля базы данных: в поле помещается символов: %1, "
                              "а в значении их %2")
                   .arg(limits.at(0), limits.at(1));
    }
    return valuePlace(error) + QStringLiteral("текст длиннее поля базы данных");
}

QString conversionText(const EngineError& error) {
    // The value comes from the engine's argument, so it can be shown even when no parameter was
    // named; the field is added only when one was.
    const QString value = error.argumentsOf(isc_convert_error).value(0);
    const QString field =
        error.parameter().isEmpty()
            ? QString()
            : QStringLiteral("поле %1: ").arg(fieldOfParameter(error.parameter()));
    return field + QStringLiteral("значение \"%1\" не является ни числом, ни датой, которые "
                                  "ожидает поле базы данных")
                       .arg(shownValue(value));
}

QString operationName(const QString& engineWord) {
    const QString word = engineWord.trimmed().toLower();
    if (word == QLatin1String("insert")) {
        return QStringLiteral("добавление");
    }
    if (word == QLatin1String("update")) {
        return QStringLiteral("изменение");
    }
    if (word == QLatin1String("delete")) {
        return QStringLiteral("удаление");
    }
    if (word == QLatin1String("select")) {
        return QStringLiteral("чтение");
    }
    if (word == QLatin1String("execute")) {
        return QStringLiteral("выполнение");
    }
    return engineWord;
}

QString ioText(const EngineError& error) {
    const QStringList place = error.argumentsOf(isc_io_error);
    // value() gives an empty string when the argument is absent, and the sentence below then
    // leaves the file name out.
    const QString file = place.value(1);
    QString reason;
    if (error.message().contains(QLatin1String("File size is less than expected"))) {
        reason = QStringLiteral("файл короче, чем должен быть: он обрезан или повреждён");
    } else if (error.systemError() != 0) {
        reason = os::systemErrorText(error.systemError());
    } else {
        // Without the code, the system's words end the engine's text.
        reason = os::systemErrorText(error.message().section(QLatin1Char('\n'), -1));
    }
    return (file.isEmpty()
                ? QStringLiteral("ошибка работы с файлом базы данных")
                : QStringLiteral("ошибка работы с файлом базы данных \"%1\"").arg(file)) +
           QStringLiteral(": ") + reason;
}

} // namespace

QString engineErrorText(const EngineError& error) {
    if (error.iscCode() == 0) {
        return error.message(); // raised by this layer, in its own words
    }
    if (error.has(isc_except) || error.has(isc_except2)) {
        // A refusal raised by the database's own procedures: their words,
        // which follow the exception's name among the engine's values.
        const QString name = error.argumentsOf(isc_except2).value(0);
        QString words;
        // The loop does not stop at a match, so the last fitting entry gives the words. When none
        // fits, the checks below still get their turn.
        for (const ErrorEntry& entry : error.entries()) {
            if (entry.iscCode == isc_random && !entry.arguments.isEmpty() &&
                !entry.arguments.first().trimmed().isEmpty() && entry.arguments.first() != name) {
                words = entry.arguments.first();
            }
        }
        if (!words.isEmpty()) {
            return words;
        }
    }
    // Has to come before the isc_io_error check near the end, whose arguments supply the file name
    // here: a status with both codes would otherwise get the general file sentence.
    if (error.has(isc_already_opened)) {
        // Another process works with the file through its own embedded engine.
        const QString file = error.argumentsOf(isc_io_error).value(1);
        return QStringLiteral("база данных \"%1\" открыта другой программой (возможно, ещё одной "
                              "копией этой программы); закройте её и повторите")
            .arg(file);
    }
    if (error.has(isc_login)) {
        return QStringLiteral("неверное имя пользователя или пароль");
    }
    if (error.has(isc_att_shutdown) || error.has(isc_shutdown) || error.has(isc_net_read_err) ||
        error.has(isc_net_write_err) || error.has(isc_conn_lost) ||
        error.has(isc_lost_db_connection)) {
        // Lost while working: what was not committed before is gone.
        return QStringLiteral("связь с базой данных прервана (сервер остановлен, соединение "
                              "закрыто администратором или пропала сеть); несохранённые "
                              "изменения не записаны. Перезапустите программу");
    }
    if (error.has(isc_network_error)) {
        return QStringLiteral("нет связи с сервером базы данных %1")
            .arg(error.argumentsOf(isc_network_error).value(0));
    }
    if (error.has(isc_bad_db_format)) {
        return QStringLiteral("файл \"%1\" не является базой данных")
            .arg(error.argumentsOf(isc_bad_db_format).value(0));
    }
    // Firebird reports a text that is too long or a number out of range beneath isc_arith_except,
    // so both are tested before that code; otherwise the user would read about overflow or
    // division by zero.
    if (error.has(isc_string_truncation) || error.has(isc_trunc_limits)) {
        return truncationText(error);
    }
    if (error.has(isc_numeric_out_of_range)) {
        return valuePlace(error) + QStringLiteral("число слишком велико для поля базы данных");
    }
    if (error.has(isc_convert_error)) {
        return conversionText(error);
    }
    if (error.has(isc_date_range_exceeded)) {
        return QStringLiteral("дата вне допустимого диапазона");
    }
    if (error.has(isc_arith_except)) {
        return QStringLiteral("переполнение при вычислении числа или деление на ноль");
    }
    if (error.has(isc_not_valid)) {
        const QStringList args = error.argumentsOf(isc_not_valid);
        const QString column = bareName(args.value(0));
        const QString value = args.value(1);
        if (value.contains(QLatin1String("null"), Qt::CaseInsensitive)) {
            return QStringLiteral("поле %1 должно быть заполнено").arg(column);
        }
        return QStringLiteral("значение %1 недопустимо для поля %2").arg(value, column);
    }
    if (error.has(isc_unique_key_violation) || error.has(isc_no_dup)) {
        const QStringList args = error.argumentsOf(isc_unique_key_violation);
        // The arguments are the constraint, then the table. When isc_no_dup comes alone, args is
        // empty and the shorter sentence is used.
        return args.size() >= 2
                   ? QStringLiteral("такая запись уже есть в таблице %1 (ограничение %2)")
                         .arg(bareName(args.at(1)), bareName(args.at(0)))
                   : QStringLiteral("такая запись уже есть");
    }
    // A refused delete of a referenced row carries isc_foreign_key as well, with the constraint's
    // name, so the narrower code is tested first.
    if (error.has(isc_foreign_key_references_present)) {
        return QStringLiteral("на запись ссылаются записи другой таблицы (ограничение %1)")
            .arg(bareName(error.argumentsOf(isc_foreign_key).value(0)));
    }
    if (error.has(isc_foreign_key)) {
        return QStringLiteral(
                   "нет записи, на которую ссылается значение (ограничение %1 таблицы %2)")
            .arg(bareName(error.argumentsOf(isc_foreign_key).value(0)),
                 bareName(error.argumentsOf(isc_foreign_key).value(1)));
    }
    if (error.has(isc_no_priv)) {
        // The arguments are the operation, the kind of object and its name; the kind is not shown.
        const QStringList args = error.argumentsOf(isc_no_priv);
        return QStringLiteral("недостаточно прав: нет разрешения на %1 для %2")
            .arg(operationName(args.value(0)), args.value(2));
    }
    if (error.has(isc_lock_conflict) || error.has(isc_deadlock) || error.has(isc_update_conflict) ||
        error.has(isc_lock_timeout)) {
        return QStringLiteral("запись сейчас изменяет другой пользователь; повторите позже");
    }
    if (error.has(isc_read_only_database)) {
        return QStringLiteral("база данных открыта только для чтения");
    }
    if (error.has(isc_io_error)) {
        return ioText(error);
    }
    // The number goes in first and the message last, so percent signs in the engine's text are not
    // replaced.
    return QStringLiteral("ошибка базы данных (код %1):\n%2")
        .arg(error.sqlCode())
        .arg(error.message());
}

QString failureText(const std::exception& error) {
    // The cast also matches classes derived from EngineError, such as ScriptError.
    if (const auto* engine = dynamic_cast<const EngineError*>(&error)) {
        return engineErrorText(*engine);
    }
    return QString::fromUtf8(error.what());
}

} // namespace platform::fb
