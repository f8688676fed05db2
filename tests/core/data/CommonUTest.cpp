/*
 * Checks the state shared by the whole run (year, care type, payment mode, user, fund domain) and
 * the helper functions for dates, text, computer names and the program folder. Some helpers take
 * all they need as arguments, while MonthBounds and IsDomainLogon read the run state, so a test
 * must set that state before calling them. Tests that write the state use the RunStateTest
 * fixture; the others are plain tables of input and expected result.
 */
#include "core/data/CommonU.h"
#include "core/data/RunState.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace core;

// The run state is one object for the whole process, so it is reset on both sides of each test:
// before, to drop what an earlier test left, and after, so that tests without this fixture do not
// inherit a year or a user.
class RunStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRunState(); }
    void TearDown() override { ResetRunState(); }
};

TEST_F(RunStateTest, ResetStartsAfreshRun) {
    runState().setWorkYear(2017);
    runState().setLoginMode(true);
    runState().setUser(QStringLiteral("IVANOV"));

    ResetRunState();

    EXPECT_EQ(runState().workYear(), 0);
    EXPECT_FALSE(runState().loginMode());
    EXPECT_TRUE(runState().user().isEmpty());
}

// Windows that stay open follow the run's year, care type and payment mode
// through these signals: one per real change, whichever setter makes it.
TEST_F(RunStateTest, ChangesAreSignalledOnceAndResetIsSilent) {
    // The run state outlives this test, so the connections are tied to a local object. They end
    // with it, and no later change can reach the lambdas that hold a reference to the local list.
    QObject watcher;
    QStringList heard;
    RunState& run = runState();
    QObject::connect(&run, &RunState::workYearChanged, &watcher,
                     [&heard](int year) { heard << QStringLiteral("year %1").arg(year); });
    QObject::connect(&run, &RunState::careTypeChanged, &watcher,
                     [&heard](int kind) { heard << QStringLiteral("care %1").arg(kind); });
    QObject::connect(&run, &RunState::payModeChanged, &watcher,
                     [&heard](int kind) { heard << QStringLiteral("pay %1").arg(kind); });

    // Each repeated value must stay silent. Both payment setters work on one value:
    // setStartPayMode(2) signals, switchPayMode(2) then finds 2 already there, and
    // switchPayMode(6) signals again. Seven calls thus give four entries.
    run.setWorkYear(2017);
    run.setWorkYear(2017);
    run.setStartPayMode(2);
    run.switchPayMode(2);
    run.switchPayMode(6);
    run.setCareType(3);
    run.setCareType(3);
    EXPECT_EQ(heard, QStringList({"year 2017", "pay 2", "pay 6", "care 3"}));
    EXPECT_EQ(run.payMode(), 6);

    heard.clear();
    // The values do go back to 0 here, yet no signal tells a listener so; whoever resets the run
    // cannot count on open windows hearing of it.
    run.reset();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(run.payMode(), 0);
    EXPECT_EQ(run.careType(), 0);
    // After a reset the same value is a change again.
    run.switchPayMode(6);
    EXPECT_EQ(heard, QStringList({"pay 6"}));
}

struct MonthBoundsCase {
    int year;
    int month;
    QDate first;
    QDate last;
};

TEST_F(RunStateTest, MonthBoundsUseWorkYearAndRealMonthLengths) {
    // The February rows cover the whole leap year rule: 2016 divides by 4, 2100 divides by 100 and
    // is a common year, 2000 divides by 400 and is a leap year.
    const MonthBoundsCase cases[] = {
        {2016, 2, QDate(2016, 2, 1), QDate(2016, 2, 29)},
        {2017, 2, QDate(2017, 2, 1), QDate(2017, 2, 28)},
        {2000, 2, QDate(2000, 2, 1), QDate(2000, 2, 29)},
        {2100, 2, QDate(2100, 2, 1), QDate(2100, 2, 28)},
        {2017, 1, QDate(2017, 1, 1), QDate(2017, 1, 31)},
        {2017, 4, QDate(2017, 4, 1), QDate(2017, 4, 30)},
        {2017, 12, QDate(2017, 12, 1), QDate(2017, 12, 31)},
    };
    for (const auto& c : cases) {
        // MonthBounds takes just the month and reads the year from the run state, while
        // MonthLengths below is given the year; the two must agree on the last day.
        runState().setWorkYear(std::uint16_t(c.year));
        const auto [first, last] = MonthBounds(c.month);
        EXPECT_EQ(first, c.first) << c.year << "-" << c.month;
        EXPECT_EQ(last, c.last) << c.year << "-" << c.month;
        EXPECT_EQ(MonthLengths(c.month, c.year), c.last.day()) << c.year << "-" << c.month;
    }
}

