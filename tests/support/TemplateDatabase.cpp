/*
 * Copies the template of the requested kind into the object's scratch folder and attaches the
 * copy, so scripts run here leave the template unchanged.
 */
#include "support/TemplateDatabase.h"

#include "support/BuildPaths.h"
#include "support/RunScript.h"

#include <QFile>

#include <stdexcept>

namespace testsupport {

QString TemplateDatabase::templatePath(Kind kind) {
    return testsupport::dbTemplates() + (kind == Kind::Year ? QStringLiteral("/year-template.fdb")
                                                            : QStringLiteral("/acts-template.fdb"));
}

// Members are built in declaration order: dir_ must precede path_, and db_ comes last so that it
// is destroyed before the folder.
TemplateDatabase::TemplateDatabase(Kind kind)
    : path_(
          dir_.file(kind == Kind::Year ? QStringLiteral("year.fdb") : QStringLiteral("acts.fdb"))) {
    if (!QFile::copy(templatePath(kind), path_)) {
        throw std::runtime_error("cannot copy the template database " +
                                 templatePath(kind).toStdString());
    }
    // QFile::copy carries permissions over, so a read-only template would give a read-only copy.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    platform::fb::ConnectParams params;
    params.path = path_;
    db_.attach(params);
}

void TemplateDatabase::run(const QString& script) {
    runScript(db_, script);
}

} // namespace testsupport
