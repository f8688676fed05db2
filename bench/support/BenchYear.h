#pragma once

#include "testdata/Generator.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace bench {

// Before the application starts: no window reaches a display unless one is
// asked for, and settings and caches go to the test locations, never the
// user's own.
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
// `ownNames`, or a value `accepts` refuses, prints the usage line ending in
// `ownUsage` on stderr and gives nothing: the caller exits with 64.
std::optional<YearArguments> readYearArguments(
    const QStringList& arguments, const QStringList& ownNames, const char* ownUsage,
    const std::function<bool(const QString& name, const QString& value)>& accepts = {});

// The year to measure: the one given, else one generated in `dir`; empty
// when a template is missing.
QString yearDatabase(const YearArguments& arguments, const QString& dir);

} // namespace bench
