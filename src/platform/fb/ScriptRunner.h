#pragma once

#include <QString>
#include <QStringList>

namespace platform::fb {

class Database;

// Runs a script of statements separated by a terminator (";" or "@") in one
// transaction. The first failing statement rolls the whole script back and
// raises ScriptError naming it. Statements go to the engine as written (no
// macros, no parameters), so procedure bodies keep their ":variables".
class ScriptRunner {
public:
    explicit ScriptRunner(Database& database, QString terminator = QStringLiteral(";"));

    const QString& terminator() const { return terminator_; }

    // Returns the number of statements run.
    int run(const QString& script);
    int runStatements(const QStringList& statements);

private:
    Database& database_;
    QString terminator_;
};

} // namespace platform::fb
