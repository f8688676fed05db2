#include "platform/fb/Database.h"
#include "platform/ui/GuardedApplication.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

// Widgets need an application object; tests run with QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv) {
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
    return result;
}
