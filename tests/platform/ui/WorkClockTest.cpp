#include "platform/ui/WorkClock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

constexpr int kThinkMSecs = 600;

// A user who thinks a while over every box and file dialog.
class SlowUser final : public Responder {
public:
    Button message(const Message&, QWidget*) override {
        QThread::msleep(kThinkMSecs);
        return Button::Ok;
    }
    QString fileDialog(const FileDialogRequest&, QWidget*) override {
        QThread::msleep(kThinkMSecs);
        return {};
    }
};

} // namespace

TEST(WorkClock, LeavesOutTheTimeSpentOnBoxesDialogsAndModalWindows) {
    SlowUser user;
    ScopedResponder scope(user);
    // A box inside a modal window counts once.
    ScopedModalHandler modal([](QDialog&) {
        information(QStringLiteral("Готово"));
        return int(QDialog::Accepted);
    });
    QElapsedTimer wall;
    wall.start();
    const WorkClock clock;
    information(QStringLiteral("Расчет"));
    openFileName(QStringLiteral("Файл"), {}, {});
    QDialog dialog;
    execModal(dialog);
    EXPECT_GE(wall.elapsed(), 3 * kThinkMSecs);
    EXPECT_LT(clock.elapsedMSecs(), kThinkMSecs);
    EXPECT_GE(clock.elapsedMSecs(), 0);
}

// The analysis window is itself a modal window: a clock started in it (the
// calculation) leaves out the boxes the calculation puts up.
TEST(WorkClock, InsideAModalWindowLeavesOutItsBoxes) {
    SlowUser user;
    ScopedResponder scope(user);
    qint64 work = -1;
    ScopedModalHandler modal([&](QDialog&) {
        const WorkClock clock;
        information(QStringLiteral("Книга сохранена"));
        work = clock.elapsedMSecs();
        return int(QDialog::Accepted);
    });
    const WorkClock outside;
    QDialog window;
    execModal(window);
    EXPECT_GE(work, 0);
    EXPECT_LT(work, kThinkMSecs);
    // The box counts once for a clock around the window.
    EXPECT_LT(outside.elapsedMSecs(), kThinkMSecs);
    EXPECT_GE(outside.elapsedMSecs(), 0);
}
