#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace core {

// What the database dialog of the start is given.
struct DatabaseChoiceRequest {
    bool loginMode = false;
    QStringList captions; // one per database entry, in the settings file's order
    int preselected = -1; // -1: none
    QString userName;     // the last user's name, offered in login mode
};

// What the user chose; accepted is false when the dialog was closed.
struct DatabaseChoice {
    bool accepted = false;
    int index = -1; // -1 when no entry was chosen
    int payMode = 0;
    QString userName;
    QString password;
};

// The questions the start asks and the notices it shows. The data module
// runs the start without any window of its own; whoever starts the program
// (the main window, a test) supplies the answers.
class StartupPrompts {
public:
    virtual ~StartupPrompts() = default;

    virtual DatabaseChoice chooseDatabase(const DatabaseChoiceRequest& request) = 0;
    // The splash that tells what the start is doing; it stays until closed.
    virtual void openSplash() = 0;
    // Names the current step on the splash, when it is open.
    virtual void showStep(const QString& step) = 0;
    virtual void closeSplash() = 0;
    // An older database is about to be converted; false keeps it as it is.
    virtual bool approveConversion(const QString& question, const QString& title) = 0;
    // An error of the start, for the reason given; after most of them the
    // start cannot go on.
    virtual void showFailure(const QString& text, const QString& title) = 0;
    // Runs a step that may block for long in a call nothing can cancel (a
    // connection to a server that does not answer, a database another
    // process holds), saying what the start waits for; the user may end
    // the program meanwhile. Passes on what the step throws.
    virtual void waitOrEnd(const QString& title, const QString& text,
                           const std::function<void()>& step) = 0;
};

} // namespace core
