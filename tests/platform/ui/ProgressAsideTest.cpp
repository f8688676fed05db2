#include "platform/ui/Dialogs.h"
#include "platform/ui/Progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

bool progressShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QProgressDialog*>(window) != nullptr && window->isVisible()) {
            return true;
        }
    }
    return false;
}

// Notes whether a progress box was on the screen as each box came up.
class Watcher final : public Responder {
public:
    std::vector<bool> progressAtMessage;
    Button message(const Message&, QWidget*) override {
        progressAtMessage.push_back(progressShown());
        return Button::Ok;
    }
    QString fileDialog(const FileDialogRequest&, QWidget*) override { return {}; }
};

} // namespace

// "Книга сохранена" came under the progress box of the work that saved the
// book, and its OK took no click until the progress box was closed by hand.
TEST(ProgressAside, AMessageNeverComesUnderAProgressBox) {
    QWidget window;
    window.show();
    Watcher user;
    ScopedResponder scope(user);
    {
        Progress progress(QStringLiteral("Формирование списков больных..."), 3, &window);
        auto* box = window.findChild<QProgressDialog*>();
        ASSERT_NE(box, nullptr);
        box->show(); // as it does once the work has lasted
        progress.setStep(2);
        ASSERT_TRUE(progressShown());
        information(QStringLiteral("Книга сохранена"));
        // The work goes on under its progress box again.
        EXPECT_TRUE(box->isVisible());
    }
    information(QStringLiteral("Готово"));
    EXPECT_EQ(user.progressAtMessage, (std::vector<bool>{false, false}));
}
