/*
 * Connects the main window's menu items to the pages of one analysis window. A single form is
 * created as a child of the main window, and the connected actions reuse it: they look the item
 * up, prepare its page and run it modally. Names that the menu or the item table does not know are
 * passed over.
 */
#include "analysis/window/AnalysisInstall.h"

#include "analysis/window/MainAnalizFormU.h"
#include "core/main/MainFormU.h"
#include "core/main/MainMenusU.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>

namespace analysis {

namespace {
// The items whose page this window calculates.
constexpr const char* kConnectedItems[] = {
    "N23",
    "N3451",
    "N61",
    // plan execution, bills, indicators, doctor actions, overlaps, extras
    "N110",
    "N113",
    "N71",
    "N891",
    "N32",
    "N35",
    "N70",
    "N151",
    // bed-days by level, volumes, monthly tables, expertise results
    "N111",
    "N24",
    "N112",
    "N26",
    "N31",
    "N41",
    "N51",
    "N62",
};
} // namespace

void ShowAnalysisPage(core::TMainForm& mainForm, TMainAnalizForm& form, const char* itemName) {
    const QString name = QString::fromLatin1(itemName);
    const core::MainMenuItem* item = core::FindMainMenuItem(name);
    if (item == nullptr) {
        return;
    }
    const core::KeepCurrentRow keep(*mainForm.ZrDBase->LPUSQL());
    form.PrepareForItem(name, item->code);
    platform::ui::execModal(form);
}

TMainAnalizForm* InstallAnalysisWindow(core::TMainForm& mainForm) {
    auto* form = new TMainAnalizForm(*mainForm.ZrDBase, &mainForm);
    for (const char* itemName : kConnectedItems) {
        QAction* action = mainForm.menuItem(QString::fromLatin1(itemName));
        if (action == nullptr) {
            continue;
        }
        action->setEnabled(true);
        // The pointer itemName may be captured as it is, because it points to a string literal
        // that outlives the loop.
        QObject::connect(action, &QAction::triggered, &mainForm, [&mainForm, form, itemName] {
            ShowAnalysisPage(mainForm, *form, itemName);
        });
    }
    return form;
}

} // namespace analysis
