#pragma once

#include "platform/ui/Responder.h"

#include <QString>
#include <QStringList>

class QWidget;

// Every message box, question and file dialog of the program goes through
// here, so that tests can answer them from a script instead of a modal window.
namespace platform::ui {

// Installs a responder for the whole program (nullptr restores the real dialogs).
void setResponder(Responder* responder);
Responder& responder();

// Installs a responder for the lifetime of this object and then puts back
// whichever one was installed before, so that scopes can nest.
class ScopedResponder {
public:
    explicit ScopedResponder(Responder& responder);
    ~ScopedResponder();
    ScopedResponder(const ScopedResponder&) = delete;
    ScopedResponder& operator=(const ScopedResponder&) = delete;

private:
    Responder* previous_;
};

// The general call: returns the button pressed (Cancel/No when the box was closed).
Button showMessage(const Message& message, QWidget* parent = nullptr);

// Shorthands with the system's usual titles.
void information(const QString& text, const QString& title = QStringLiteral("Информация"),
                 QWidget* parent = nullptr);
void warning(const QString& text, const QString& title = QStringLiteral("Внимание"),
             QWidget* parent = nullptr);
void error(const QString& text, const QString& title = QStringLiteral("Ошибка"),
           QWidget* parent = nullptr);
// Yes/No question; true for Yes.
bool confirm(const QString& text, const QString& title = QStringLiteral("Подтверждение"),
             QWidget* parent = nullptr);

QString openFileName(const QString& title, const QString& directory, const QString& filter,
                     QWidget* parent = nullptr);
QString saveFileName(const QString& title, const QString& directory, const QString& filter,
                     QWidget* parent = nullptr);
QString folderName(const QString& title, const QString& directory, QWidget* parent = nullptr);

} // namespace platform::ui
