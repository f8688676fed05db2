/*
 * Checks the table of main menu items and the rules that decide which of them are visible. Some
 * tests walk the whole table for properties that must hold across entries, others compare chosen
 * items with their expected commands and codes. The visibility tests fill a MenuRunState by hand
 * and evaluate an item's rule against it, so they need neither a window nor a database.
 */
#include "core/data/RunState.h"
#include "core/main/MainMenusU.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Sets the three values most rules depend on and leaves the rest at their defaults; tests of keys,
// login mode or user fill those in afterwards.
MenuRunState state(int year, int payMode, bool connected = true) {
    MenuRunState s;
    s.workYear = year;
    s.payMode = payMode;
    s.dbConnected = connected;
    return s;
}

// Finds the item by name and evaluates its rule. An unknown name fails the test and counts as
// hidden, so a misspelt name cannot lead to a null pointer being read.
bool visible(const char* name, const MenuRunState& s) {
    const MainMenuItem* entry = FindMainMenuItem(QString::fromLatin1(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry != nullptr && MenuRuleVisible(entry->rule, s);
}

// Keeps the order of the given names, so the expected lists below must follow the order of
// kYearAndPayItems and not the numbers in the names.
QStringList visibleOf(const QStringList& names, const MenuRunState& s) {
    QStringList shown;
    for (const QString& name : names) {
        if (visible(name.toLatin1().constData(), s)) {
            shown << name;
        }
    }
    return shown;
}

// The items whose rule depends on the year and the payment kind.
const QStringList kYearAndPayItems{"N73",  "N89",  "N68",    "N151", "N70",   "N1381", "N59",
                                   "N161", "N171", "N23081", "N91",  "N1461", "N79",   "N75"};

} // namespace

TEST(MainMenuTable, NamesAreUniqueAndParentsComeFirstInTheSameMenu) {
    // Filled in table order, so a parent is found only if it came earlier. This lets the menus be
    // built in one pass over the table.
    QHash<QString, MainMenuId> seen;
    for (const auto& entry : MainMenuItems()) {
        const QString name = QString::fromLatin1(entry.name);
        EXPECT_FALSE(seen.contains(name)) << entry.name;
        if (entry.parent != nullptr) {
            const QString parent = QString::fromLatin1(entry.parent);
            ASSERT_TRUE(seen.contains(parent)) << entry.name << " before " << entry.parent;
            EXPECT_EQ(seen.value(parent), entry.menu) << entry.name;
        }
        // Added after the parent check, so an item naming itself as parent would fail too.
        seen.insert(name, entry.menu);
    }
    EXPECT_EQ(FindMainMenuItem("N999"), nullptr);
}

TEST(MainMenuTable, AnalysisItemsCarryTheNumbersOfTheAnalysisForm) {
    // The numbers the analysis form knows; a page item has none and vice versa.
    QSet<int> known{1, 2, 128};
    for (int n : {11, 12, 13, 14, 15})
        known << n;
    for (int n = 20; n <= 41; ++n)
        known << n;
    for (int n = 50; n <= 58; ++n)
        known << n;
    for (int n = 77; n <= 81; ++n)
        known << n;

    QMap<int, QString> pages;
    for (const auto& entry : MainMenuItems()) {
        if (entry.command == MenuCommand::Analysis) {
            // The tag is the number passed to the analysis form, so one outside the known set
            // would ask for an analysis that does not exist; items with other commands must keep
            // 0.
            EXPECT_TRUE(known.contains(entry.tag)) << entry.name << " " << entry.tag;
        } else {
            EXPECT_EQ(entry.tag, 0) << entry.name;
        }
        if (entry.command == MenuCommand::AnalysisPage) {
            EXPECT_FALSE(pages.contains(entry.code)) << entry.name;
            pages.insert(entry.code, QString::fromLatin1(entry.name));
        }
    }
    // Nineteen distinct codes with 0 as the lowest and 18 as the highest leave no gap, so each
    // page number has exactly one item.
    EXPECT_EQ(pages.size(), 19);
    EXPECT_EQ(pages.firstKey(), 0);
    EXPECT_EQ(pages.lastKey(), 18);
    EXPECT_EQ(pages.value(4), "N111");
    EXPECT_EQ(pages.value(16), "N113");
    EXPECT_EQ(FindMainMenuItem("N128")->tag, 128);
    // A tag need not match the digits in the name: N128 carries 128, but N1461 carries 37.
    EXPECT_EQ(FindMainMenuItem("N1461")->tag, 37);
}

TEST(MainMenuTable, ReferenceBooksAndTheirCodes) {
    // Codes are counted separately for each command: N5 and N93 both have 5, one as a plain
    // reference book and one as a dated one.
    const struct {
        const char* name;
        MenuCommand command;
        int code;
    } cases[] = {
        {"N27", MenuCommand::RefBook, 16},     {"N3", MenuCommand::RefBook, 3},
        {"N5", MenuCommand::RefBook, 5},       {"N45", MenuCommand::RefBook, 23},
        {"N18", MenuCommand::RefBook, 14},     {"btn_drugs", MenuCommand::RefBook, 28},
        {"N89", MenuCommand::DatedRefBook, 4}, {"N93", MenuCommand::DatedRefBook, 5},
        {"N73", MenuCommand::RefBook, 25},
    };
    for (const auto& c : cases) {
        const MainMenuItem* entry = FindMainMenuItem(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->command, c.command) << c.name;
        EXPECT_EQ(entry->code, c.code) << c.name;
        EXPECT_EQ(entry->menu, MainMenuId::RefBook) << c.name;
    }
}

TEST(MainMenuVisibility, YearAndPaymentKindRules) {
    // Neighbouring years show where a rule switches: N1381 is hidden in 2007 and shown in 2008,
    // N68 and N151 show for 2010 but not 2011, and N89 starts in 2012. For kinds 2 and 6 only the
    // items that depend on the year alone remain. Without the second connection N161 and N23081
    // drop out.
    const struct {
        const char* what;
        MenuRunState state;
        QStringList shown;
    } cases[] = {
        {"2010 OMS", state(2010, 1), {"N68", "N151", "N70", "N1381", "N161"}},
        {"2011 OMS",
         state(2011, 1),
         {"N73", "N70", "N1381", "N59", "N161", "N171", "N23081", "N79", "N75"}},
        {"2012 OMS",
         state(2012, 1),
         {"N73", "N89", "N70", "N1381", "N59", "N161", "N171", "N23081", "N91", "N1461", "N79",
          "N75"}},
        {"2012 budget", state(2012, 2), {"N73", "N89"}},
        {"2010 budget", state(2010, 2), {"N68", "N151"}},
        {"2025 VMP", state(2025, 6), {"N73", "N89"}},
        {"2009 OMS", state(2009, 1), {"N1381"}},
        {"2007 OMS", state(2007, 1), {}},
        {"2008 OMS", state(2008, 1), {"N1381"}},
        {"2012 OMS, second connection missing",
         state(2012, 1, false),
         {"N73", "N89", "N70", "N1381", "N59", "N171", "N91", "N1461", "N79", "N75"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleOf(kYearAndPayItems, c.state), c.shown) << c.what;
    }
}

TEST(MainMenuVisibility, AdministrationNeedsShiftAndScrollLockAsTheMenuOpens) {
    const struct {
        bool shift;
        bool scrollLock;
        bool shown;
    } cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        MenuRunState s = state(2025, 1);
        s.keys = {c.shift, c.scrollLock};
        EXPECT_EQ(visible("N19", s), c.shown) << c.shift << c.scrollLock;
        EXPECT_EQ(visible("N107", s), c.shown) << c.shift << c.scrollLock;
    }
    // The rule reads the keyboard as it is at the moment it is asked.
    platform::os::KeyStateOverride keys({true, true});
    // Puts the run state at a known start; the keys come from the override above and are not
    // touched by the reset.
    ResetRunState();
    EXPECT_TRUE(visible("N19", CurrentMenuRunState()));
}

TEST(MainMenuVisibility, UserAndAdministratorMenusNeedLoginMode) {
    // The administrator is recognised regardless of letter case and surrounding blanks, as "
    // sysdba " shows, and keeps that menu without the second connection. Another user in login
    // mode gets the user menu instead.
    const struct {
        bool login;
        const char* user;
        bool connected;
        bool userMenu;
        bool adminMenu;
    } cases[] = {
        {false, "SYSDBA", true, false, false}, {false, "IVANOV", true, false, false},
        {true, " sysdba ", true, false, true}, {true, "IVANOV", true, true, false},
        {true, "SYSDBA", false, false, true},
    };
    for (const auto& c : cases) {
        MenuRunState s = state(2025, 1, c.connected);
        s.loginMode = c.login;
        s.curUser = QString::fromLatin1(c.user);
        EXPECT_EQ(visible("N60", s), c.userMenu) << c.user << c.login;
        EXPECT_EQ(visible("N64", s), c.adminMenu) << c.user << c.login;
        // N66 depends on the connection alone, whatever the user or login mode.
        EXPECT_EQ(visible("N66", s), c.connected) << c.user;
    }
}

TEST(MainMenuVisibility, RuleMomentsFollowTheItems) {
    for (const char* name : {"N19", "N107", "N73", "N68", "N89", "N1381", "N70", "N161", "N59",
                             "N151", "N171", "N23081", "N79", "N91", "N1461", "N75"}) {
        // These rules are evaluated on each opening of the menu, because the year, payment kind or
        // keys can change while the program runs.
        EXPECT_EQ(FindMainMenuItem(name)->moment, RuleMoment::MenuOpen) << name;
    }
    for (const char* name : {"N60", "N64", "N66", "N72"}) {
        EXPECT_EQ(FindMainMenuItem(name)->moment, RuleMoment::FirstShow) << name;
    }
    EXPECT_EQ(FindMainMenuItem("N49")->moment, RuleMoment::StartUp);
    for (const auto& entry : MainMenuItems()) {
        // The equality works both ways: a rule without a moment would never be applied, and a
        // moment without a rule would have nothing to apply.
        EXPECT_EQ(entry.rule == VisibilityRule::Always, entry.moment == RuleMoment::None)
            << entry.name;
    }
}
