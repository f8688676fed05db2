#include "platform/os/Launcher.h"

#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>


using namespace platform::os;

TEST(Launcher, StartsAProgramWithItsArgumentsInItsFolder) {
    testsupport::TempDir dir;
    const QString script = dir.file(QStringLiteral("kavel.sh"));
    {
        // The inner block closes the script before it is started; Linux refuses to execute a file
        // that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The output is written under a temporary name and then renamed, so the wait below can't
        // see a half-written started.txt.
        file.write("#!/bin/sh\npwd > started.tmp\necho \"$@\" >> started.tmp\n"
                   "mv started.tmp started.txt\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(DesktopLauncher().startProgram(script, {QStringLiteral("KAVEL")}, dir.path()));

    QFile started(dir.file(QStringLiteral("started.txt")));
    // The program runs on its own after startProgram returns, so its file is polled every 20 ms
    // for up to 10 seconds.
    const QDeadlineTimer deadline(10000);
    while (!started.exists() && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the program did not run";
    EXPECT_EQ(QString::fromLocal8Bit(started.readAll()), dir.path() + QStringLiteral("\nKAVEL\n"));
}

TEST(Launcher, MissingFilesAreNotStartedOrOpened) {
    testsupport::TempDir dir;
    const QString missing = dir.file(QStringLiteral("missing.exe"));
    DesktopLauncher desktop;
    EXPECT_FALSE(desktop.startProgram(missing, {}, dir.path()));
    EXPECT_FALSE(desktop.openDocument(dir.file(QStringLiteral("t18.xlsx"))));
    EXPECT_FALSE(desktop.openInTextEditor(dir.file(QStringLiteral("errors.txt"))));
}

TEST(Launcher, AnInstalledLauncherRecordsRequestsUntilItsScopeEnds) {
    // Declared outside the block because it must outlive the scope that refers to it and still be
    // readable afterwards.
    RecordingLauncher recording;
    {
        ScopedLauncher scope(recording);
        EXPECT_TRUE(startProgram(QStringLiteral("/opt/kavel/kavel.exe"), {QStringLiteral("KAVEL")},
                                 QStringLiteral("/opt/kavel")));
        // The set result is what the later calls return; the refused requests are recorded all the
        // same, hence three in total.
        recording.setResult(false);
        EXPECT_FALSE(openDocument(QStringLiteral("/tmp/t18.xlsx")));
        EXPECT_FALSE(openInTextEditor(QStringLiteral("/data/osh.txt")));
    }
    EXPECT_NE(&launcher(), &recording);

    ASSERT_EQ(recording.requests().size(), 3);
    const RecordingLauncher::Request& program = recording.requests().at(0);
    EXPECT_EQ(program.kind, RecordingLauncher::Kind::Program);
    EXPECT_EQ(program.file, QStringLiteral("/opt/kavel/kavel.exe"));
    EXPECT_EQ(program.arguments, QStringList({"KAVEL"}));
    EXPECT_EQ(program.workingFolder, QStringLiteral("/opt/kavel"));
    EXPECT_EQ(recording.requests().at(1).kind, RecordingLauncher::Kind::Document);
    EXPECT_EQ(recording.requests().at(2).kind, RecordingLauncher::Kind::TextEditor);
    EXPECT_EQ(recording.requests().at(2).file, QStringLiteral("/data/osh.txt"));
}
