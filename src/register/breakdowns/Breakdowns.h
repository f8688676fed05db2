#pragma once

namespace core {
class TMainForm;
}

namespace reg {

class TFormCompany;
class TFormHistory;
class TFormProfile;

struct BreakdownWindows {
    TFormProfile* profile = nullptr;
    TFormCompany* company = nullptr;
};

// Creates both breakdown windows for the run (owned by the main window) and
// plugs them into the main window's buttons "Реестр по профилям коек" and
// "Реестр по компаниям" and, when given, into the report history's.
BreakdownWindows InstallBreakdowns(core::TMainForm& mainForm, TFormHistory* history = nullptr);

} // namespace reg
