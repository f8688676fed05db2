#pragma once

namespace core {
class TMainForm;
}

namespace analysis {

class TMainAnalizForm;

// Creates the analysis window for the run and connects the main window's
// items of its pages.
TMainAnalizForm* InstallAnalysisWindow(core::TMainForm& mainForm);

// What a menu item does: prepares the window for the item's page, shows it
// modally and puts the institution list back on the institution that was
// current before.
void ShowAnalysisPage(core::TMainForm& mainForm, TMainAnalizForm& form, const char* itemName);

} // namespace analysis
