#pragma once

#include "testdata/Generator.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTemporaryDir;

namespace platform::fb {
class Database;
}

namespace bench {

// Before the application starts: the allocator set up as the program sets
// it, no window reaches a display unless one is asked for, and settings and
// caches go to the test locations, never the user's own.
void runHeadless();

// Copies the build's empty year and acts databases to the given files, so a
// benchmark never writes into the templates themselves. Says on stderr which
// one is missing and returns false when a copy fails.
bool copyEmptyDatabases(const QString& templates, const QString& year, const QString& acts);

// An empty year filled by the generator at the chosen scale, in folder dir:
// the year database's path, or an empty string when a template is missing.
QString generateYear(const QString& templates, const QString& dir,
                     const testdata::Options& options);

// What a year-scale benchmark is told: a year made before (--database;
// otherwise one is generated at --scale from the empty databases in
// --templates) and the benchmark's own options, by name without "--".
struct YearArguments {
    QString database;
    QString templates;
    testdata::Options generate;
    QHash<QString, QString> own;
};

// Reads "--name value" pairs. A name that is neither common nor one of
// `ownNames`, a name without its value, or a value `accepts` refuses, prints
// the usage line ending in `ownUsage` on stderr and gives nothing: the caller
// exits with 64.
std::optional<YearArguments> readYearArguments(
    const QStringList& arguments, const QStringList& ownNames, const char* ownUsage,
    const std::function<bool(const QString& name, const QString& value)>& accepts = {});

// The own option "repeat" of the benchmarks that compare: how many times
// each side of a comparison is timed, the fastest run counting; 1 to 50,
// 3 by default. acceptsRepeat checks a value for readYearArguments.
bool acceptsRepeat(const QString& name, const QString& value);
int repeatOf(const YearArguments& arguments);

// The year to measure: the one given, else one generated in `dir`; empty
// when a template is missing.
QString yearDatabase(const YearArguments& arguments, const QString& dir);

// The frame of a year-scale benchmark's main: the usage on --help or -h (0,
// nothing measured), a headless application, its arguments (64 for a wrong
// one), the year to measure in a temporary folder
// (1 when a template is missing) and then `body`'s exit code; an exception
// out of either is said on stderr and gives 1.
using YearBody = std::function<int(const YearArguments& arguments, const QString& database,
                                   const QTemporaryDir& dir)>;
int runOnYear(int argc, char** argv, const QStringList& ownNames, const char* ownUsage,
              const YearBody& body,
              const std::function<bool(const QString& name, const QString& value)>& accepts = {});

// The build's workbook templates, which a benchmark reads unless given its
// own (--sheets).
QString builtSheets();

// Attaches `db` to the database file at `path`.
void attachFile(platform::fb::Database& db, const QString& path);

// The year of the year database's latest register, made the program's
// working year as the start would make it.
int takeWorkYear(platform::fb::Database& db);

} // namespace bench
