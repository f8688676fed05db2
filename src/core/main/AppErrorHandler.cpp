/*
 * Turns an exception into a message for the user and decides whether the program must end.
 * HandleUnhandledError passes anything but a ProgramExit to HandleAppError, which shows the report
 * built by DescribeAppError and throws ProgramExit if that report ends the program; the throw is
 * caught again and becomes the returned exit code.
 */
#include "core/main/AppErrorHandler.h"

#include "core/startup/ProgramExit.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/ui/Dialogs.h"

namespace core {

namespace {

// The engine's code for a client library that could not be loaded.
constexpr long kEngineMissing = 8456;
// SQLCODE of "no permission for ... access".
constexpr int kNoPermission = -551;

AppErrorReport general(const std::exception& error) {
    const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
    return {QStringLiteral("Произошла ошибка") + QStringLiteral("\n\r") +
                (engine != nullptr ? platform::fb::engineErrorText(*engine)
                                   : QString::fromUtf8(error.what())),
            QStringLiteral("Ошибка"), false};
}

} // namespace

AppErrorReport DescribeAppError(const std::exception& error) {
    const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
    if (engine == nullptr) {
        return general(error);
    }
    // The number of entries picks the test: none or one is checked for the missing library, two or
    // more for the SQLCODE of the second entry. An empty list gets the general text.
    const auto& entries = engine->entries();
    if (entries.size() < 2) {
        if (!entries.isEmpty() && entries.first().iscCode == kEngineMissing) {
            return {QStringLiteral("Для работы программы необходима установленная библиотека "
                                   "BDE. Продолжение невозможно"),
                    QStringLiteral("Ошибка"), true};
        }
        return general(error);
    }
    if (entries.at(1).sqlCode == kNoPermission) {
        return {QStringLiteral("Недостаточно прав для выполнения операции"),
                QStringLiteral("Отказано в доступе"), false};
    }
    return general(error);
}

void HandleAppError(const std::exception& error, QWidget* parent) {
    const AppErrorReport report = DescribeAppError(error);
    platform::ui::showMessage(
        platform::ui::Message{report.text, report.title, platform::ui::Icon::Error,
                              platform::ui::Button::Ok, platform::ui::Button::Ok},
        parent);
    if (report.endsProgram) {
        // Thrown after the message, so the user has been told the reason before the program
        // unwinds.
        throw ProgramExit(1);
    }
}

std::optional<int> HandleUnhandledError(const std::exception& error) {
    // Sorted out first, because HandleAppError would show a deliberate exit to the user as an
    // error.
    if (const auto* exit = dynamic_cast<const ProgramExit*>(&error)) {
        return exit->code();
    }
    try {
        HandleAppError(error);
    } catch (const ProgramExit& exit) {
        return exit.code();
    }
    // No code means that the program goes on running after the message.
    return std::nullopt;
}

} // namespace core
