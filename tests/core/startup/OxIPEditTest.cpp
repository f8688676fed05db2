/*
 * Exercises an address edit made of four fields, through key and mouse events as well as through
 * its value functions. The keyboard tests place the box between two line edits in an active window
 * and send each key to whichever widget has the focus, so the box's own focus moves decide where
 * the next key lands. The value tests compare text, packed number, octets and fields on a bare
 * box, with a scripted responder catching the error message. The look tests read pixels and
 * geometry. Fields count from 1, and the first octet is the lowest byte of the packed number.
 */
#include "core/startup/OxIPEdit.h"

#include "platform/ui/ScriptedResponder.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

using core::TOxIPEdit;
using platform::ui::Icon;
using platform::ui::ScopedResponder;
using platform::ui::ScriptedResponder;

// Sends one press and one release to the focused widget. A failed ASSERT returns from this helper
// only: the calling test records the failure and carries on.
void sendKey(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus; the release goes where the key went.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Counts the emissions of a signal (QtTest's spy is not linked here).
struct SignalCount {
    // The lambda holds the address of this counter, so the counter must not be copied or moved
    // while the box can still emit. The generic arguments let one type count signals of different
    // signatures.
    template <typename Signal> SignalCount(TOxIPEdit* box, Signal signal) {
        QObject::connect(box, signal, box, [this](auto&&...) { ++count; });
    }
    int count = 0;
};

// Types characters into whichever widget has the focus, one key at a time.
void typeText(const QString& text) {
    for (QChar c : text) {
        // Characters outside the ranges below keep Key_unknown but still travel as the event's
        // text, so the box has to judge them by that text.
        int key = Qt::Key_unknown;
        if (c >= u'0' && c <= u'9')
            key = Qt::Key_0 + (c.unicode() - u'0');
        else if (c == u'.')
            key = Qt::Key_Period;
        else if (c >= u'a' && c <= u'z')
            key = Qt::Key_A + (c.unicode() - u'a');
        else if (c == u' ')
            key = Qt::Key_Space;
        sendKey(key, QString(c));
    }
}

// A box between two other edits in an active window, so that focus moves for real.
class OxIPEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        box = new TOxIPEdit(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        window.show();
        // Focus inside an inactive window is not the application's focus, and focusWidget() would
        // not report it; sendKey() and the focus checks depend on this activation.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.isActiveWindow());
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
    QLineEdit* field(int index) const { return box->field(index); }

    QWidget window;
    // The three edits belong to window through Qt's parent link and are deleted with it, so these
    // pointers must not be deleted here.
    QLineEdit* before = nullptr;
    TOxIPEdit* box = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(OxIPEditTest, TypingAFullAddressFillsEveryOctet) {
    SignalCount changes(box, &TOxIPEdit::changed);
    box->setFocus();
    ASSERT_EQ(focused(), field(1));

    // The dots move the focus after "10", "1" and "20", none of which has three digits. The last
    // octet has three, but there is no fifth field, so the focus stays in field 4.
    typeText(QStringLiteral("10.1.20.255"));

    EXPECT_EQ(box->text(), QStringLiteral("10.1.20.255"));
    // The octets give the bytes 0A, 01, 14 and FF from lowest to highest, so the number is
    // 0xFF14010A.
    EXPECT_EQ(box->ipLong(), 10u | 1u << 8 | 20u << 16 | 255u << 24);
    EXPECT_EQ(focused(), field(4));
    // The octets pass through 1, 10, then 1, then 2, 20, then 2, 25, 255: eight edits.
    EXPECT_EQ(changes.count, 8); // one per digit; the dots edit nothing
}

TEST_F(OxIPEditTest, OctetAbove255IsPutBackAndAThirdDigitMovesOn) {
    box->setFocus();
    // "2" and "25" are accepted, "256" is refused and leaves "25". A refused third digit must not
    // move the focus, so the "5" typed next still lands in field 1 and makes 255.
    typeText(QStringLiteral("256"));
    EXPECT_EQ(field(1)->text(), QStringLiteral("25"));
    EXPECT_EQ(box->ip1(), 25);
    EXPECT_EQ(focused(), field(1));

    typeText(QStringLiteral("5"));
    EXPECT_EQ(box->ip1(), 255);
    EXPECT_EQ(focused(), field(2));
}

TEST_F(OxIPEditTest, DotMovesOnOnlyFromAFilledField) {
    box->setFocus();
    typeText(QStringLiteral("."));
    EXPECT_EQ(focused(), field(1));
    EXPECT_TRUE(field(1)->text().isEmpty());

    // The "x" and the space leave neither text nor a focus move behind; only the dot moves on,
    // since the field now holds "7".
    typeText(QStringLiteral("7x ."));
    EXPECT_EQ(field(1)->text(), QStringLiteral("7"));
    EXPECT_EQ(focused(), field(2));

    // From the last field a dot goes nowhere.
    field(4)->setFocus();
    typeText(QStringLiteral("1."));
    EXPECT_EQ(focused(), field(4));
    EXPECT_EQ(field(4)->text(), QStringLiteral("1"));
}

TEST_F(OxIPEditTest, ArrowsCrossFieldsOnlyAtTheirEdges) {
    box->setIpLong(10u | 1u << 8 | 2u << 16 | 3u << 24);
    field(2)->setFocus();
    // Field 2 holds "1", so caret 1 is its end: the first Left stays in the field and only the
    // second, from caret 0, crosses over.
    field(2)->setCursorPosition(1);

    sendKey(Qt::Key_Left); // caret 1 -> 0 inside the field
    EXPECT_EQ(focused(), field(2));
    sendKey(Qt::Key_Left);
    EXPECT_EQ(focused(), field(1));
    // Crossing leftwards lands behind the last digit of "10". Nothing may be selected, or the next
    // digit typed would replace the octet.
    EXPECT_EQ(field(1)->cursorPosition(), 2);
    EXPECT_FALSE(field(1)->hasSelectedText());

    sendKey(Qt::Key_Up); // the first field has no previous one
    EXPECT_EQ(focused(), field(1));

    sendKey(Qt::Key_Right); // caret at the end of "10"
    EXPECT_EQ(focused(), field(2));
    EXPECT_EQ(field(2)->cursorPosition(), 0);

    field(4)->setFocus();
    // Puts the caret at the end without selecting, so Down is pressed at the edge and still finds
    // no next field.
    field(4)->end(false);
    sendKey(Qt::Key_Down);
    EXPECT_EQ(focused(), field(4));
}

TEST_F(OxIPEditTest, TabEntersTheFirstFieldAndLeavesTheBox) {
    before->setFocus();
    sendKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), field(1));
    // From field 1 a Tab skips fields 2 to 4, so the box counts as one stop in the tab order.
    sendKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), after);
    // Qt reports Shift+Tab as Key_Backtab. Coming back from behind, the focus goes to field 1 and
    // not to the nearer field 4.
    sendKey(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field(1));
    sendKey(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(focused(), before);
}

