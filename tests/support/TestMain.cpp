#include "platform/fb/Database.h"
#include "platform/ui/GuardedApplication.h"
#include "support/FirebirdServer.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit code ctest takes for "skipped" (tests/SuiteTests.cmake).
constexpr int kAllSkipped = 77;

// ctest runs many test programs at once, and the program names its files
// alike in every process: the workbooks it shows go to its temp folder under
// fixed names, and the test-mode settings live under the home folder. Each
// test program gets both in a folder of its own, so that no test reads a file
// another one wrote. The embedded database engine gets its own lock folder
// too: in the shared one the engines of the whole machine take turns on one
// lock as they start and end (a process stuck holding it stalls them all),
// and a test only opens copies of its own. Child processes (the spreadsheet
// program, the tools) inherit all three, so they still share locks with the
// test that started them.
void useOwnFolders(const QTemporaryDir& own) {
    testsupport::pinFirebirdServerRoot();
    const QString home = own.path() + QStringLiteral("/home");
    const QString locks = own.path() + QStringLiteral("/firebird");
    QDir().mkpath(home);
    QDir().mkpath(locks);
    qputenv("TMPDIR", own.path().toLocal8Bit());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("FIREBIRD_LOCK", locks.toLocal8Bit());
}

} // namespace

// Widgets need an application object; tests run with QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv) {
    const QTemporaryDir own(QDir::tempPath() + QStringLiteral("/trellant-tests-XXXXXX"));
    if (!own.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder in %s\n",
                     qPrintable(QDir::tempPath()));
        return 1;
    }
    useOwnFolders(own);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Settings and registry values go to a scratch location, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // The program's own application class, so that errors escaping event
    // handlers take the same road in tests.
    platform::ui::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The engine's threads must be gone before the leak checker stops the
    // world at exit; one still winding down can crash its tracer.
    platform::fb::shutdownEngine();
    // Tests that were all skipped (a program or database they need is
    // missing) say so by the exit code, which ctest shows as skipped; by the
    // output alone a suite whose only test failed would look the same.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) {
        return kAllSkipped;
    }
    return result;
}
