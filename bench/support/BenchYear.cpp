/*
 * Carries a year-scale benchmark from its command line to its exit code. runOnYear answers a help
 * request first, then prepares the process environment, constructs the application, parses the
 * options, and finds or generates the database before handing control to the benchmark's body.
 * That order matters: the environment has to be set before the application exists, and the default
 * template path is worked out from the application's folder. Failures come back as an empty
 * string, false or an empty optional, with the reason already on stderr, so callers only turn them
 * into exit codes.
 */
#include "support/BenchYear.h"

#include "core/data/RunState.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/os/MemoryAllocator.h"
#include "platform/ui/GuardedApplication.h"
#include "support/Usage.h"
#include "testdata/FillFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace bench {

namespace {

constexpr const char* kYearOptions =
    " [--database FILE] [--scale test|demo|region] [--templates DIR]";
constexpr const char* kYearAbout =
    "Without --database a year is generated at --scale (region by default) into copies of the\n"
    "empty databases in --templates (the build's db folder by default).";

void printYearUsage(std::FILE* to, const QString& program, const char* ownUsage) {
    std::fprintf(to, "usage: %s%s%s\n", qPrintable(program), kYearOptions, ownUsage);
}

} // namespace

void runHeadless() {
    platform::os::keepLargeBlocksMapped(); // as the program's main does
    // Qt picks its platform plugin when the application object is constructed, so this must run
    // earlier. A value already set in the environment wins, which lets a run be watched on a real
    // display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
}

bool copyEmptyDatabases(const QString& templates, const QString& year, const QString& acts) {
    for (const auto& [from, to] : {std::pair{QStringLiteral("year-template.fdb"), year},
                                   std::pair{QStringLiteral("acts-template.fdb"), acts}}) {
        // QFile::copy never overwrites, so the target files must not exist yet; a second call for
        // the same folder returns false.
        if (!QFile::copy(QDir(templates).filePath(from), to)) {
            std::fprintf(stderr, "no template %s in %s (build the db_templates target)\n",
                         qPrintable(from), qPrintable(templates));
            return false;
        }
        // The copy takes over the template's permissions, so a read-only template would otherwise
        // give a database that cannot be filled.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

QString generateYear(const QString& templates, const QString& dir,
                     const testdata::Options& options) {
    const QString year = QDir(dir).filePath("year.fdb");
    const QString acts = QDir(dir).filePath("acts.fdb");
    if (!copyEmptyDatabases(templates, year, acts)) {
        return {};
    }
    std::printf("generating a %s-scale year...\n", qPrintable(testdata::scaleName(options.scale)));
    // Generation follows at once, and buffered output sent to a pipe or file would not show the
    // line until later.
    std::fflush(stdout);
    testdata::fillDatabaseFiles(year, acts, options);
    return year;
}

std::optional<YearArguments>
readYearArguments(const QStringList& arguments, const QStringList& ownNames, const char* ownUsage,
                  const std::function<bool(const QString& name, const QString& value)>& accepts) {
    YearArguments read;
    read.templates = QDir(QCoreApplication::applicationDirPath()).filePath("../db");
    read.generate.scale = testdata::Scale::Region;
    // Index 0 is the program, so names sit at odd positions and values at even ones: with "prog
    // --scale demo --runs 5", i is 1, then 3. When a name is repeated, the last value wins.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString own = name.startsWith("--") ? name.mid(2) : QString();
        // A name left without its value would otherwise start a full run
        // with the default.
        if (i + 1 == arguments.size()) {
            printYearUsage(stderr, arguments.first(), ownUsage);
            return std::nullopt;
        }
        const QString& value = arguments.at(i + 1);
        // An unknown scale fails its condition and falls through to the last branch, so it ends in
        // the usage line rather than in the default scale.
        if (name == "--database") {
            read.database = value;
        } else if (name == "--scale" && testdata::scaleFromName(value)) {
            read.generate.scale = *testdata::scaleFromName(value);
        } else if (name == "--templates") {
            read.templates = value;
        } else if (ownNames.contains(own) && (!accepts || accepts(own, value))) {
            read.own.insert(own, value);
        } else {
            printYearUsage(stderr, arguments.first(), ownUsage);
            return std::nullopt;
        }
    }
    return read;
}

bool acceptsRepeat(const QString& name, const QString& value) {
    // toInt gives 0 for text that is not a number, so "abc" is refused along with "0" and "51".
    // Other names pass unchecked.
    return name != QStringLiteral("repeat") || (value.toInt() >= 1 && value.toInt() <= 50);
}

int repeatOf(const YearArguments& arguments) {
    return arguments.own.value(QStringLiteral("repeat"), QStringLiteral("3")).toInt();
}

QString yearDatabase(const YearArguments& arguments, const QString& dir) {
    if (!arguments.database.isEmpty()) {
        return arguments.database;
    }
    return generateYear(arguments.templates, dir, arguments.generate);
}

int runOnYear(int argc, char** argv, const QStringList& ownNames, const char* ownUsage,
              const YearBody& body,
              const std::function<bool(const QString& name, const QString& value)>& accepts) {
    // Tested before the application is constructed, so help needs neither a platform plugin nor a
    // database.
    if (asksForHelp(argc, argv)) {
        printYearUsage(stdout, QString::fromLocal8Bit(argv[0]), ownUsage);
        std::printf("%s\n", kYearAbout);
        return 0;
    }
    runHeadless();
    platform::ui::GuardedApplication app(argc, argv);
    const auto arguments = readYearArguments(app.arguments(), ownNames, ownUsage, accepts);
    if (!arguments) {
        return 64;
    }
    // Declared outside the try block, so the folder outlives the body's own objects, even when an
    // exception unwinds them, and is removed with its generated files on return.
    QTemporaryDir dir;
    try {
        const QString database = yearDatabase(*arguments, dir.path());
        // Nothing is printed here because copyEmptyDatabases has already named the template.
        if (database.isEmpty()) {
            return 1;
        }
        return body(*arguments, database, dir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

QString builtSheets() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("../templates");
}

void attachFile(platform::fb::Database& db, const QString& path) {
    platform::fb::ConnectParams params;
    params.path = path;
    db.attach(params);
}

int takeWorkYear(platform::fb::Database& db) {
    // The year comes from the start date of the reports, whether accepted or not.
    const int year = static_cast<int>(
        platform::fb::Query(db, "select max(extract(year from date_beg)) from reports")
            .open()
            .integer(0, 0));
    core::runState().setWorkYear(static_cast<std::uint16_t>(year));
    return year;
}

} // namespace bench
