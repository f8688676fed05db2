#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <optional>

namespace platform::ui {

// The application object of the program. An exception that escapes an event
// handler must not cross Qt's event loop; it goes to one handler instead,
// which tells the user and may end the program with an exit code.
class GuardedApplication : public QApplication {
public:
    // Returns the exit code when the program must end, nullopt to go on.
    using ErrorHandler = std::function<std::optional<int>(const std::exception&)>;

    GuardedApplication(int& argc, char** argv);

    void setErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

    // What notify does with an error; public so that it can be exercised
    // without an event.
    void handleError(const std::exception& error);

private:
    ErrorHandler handler_;
};

} // namespace platform::ui
