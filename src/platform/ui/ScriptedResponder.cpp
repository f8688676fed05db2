/*
 * Answers boxes and file dialogs from two first-in, first-out queues and records each request, so
 * that a test can check afterwards what was asked. A box is recorded first and then settled by its
 * single button, by the next queued answer, or by the fallback when the queue is empty. File names
 * have a queue of their own, so they never use up an answer meant for a box.
 */
#include "platform/ui/ScriptedResponder.h"

namespace platform::ui {
namespace {

// An empty button set counts as Ok, so such a box takes the single-button path and leaves the
// queue alone.
Buttons offered(const Message& message) {
    return message.buttons == Buttons() ? Buttons(Button::Ok) : message.buttons;
}

bool singleButton(Buttons buttons) {
    const auto bits = static_cast<unsigned>(buttons.toInt());
    // Clearing the lowest set bit leaves zero only when one button was set: Yes|No is 0xC, and 0xC
    // & 0xB leaves 0x8, so that is a real question.
    return bits != 0 && (bits & (bits - 1)) == 0;
}

Button lowestButton(Buttons buttons) {
    const auto bits = static_cast<unsigned>(buttons.toInt());
    // Negating in two's complement keeps only the lowest set bit: Cancel|Retry is 0x22 and yields
    // 0x2, Cancel.
    return static_cast<Button>(bits & (~bits + 1));
}

} // namespace

ScriptedResponder& ScriptedResponder::answer(Button button) {
    answers_.enqueue(button);
    return *this;
}

ScriptedResponder& ScriptedResponder::answerFile(const QString& fileName) {
    fileAnswers_.enqueue(fileName);
    return *this;
}

QString ScriptedResponder::lastText() const {
    return messages_.isEmpty() ? QString() : messages_.last().text;
}

void ScriptedResponder::clear() {
    answers_.clear();
    fileAnswers_.clear();
    messages_.clear();
    fileRequests_.clear();
    problems_.clear();
}

Button ScriptedResponder::fallbackFor(Buttons buttons) const {
    if (fallback_ && buttons.testFlag(*fallback_)) {
        return *fallback_;
    }
    for (Button usual : {Button::Yes, Button::Ok}) {
        if (buttons.testFlag(usual)) {
            return usual;
        }
    }
    return lowestButton(buttons);
}

Button ScriptedResponder::message(const Message& message, QWidget*) {
    messages_.append(message);
    const Buttons buttons = offered(message);
    if (singleButton(buttons)) {
        return lowestButton(buttons);
    }
    if (answers_.isEmpty()) {
        return fallbackFor(buttons);
    }
    const Button reply = answers_.dequeue();
    if (!buttons.testFlag(reply)) {
        problems_.append(QStringLiteral("answer 0x%1 is not a button of \"%2\"")
                             .arg(static_cast<int>(reply), 0, 16)
                             .arg(message.text));
    }
    return reply;
}

QString ScriptedResponder::fileDialog(const FileDialogRequest& request, QWidget*) {
    fileRequests_.append(request);
    return fileAnswers_.isEmpty() ? QString() : fileAnswers_.dequeue();
}

} // namespace platform::ui
