/*
 * Calls the dialog functions with a scripted responder in the user's place, then checks what it
 * recorded and what it answered. A ScopedResponder makes that responder current for the life of
 * the scope, so calls such as information or confirm reach it. Answers are queued before the
 * calls; questions use them up in order, and a fallback applies once the queue is empty. Each test
 * declares the responder before its scope, so the scope ends first and does not outlive the object
 * it refers to.
 */
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;

namespace {

struct ShorthandCase {
    const char* name;
    // Stored rather than run while the table is built: the loop calls it only after the responder
    // for that case is installed.
    std::function<void()> call;
    QString title;
    Icon icon;
    Buttons buttons;
};

} // namespace

TEST(ScriptedResponder, ShorthandsShowTheUsualTitlesIconsAndButtons) {
    // The tags must arrive in the recorded message unchanged, as plain characters.
    const QString text = QStringLiteral("Текст <b>не</b> разметка");
    const std::vector<ShorthandCase> cases = {
        {"information", [&] { information(text); }, QStringLiteral("Информация"), Icon::Information,
         Button::Ok},
        {"warning", [&] { warning(text); }, QStringLiteral("Внимание"), Icon::Warning, Button::Ok},
        {"error", [&] { error(text); }, QStringLiteral("Ошибка"), Icon::Error, Button::Ok},
        {"error titled", [&] { error(text, QStringLiteral("Ошибка подключения")); },
         QStringLiteral("Ошибка подключения"), Icon::Error, Button::Ok},
        {"confirm", [&] { confirm(text); }, QStringLiteral("Подтверждение"), Icon::Question,
         Button::Yes | Button::No},
    };
    for (const ShorthandCase& c : cases) {
        ScriptedResponder dialogs;
        ScopedResponder scope(dialogs);
        c.call();
        // Stops the test here if nothing was recorded, because first() needs a non-empty list.
        ASSERT_EQ(dialogs.messages().size(), 1) << c.name;
        const Message& shown = dialogs.messages().first();
        EXPECT_EQ(shown.text, text) << c.name;
        EXPECT_EQ(shown.title, c.title) << c.name;
        EXPECT_EQ(shown.icon, c.icon) << c.name;
        EXPECT_EQ(shown.buttons, c.buttons) << c.name;
    }
}

TEST(ScriptedResponder, QuestionsTakeAnswersInOrderAndSingleButtonBoxesTakeNone) {
    ScriptedResponder dialogs;
    ScopedResponder scope(dialogs);
    // Two answers serve four boxes. The information and warning boxes offer only Ok and leave the
    // queue alone, so No reaches the first question and Yes the second; had information taken one,
    // the first confirm would return true.
    dialogs.answer(Button::No).answer(Button::Yes);

    information(QStringLiteral("сначала сообщение"));
    EXPECT_FALSE(confirm(QStringLiteral("первый вопрос")));
    warning(QStringLiteral("между вопросами"));
    EXPECT_TRUE(confirm(QStringLiteral("второй вопрос")));

    EXPECT_EQ(dialogs.messages().size(), 4);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("второй вопрос"));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_TRUE(dialogs.problems().isEmpty());
}

TEST(ScriptedResponder, FallbackAnswersWhenTheQueueIsEmpty) {
    const struct {
        Buttons offered;
        std::optional<Button> configured;
        Button expected;
    } cases[] = {
        {Button::Yes | Button::No, std::nullopt, Button::Yes},
        {Button::Ok | Button::Cancel, std::nullopt, Button::Ok},
        {Button::Yes | Button::No | Button::Cancel, Button::Cancel, Button::Cancel},
        // A configured answer the box does not offer falls back to the usual one.
        {Button::Ok | Button::Cancel, Button::No, Button::Ok},
        {Button::Abort | Button::Retry | Button::Ignore, std::nullopt, Button::Abort},
        {Button::NoButton, std::nullopt, Button::Ok},
    };
    for (const auto& c : cases) {
        ScriptedResponder dialogs;
        ScopedResponder scope(dialogs);
        // Rows without a configured answer leave the responder untouched and so test its built-in
        // choice, such as Yes for Yes and No, or Ok when no button is offered.
        if (c.configured) {
            dialogs.setFallbackAnswer(*c.configured);
        }
        Message message;
        message.text = QStringLiteral("?");
        message.buttons = c.offered;
        EXPECT_EQ(showMessage(message), c.expected) << c.offered.toInt();
    }
}

TEST(ScriptedResponder, AnAnswerTheBoxDoesNotOfferIsReported) {
    ScriptedResponder dialogs;
    ScopedResponder scope(dialogs);
    dialogs.answer(Button::Retry);
    // Retry is not among Yes and No. The result is false, not the true that the usual Yes fallback
    // would give, so the misfit is not hidden by a fallback.
    EXPECT_FALSE(confirm(QStringLiteral("Удалить?")));
    ASSERT_EQ(dialogs.problems().size(), 1);
    EXPECT_TRUE(dialogs.problems().first().contains(QStringLiteral("Удалить?")));
}

TEST(ScriptedResponder, FileDialogsAreRecordedAndAnsweredOrCancelled) {
    ScriptedResponder dialogs;
    ScopedResponder scope(dialogs);
    // One path for three dialogs: the open dialog takes it, and the save and folder dialogs then
    // return an empty name, as if cancelled.
    dialogs.answerFile(QStringLiteral("/data/in.dbf"));

    EXPECT_EQ(openFileName(QStringLiteral("Загрузка"), QStringLiteral("/data"),
                           QStringLiteral("dBase (*.dbf)")),
              QStringLiteral("/data/in.dbf"));
    EXPECT_EQ(saveFileName(QStringLiteral("Выгрузка"), QStringLiteral("/out"),
                           QStringLiteral("dBase (*.dbf)")),
              QString());
    EXPECT_EQ(folderName(QStringLiteral("Папка"), QStringLiteral("/home")), QString());

    ASSERT_EQ(dialogs.fileRequests().size(), 3);
    const FileDialogRequest& open = dialogs.fileRequests().at(0);
    EXPECT_EQ(open.kind, FileDialogKind::Open);
    EXPECT_EQ(open.title, QStringLiteral("Загрузка"));
    EXPECT_EQ(open.directory, QStringLiteral("/data"));
    EXPECT_EQ(open.filter, QStringLiteral("dBase (*.dbf)"));
    EXPECT_EQ(dialogs.fileRequests().at(1).kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.fileRequests().at(2).kind, FileDialogKind::Folder);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(ScopedResponder, NestedScopesRestoreTheOuterResponder) {
    ScriptedResponder outer;
    ScopedResponder outerScope(outer);
    {
        ScriptedResponder inner;
        ScopedResponder innerScope(inner);
        information(QStringLiteral("внутри"));
        EXPECT_EQ(inner.messages().size(), 1);
    }
    // The inner scope has ended, so this goes to the outer responder, whose count of one also
    // shows that the inner message did not reach it.
    information(QStringLiteral("снаружи"));
    ASSERT_EQ(outer.messages().size(), 1);
    EXPECT_EQ(outer.lastText(), QStringLiteral("снаружи"));
    EXPECT_EQ(&responder(), &outer);
}
