#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <optional>

namespace platform::ui {

// A responder for tests: it records every box and file dialog the code under
// test asks for and answers from prepared answers, never blocking.
//
// A box with a single button is answered with that button and takes nothing
// from the queue, so that a script lists only the answers to questions. A
// question met with an empty queue gets the configured fallback when the box
// offers it, else Yes, else Ok, else its first button. A file dialog met
// with an empty queue is cancelled (empty name).
//
// Use it together with ScopedResponder:
//     ScriptedResponder dialogs;
//     ScopedResponder scope(dialogs);
//     dialogs.answer(Button::Yes);
class ScriptedResponder final : public Responder {
public:
    ScriptedResponder& answer(Button button);
    ScriptedResponder& answerFile(const QString& fileName);
    void setFallbackAnswer(Button button) { fallback_ = button; }

    const QList<Message>& messages() const { return messages_; }
    const QList<FileDialogRequest>& fileRequests() const { return fileRequests_; }
    // The text of the last box, or empty text when none was shown.
    QString lastText() const;
    // Prepared answers that nobody asked for.
    qsizetype pendingAnswers() const { return answers_.size() + fileAnswers_.size(); }
    // Script mistakes seen so far: an answer the box did not offer.
    const QStringList& problems() const { return problems_; }
    void clear();

    Button message(const Message& message, QWidget* parent) override;
    QString fileDialog(const FileDialogRequest& request, QWidget* parent) override;

private:
    Button fallbackFor(Buttons offered) const;

    QQueue<Button> answers_;
    QQueue<QString> fileAnswers_;
    std::optional<Button> fallback_;
    QList<Message> messages_;
    QList<FileDialogRequest> fileRequests_;
    QStringList problems_;
};

} // namespace platform::ui
