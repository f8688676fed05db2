#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace platform::ui {

// Long work in the window's own thread: a wait cursor at once and, when the
// work lasts, a progress window over the parent; each step lets the program
// repaint. The window goes when the object does.
class Progress {
public:
    Progress(const QString& text, int steps, QWidget* parent);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void setStep(int step);

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace platform::ui
