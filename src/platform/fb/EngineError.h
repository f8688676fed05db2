#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace Firebird {
class IStatus;
}

namespace platform::fb {

// One entry of the engine's error list.
struct ErrorEntry {
    long iscCode = 0; // Firebird status code (isc_...), 0 for entries of our own
    int sqlCode = 0;  // SQLCODE of the failure (negative), 0 when it has none
    QString text;
    // The values the engine put into the code's text, in order (a column
    // name, a quoted value, a length), as text.
    QStringList arguments = {};
};

// A failure reported by the database engine, or by this layer for input it
// cannot pass on. The list keeps the layout that callers test against:
//   entry 0  the summary "General SQL error." (the category of the failure),
//   entry 1  the engine's primary error: its ISC code, the SQLCODE of the
//            whole failure and the complete message (all lines),
//   entry 2+ every further ISC code of the status with its own line.
// So "the second entry's SQLCODE is -902" reads entries().at(1).sqlCode == -902.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(QList<ErrorEntry> entries);

    // An error raised by this layer itself (bad parameter, missing file...).
    static EngineError ofOwn(const QString& text, int sqlCode = -901);
    static EngineError fromStatus(const Firebird::IStatus* status);

    const QList<ErrorEntry>& entries() const { return entries_; }
    // SQLCODE of the primary error (entry 1).
    int sqlCode() const;
    long iscCode() const;
    // The complete engine message.
    QString message() const;
    // True when any entry carries the ISC code.
    bool has(long iscCode) const;
    // The arguments of the first entry with the ISC code; empty when none.
    QStringList argumentsOf(long iscCode) const;
    // The operating system's error code (errno) that the engine passed on
    // with an I/O failure, 0 when there is none.
    int systemError() const { return systemError_; }
    // The statement parameter whose value the engine refused, when the
    // statement could tell which one it was; empty otherwise.
    const QString& parameter() const { return parameter_; }
    const QString& parameterValue() const { return parameterValue_; }
    void setParameter(const QString& name, const QString& value);

private:
    QList<ErrorEntry> entries_;
    int systemError_ = 0;
    QString parameter_;
    QString parameterValue_;
};

// A script statement failed; the whole script was rolled back.
class ScriptError : public EngineError {
public:
    ScriptError(const EngineError& cause, int statementNumber, QString statement);
    int statementNumber() const { return statementNumber_; } // 1-based
    const QString& statement() const { return statement_; }

private:
    int statementNumber_;
    QString statement_;
};

} // namespace platform::fb
