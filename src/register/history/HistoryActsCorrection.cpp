/*
 * Carries out bulk corrections of the acts database on the order of a marker file in the program
 * folder. TakeKeySet reads and removes the marker and returns its command, and RunKeySetCommand
 * passes that to one of two corrections and words the result. Both corrections take registers one
 * at a time, matched by number and end date, and compare or derive their values from the main
 * database.
 */
#include "register/history/HistoryActsCorrection.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <stdexcept>

namespace reg {

using platform::fb::Query;
using platform::fb::ResultTable;

// A missing file counts as not owned. On Unix the numeric owner is compared with the process's
// user id; elsewhere the owner's name is compared with USERNAME, ignoring case.
bool OwnedByCurrentUser(const QString& path) {
    const QFileInfo info(path);
#ifdef Q_OS_UNIX
    return info.exists() && info.ownerId() == ::getuid();
#else
    return info.exists() &&
           info.owner().compare(qEnvironmentVariable("USERNAME"), Qt::CaseInsensitive) == 0;
#endif
}

std::optional<KeySetCommand> TakeKeySet(const QString& folder) {
    const QString path = folder + QStringLiteral("/key.set");
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    // A marker someone else put in the program folder is no order of this
    // user's: it is left alone.
    if (!OwnedByCurrentUser(path)) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Не удалось прочитать файл %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
    const QString firstLine = QString::fromLatin1(file.readLine());
    file.close();
    // The marker is removed before its command is returned, so one marker starts at most one run.
    // If the removal fails, the exception stops the command from running, since the file would
    // order it again. A line that cannot be parsed uses up the file as well.
    if (!file.remove()) {
        throw std::runtime_error(QStringLiteral("Не удалось удалить файл %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
    return ParseKeySetLine(firstLine);
}

int CorrectActMarks(platform::fb::Database& main, core::acts::ActsDatabase& acts) {
    int corrected = 0;
    for (const core::acts::RegisterActState& state : acts.registersWithFreeSanctions()) {
        Query report(main, QString::fromLatin1(historysql::reportAcceptance));
        report.setParam(QStringLiteral("repn"), state.report.reportNo);
        const ResultTable found = report.open();
        // Registers of other years share the acts database and their
        // numbers: only this year's register of that number and date is ours.
        if (found.rowCount() == 0 ||
            found.date(0, QStringLiteral("DATE_END")) != state.report.reportDate) {
            continue;
        }
        // A SEE of 1 means accepted and any other value does not. ActMarkCorrection compares that
        // with the mark in the acts, and a register whose mark needs no change is neither written
        // nor counted.
        const bool accepted = found.integer(0, QStringLiteral("SEE")) == 1;
        const ActMarkChange change = ActMarkCorrection(state.actMark, accepted);
        if (change == ActMarkChange::None) {
            continue;
        }
        acts.markFreeSanctions(state.report, change == ActMarkChange::Free);
        ++corrected;
    }
    return corrected;
}

int CorrectCareConditions(platform::fb::Database& main, core::acts::ActsDatabase& acts) {
    Query registers(main, QString::fromLatin1(historysql::specialSourceRegisters));
    const ResultTable rows = registers.open();
    int visited = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const core::acts::RegisterRef report{
            static_cast<int>(rows.integer(row, QStringLiteral("REPN"))),
            rows.date(row, QStringLiteral("DATE_END"))};
        // The condition is derived anew from the register's OPLAT and written without comparing it
        // to the old one. The result therefore counts the registers visited, not those that really
        // changed.
        acts.recodeCareCondition(
            report,
            core::careCondition(1, static_cast<int>(rows.integer(row, QStringLiteral("OPLAT")))));
        ++visited;
    }
    return visited;
}

QString RunKeySetCommand(KeySetCommand command, platform::fb::Database& main,
                         core::acts::ActsDatabase& acts) {
    int count = 0;
    switch (command) {
    case KeySetCommand::VerifyAkt:
        count = CorrectActMarks(main, acts);
        break;
    case KeySetCommand::VerifyUslOk:
        count = CorrectCareConditions(main, acts);
        break;
    case KeySetCommand::None:
        // The empty text tells the caller that nothing was run. A correction that found nothing to
        // do still returns a message, with the count 0.
        return QString();
    }
    return QStringLiteral("Исправлено ") + QString::number(count) +
           QStringLiteral(" записей в базе актов");
}

} // namespace reg
