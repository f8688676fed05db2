#pragma once

#include "platform/ui/Responder.h"

namespace platform::ui {

// The answer a box gives when the user closes it instead of pressing a
// button: Cancel, else No, else Abort, else its only button.
Button closingAnswer(Buttons buttons);

// Shows real modal windows: QMessageBox with the buttons labelled in Russian
// as the users know them, and QFileDialog. Without a widget application (a
// command-line tool) it writes the message to the log and answers as if the
// box was closed, since there is nobody to ask.
class WidgetResponder final : public Responder {
public:
    Button message(const Message& message, QWidget* parent) override;
    QString fileDialog(const FileDialogRequest& request, QWidget* parent) override;
};

} // namespace platform::ui
