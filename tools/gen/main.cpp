// gen: fills an empty year database and an empty acts database with
// synthetic data for tests, the demo and benchmarks.
//
//   gen [--year Y] [--scale test|demo|region] [--seed N] [--dbf-folder DIR]
//       YEAR.fdb ACTS.fdb
//
// Exit codes: 0 done, 1 a database or dBase file error, 2 a database that
// already holds data, 64 a bad command line.
#include "testdata/FillFiles.h"

#include "platform/dbf/DbfError.h"
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

using namespace testdata;

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::Help) {
        print(stdout, usageText(program));
        return 0;
    }
    if (line.action == CommandLine::Action::Usage) {
        print(stderr, QStringLiteral("%1: %2\n").arg(program, line.error) + usageText(program));
        return 64;
    }

    // Runs after the databases are closed, whichever way the run ends.
    const auto stopEngine = qScopeGuard([] { platform::fb::shutdownEngine(); });
    const Options& options = line.options;
    print(stdout, QStringLiteral("%1: year %2, scale %3, seed %4\n")
                      .arg(program)
                      .arg(options.year)
                      .arg(scaleName(options.scale))
                      .arg(options.seed));
    try {
        const GenerationReport report =
            fillDatabaseFiles(line.yearPath, line.actsPath, options, [](const QString& text) {
                print(stdout, QStringLiteral("  %1\n").arg(text));
            });
        const QLocale numbers(QLocale::English);
        QString summary;
        QTextStream out(&summary);
        out << QStringLiteral("%1: %2 rows (%3 registers, %4 cases) in %5 s: %6 rows/s\n")
                   .arg(program, numbers.toString(report.totalRows()),
                        numbers.toString(report.registers), numbers.toString(report.cases),
                        QString::number(report.seconds, 'f', 1),
                        numbers.toString(qint64(report.rowsPerSecond())));
        for (const auto& [table, rows] : report.rowsByTable) {
            out << QStringLiteral("  %1 %2\n").arg(table, -18).arg(numbers.toString(rows), 10);
        }
        out.flush();
        print(stdout, summary);
    } catch (const AlreadyFilled& refused) {
        print(stderr, QStringLiteral("%1: %2; refusing to add to it\n")
                          .arg(program, QString::fromStdString(refused.what())));
        return 2;
    } catch (const platform::fb::EngineError& error) {
        print(stderr, QStringLiteral("%1: %2\n").arg(program, error.message()));
        return 1;
    } catch (const platform::dbf::DbfError& error) {
        print(stderr,
              QStringLiteral("%1: %2\n").arg(program, QString::fromStdString(error.what())));
        return 1;
    }
    return 0;
}