TEST_F(RunStateTest, MonthOutsideTheYearIsAnError) {
    // With a valid year set, the month is all that can cause the exception. Months count from 1,
    // so 0 is as wrong as 13.
    runState().setWorkYear(2017);
    for (int month : {0, 13, -1}) {
        EXPECT_THROW(MonthBounds(month), std::out_of_range) << month;
        EXPECT_THROW(MonthLengths(month, 2017), std::out_of_range) << month;
        EXPECT_THROW(MonthName(month), std::out_of_range) << month;
    }
}

TEST(CommonDates, MonthNamesAndDateParts) {
    EXPECT_EQ(MonthName(1), QStringLiteral("январь"));
    EXPECT_EQ(MonthName(5), QStringLiteral("май"));
    EXPECT_EQ(MonthName(12), QStringLiteral("декабрь"));
    const QDate date(2015, 9, 7);
    EXPECT_EQ(MonthNameOfDate(date), QStringLiteral("сентябрь"));
    EXPECT_EQ(YearOfDate(date), 2015);
    EXPECT_EQ(MonthOfDate(date), 9);
    EXPECT_EQ(DayOfDate(date), 7);
}

TEST(CommonDates, FirstDayOfPrevMonth) {
    // The answer is the first day whatever the day given, so 31 March works although February has
    // no such day, and January steps back into December of the year before.
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2017, 1, 15), QDate(2016, 12, 1)},
        {QDate(2016, 3, 31), QDate(2016, 2, 1)},
        {QDate(2016, 3, 1), QDate(2016, 2, 1)},
        {QDate(2016, 12, 31), QDate(2016, 11, 1)},
    };
    for (const auto& [today, expected] : cases)
        EXPECT_EQ(FirstDayOfPrevMonth(today), expected)
            << today.toString(Qt::ISODate).toStdString();
    // Called without an argument, the function counts from the current date.
    EXPECT_EQ(FirstDayOfPrevMonth(), FirstDayOfPrevMonth(QDate::currentDate()));
}

struct TextCase {
    QString input;
    QString expected;
};

