#pragma once

#include <QList>
#include <QString>

namespace platform::fb {
class EngineError;
}
namespace platform::os {
class IniFile;
}

// The parts of the start that are plain rules: reading the settings file,
// naming a failed connection, telling a server path from a local one.
namespace core {

// One database entry of the settings file.
struct rPath {
    QString Path;
    int Year = 0;
};

struct DatabaseEntry {
    QString key;     // names the entry's own section
    QString caption; // the text of the list (kept in the OEM code page)
    rPath path;      // what the list holds: empty path and year 0 when missing
};

// The entries of section DataBases, in file order.
QList<DatabaseEntry> ReadDatabaseEntries(const platform::os::IniFile& ini);

// Path and year of the chosen entry, read again from its section, with the
// defaults of a chosen entry (the current year when Year is missing).
rPath ChosenEntry(const platform::os::IniFile& ini, const QString& key, int currentYear);

// Why the chosen entry's Year cannot be the working year: empty when it is
// missing or empty (the current year is taken) or a plausible four-digit
// year; otherwise the message for the user, naming the entry.
QString ChosenEntryYearProblem(const platform::os::IniFile& ini, const QString& key);

// "C:\Шаблоны\" → "C:\Шаблоны"; an empty text stays empty.
QString WithoutTrailingBackslash(const QString& path);

// The text shown after "Ошибка подключения: " for an engine error.
QString ConnectionFailureReason(const platform::fb::EngineError& error);

// The server part of a database path ("srv:C:\base.fdb" → "srv"); empty for
// a local path or a drive letter.
QString ServerNameOf(const QString& path);

// The administrator password of the installation: the first line of
// "trellant.key" in the given folder, used only when that file is readable by
// its owner alone. Empty when there is none.
QString ReadAdminPassword(const QString& folder);

// Why ReadAdminPassword gives nothing for the folder, for the user: the file
// is missing, others may read or write it, or it cannot be read. Empty when
// the file is fit for use.
QString AdminKeyProblem(const QString& folder);

// The fund's domain of login mode: key FundDomain of section Params.
QString ReadFundDomain(const platform::os::IniFile& ini);

} // namespace core
