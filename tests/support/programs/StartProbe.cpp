// The program's start and life as the program runs them, on the settings
// folder given as the first argument, for tests that need a process of its
// own (exit codes, signals). The database dialog is accepted as it opens;
// every message box is written to standard output as one line
// "message: <title> | <text>" instead of being shown, "waiting: <text>" when
// a wait window shows, and "running" once the main window is up.
//
// Options after the folder:
//   --signal-at-start  the process sends itself SIGTERM before anything else
//   --hold-dialog      the database dialog stays open (a real modal loop)
//                      after "dialog" is written
//   --give-up-waits    a wait window is given up as soon as it shows
#include "core/main/MainFormU.h"
#include "core/main/ProgramRun.h"
#include "core/startup/SelectYearU.h"
#include "platform/os/TerminationSignals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ModalRunner.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void writeLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PrintingResponder final : public platform::ui::Responder {
public:
    platform::ui::Button message(const platform::ui::Message& message, QWidget*) override {
        QString text = message.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
        writeLine(QStringLiteral("message: ") + message.title + QStringLiteral(" | ") + text);
        return message.defaultButton != platform::ui::Button::NoButton ? message.defaultButton
                                                                       : platform::ui::Button::Ok;
    }
    QString fileDialog(const platform::ui::FileDialogRequest&, QWidget*) override { return {}; }
};

// Writes what a wait window says as it shows, and gives it up if asked to.
class WaitWindowWatch final : public QObject {
public:
    explicit WaitWindowWatch(bool giveUp) : giveUp_(giveUp) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("WaitWindow")) {
            if (auto* button = watched->findChild<QPushButton*>(QStringLiteral("WaitGiveUp"));
                button && giveUp_) {
                QTimer::singleShot(0, button, &QPushButton::click);
            }
            if (auto* text = watched->findChild<QLabel*>(QStringLiteral("WaitText"))) {
                writeLine(QStringLiteral("waiting: ") +
                          text->text().replace(QLatin1Char('\n'), QLatin1String("\\n")));
            }
        }
        return false;
    }

private:
    bool giveUp_;
};

bool hasOption(int argc, char* argv[], const char* option) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::os::blockTerminationSignals();
    if (hasOption(argc, argv, "--signal-at-start")) {
        ::kill(::getpid(), SIGTERM);
    }
    const bool holdDialog = hasOption(argc, argv, "--hold-dialog");
    platform::ui::GuardedApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <settings folder> [options]\n", argv[0]);
        return 2;
    }
    PrintingResponder responder;
    platform::ui::setResponder(&responder);
    WaitWindowWatch watch(hasOption(argc, argv, "--give-up-waits"));
    app.installEventFilter(&watch);
    platform::ui::ScopedModalHandler modal([holdDialog](QDialog& dialog) {
        if (auto* years = dynamic_cast<core::TSelectYearForm*>(&dialog)) {
            if (holdDialog) {
                writeLine(QStringLiteral("dialog"));
                return dialog.exec();
            }
            years->ButtonOpen->click();
        }
        return dialog.result();
    });
    const int code = core::RunProgram(app, QString::fromLocal8Bit(argv[1]), [](core::TMainForm&) {
        QTimer::singleShot(0, [] { writeLine(QStringLiteral("running")); });
    });
    platform::ui::setResponder(nullptr);
    return code;
}
