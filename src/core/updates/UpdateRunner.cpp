/*
 * Brings a database up to date from an update file and returns the outcome as messages instead of
 * showing them. The file is parsed and checked first: commands, restart names, then versions, and
 * a failed check ends the run before any step. After that the steps go in file order, and the
 * version is stored after each block that ran. The variable current follows the stored version
 * through the loop and decides which blocks are skipped. Versions are compared as plain strings,
 * which works because their parts have a fixed width and run from year to number.
 */
#include "core/updates/UpdateRunner.h"

#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/ScriptRunner.h"
#include "platform/text/CodePage.h"

#include <QFile>
#include <QStringDecoder>

namespace core::updates {

namespace ui = platform::ui;
using platform::fb::Query;

namespace {

const QString kInfo = QStringLiteral("Информация");
const QString kError = QStringLiteral("Ошибка");

// The outcome's notices are message boxes with a single OK.
ui::Message notice(const QString& text, const QString& title, ui::Icon icon) {
    return ui::Message{text, title, icon, ui::Button::Ok, ui::Button::Ok};
}

// Closes a run early: the final message goes behind those already collected, so lastText() returns
// it.
UpdateOutcome ended(UpdateResult result, QList<ui::Message> notices, ui::Message last) {
    notices.append(std::move(last));
    return UpdateOutcome{result, std::move(notices)};
}

// Update files are written in the fund's code page; a file already in
// UTF-8 is taken as it is.
QStringList readLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is assigned to the QString, so hasError() has a
    // meaning only after this line. The stateless mode also reports a sequence cut off at the end
    // of the file as an error.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = platform::text::decode(platform::text::CodePage::Win1251, bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

// Drops the marker's 7-character prefix, leaving yyyy.mm.dd_nnnnnnn, the form in which a file
// states its minimum version.
QString versionNumber(const QString& version) {
    return version.mid(7);
}

bool minimumSet(const QString& needVer) {
    return !needVer.isEmpty() && needVer != QLatin1String("any");
}

// Builds one restart statement for each sequence from the column's present maximum, 0 for an empty
// table. A maximum of 41 gives "ALTER SEQUENCE S RESTART WITH 41". Names go straight into the SQL
// text, so the list must hold checked names only.
QStringList restartStatements(platform::fb::Database& database,
                              const QList<SequenceRestart>& restarts) {
    QStringList statements;
    for (const SequenceRestart& restart : restarts) {
        // The names were checked as plain identifiers when the file was read.
        Query max(database, QStringLiteral("select coalesce(max(t.%1),0) %1 from %2 t")
                                .arg(restart.field, restart.table));
        max.setRawText(true);
        const auto table = max.open();
        const qint64 n = table.rowCount() > 0 ? table.integer(0, 0) : 0;
        statements.append(
            QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(restart.sequence).arg(n));
    }
    return statements;
}

QString failureText(const platform::fb::ScriptError& error, const UpdateStep& block,
                    int restartCount, bool debug) {
    // The runner counts the restarts put before the block's own statements. With 2 restarts,
    // failing statement 5 is the block's number 3, at index 2. When a restart itself fails the
    // number is below 1 and the block's first line is given instead.
    const int number = error.statementNumber() - restartCount;
    int line = block.line;
    if (number >= 1 && number <= block.statements.size()) {
        line = block.statements[number - 1].line;
    }
    QString where = block.version.isEmpty()
                        ? QStringLiteral("Блок, начинающийся в строке %1").arg(block.line)
                        : QStringLiteral("Блок %1").arg(block.version);
    where +=
        QStringLiteral(", оператор в строке %1:\n%2").arg(line).arg(error.statement().left(300));
    QString text =
        debug ? error.message() + QStringLiteral("\nСтрока %1").arg(line)
              : QStringLiteral("В процессе обновления базы возникла ошибка. База не была "
                               "обновлена, либо обновлена частично. Требуется вмешательство "
                               "специалиста. Для просмотра текущей версии базы необходимо "
                               "выйти и зайти в программу снова");
    return text + QStringLiteral("\n\n") + where;
}

} // namespace

QString ReadDatabaseVersion(platform::fb::Database& database) {
    try {
        Query read(database, QStringLiteral("select DBVER from DBVERSIONS"));
        const auto table = read.open();
        if (table.rowCount() > 0) {
            return table.text(0, 0);
        }
    } catch (const std::exception&) {
        // An unreadable version reads as an unknown one.
    }
    return QString::fromUtf8(kUnknownVersion);
}

void StoreDatabaseVersion(platform::fb::Database& database, const QString& version) {
    Query update(database, QStringLiteral("update DBVERSIONS set DBVER = :v"));
    update.setParam(QStringLiteral("v"), version);
    // No row changed means the table is still empty, so the version goes in as its first row.
    if (update.exec() == 0) {
        Query insert(database, QStringLiteral("insert into DBVERSIONS (DBVER) values (:v)"));
        insert.setParam(QStringLiteral("v"), version);
        insert.exec();
    }
}

QString UpdateOutcome::lastText() const {
    return notices.isEmpty() ? QString() : notices.last().text;
}

UpdateOutcome RunUpdateFile(platform::fb::Database& database, const QStringList& lines,
                            const UpdateEnvironment& environment) {
    QString current = ReadDatabaseVersion(database);
    const UpdateFile file = ParseUpdateFile(lines);
    QList<ui::Message> told;

    // All commands are checked before any step, so an unknown one near the end of the file cannot
    // leave the update half done.
    for (const QString& command : file.commands) {
        QString error;
        if (!environment.isKnownCommand(command, error)) {
            return ended(UpdateResult::EndProgram, told, notice(error, kError, ui::Icon::Error));
        }
    }
    if (!file.badRestartLines.isEmpty()) {
        return ended(UpdateResult::Refused, told,
                     notice(QStringLiteral("Строка %1 файла обновления называет таблицу, поле или "
                                           "последовательность недопустимым именем. Операция "
                                           "отменена")
                                .arg(file.badRestartLines.first()),
                            kError, ui::Icon::Error));
    }

    // A file that brings nothing newer than the database has is refused
    // whole: its blocks would all be skipped.
    const QString currentNumber = versionNumber(current);
    // The minimum version has no prefix and is compared with the bare number, while finalVersion
    // carries the prefix and is compared with the full text. The unknown-version text begins with
    // "<", which sorts before the "Z" of a marker, so any marked file counts as newer.
    const bool tooLow = minimumSet(file.needVer) && file.needVer > currentNumber;
    const bool nothingNew = file.finalVersion.isEmpty() || file.finalVersion <= current;
    // A file without markers has an empty finalVersion and passes here unless its minimum is too
    // high. A marked file that is not newer stops here whatever its minimum; a newer one with too
    // high a minimum gets the message below.
    if (nothingNew && (tooLow || !file.finalVersion.isEmpty())) {
        return ended(UpdateResult::Refused, told,
                     notice(QStringLiteral("В указанном файле программа не обнаружила данных для "
                                           "обновления. Операция отменена"),
                            kInfo, ui::Icon::Information));
    }
    if (tooLow) {
        return ended(UpdateResult::Refused, told,
                     notice(QStringLiteral("Для установки данного обновления версия базы должна "
                                           "быть не ниже, чем ") +
                                file.needVer,
                            kInfo, ui::Icon::Information));
    }

    // The maxima are read before any step runs, so rows added by this file's own commands or
    // blocks are not counted in them.
    QStringList restarts;
    try {
        restarts = restartStatements(database, file.restarts);
    } catch (const platform::fb::EngineError& error) {
        return ended(
            UpdateResult::Refused, told,
            notice(QStringLiteral("Не удалось прочитать значения для последовательностей: ") +
                       platform::fb::engineErrorText(error),
                   kError, ui::Icon::Error));
    }

    // Starts true so that a run in which no block had to be stored still ends with the success
    // message.
    bool lastStored = true;
    platform::fb::ScriptRunner runner(database, QStringLiteral("@"));
    for (const UpdateStep& step : file.steps) {
        if (step.kind == UpdateStep::Kind::Command) {
            QString error;
            // Command steps carry no version, so the skip test below does not apply to them: they
            // run even where the block around them is skipped.
            if (!environment.runCommand(step.command, error)) {
                return ended(UpdateResult::Stopped, told, notice(error, kError, ui::Icon::Error));
            }
            continue;
        }
        // A block the database already has is not run again.
        if (!step.version.isEmpty() && step.version <= current) {
            continue;
        }
        // The restarts lead the first block that runs. The list is emptied only after that block
        // succeeds, so later blocks go without them and their failure numbers need no shift.
        QStringList statements = restarts;
        for (const UpdateStatement& statement : step.statements) {
            statements.append(statement.text);
        }
        try {
            runner.runStatements(statements);
        } catch (const platform::fb::ScriptError& error) {
            return ended(UpdateResult::Stopped, told,
                         notice(failureText(error, step, int(restarts.size()), environment.debug),
                                QStringLiteral("Произошла ошибка"), ui::Icon::Error));
        }
        restarts.clear();
        // A block without a version stores the current one again.
        const QString reached = step.version.isEmpty() ? current : step.version;
        try {
            StoreDatabaseVersion(database, reached);
            current = reached;
            lastStored = true;
        } catch (const std::exception&) {
            // The loop goes on with current unchanged. If a later block stores its version, the
            // flag turns true again and the user gets both this warning and the success message.
            lastStored = false;
            told.append(notice(QStringLiteral("Программе не удалось обновить версию базы данных, "
                                              "при условии что в действительности база была "
                                              "успешно обновлена. Обратитесь к специалисту, т.к. "
                                              "дальнейшее обновление базы данных может привести к "
                                              "ее порче"),
                               kError, ui::Icon::Error));
        }
    }
    if (lastStored) {
        told.append(notice(QStringLiteral("Обновление информационной базы данных прошло успешно. "
                                          "Сейчас программа завершит работу, запустите программу "
                                          "заново"),
                           kInfo, ui::Icon::Information));
    }
    return UpdateOutcome{UpdateResult::Finished, told};
}

// The whole file is read and split into lines before the database is touched.
UpdateOutcome RunUpdateFileAt(platform::fb::Database& database, const QString& path,
                              const UpdateEnvironment& environment) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return UpdateOutcome{
            UpdateResult::Refused,
            {notice(QStringLiteral("Не удалось открыть файл ") + path, kError, ui::Icon::Error)}};
    }
    return RunUpdateFile(database, readLines(file.readAll()), environment);
}

} // namespace core::updates
