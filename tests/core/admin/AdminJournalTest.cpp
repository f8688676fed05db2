/*
 * Tests the event journal in two layers. The plain rules come first: dates of a period, text of an
 * action, comparison of addresses. Then a fixture puts five events into a private database, and
 * the tests set the window's filters, run BitBtn3Click and compare the users listed, newest first.
 * The event dates are counted back from the current day, so the period filters give the same
 * result on any date.
 */
#include "core/admin/uAdmin.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/startup/OxIPEdit.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

} // namespace

// A fixed day makes the borders checkable. The last week runs from seven days back through today:
// 27 February to 5 March 2024 is eight days because that February has 29. "All" gives invalid
// dates, meaning no limit, and only a free range may be edited.
TEST(AdminJournalRules, PeriodsGiveTheirDates) {
    const QDate today(2024, 3, 5);
    struct Case {
        JournalPeriod period;
        QDate from, to;
        bool editable;
    } cases[] = {
        {JournalPeriod::All, {}, {}, false},
        {JournalPeriod::Today, today, today, false},
        {JournalPeriod::Yesterday, QDate(2024, 3, 4), QDate(2024, 3, 4), false},
        {JournalPeriod::LastWeek, QDate(2024, 2, 27), today, false}, // eight days
        {JournalPeriod::Range, today, today, true},
    };
    for (const Case& c : cases) {
        const JournalDates dates = JournalPeriodDates(c.period, today);
        EXPECT_EQ(dates.from, c.from) << int(c.period);
        EXPECT_EQ(dates.to, c.to) << int(c.period);
        EXPECT_EQ(dates.editable, c.editable) << int(c.period);
    }
}

// The kind of print matters only for "P". The record numbers are trimmed, " 1,2 " to "1,2", and an
// unknown action or kind gives an empty text instead of an error.
TEST(AdminJournalRules, ActionTexts) {
    struct Case {
        const char* action;
        int type;
        QString text;
    } cases[] = {
        {"C", 0, " - вход в систему"},
        {"D", 0, " - выход из системы"},
        {"P", 1, " - печать из реестра записей с номерами: 1,2"},
        {"P", 2, " - печать стат.карты записи номер: 1,2"},
        {"P", 3, " - печать МТЛ записи номер: 1,2"},
        {"P", 4, " - печать МТЛ на услугу записи номер: 1,2"},
        {"P", 5, " - печать из анализа реестров ЭКСП4 записей с номерами: 1,2"},
        {"P", 7, ""},
        {"X", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JournalActionText(c.action, c.type, " 1,2 "), c.text) << c.action << c.type;
    }
}

TEST(AdminJournalRules, AddressRanges) {
    // Takes plain ints so that the cases below read like addresses; each must lie between 0 and
    // 255, since the casts would cut off anything larger.
    const auto v = [](int a, int b, int c, int d) {
        return AddressValue(std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d));
    };
    EXPECT_TRUE(AddressRangeValid(v(10, 0, 0, 1), v(10, 0, 0, 20)));
    EXPECT_TRUE(AddressRangeValid(v(10, 0, 0, 5), v(10, 0, 0, 5)));
    // The last octet falls from 200 to 5, but the third rises from 0 to 1, so as numbers 167772360
    // comes before 167772421 and the range is valid.
    EXPECT_TRUE(AddressRangeValid(v(10, 0, 0, 200), v(10, 0, 1, 5)));
    EXPECT_FALSE(AddressRangeValid(v(10, 0, 1, 5), v(10, 0, 0, 200)));
    // Numbers, not texts: "10.0.0.3" lies between 10.0.0.1 and 10.0.0.20.
    EXPECT_TRUE(HostInRange("10.0.0.3", v(10, 0, 0, 1), v(10, 0, 0, 20)));
    EXPECT_FALSE(HostInRange("10.0.0.21", v(10, 0, 0, 1), v(10, 0, 0, 20)));
    // An event without a host lies outside even the widest range, so a missing address is not read
    // as 0.0.0.0.
    EXPECT_FALSE(HostInRange("", v(0, 0, 0, 0), v(255, 255, 255, 255)));
}

namespace {

// The journal page over a private year database with five events.
class AdminJournalTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    NoHooks hooks;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope{dialogs};
    std::unique_ptr<TZrDBase> zr;
    // Built on zr and declared after it, so the form is destroyed first.
    std::unique_ptr<TfmAdmin> form;
    QDate today = QDate::currentDate();

