#include "workbooks/kit/UserTalk.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;

// Without a window nothing is shown: the notices are kept in order and each
// question takes the computation's own default, so a benchmark or a check can
// run a generator that would have asked before changing data.
TEST(UserTalk, WithoutAWindowKeepsNoticesAndAnswersByDefault) {
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope(dialogs);
    UserTalk talk;
    EXPECT_TRUE(talk.lastText().isEmpty());
    talk.tell(QStringLiteral("первое"), QStringLiteral("Внимание"), NoticeKind::Warning);
    talk.tell(QStringLiteral("второе"), QStringLiteral("Информация"));
    EXPECT_FALSE(talk.ask(QStringLiteral("Отметить?"), QStringLiteral("Подтверждение"), false));
    EXPECT_TRUE(talk.ask(QStringLiteral("Продолжить?"), QStringLiteral("Подтверждение"), true));
    ASSERT_EQ(talk.notices().size(), 2u);
    EXPECT_EQ(talk.notices()[0].kind, NoticeKind::Warning);
    EXPECT_EQ(talk.lastText(), QStringLiteral("второе"));
    EXPECT_TRUE(dialogs.messages().empty());
}

// Through a window every notice is a message box with its title and icon,
// and a question is the user's answer, whatever the default.
TEST(UserTalk, ThroughDialogsShowsNoticesAndPutsQuestions) {
    namespace ui = platform::ui;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope(dialogs);
    UserTalk talk = TalkThroughDialogs(nullptr);
    talk.tell(QStringLiteral("Нет данных"), QStringLiteral("Ошибка"), NoticeKind::Error);
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(talk.ask(QStringLiteral("Отметить?"), QStringLiteral("Подтверждение"), false));
    dialogs.answer(ui::Button::No);
    EXPECT_FALSE(talk.ask(QStringLiteral("Отметить?"), QStringLiteral("Подтверждение"), true));
    ASSERT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(dialogs.messages()[0].icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(talk.notices().size(), 1u);
}
