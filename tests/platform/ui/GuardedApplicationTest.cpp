#include "platform/ui/GuardedApplication.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace ui = platform::ui;

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("disk full");
        }
        return QObject::event(event);
    }
};

ui::GuardedApplication& application() {
    auto* app = dynamic_cast<ui::GuardedApplication*>(QCoreApplication::instance());
    EXPECT_NE(app, nullptr) << "tests run under the program's application class";
    return *app;
}

} // namespace

TEST(GuardedApplication, AnErrorEscapingAnEventHandlerReachesTheHandlerOnce) {
    QStringList seen;
    application().setErrorHandler([&](const std::exception& error) -> std::optional<int> {
        seen << QString::fromUtf8(error.what());
        return std::nullopt;
    });
    ThrowingObject object;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
    EXPECT_EQ(seen, QStringList{QStringLiteral("disk full")});

    // Events after the error are delivered as before.
    QEvent other(QEvent::DynamicPropertyChange);
    QCoreApplication::sendEvent(&object, &other);
    EXPECT_EQ(seen.size(), 1);
    application().setErrorHandler({});
}

TEST(GuardedApplication, AHandlerThatFailsItselfEndsTheProgramWithCodeOne) {
    application().setErrorHandler(
        [](const std::exception&) -> std::optional<int> { throw std::logic_error("handler"); });
    ThrowingObject object;
    // Inside the event loop, as in the program: the exit it asks for ends
    // this loop and is not left pending for the loops of later tests.
    QTimer::singleShot(0, &object, [&object] {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&object, &event);
    });
    EXPECT_EQ(QCoreApplication::exec(), 1);
    application().setErrorHandler({});

    // An event loop started afterwards runs until it is told to end.
    QEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.exit(7);
    });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_TRUE(ran);
}
