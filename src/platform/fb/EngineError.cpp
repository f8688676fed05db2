/*
 * Turns the status vector of a failed Firebird call into an exception that carries a list of
 * entries. fromStatus reads the vector in several passes: statusParts collects the codes with
 * their arguments, fb_interpret produces the readable lines, and the two results are joined by
 * position. The complete text also becomes the exception's what(), in UTF-8, from which message()
 * reads it back. Lookups by code then search the finished list.
 */
#include "platform/fb/EngineError.h"

#include "platform/text/CodePage.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace platform::fb {
namespace {

const QString kGeneralError = QStringLiteral("General SQL error.");

// Entry 1 holds the complete message, so what() takes it alone; a list of one gives that entry's
// text and an empty list a fixed phrase.
QByteArray joinedText(const QList<ErrorEntry>& entries) {
    if (entries.size() > 1) {
        return entries.at(1).text.toUtf8();
    }
    return entries.isEmpty() ? QByteArray("database error") : entries.first().text.toUtf8();
}

// Engine messages arrive in the attachment's character set for the parts
// that quote user data; the fixed texts are ASCII. WIN1251 decodes both.
QString engineText(const char* text) {
    return text::decode(text::CodePage::Win1251, text, qstrlen(text));
}

struct StatusCode {
    long code = 0;
    QStringList arguments;
};

struct StatusParts {
    QList<StatusCode> codes;
    int systemError = 0;
};

// The ISC codes of a status vector, in order, each with its arguments.
StatusParts statusParts(const ISC_STATUS* vector) {
    StatusParts parts;
    // Arguments follow their code in the vector, so each goes to the latest code; one that comes
    // before the first code is dropped.
    const auto addArgument = [&parts](const QString& argument) {
        if (!parts.codes.isEmpty()) {
            parts.codes.last().arguments.append(argument);
        }
    };
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            parts.codes.append(StatusCode{static_cast<long>(*p++), {}});
            break;
        // The one kind here that takes two slots, length then pointer; a wrong step would make the
        // loop read a value as the next kind.
        case isc_arg_cstring: {
            const auto length = static_cast<qsizetype>(p[0]);
            const auto* text = reinterpret_cast<const char*>(p[1]);
            addArgument(text::decode(text::CodePage::Win1251, text, length));
            p += 2;
            break;
        }
        case isc_arg_string:
            addArgument(engineText(reinterpret_cast<const char*>(*p++)));
            break;
        case isc_arg_number:
            addArgument(QString::number(static_cast<long>(*p++)));
            break;
        case isc_arg_unix:
            if (parts.systemError == 0) {
                parts.systemError = static_cast<int>(*p);
            }
            ++p;
            break;
        default: // interpreted, sql_state, warning, win32...: one argument
            ++p;
            break;
        }
    }
    return parts;
}

} // namespace

// The base class is built first, so joinedText reads the list before it is moved into entries_.
EngineError::EngineError(QList<ErrorEntry> entries)
    : std::runtime_error(joinedText(entries).toStdString()), entries_(std::move(entries)) {}

EngineError EngineError::ofOwn(const QString& text, int sqlCode) {
    return EngineError({ErrorEntry{0, 0, kGeneralError}, ErrorEntry{0, sqlCode, text}});
}

EngineError EngineError::fromStatus(const Firebird::IStatus* status) {
    const ISC_STATUS* vector = const_cast<Firebird::IStatus*>(status)->getErrors();
    const StatusParts parts = statusParts(vector);
    const QList<StatusCode>& codes = parts.codes;
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));

    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = vector;
    // Each call writes one line and moves the cursor on; zero means that the vector is used up.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        lines.append(engineText(buffer));
    }

    const long primary = codes.isEmpty() ? 0 : codes.first().code;
    QList<ErrorEntry> entries;
    entries.append(ErrorEntry{primary, 0, kGeneralError});
    entries.append(ErrorEntry{primary, sqlCode, lines.join(QLatin1Char('\n')),
                              codes.isEmpty() ? QStringList() : codes.first().arguments});
    // Code i takes line i: with three codes, entry 2 gets codes.at(1) with lines.at(1), and entry
    // 3 gets codes.at(2) with lines.at(2). When there are fewer lines than codes, the text stays
    // empty.
    for (qsizetype i = 1; i < codes.size(); ++i) {
        entries.append(ErrorEntry{codes.at(i).code, 0, i < lines.size() ? lines.at(i) : QString(),
                                  codes.at(i).arguments});
    }
    EngineError error(std::move(entries));
    error.systemError_ = parts.systemError;
    return error;
}

int EngineError::sqlCode() const {
    return entries_.size() > 1 ? entries_.at(1).sqlCode : 0;
}

long EngineError::iscCode() const {
    return entries_.size() > 1 ? entries_.at(1).iscCode : 0;
}

QString EngineError::message() const {
    return QString::fromUtf8(what());
}

void EngineError::setParameter(const QString& name, const QString& value) {
    parameter_ = name;
    parameterValue_ = value;
}

// Starts at entry 1 because entry 0 repeats the primary code without its arguments and would hide
// them.
QStringList EngineError::argumentsOf(long code) const {
    for (qsizetype i = 1; i < entries_.size(); ++i) {
        if (entries_.at(i).iscCode == code) {
            return entries_.at(i).arguments;
        }
    }
    return {};
}

bool EngineError::has(long code) const {
    for (const ErrorEntry& entry : entries_) {
        if (entry.iscCode == code) {
            return true;
        }
    }
    return false;
}

ScriptError::ScriptError(const EngineError& cause, int statementNumber, QString statement)
    : EngineError(cause), statementNumber_(statementNumber), statement_(std::move(statement)) {}

} // namespace platform::fb
