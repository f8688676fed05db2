// The program's ways out, each in a process of its own: what the user is
// told and the exit code the process ends with.
#include "platform/fb/Query.h"
#include "platform/text/CodePage.h"
#include "support/BuildPaths.h"
#include "support/SettingsFile.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class ProgramEndTest : public ::testing::Test {
protected:
    testsupport::TempDir folder;
    testsupport::YearDatabase year;
    QProcess program;

    void SetUp() override {
        year.db().detach(); // the program attaches it itself
        program.setProgram(testsupport::startProbe());
        program.setArguments({folder.path()});
        program.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // An empty acts setting leaves the program without an acts database.
    void writeIni(const QString& acts = {}) {
        testsupport::writeSettingsFile(folder.file("trellant.ini"),
                                       {"[Params]", "DefaultDatabase=0", "AKTConStr=" + acts,
                                        "[DataBases]", "Y2025=База 2025 года", "[Y2025]",
                                        "MainSDB=" + year.path(), "Year=2025"});
    }

    // Runs the program to its end; its output.
    QString runToEnd() {
        program.start();
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        return QString::fromUtf8(program.readAll());
    }

    // Waits until the program writes the line (or a line starting so);
    // false when it ended or hung first.
    bool waitForLine(QString& output, const QString& line) {
        const QString start = line.startsWith(QLatin1Char('\n')) ? line : "\n" + line;
        while (!("\n" + output).contains(start)) {
            if (!program.waitForReadyRead(60000)) {
                return false;
            }
            output += QString::fromUtf8(program.readAll());
        }
        return true;
    }
    bool waitUntilRunning(QString& output) { return waitForLine(output, "running\n"); }

    // Sends the signal and expects a prompt, clean end: SIGTERM must never
    // leave the process waiting or spinning.
    void expectEndOnSignal(QString& output, const char* what, int signal = SIGTERM) {
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        EXPECT_TRUE(program.waitForFinished(30000)) << what << ": still running after the signal";
        output += QString::fromUtf8(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << what << output.toStdString();
        EXPECT_FALSE(output.contains("message:")) << what << output.toStdString();
    }

    // The program's databases can be opened by the next one: an embedded
    // engine left running in a stuck process would hold them.
    void expectDatabasesFree(testsupport::TemplateDatabase& database, const char* what) {
        platform::fb::ConnectParams params;
        params.path = database.path();
        EXPECT_NO_THROW(database.db().attach(params)) << what;
        database.db().detach();
    }
};

TEST_F(ProgramEndTest, SharedListsThatCannotBeOpenedEndTheProgramWithCodeOne) {
    writeIni();
    platform::fb::ConnectParams params;
    params.path = year.path();
    year.db().attach(params);
    platform::fb::Query(year.db(), QStringLiteral("drop table DAY_TYPE")).exec();
    year.db().detach();

    const QString output = runToEnd();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("message: Ошибка | Ошибка открытия таблиц основной БД"))
        << output.toStdString();
    // The error itself reaches the application's handler, which names it.
    EXPECT_TRUE(output.contains("message: Ошибка | Произошла ошибка")) << output.toStdString();
    EXPECT_FALSE(output.contains("running")) << output.toStdString();
}

TEST_F(ProgramEndTest, AnUnreadableSettingsFileEndsTheProgramWithCodeOne) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("trellant.ini"));
    const QString output = runToEnd();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("Не удаётся прочитать файл настроек")) << output.toStdString();
}

TEST_F(ProgramEndTest, TerminationSignalsEndTheRunningProgramCleanly) {
    testsupport::ActsDatabase acts;
    acts.db().detach();
    struct Case {
        int signal;
        bool withActs;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}};
    for (const Case& c : cases) {
        writeIni(c.withActs ? acts.path() : QString());
        program.start();
        QString output;
        ASSERT_TRUE(waitUntilRunning(output)) << output.toStdString();
        expectEndOnSignal(output, c.withActs ? "running, acts open" : "running", c.signal);
        TearDown();
    }
    expectDatabasesFree(acts, "acts");
    expectDatabasesFree(year, "year");
}

TEST_F(ProgramEndTest, ASignalBeforeTheDatabaseDialogEndsTheStart) {
    // Sent before the program has set anything up: it must wait for the
    // program to answer it, not be lost nor kill the process outright.
    writeIni();
    program.setArguments({folder.path(), "--signal-at-start"});
    program.start();
    EXPECT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    const QString output = QString::fromUtf8(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("running")) << output.toStdString();
    EXPECT_FALSE(output.contains("message:")) << output.toStdString();
}

TEST_F(ProgramEndTest, ASignalWithTheDatabaseDialogOpenEndsTheStart) {
    // With an embedded acts database open, the engine's detach used to spin
    // for ever after the signal, holding the databases from the next start.
    testsupport::ActsDatabase acts;
    acts.db().detach();
    for (const bool withActs : {false, true}) {
        const char* what = withActs ? "dialog, acts open" : "dialog";
        writeIni(withActs ? acts.path() : QString());
        program.setArguments({folder.path(), "--hold-dialog"});
        program.start();
        QString output;
        ASSERT_TRUE(waitForLine(output, "dialog\n")) << what << output.toStdString();
        expectEndOnSignal(output, what);
        EXPECT_FALSE(output.contains("running")) << what << output.toStdString();
        TearDown();
    }
    expectDatabasesFree(acts, "acts");
    expectDatabasesFree(year, "year");
}

TEST_F(ProgramEndTest, AnActsServerThatDoesNotAnswerShowsTheWaitAndLetsTheUserGiveUp) {
    // Takes the connection into its backlog and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    writeIni(
        QStringLiteral("127.0.0.1/%1:/data/acts.fdb;Connect Timeout=120").arg(silent.serverPort()));

    program.start();
    QString output;
    ASSERT_TRUE(waitForLine(output, "waiting: ")) << output.toStdString();
    EXPECT_TRUE(output.contains("waiting: Подключение к базе актов \"127.0.0.1/"))
        << output.toStdString();
    expectEndOnSignal(output, "waiting for the acts server");
    EXPECT_FALSE(output.contains("running")) << output.toStdString();
    TearDown();

    program.setArguments({folder.path(), "--give-up-waits"});
    const QString gaveUp = runToEnd();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << gaveUp.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << gaveUp.toStdString();
    EXPECT_TRUE(gaveUp.contains("waiting: ")) << gaveUp.toStdString();
    EXPECT_FALSE(gaveUp.contains("running")) << gaveUp.toStdString();
}

} // namespace
