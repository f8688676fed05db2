#pragma once

#include <QWidget>

class QLabel;

namespace core {

// The borderless "please wait" window shown from the database dialog until
// the main window first appears; Label1 names the current step.
class TfmConnect : public QWidget {
    Q_OBJECT
public:
    explicit TfmConnect(QWidget* parent = nullptr);

    QLabel* Label1;
    // Shows the step and repaints at once: the GUI thread is busy connecting.
    void showStep(const QString& step);
};

} // namespace core