TEST_F(OxIPEditTest, FieldKeysAndClicksAreTheBoxsOwn) {
    std::vector<int> downs;
    std::vector<QChar> presses;
    SignalCount ups(box, &TOxIPEdit::keyUp);
    SignalCount clicks(box, &TOxIPEdit::clicked);
    QObject::connect(box, &TOxIPEdit::keyDown, box, [&](int key) { downs.push_back(key); });
    QObject::connect(box, &TOxIPEdit::keyPress, box, [&](QChar c) { presses.push_back(c); });
    field(3)->setFocus();

    typeText(QStringLiteral("4"));
    // Backspace carries "\b" as its text, which is why keyPress reports it just like a digit.
    sendKey(Qt::Key_Backspace, QStringLiteral("\b"));

    EXPECT_EQ(downs, (std::vector<int>{Qt::Key_4, Qt::Key_Backspace}));
    EXPECT_EQ(presses, (std::vector<QChar>{u'4', u'\b'}));
    EXPECT_EQ(ups.count, 2);
    EXPECT_TRUE(field(3)->text().isEmpty());

    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, field(3)->mapToGlobal(inside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The held buttons are NoButton here because a release event no longer counts the button that
    // was let go.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, field(3)->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field(3), &press);
    QCoreApplication::sendEvent(field(3), &release);
    EXPECT_EQ(clicks.count, 1);
}

TEST(OxIPEditValue, NeverSetBoxHasNoText) {
    TOxIPEdit box;
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.ipLong(), 0u);
    box.setIpLong(0);
    EXPECT_TRUE(box.text().isEmpty());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(box.field(i)->text().isEmpty());
}

