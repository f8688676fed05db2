/*
 * Checks the desktop helpers: the text form of a grid for the clipboard, the clipboard itself, the
 * Shift and Scroll Lock state with its scoped overrides, and the choice of keyboard layout. The
 * key state is shared by the whole process, so the tests that change it put it back before they
 * end.
 */
#include "platform/os/Clipboard.h"
#include "platform/os/KeyState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>


using namespace platform::os;

// Cells are separated by tabs, and an empty last cell still keeps its tab, so each row has the
// same number of columns. No rows give an empty text without a line end.
TEST(Clipboard, GridTextEndsEveryRowWithCrLf) {
    const struct {
        QList<QStringList> rows;
        QString expected;
    } cases[] = {
        {{{"ЛПУ", "План", "Факт"}, {"ЦРБ", "10", ""}},
         QStringLiteral("ЛПУ\tПлан\tФакт\r\nЦРБ\t10\t\r\n")},
        {{{"один"}}, QStringLiteral("один\r\n")},
        {{}, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gridText(c.rows), c.expected);
    }
}

TEST(Clipboard, CopiedTextReplacesTheClipboard) {
    copyToClipboard(QStringLiteral("старое"));
    copyToClipboard(QStringLiteral("a\tb\r\n"));
    EXPECT_EQ(clipboardText(), QStringLiteral("a\tb\r\n"));
}

TEST(KeyState, OverridesNestAndRestore) {
    {
        KeyStateOverride adminKeys({true, true});
        EXPECT_TRUE(currentKeyState().shift);
        EXPECT_TRUE(currentKeyState().scrollLock);
        {
            // The inner override replaces the whole state, and its end brings back the outer one,
            // not the real keys.
            KeyStateOverride shiftOnly({true, false});
            EXPECT_FALSE(currentKeyState().scrollLock);
        }
        EXPECT_TRUE(currentKeyState().scrollLock);
    }
    // Tests run without a keyboard in hand.
    EXPECT_FALSE(currentKeyState().shift);
}

TEST(KeyState, ScrollLockPressesToggleTheStateWhereNoIndicatorLights) {
    // The test counts presses from an unlit state, so it cannot start with Scroll Lock on or where
    // a display may supply the real indicator.
    if (currentKeyState().scrollLock || !qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "this machine has a keyboard indicator of its own";
    }
    QWindow window;
    const auto press = [&window](bool autoRepeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_ScrollLock, Qt::NoModifier, QString(),
                        autoRepeat);
        // sendEvent delivers the event before it returns, so the state can be checked right after
        // a press.
        QCoreApplication::sendEvent(&window, &event);
    };
    press(false);
    EXPECT_TRUE(currentKeyState().scrollLock);
    // Auto-repeat must not toggle, or holding the key would flip the state over and over.
    press(true); // the key held down
    EXPECT_TRUE(currentKeyState().scrollLock);
    // The second real press also restores the state for later tests.
    press(false);
    EXPECT_FALSE(currentKeyState().scrollLock);
}

TEST(KeyState, OnlyRussianAndEnglishLayoutsAreKnown) {
    EXPECT_FALSE(switchKeyboardLayout(QStringLiteral("DE")));
    EXPECT_FALSE(switchKeyboardLayout(QString()));
}
