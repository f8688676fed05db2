// The program's ways out, each in a process of its own: what the user is
// told and the exit code the process ends with.
#include "BuildPaths.h"
#include "platform/fb/Query.h"
#include "platform/text/CodePage.h"
#include "support/SettingsFile.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class ProgramEndTest : public ::testing::Test {
protected:
    testsupport::TempDir folder;
    testsupport::YearDatabase year;
    // Declared last and so destroyed first: the process is gone before the folder and the database
    // it uses are removed.
    QProcess program;

    void SetUp() override {
        year.db().detach(); // the program attaches it itself
        program.setProgram(QStringLiteral(TRELLANT_START_PROBE));
        program.setArguments({folder.path()});
        // Error output joins standard output, so one readAll returns both and the tests can search
        // a single text.
        program.setProcessChannelMode(QProcess::MergedChannels);
        // The given environment replaces the inherited one entirely, so it starts as a copy of it;
        // the offscreen platform lets Qt open windows without a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
    }

    void TearDown() override {
        // A failed assertion can leave the program running. The check of the state also makes a
        // second call harmless, which the signal test relies on when it calls this itself.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The file goes into the folder that the program gets as its only argument, and must be
    // written before the start.
    void writeIni() {
        testsupport::writeSettingsFile(folder.file("trellant.ini"),
                                       {"[Params]", "DefaultDatabase=0", "[DataBases]",
                                        "Y2025=База 2025 года", "[Y2025]", "MainSDB=" + year.path(),
                                        "Year=2025"});
    }

    // Runs the program to its end; its output.
    QString runToEnd() {
        program.start();
        // A timeout fails the test but does not stop it; the output so far is still returned, and
        // TearDown kills the process.
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        return QString::fromUtf8(program.readAll());
    }

    // Waits until the main window is up; false when the program ended or hung first.
    bool waitUntilRunning(QString& output) {
        // The marker may arrive split over two reads, so the text is gathered and searched as a
        // whole. Reading consumes it, which is why the caller gets it back through the parameter.
        // The 60 seconds apply to each wait, not to the whole start.
        while (!output.contains(QLatin1String("running\n"))) {
            if (!program.waitForReadyRead(60000)) {
                return false;
            }
            output += QString::fromUtf8(program.readAll());
        }
        return true;
    }
};

TEST_F(ProgramEndTest, SharedListsThatCannotBeOpenedEndTheProgramWithCodeOne) {
    writeIni();
    platform::fb::ConnectParams params;
    params.path = year.path();
    // SetUp has let the database go, so it is attached again just to drop the table and released
    // before the program starts.
    year.db().attach(params);
    platform::fb::Query(year.db(), QStringLiteral("drop table DAY_TYPE")).exec();
    year.db().detach();

    const QString output = runToEnd();
    // The exit code means something only after a normal exit, so the status is checked along with
    // it.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("message: Ошибка | Ошибка открытия таблиц основной БД"))
        << output.toStdString();
    // The error itself reaches the application's handler, which names it.
    EXPECT_TRUE(output.contains("message: Ошибка | Произошла ошибка")) << output.toStdString();
    EXPECT_FALSE(output.contains("running")) << output.toStdString();
}

TEST_F(ProgramEndTest, AnUnreadableSettingsFileEndsTheProgramWithCodeOne) {
    // A directory of that name exists but cannot be read as a file, not even by root, whom
    // permission bits would not stop.
    ASSERT_TRUE(QDir(folder.path()).mkdir("trellant.ini"));
    const QString output = runToEnd();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("Не удаётся прочитать файл настроек")) << output.toStdString();
}

TEST_F(ProgramEndTest, TerminationSignalsEndTheRunningProgramCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        writeIni();
        program.start();
        // A fresh text for each signal; otherwise the "running" of the first round would end the
        // second wait at once.
        QString output;
        ASSERT_TRUE(waitUntilRunning(output)) << output.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        EXPECT_TRUE(program.waitForFinished(30000)) << "still running after signal " << signal;
        output += QString::fromUtf8(program.readAll());
        // Left to their default action, both signals would end the process as a crash exit, so a
        // normal exit with code 0 shows that the program handled them.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("message:")) << output.toStdString();
        // The same QProcess is started again for the next signal, which it refuses while the
        // previous program still runs.
        TearDown();
    }
}

} // namespace
