/*
 * Reads the forced-writes setting through a query on an attached database, but changes it by
 * running gfix as a separate process on the file. The two therefore need opposite conditions: an
 * open attachment for reading, none for switching.
 */
#include "testdata/ForcedWrites.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace testdata {

std::optional<bool> forcedWrites(platform::fb::Database& database) {
    const auto result =
        platform::fb::Query(database, "select mon$forced_writes from mon$database").open();
    // Anything but one row with a value counts as unknown, not as off.
    if (result.rowCount() != 1 || result.isNull(0, 0)) {
        return std::nullopt;
    }
    return result.integer(0, 0) != 0;
}

bool setForcedWrites(const QString& path, bool on, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    QString program = qEnvironmentVariable("GFIX");
    // An unset and an empty GFIX both lead to the search in PATH.
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    }
    if (program.isEmpty()) {
        return fail(QStringLiteral("gfix not found (install firebird3.0-utils or set GFIX)"));
    }
    const QString target =
        platform::fb::Database::isServerPath(path) ? path : QFileInfo(path).absoluteFilePath();
    QProcess gfix;
    gfix.start(program,
               {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                on ? QStringLiteral("sync") : QStringLiteral("async"), target});
    // Waits at most 60 seconds; false also comes back when the program could not be started, and
    // errorString() then gives the reason.
    if (!gfix.waitForFinished(60000)) {
        return fail(QStringLiteral("gfix did not finish: %1").arg(gfix.errorString()));
    }
    // A crash and a non-zero exit code both count as failure, and what the tool printed becomes
    // the reason.
    if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0) {
        return fail(
            QString::fromLocal8Bit(gfix.readAllStandardError() + gfix.readAllStandardOutput())
                .trimmed());
    }
    return true;
}

} // namespace testdata
