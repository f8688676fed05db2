#pragma once

class QWidget;

namespace core {

struct ReportChange;

// Tells the user why a change of a register was refused: a rule of the
// register as a warning, a failure as an error. A change that was done, or
// refused with nothing to say, shows nothing.
void tellRefusal(const ReportChange& change, QWidget* parent = nullptr);

} // namespace core
