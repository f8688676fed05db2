#include "support/BenchYear.h"

#include "testdata/FillFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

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

} // namespace bench