    void SetUp() override {
        ResetRunState();
        runState().setUser("SYSDBA");
        // Gives a quoted timestamp for the SQL text: one day back at 10:00:00, with today 5 March
        // 2024, is '04.03.2024 10:00:00'.
        const auto at = [this](int daysBack, const char* time) {
            return "'" + today.addDays(-daysBack).toString("dd.MM.yyyy") + " " + time + "'";
        };
        // Events 3 and 4 sit on either side of the last week's border: seven days back just after
        // midnight is inside, two seconds earlier is outside. Event 4 also has an unknown kind of
        // print, and event 5 a quote in its user name.
        year.run("insert into AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, "
                 "TYPE_P) values (1, 'IVANOV', '10.0.0.3', 'C', " +
                 at(0, "09:00:00") +
                 ", null, null);"
                 "insert into AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, "
                 "TYPE_P) values (2, 'PETROV', '10.0.0.20', 'P', " +
                 at(1, "10:00:00") +
                 ", ' 12,13 ', 1);"
                 "insert into AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, "
                 "TYPE_P) values (3, 'IVANOV', '10.0.1.5', 'D', " +
                 at(7, "00:00:01") +
                 ", null, null);"
                 "insert into AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, "
                 "TYPE_P) values (4, 'SIDOROV', '192.168.1.1', 'P', " +
                 at(8, "23:59:59") +
                 ", 'x', 9);"
                 "insert into AUDIT (ID, USER_NAME, USER_HOST, USER_ACTION, USER_TS, COMMENT, "
                 "TYPE_P) values (5, 'O''HARA', '10.0.0.9', 'C', " +
                 at(20, "12:00:00") + ", null, null);");
        zr = std::make_unique<TZrDBase>(hooks, folder.path());
        platform::fb::ConnectParams params;
        params.path = year.path();
        zr->MainSDB().attach(params);
        form = std::make_unique<TfmAdmin>(*zr);
        // The user list is set by hand. With "Все" in row 0 the names take rows 1 to 3 in this
        // order, which the tests rely on when they tick by number. SIDOROV has events but no row.
        form->SetJournalUsers(
            {{"IVANOV", {}, {}, {}}, {"PETROV", {}, {}, {}}, {"O'HARA", {}, {}, {}}});
    }

    // The users of the listed events, newest first.
    QStringList listed() {
        QStringList users;
        for (int i = 0; i < form->lvJ->topLevelItemCount(); ++i) {
            users << form->lvJ->topLevelItem(i)->text(1);
        }
        return users;
    }

    void tick(QListWidget* list, int row, bool on) {
        list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // The enum value doubles as the index in the box. The click handler is called by hand so that
    // the date fields follow the choice.
    void period(JournalPeriod choice) {
        form->cbTimeRange->setCurrentIndex(int(choice));
        form->cbTimeRangeClick();
    }
};

} // namespace

TEST_F(AdminJournalTest, ListsEveryEventNewestFirst) {
    form->BitBtn3Click();
    EXPECT_EQ(listed(), QStringList({"IVANOV", "PETROV", "IVANOV", "SIDOROV", "O'HARA"}));
    const QTreeWidgetItem* print = form->lvJ->topLevelItem(1);
    EXPECT_EQ(print->text(0), today.addDays(-1).toString("dd.MM.yyyy") + " 10:00:00");
    EXPECT_EQ(print->text(2), "10.0.0.20");
    EXPECT_EQ(print->text(3), " - печать из реестра записей с номерами: 12,13");
    EXPECT_EQ(form->lvJ->topLevelItem(3)->text(3), ""); // unknown kind of print
}

