#pragma once

#include <QDialog>

#include <functional>

// Every modal window of the program is run through here, so that tests can
// fill in and close a dialog instead of waiting on a real modal loop.
namespace platform::ui {

// Returns the dialog's result (QDialog::Accepted, QDialog::Rejected or a
// custom code given to done()).
int execModal(QDialog& dialog);

// A test's stand-in for the modal loop: it gets the dialog after it was
// set up and shown, acts on it like a user, and returns its result.
using ModalHandler = std::function<int(QDialog&)>;

// Installs a handler for its lifetime; the previous one comes back after.
class ScopedModalHandler {
public:
    explicit ScopedModalHandler(ModalHandler handler);
    ~ScopedModalHandler();
    ScopedModalHandler(const ScopedModalHandler&) = delete;
    ScopedModalHandler& operator=(const ScopedModalHandler&) = delete;

private:
    ModalHandler previous_;
};

} // namespace platform::ui
