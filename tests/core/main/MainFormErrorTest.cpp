/*
 * Checks how an exception becomes a message text, a title and a decision whether the program must
 * end. DescribeAppError is tested as a plain mapping, while the two handlers show their messages
 * through a scripted responder that keeps them for inspection. HandleAppError leaves the program
 * by throwing ProgramExit; HandleUnhandledError returns the exit code instead, or an empty
 * optional when the program may go on.
 */
#include "core/main/AppErrorHandler.h"
#include "core/startup/ProgramExit.h"
#include "platform/fb/EngineError.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace core;
using platform::fb::EngineError;
using platform::fb::ErrorEntry;
namespace ui = platform::ui;

TEST(MainFormErrors, MessageAndTitleByKindOfError) {
    const QString general = QStringLiteral("Произошла ошибка\n\r");
    const EngineError denied(
        {{0, 0, "General SQL error."}, {335544352, -551, "no permission for read/select access"}});
    // Only -551 in the second entry means refused access. Here the second entry has -204, so the
    // general text with that code is expected, although -551 follows in the third.
    const EngineError deniedInThirdEntry(
        {{0, 0, "General SQL error."}, {335544569, -204, "Table unknown"}, {0, -551, "x"}});
    const EngineError oneEntry({{0, -551, "alone"}});
    const EngineError noEngine({{8456, 0, "engine missing"}});
    const std::runtime_error plain("disk full");

    const struct {
        const char* what;
        // A reference keeps the real type of the exception, which a copy into std::exception would
        // lose; the objects above must outlive the table.
        const std::exception& error;
        QString text;
        QString title;
        bool ends;
    } cases[] = {
        {"plain", plain, general + "disk full", "Ошибка", false},
        {"permission", denied, "Недостаточно прав для выполнения операции", "Отказано в доступе",
         false},
        {"-551 not in the second entry", deniedInThirdEntry,
         general + "ошибка базы данных (код -204):\nTable unknown", "Ошибка", false},
        {"one entry", oneEntry, general + "alone", "Ошибка", false},
        {"engine missing", noEngine,
         "Для работы программы необходима установленная библиотека BDE. Продолжение невозможно",
         "Ошибка", true},
    };
    for (const auto& c : cases) {
        const AppErrorReport report = DescribeAppError(c.error);
        EXPECT_EQ(report.text, c.text) << c.what;
        EXPECT_EQ(report.title, c.title) << c.what;
        EXPECT_EQ(report.endsProgram, c.ends) << c.what;
    }
}

TEST(MainFormErrors, HandlerShowsTheErrorAndEndsOnlyWithoutAnEngine) {
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope(responder);

    HandleAppError(EngineError::ofOwn("bad", -551));
    ASSERT_EQ(responder.messages().size(), 1);
    EXPECT_EQ(responder.messages().at(0).title, "Отказано в доступе");
    EXPECT_EQ(responder.messages().at(0).icon, ui::Icon::Error);

    // The message is shown before the exception leaves the handler, so the count rises to two.
    EXPECT_THROW(HandleAppError(EngineError({{8456, 0, "x"}})), ProgramExit);
    EXPECT_EQ(responder.messages().size(), 2);
}

TEST(MainFormErrors, UnhandledErrorsEndTheProgramOnlyWhenTheyMust) {
    ui::ScriptedResponder responder;
    ui::ScopedResponder scope(responder);
    // A requested exit keeps its own code, 3, whereas the missing engine further down yields 1.
    EXPECT_EQ(HandleUnhandledError(ProgramExit(3)), std::optional<int>(3));
    EXPECT_TRUE(responder.messages().isEmpty()) << "leaving the program is not an error";

    EXPECT_EQ(HandleUnhandledError(std::runtime_error("disk full")), std::nullopt);
    EXPECT_EQ(HandleUnhandledError(EngineError({{8456, 0, "engine missing"}})),
              std::optional<int>(1));
    ASSERT_EQ(responder.messages().size(), 2);
    EXPECT_EQ(responder.messages().at(0).text, QStringLiteral("Произошла ошибка\n\rdisk full"));
}
