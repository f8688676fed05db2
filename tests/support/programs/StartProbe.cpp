// The program's start and life as the program runs them, on the settings
// folder given as the first argument, for tests that need a process of its
// own (exit codes, signals). The database dialog is accepted as it opens;
// every message box is written to standard output as one line
// "message: <title> | <text>" instead of being shown, and "running" is
// written once the main window is up.
#include "core/main/MainFormU.h"
#include "core/main/ProgramRun.h"
#include "core/startup/SelectYearU.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ModalRunner.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char* argv[]) {
    platform::ui::GuardedApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <settings folder>\n", argv[0]);
        return 2;
    }
    PrintingResponder responder;
    platform::ui::setResponder(&responder);
    platform::ui::ScopedModalHandler modal([](QDialog& dialog) {
        if (auto* years = dynamic_cast<core::TSelectYearForm*>(&dialog)) {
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
