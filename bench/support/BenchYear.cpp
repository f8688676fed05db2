#include "support/BenchYear.h"

#include "core/data/CommonU.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/ui/GuardedApplication.h"
#include "testdata/FillFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

namespace bench {

void runHeadless() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
}

bool copyEmptyDatabases(const QString& templates, const QString& year, const QString& acts) {
    for (const auto& [from, to] : {std::pair{QStringLiteral("year-template.fdb"), year},
                                   std::pair{QStringLiteral("acts-template.fdb"), acts}}) {
        if (!QFile::copy(QDir(templates).filePath(from), to)) {
            std::fprintf(stderr, "no template %s in %s (build the db_templates target)\n",
                         qPrintable(from), qPrintable(templates));
            return false;
        }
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
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        const QString own = name.startsWith("--") ? name.mid(2) : QString();
        if (name == "--database") {
            read.database = value;
        } else if (name == "--scale" && testdata::scaleFromName(value)) {
            read.generate.scale = *testdata::scaleFromName(value);
        } else if (name == "--templates") {
            read.templates = value;
        } else if (ownNames.contains(own) && (!accepts || accepts(own, value))) {
            read.own.insert(own, value);
        } else {
            const QString program = arguments.isEmpty() ? QString() : arguments.first();
            std::fprintf(stderr, "usage: %s [--database FILE] [--scale S] [--templates DIR]%s\n",
                         qPrintable(program), ownUsage);
            return std::nullopt;
        }
    }
    return read;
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
    runHeadless();
    platform::ui::GuardedApplication app(argc, argv);
    const auto arguments = readYearArguments(app.arguments(), ownNames, ownUsage, accepts);
    if (!arguments) {
        return 64;
    }
    QTemporaryDir dir;
    try {
        const QString database = yearDatabase(*arguments, dir.path());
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
    const int year = static_cast<int>(
        platform::fb::Query(db, "select max(extract(year from date_beg)) from reports")
            .open()
            .integer(0, 0));
    core::WorkYear = static_cast<std::uint16_t>(year);
    return year;
}

} // namespace bench
