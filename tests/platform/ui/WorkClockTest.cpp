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
