#pragma once

#include <QFlags>
#include <QString>

class QWidget;

// What a message box or a file dialog asks, and the interface that answers
// it: the real windows, or a test's script.
namespace platform::ui {

enum class Icon { None, Information, Warning, Error, Question };

enum class Button {
    NoButton = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

struct Message {
    QString text;
    QString title; // empty: the application's name stands in the title bar
    Icon icon = Icon::None;
    Buttons buttons = Button::Ok;
    Button defaultButton = Button::NoButton;
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString directory;
    QString filter; // Qt filter syntax: "dBase (*.dbf);;All files (*)"
};

// Answers the dialogs. The default one shows real modal windows.
class Responder {
public:
    virtual ~Responder() = default;
    virtual Button message(const Message& message, QWidget* parent) = 0;
    // Empty result: the user cancelled.
    virtual QString fileDialog(const FileDialogRequest& request, QWidget* parent) = 0;
};

} // namespace platform::ui
