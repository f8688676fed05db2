// Generates a region's year (about 300,000 cases and 450,000 sheets) into
// fresh copies of the empty template databases, embedded, and prints the
// rows written per second. Goal: at least 20,000 rows/s.
//
//   bench_gen_region [--scale test|demo|region] [--seed N] [--templates DIR]
//
// The templates are the build's db/year-template.fdb and acts-template.fdb
// (the folder beside bench/ unless --templates names another).
#include "support/BenchYear.h"
#include "support/Usage.h"
#include "testdata/FillFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace testdata;

namespace {

// The goal decides between "met" and "missed" in the printed line; a missed goal does not change
// the exit code.
constexpr double kGoalRowsPerSecond = 20000;
constexpr const char* kOptions = " [--scale test|demo|region] [--seed N] [--templates DIR]";

} // namespace

int main(int argc, char** argv) {
    // Help is answered before the application object exists and before any database is copied, so
    // it works without templates.
    if (bench::asksForHelp(argc, argv)) {
        bench::printUsage(argv[0], kOptions,
                          "Generates a year (region scale by default) into copies of the empty "
                          "databases in --templates\nand prints the rows written per second.");
        return 0;
    }
    QCoreApplication app(argc, argv);
    Options options;
    options.scale = Scale::Region;
    QString templates = QDir(QCoreApplication::applicationDirPath()).filePath("../db");
    const QStringList arguments = app.arguments();
    // Arguments are read in pairs, the name at i and its value at i + 1, hence the step of 2. A
    // name left without a value gives a null string and ends in the usage text.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (value.isNull()) {
            std::fprintf(stderr, "usage: %s%s\n", argv[0], kOptions);
            // Code 64 marks a wrong command line and keeps it apart from the 1 of a run that
            // failed.
            return 64;
        } else if (name == "--scale" && scaleFromName(value)) {
            // An unknown scale name fails the condition above and falls through to the last
            // branch, so it is refused and not replaced by the default.
            options.scale = *scaleFromName(value);
        } else if (name == "--seed") {
            options.seed = value.toULongLong();
        } else if (name == "--templates") {
            templates = value;
        } else {
            std::fprintf(stderr, "usage: %s%s\n", argv[0], kOptions);
            return 64;
        }
    }

    // Both databases live in this folder, which is removed when dir goes out of scope at the end
    // of main. Nothing but the printed figures outlives a run.
    QTemporaryDir dir;
    const QString year = dir.filePath("year.fdb");
    const QString acts = dir.filePath("acts.fdb");
    if (!bench::copyEmptyDatabases(templates, year, acts)) {
        return 1;
    }

    try {
        const GenerationReport report =
            fillDatabaseFiles(year, acts, options, [](const QString& line) {
                // The filler reports its progress line by line; everything except warnings is
                // dropped to keep the output to the result.
                if (line.startsWith("warning")) {
                    std::printf("%s\n", qPrintable(line));
                }
            });
        std::printf("scale %s: %lld rows (%d registers, %d cases, %lld sheets) in %.1f s\n",
                    qPrintable(scaleName(options.scale)), report.totalRows(), report.registers,
                    report.cases, report.rowsByTable.at("MTL"), report.seconds);
        std::printf("%.0f rows/s (goal >= %.0f rows/s): %s\n", report.rowsPerSecond(),
                    kGoalRowsPerSecond,
                    report.rowsPerSecond() >= kGoalRowsPerSecond ? "met" : "missed");
    } catch (const std::exception& error) {
        // An exception from the filling or the report ends the run with 1, the same code as
        // templates that could not be copied.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