TEST_F(AdminJournalTest, FiltersByActionUserAndPeriod) {
    // Rows 1 and 3 are entering and printing; row 2, leaving, stays off, so IVANOV's second event
    // drops out of the list below.
    tick(form->clAction, 1, true);
    tick(form->clAction, 3, true);
    EXPECT_EQ(form->clAction->item(0)->checkState(), Qt::Checked); // ticking keeps "Все"
    // The single ticks limit the list only once "Все" is off, so it has to be cleared before the
    // query.
    tick(form->clAction, 0, false);
    form->BitBtn3Click();
    EXPECT_EQ(listed(), QStringList({"IVANOV", "PETROV", "SIDOROV", "O'HARA"}));

    // With "Все" ticked the action no longer limits anything: IVANOV's leaving event is back in
    // the next result.
    tick(form->clAction, 0, true);
    tick(form->clUser, 3, true); // "O'hara": bound, not written into the text
    tick(form->clUser, 1, true);
    tick(form->clUser, 0, false);
    form->BitBtn3Click();
    EXPECT_EQ(listed(), QStringList({"IVANOV", "IVANOV", "O'HARA"}));

    tick(form->clUser, 0, true);
    const struct {
        JournalPeriod period;
        QStringList users;
    } periods[] = {
        {JournalPeriod::Today, {"IVANOV"}},
        {JournalPeriod::Yesterday, {"PETROV"}},
        {JournalPeriod::LastWeek, {"IVANOV", "PETROV", "IVANOV"}},
    };
    for (const auto& p : periods) {
        period(p.period);
        EXPECT_FALSE(form->deFrom->isEnabled());
        form->BitBtn3Click();
        EXPECT_EQ(listed(), p.users) << int(p.period);
    }
    period(JournalPeriod::Range);
    EXPECT_TRUE(form->deTo->isEnabled());
    // The range starts as today to today; only its start is moved. Event 4, late on that first
    // day, is found, while event 5, twenty days back, is not.
    TfmAdmin::setDateOf(form->deFrom, today.addDays(-8));
    form->BitBtn3Click();
    EXPECT_EQ(listed(), QStringList({"IVANOV", "PETROV", "IVANOV", "SIDOROV"}));
    period(JournalPeriod::All);
    EXPECT_FALSE(TfmAdmin::dateOf(form->deFrom).isValid());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The fragments the filters put into the journal's query keep the events
// they name, whatever the window around them does.
TEST_F(AdminJournalTest, FilterFragmentsKeepTheirEvents) {
    // Runs the form's own query with a single fragment in place. Macros and parameters are cleared
    // first, so nothing from the previous call narrows the result. Each event comes back as user
    // and action, such as "IVANOV:C".
    const auto events = [this](const char* macro, const QString& text,
                               const QVariantMap& params = {}) {
        form->qJ.clearMacros();
        form->qJ.clearParams();
        form->qJ.setMacro(QString::fromLatin1(macro), text);
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            form->qJ.setParam(it.key(), it.value());
        }
        const auto table = form->qJ.open();
        QStringList found;
        for (int row = 0; row < table.rowCount(); ++row) {
            found << table.text(row, QStringLiteral("USER_NAME")).trimmed() + ':' +
                         table.text(row, QStringLiteral("USER_ACTION")).trimmed();
        }
        return found;
    };
    EXPECT_EQ(events("user_action", JournalActionMacro(true, false, true)),
              QStringList({"IVANOV:C", "PETROV:P", "SIDOROV:P", "O'HARA:C"}));
    EXPECT_EQ(events("user_action", JournalActionMacro(false, true, false)),
              QStringList({"IVANOV:D"}));
    // No action chosen means no limit, not an empty journal.
    EXPECT_EQ(events("user_action", JournalActionMacro(false, false, false)).size(), 5);

    // Names are trimmed and put in capitals as the server keeps them, and
    // a quote in a name is bound, not written into the text.
    QVariantMap params;
    // The call returns the fragment and also fills params with the names it refers to, so the two
    // must be passed to the query together.
    const QString users = JournalUserMacro({" ivanov", "o'hara"}, params);
    EXPECT_EQ(events("user_name", users, params),
              QStringList({"IVANOV:C", "IVANOV:D", "O'HARA:C"}));
}

// A list can't be left with nothing ticked. Clearing "Все" alone brings it straight back, and so
// does clearing the last single row after "Все" was off.
TEST_F(AdminJournalTest, AllIsTickedAgainWhenNothingElseIs) {
    tick(form->clUser, 0, false);
    EXPECT_EQ(form->clUser->item(0)->checkState(), Qt::Checked);
    tick(form->clAction, 2, true);
    tick(form->clAction, 0, false);
    tick(form->clAction, 2, false);
    EXPECT_EQ(form->clAction->item(0)->checkState(), Qt::Checked);
}

TEST_F(AdminJournalTest, AddressRangeIsComparedAsNumbers) {
    form->ipFrom->setText("10.0.0.1");
    EXPECT_EQ(form->ipTo->text(), "10.0.0.1"); // the start is copied to the end
    // Changes only the last octet, giving 10.0.0.20. That is PETROV's own address, so his event
    // below also shows that the end of the range is included.
    form->ipTo->setIp4(20);
    form->BitBtn3Click();
    EXPECT_EQ(listed(), QStringList({"IVANOV", "PETROV", "O'HARA"}));
    // Across an octet boundary the range is still a valid one.
    form->ipFrom->setText("10.0.0.200");
    form->ipTo->setText("10.0.1.5");
    form->BitBtn3Click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AdminJournalTest, RefusesReversedRanges) {
    // Fills the list first, so that the unchanged count at the end shows that a refused query
    // leaves the old result in place.
    form->BitBtn3Click();
    const int before = form->lvJ->topLevelItemCount();
    period(JournalPeriod::Range);
    TfmAdmin::setDateOf(form->deFrom, today);
    TfmAdmin::setDateOf(form->deTo, today.addDays(-1));
    form->BitBtn3Click();
    // Back to no period, so that the second refusal can come only from the addresses.
    period(JournalPeriod::All);
    // A range ending below its start, as 32-bit numbers.
    form->ipFrom->setText("10.0.1.5");
    form->ipTo->setText("10.0.0.200");
    form->BitBtn3Click();
    EXPECT_EQ(form->lvJ->topLevelItemCount(), before);
    // One warning for each refused attempt, dates first; the successful query at the start gave
    // none.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(0).text, "Не верно выбран промежуток времени");
    EXPECT_EQ(dialogs.messages().at(1).text, "Не верно заполнены поля IP-адреса");
    for (const ui::Message& m : dialogs.messages()) {
        EXPECT_EQ(m.title, "Внимание");
        EXPECT_EQ(m.icon, ui::Icon::Warning);
    }
}
