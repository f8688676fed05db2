#pragma once

#include "testdata/Generator.h"

#include <QString>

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

} // namespace bench
