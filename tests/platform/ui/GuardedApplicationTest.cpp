#include "platform/ui/GuardedApplication.h"

#include <QEvent>
#include <QObject>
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

TEST(GuardedApplication, AHandlerThatFailsItselfDoesNotEscape) {
    application().setErrorHandler(
        [](const std::exception&) -> std::optional<int> { throw std::logic_error("handler"); });
    ThrowingObject object;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&object, &event));
    application().setErrorHandler({});
}