TEST(CommonText, CapitalizeFirst) {
    // The text is trimmed, its first letter raised and the rest lowered, so a text of blanks
    // becomes empty.
    const TextCase cases[] = {
        {QStringLiteral("  иВАНОВ "), QStringLiteral("Иванов")},
        {QStringLiteral("ёЖИК"), QStringLiteral("Ёжик")},
        {QStringLiteral("a"), QStringLiteral("A")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeFirst(c.input), c.expected) << c.input.toStdString();
}

TEST(CommonText, CapitalizeName) {
    // A letter at the start or after a space or hyphen is raised and the others are lowered.
    // Unlike CapitalizeFirst, blanks are kept, even doubled ones, so the result is as long as the
    // input.
    const TextCase cases[] = {
        {QStringLiteral("иванов-петров иван"), QStringLiteral("Иванов-Петров Иван")},
        {QStringLiteral("ПЕТРОВА-ВОДКИНА  анна"), QStringLiteral("Петрова-Водкина  Анна")},
        {QStringLiteral("  сидоров"), QStringLiteral("  Сидоров")},
        {QStringLiteral("оГЛЫ"), QStringLiteral("Оглы")},
        // A trailing separator leaves the whole input untouched.
        {QStringLiteral("иван "), QStringLiteral("иван ")},
        {QStringLiteral("анна-"), QStringLiteral("анна-")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeName(c.input), c.expected) << c.input.toStdString();
}

TEST(CommonText, FitString) {
    const struct {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {QStringLiteral("Иванов"), 5, QStringLiteral("Ива..")},
        {QStringLiteral("Иван"), 6, QStringLiteral("  Иван")},
        {QStringLiteral("Иван"), 4, QStringLiteral("Иван")},
        {QString(), 3, QStringLiteral("   ")},
        {QStringLiteral("Иванов"), 2, QStringLiteral("..")},
        {QStringLiteral("Иванов"), 1, QStringLiteral(".")},
        {QStringLiteral("Иванов"), 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitString(c.text, c.width), c.expected)
            << c.text.toStdString() << " / " << c.width;
}

TEST(CommonText, LastPosCountsFromTheEnd) {
    const struct {
        QChar character;
        QString text;
        int expected;
    } cases[] = {
        {u')', QStringLiteral("d_ver(a,b,c)*/"), 3},
        {u'/', QStringLiteral("d_ver(a,b,c)*/"), 1},
        {u'd', QStringLiteral("d_ver(a,b,c)*/"), 14},
        {u',', QStringLiteral("a,b,c"), 2},
        {u'x', QStringLiteral("abc"), 0},
        {u'x', QString(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastPos(c.character, c.text), c.expected) << c.text.toStdString();
}

// The result is the character code of a digit, so '3' is 51 and not the number 3. The letters are
// Cyrillic: the Latin P in the table looks like the first one but gives 0.
TEST(CommonText, UrovLetterToCode) {
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("Р"), '3'}, {QStringLiteral("Г"), '4'}, {QStringLiteral("К"), '5'},
        {QStringLiteral("С"), 0},   {QStringLiteral("P"), 0},   {QString(), 0},
    };
    for (const auto& [letter, code] : cases)
        EXPECT_EQ(UrovLetterToCode(letter), code) << letter.toStdString();
}

// The name is cut to 15 characters, which leaves "BUHGALTERIA-MAI" of the long one. Latin letters
// are raised while Cyrillic ones stay as they are.
TEST(CommonStartup, ComputerNameIsCutAndUpperCased) {
    const TextCase cases[] = {
        {QStringLiteral("ws-kassa1"), QStringLiteral("WS-KASSA1")},
        {QStringLiteral("buhgalteria-main-floor"), QStringLiteral("BUHGALTERIA-MAI")},
        {QStringLiteral("пк-ab"), QStringLiteral("пк-AB")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputerNameOf(c.input), c.expected) << c.input.toStdString();
}

// The name must equal a whole entry of the comma-separated list, so neither PC nor C2 matches PC2.
// Case and blanks around an entry do not matter, an entry "*" admits a computer of another name,
// and an empty name or list admits nobody.
TEST(CommonStartup, MayEditLicences) {
    const struct {
        QString computer;
        QString list;
        bool expected;
    } cases[] = {
        {QStringLiteral("PC2"), QStringLiteral("PC1,PC2,"), true},
        {QStringLiteral("PC"), QStringLiteral("PC1,PC2,"), false},
        {QStringLiteral("PC2"), QStringLiteral("pc1, pc2"), true},
        {QStringLiteral("C2"), QStringLiteral("PC1,PC2,"), false},
        {QString(), QStringLiteral("PC1,PC2,"), false},
        {QStringLiteral("ANY"), QStringLiteral("*"), true},
        {QStringLiteral("ANY"), QStringLiteral("PC1,*,"), true},
        {QStringLiteral("PC1"), QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayEditLicencesOn(c.computer, c.list), c.expected)
            << c.computer.toStdString() << " in " << c.list.toStdString();
}

TEST(CommonPlatform, DomainMatchesIgnoresCaseAndSpaces) {
    EXPECT_TRUE(DomainMatches(QStringLiteral(" tfoms "), QStringLiteral("TFOMS")));
    EXPECT_TRUE(DomainMatches(QStringLiteral("TFOMS"), QStringLiteral("tfoms")));
    EXPECT_FALSE(DomainMatches(QStringLiteral("TFOMS2"), QStringLiteral("TFOMS")));
    // Without a configured domain nobody is a domain user.
    EXPECT_FALSE(DomainMatches(QString(), QString()));
    EXPECT_FALSE(DomainMatches(QStringLiteral("TFOMS"), QString()));
}

// Needs the fixture because the domain name is kept in the run state. An empty domain must answer
// no whatever account runs the test.
TEST_F(RunStateTest, NoDomainLogonWithoutConfiguredDomain) {
    runState().setFundDomainName({});
    EXPECT_FALSE(IsDomainLogon());
}

TEST(CommonPlatform, ProgramFolderAndDate) {
    const QString dir = ExeDir();
    EXPECT_FALSE(dir.isEmpty());
    // The folder comes without a closing slash, so code that builds a path from it has to add one.
    EXPECT_FALSE(dir.endsWith(u'/'));
    EXPECT_TRUE(ExeFileDate().isValid());
    EXPECT_FALSE(SetBDEInterbaseDefaults());
}

} // namespace
