/*
 * Runs waitOrEnd once with work that outlasts its delay of 50 and twice with work that ends far
 * inside a delay of 10000. An application-wide event filter copies the window's texts as it shows,
 * because the window is gone again by the time waitOrEnd returns. In the first test the filter's
 * flag is also what lets the work finish.
 */
#include "platform/ui/WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace platform::ui;

namespace {

// Records what each wait window said as it showed.
class ShownWaits final : public QObject {
public:
    ShownWaits() { qApp->installEventFilter(this); }
    ~ShownWaits() override { qApp->removeEventFilter(this); }

    QStringList texts;
    QStringList buttons;
    // Atomic because the work polls it while the GUI thread sets it. The lists are not atomic and
    // are read only after waitOrEnd has returned.
    std::atomic_bool shown{false};

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("WaitWindow")) {
            // Both children must exist under these object names before the window shows, since the
            // lookups are dereferenced directly.
            texts << watched->findChild<QLabel*>(QStringLiteral("WaitText"))->text();
            buttons << watched->findChild<QPushButton*>(QStringLiteral("WaitGiveUp"))->text();
            shown = true;
        }
        // False lets the event go on to the window, so watching changes nothing.
        return false;
    }
};

bool anyWaitWindowVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("WaitWindow") && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(WaitWindow, SaysWhatItWaitsForWhileTheWorkLastsAndGoesWithIt) {
    ShownWaits waits;
    bool finished = false;
    // The work ends only once the window is up: the GUI thread must go on
    // running its timers and painting while the work blocks.
    waitOrEnd({QStringLiteral("Ожидание"), QStringLiteral("Сервер не отвечает"),
               QStringLiteral("Прервать запуск"), 50},
              [&] {
                  // If no window comes up, the loop still ends and the empty lists fail the checks
                  // below.
                  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                  while (!waits.shown && std::chrono::steady_clock::now() < limit) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
                  finished = true;
              });
    EXPECT_TRUE(finished);
    EXPECT_EQ(waits.texts, QStringList{"Сервер не отвечает"});
    EXPECT_EQ(waits.buttons, QStringList{"Прервать запуск"});
    EXPECT_FALSE(anyWaitWindowVisible());
}

TEST(WaitWindow, AShortWaitShowsNothingAndFailuresPassThrough) {
    ShownWaits waits;
    const WaitRequest request{QStringLiteral("Ожидание"), QStringLiteral("Подключение"),
                              QStringLiteral("Прервать запуск"), 10000};
    int runs = 0;
    waitOrEnd(request, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(waitOrEnd(request, [] { throw std::runtime_error("refused"); }),
                 std::runtime_error);
    EXPECT_TRUE(waits.texts.isEmpty());
    EXPECT_FALSE(anyWaitWindowVisible());
}
