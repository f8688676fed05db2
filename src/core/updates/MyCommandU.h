#pragma once

#include <QString>
#include <QStringList>

namespace core {
class TZrDBase;
}

// The commands an update file may ask the program itself to carry out.
namespace core::updates {

// The names of the built-in commands.
const QStringList& KnownCommands();

// True when the command text names a built-in command; otherwise the
// command's own message (or, when it has none, a text naming it).
bool IsKnownCommand(const QString& commandText, QString& errorText);

// Runs the named command; on failure errorText says why.
bool RunCommand(TZrDBase& zrDBase, const QString& commandText, QString& errorText);

// Fills the case cost of the sanctions in the acts database that have none
// from the accepted sheets of the case in its year's database. On failure
// CommandError says why; the command's caller, not a shared variable, holds
// it, so two runs never read each other's text.
bool UpdActSum2016(TZrDBase& zrDBase, QString& CommandError);

} // namespace core::updates
