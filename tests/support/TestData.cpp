/*
 * Gives a test its own copies of the two filled databases, both in one scratch folder, and
 * attaches each copy. Construction throws when a template cannot be copied, so callers that want
 * to skip instead ask available() first.
 */
#include "support/TestData.h"
#include "support/BuildPaths.h"

#include <QFile>

#include <stdexcept>

namespace testsupport {

namespace {

// Returns the target path so that the constructor can copy inside its initializer list, before the
// databases are attached.
QString copyOf(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) {
        throw std::runtime_error("cannot copy the test data database " + from.toStdString() +
                                 " (is the db_testdata target built?)");
    }
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

} // namespace

QString TestDataDatabases::yearTemplatePath() {
    return testsupport::dbTemplates() + QStringLiteral("/year-testdata.fdb");
}

QString TestDataDatabases::actsTemplatePath() {
    return testsupport::dbTemplates() + QStringLiteral("/acts-testdata.fdb");
}

bool TestDataDatabases::available() {
    return QFile::exists(yearTemplatePath()) && QFile::exists(actsTemplatePath());
}

TestDataDatabases::TestDataDatabases()
    : yearPath_(copyOf(yearTemplatePath(), dir_.file(QStringLiteral("year.fdb")))),
      actsPath_(copyOf(actsTemplatePath(), dir_.file(QStringLiteral("acts.fdb")))) {
    platform::fb::ConnectParams params;
    params.path = yearPath_;
    year_.attach(params);
    // The same parameters serve both connections; only the path changes.
    params.path = actsPath_;
    acts_.attach(params);
}

} // namespace testsupport
