#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The numbered analyses of the analysis form as data: the main window's
// item of each number, the window's caption, the generator that "Расчет"
// runs and what the number changes of the form's option controls.
namespace workbooks {

// What a preset does to one control; several may be combined.
enum ControlEdit : unsigned {
    Show = 1,
    Hide = 2,
    Tick = 4,
    Untick = 8,
    Disable = 16,
    Enable = 32,
};

struct ControlPreset {
    QString control; // object name of the control
    unsigned edits = 0;
};

struct AnalysisPresets {
    std::vector<ControlPreset> controls;
    bool multiSelectLpu = false;
    bool exclusiveCareTypes = false;
    int currentLpu = 0; // the institution list moves to this id; 0: stays
    int fixedFrom = 0;  // months fixed by the number; 0: the common month 2
    int fixedTo = 0;
    bool toDecember = false; // "Расчет" sets the to-month to 12
    int rgTipItem = -1;
    int forcedCareItem = -1; // chosen after the main window's care type
    QString periodCaption;   // GroupBox1's caption when not empty
    QString rgTSCaption;     // with rgTSItems: the group lists something else
    QStringList rgTSItems;
    QString expFiltrCaption;
};

struct AnalysisNumber {
    int number = 0;
    QString item;        // the main window's menu item
    QString menuCaption; // its caption
    QString offered;     // the rule under which the item is offered
    QString caption;     // the window's caption; empty: the menu item's caption
    QString generator;   // the generating routine
    AnalysisPresets presets;
};

// All forty-four numbers in ascending order.
const std::vector<AnalysisNumber>& AnalysisNumbers();
// nullptr for a number outside the table.
const AnalysisNumber* FindAnalysisNumber(int number);

} // namespace workbooks