TEST(OxIPEditValue, IpLongOctetsAndTextAgree) {
    TOxIPEdit box;
    SignalCount changes(&box, &TOxIPEdit::changed);

    box.setIpLong(10u | 1u << 8 | 2u << 16 | 3u << 24);
    EXPECT_EQ(box.text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(box.ip1(), 10);
    EXPECT_EQ(box.ip4(), 3);
    EXPECT_EQ(box.field(1)->text(), QStringLiteral("10"));
    EXPECT_EQ(box.field(4)->text(), QStringLiteral("3"));

    box.setIp4(200);
    EXPECT_EQ(box.text(), QStringLiteral("10.1.2.200"));
    EXPECT_EQ(box.ipLong(), 10u | 1u << 8 | 2u << 16 | 200u << 24);
    EXPECT_EQ(box.field(4)->text(), QStringLiteral("200"));

    box.setIp4(200); // unchanged: no signal
    // One signal came from setIpLong and one from the first setIp4(200); the repeat added none.
    EXPECT_EQ(changes.count, 2);

    box.setText(QStringLiteral("255.255.255.255"));
    EXPECT_EQ(box.ipLong(), 0xFFFFFFFFu);
    // Leading zeros do not make an octet octal: "010" is 10, not 8.
    box.setText(QStringLiteral("010.001.002.003"));
    EXPECT_EQ(box.text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(box.ip2(), 1);
}

TEST(OxIPEditValue, TextThatIsNoAddressClearsTheBoxAndSaysSo) {
    // Some entries fail on a single point: "1..2.3" does have four parts, but one is empty, and
    // "0x0a" would be a valid 10 if hexadecimal were accepted.
    const QString invalid[] = {
        QStringLiteral("256.1.1.1"), QStringLiteral("1.2.3"),      QStringLiteral("1.2.3.4.5"),
        QStringLiteral("a.b.c.d"),   QStringLiteral("0x0a.1.2.3"), QStringLiteral("1..2.3"),
        QStringLiteral("-1.2.3.4"),  QStringLiteral("1.2.3.4 x"),  QStringLiteral("1234.1.1.1"),
    };
    for (const QString& text : invalid) {
        ScriptedResponder dialogs;
        ScopedResponder scope(dialogs);
        TOxIPEdit box;
        box.setIpLong(0x04030201);

        box.setText(text);

        EXPECT_TRUE(box.text().isEmpty()) << text.toStdString();
        EXPECT_EQ(box.ipLong(), 0u) << text.toStdString();
        EXPECT_EQ(box.ip1(), 0) << text.toStdString();
        EXPECT_TRUE(box.field(1)->text().isEmpty()) << text.toStdString();
        // Stops here on a wrong count, as the lines below index the first message. The responder
        // is new for each text, so the count is per text.
        ASSERT_EQ(dialogs.messages().size(), 1) << text.toStdString();
        EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Error IP address"));
        EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(dialogs.messages()[0].icon, Icon::Error);
    }
}

TEST(OxIPEditValue, EmptyTextClearsSilently) {
    ScriptedResponder dialogs;
    ScopedResponder scope(dialogs);
    TOxIPEdit box;
    box.setText(QStringLiteral("192.168.0.1"));
    // Unlike the invalid texts above, an empty one is a valid way to clear the box, so no message
    // may appear.
    box.setText(QString());
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.ipLong(), 0u);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Renders the widget with its children and reads one pixel. The point is used as an image pixel,
// which equals widget coordinates at a device pixel ratio of 1.
QColor pixelOf(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

TEST(OxIPEditLook, DisabledBoxDisablesItsFieldsAndPaintsTheDisabledColour) {
    TOxIPEdit box;
    box.setColor(QColor(Qt::yellow));
    box.setColorDisabled(QColor(Qt::darkGray));
    // With the 3D look and the border off, a sample one row below the top edge reads the fill
    // colour rather than a frame.
    box.setCtrl3D(false);
    box.setBorderStyle(TOxIPEdit::BorderStyle::None);
    const QPoint background(box.width() / 2, 1);
    // One pixel in from the field's lower left corner. The fields are empty, so no digit can cover
    // the sample.
    const QPoint insideField(box.field(1)->geometry().left() + 1,
                             box.field(1)->geometry().bottom() - 1);
    EXPECT_EQ(pixelOf(box, background), QColor(Qt::yellow));
    EXPECT_EQ(pixelOf(box, insideField), QColor(Qt::yellow));

    box.setEnabled(false);

    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(box.field(i)->isEnabled());
    EXPECT_EQ(pixelOf(box, background), QColor(Qt::darkGray));
    EXPECT_EQ(pixelOf(box, insideField), QColor(Qt::darkGray));
}

TEST(OxIPEditLook, AutoSizeFollowsTheFontOnly) {
    TOxIPEdit box;
    const QSize natural = box.size();
    EXPECT_EQ(natural, TOxIPEdit::autoSizeFor(box.font()));

    // While auto size is on, an explicit resize has no lasting effect; once it is switched off
    // below, the same call holds.
    box.resize(400, 60);
    EXPECT_EQ(box.size(), natural);

    QFont larger = box.font();
    larger.setPointSize(larger.pointSize() * 2);
    box.setFont(larger);
    EXPECT_GT(box.width(), natural.width());
    EXPECT_GT(box.height(), natural.height());
    EXPECT_EQ(box.size(), TOxIPEdit::autoSizeFor(larger));

    box.setAutoSize(false);
    box.resize(400, 60);
    EXPECT_EQ(box.size(), QSize(400, 60));
}

TEST(OxIPEditLook, FieldsSitBetweenTheDotsWithoutOverlap) {
    TOxIPEdit box;
    const QFontMetrics metrics(box.font());
    for (int i = 1; i <= 4; ++i) {
        const QRect field = box.field(i)->geometry();
        EXPECT_TRUE(box.rect().contains(field)) << i;
        // Three digits and the caret fit inside the edit's own margins.
        EXPECT_GE(field.width(), metrics.horizontalAdvance(QStringLiteral("888")) + 5) << i;
        if (i > 1) {
            // right() is the last column inside the neighbour, so at least one free column must
            // remain for the dot: with right() at 20, the next field starts at 22 or later.
            EXPECT_GT(field.left(), box.field(i - 1)->geometry().right() + 1) << i;
        }
    }
}

} // namespace
