#pragma once

#include "platform/os/KeyState.h"

#include <QString>

#include <cstdint>
#include <span>

// The five menus of the main window as one table, and the rules that decide
// which of their items the user sees. The window builds its menus from the
// table, so the names the handlers test and the rules stay in one place.
namespace core {

enum class MainMenuId { RefBook, OtherPrg, Analiz, Main, ShowLpu };

// When a rule is applied: items whose rule is evaluated as a pop-up menu
// opens follow the run state at every opening; the others keep what they
// got at start-up or at the first showing of the window.
enum class RuleMoment { None, StartUp, FirstShow, MenuOpen };

enum class VisibilityRule {
    Always,
    YearAfter2010,         // N73
    YearAfter2011,         // N89
    Year2010,              // N68, N151
    ShiftAndScrollLock,    // N19, N107
    OmsFrom2010,           // N70
    OmsAfter2007,          // N1381
    OmsAfter2010,          // N59, N171, N79, N75
    OmsAfter2011,          // N1461, N91
    OmsFrom2010Connected,  // N161
    OmsAfter2010Connected, // N23081
    UserMenu,              // N60
    AdminMenu,             // N64
    Connected,             // N66, N72
    SettingsFile,          // N49: decided by start-up from the settings file
};

// What a command item runs, for the items the window dispatches by kind.
enum class MenuCommand {
    None,         // a submenu or a separator
    RefBook,      // reference book `code`
    DatedRefBook, // dated books, tab `code`
    Analysis,     // analysis form number `tag`
    AnalysisPage, // page `code` of the analysis window
    Program,      // companion program
    Form,         // a window of its own
    ShowLpu,      // institution list filter
};

struct MainMenuItem {
    const char* name;
    const char* caption; // "-" for a separator
    MainMenuId menu;
    const char* parent; // nullptr: a top-level item of its menu
    int tag;            // analysis number; 0 for the other items
    MenuCommand command;
    int code; // reference book, dated-book tab or analysis page; -1 when none
    VisibilityRule rule;
    RuleMoment moment;
    // False when a subsystem above core opens the item (reference books,
    // analysis, workbooks): the item stays disabled until that subsystem's
    // installer connects it, so a program without it shows it greyed.
    bool connected;
};

// Every item of the five menus, parents before their children, in menu order.
std::span<const MainMenuItem> MainMenuItems();
// nullptr when there is no item of that name.
const MainMenuItem* FindMainMenuItem(const QString& name);

struct MenuRunState {
    int workYear = 0;
    int payMode = 0;
    bool loginMode = false;
    QString curUser;
    bool dbConnected = false;
    platform::os::KeyState keys;
};

// The run state as it is now, and the keyboard.
MenuRunState CurrentMenuRunState();

// Whether an item with the rule is visible. SettingsFile has no answer of
// its own here (start-up decides it) and reads as visible.
bool MenuRuleVisible(VisibilityRule rule, const MenuRunState& state);

} // namespace core
