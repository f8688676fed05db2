#pragma once

#include <exception>

class QWidget;

// What the workbook forms do around a run of theirs.
namespace workbooks {

// A run of a form: the flag that keeps the form open meanwhile (its reject
// refuses) and the start button greyed, both undone however the run ends.
class RunningGuard {
public:
    RunningGuard(bool& flag, QWidget* button);
    ~RunningGuard();
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    bool& flag_;
    QWidget* button_;
};

// A run's failure told to the user: a missing template as a warning that
// names it, anything else through the program's error handler.
void ReportRunFailure(const std::exception& error, QWidget* parent);

} // namespace workbooks
