/*
 * Checks the search that gathers a person's stays from several years' databases for a cost
 * certificate, from the typed fields to the printed sheet. The first tests take the criteria
 * functions alone: typed text is checked, read into values, and judged for enough data and for
 * years to skip. The form tests then work on small databases of 2014 to 2016, where stays that
 * differ from the wanted ones in a single point show which condition failed. They fill the fields,
 * call the click handlers directly and read zr->dsF1(), the result whose ticks decide the totals
 * and the print. The last test reaches the same window through the main menu.
 */
#include "register/search/CertSearch.h"
#include "core/data/CostCertificate.h"
#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/search/uFindPeople.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"
#include "support/TestData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace reg;
namespace ui = platform::ui;
using platform::sheet::Workbook;

// ---- Criteria ------------------------------------------------------------------------

TEST(CertSearchCriteria, ReadingTrimsUppercasesAndDropsIncompleteBirthDates) {
    CertSearchInput input;
    input.family = "  иванов ";
    input.name = "иван";
    input.father = " иванович";
    input.seria = " ab 1 ";
    input.number = " 123 ";
    struct Case {
        QString day;
        int month;
        QString year;
        int expectDay, expectMonth, expectYear;
    } cases[] = {
        {"5", 3, "1980", 5, 3, 1980},
        {"5", 3, "", 0, 0, 0},        // no year: the month and so the day go
        {"5", 0, "1980", 0, 0, 1980}, // no month: the day goes
        {" ", 0, " ", 0, 0, 0},
    };
    // The parts hang on each other from the year down: a month counts only with a year, and a day
    // only with a month. A missing part reads as 0.
    for (const Case& c : cases) {
        input.day = c.day;
        input.month = c.month;
        input.year = c.year;
        const CertSearchCriteria criteria = ReadCertSearchCriteria(input);
        EXPECT_EQ(criteria.day, c.expectDay) << c.day.toStdString() << " " << c.month;
        EXPECT_EQ(criteria.month, c.expectMonth) << c.day.toStdString() << " " << c.month;
        EXPECT_EQ(criteria.year, c.expectYear) << c.day.toStdString() << " " << c.month;
    }
    // The input still has the blank date of the last case, so this also shows that the names and
    // the policy are read without a birth date.
    const CertSearchCriteria criteria = ReadCertSearchCriteria(input);
    EXPECT_EQ(criteria.family, "ИВАНОВ");
    EXPECT_EQ(criteria.name, "ИВАН");
    EXPECT_EQ(criteria.father, "ИВАНОВИЧ");
    EXPECT_EQ(criteria.seria, "ab 1"); // the policy is not upper-cased
    EXPECT_EQ(criteria.number, "123");

    // Month 0 and the blank year still stand in the input, so a proper day would be dropped here.
    // A day that is not a number is refused all the same.
    input.day = "5й";
    EXPECT_THROW(ReadCertSearchCriteria(input), std::invalid_argument);
    input.day = "";
    input.year = "19x0";
    EXPECT_THROW(ReadCertSearchCriteria(input), std::invalid_argument);
}

TEST(CertSearchCriteria, DayAndYearMustBeNumbers) {
    struct Case {
        const char* day;
        const char* year;
        const char* problemStart; // empty: searchable
    } cases[] = {
        {"5", "1980", ""},
        {" 31 ", "", ""},
        {"", "0", ""},
        {"5й", "1980", "День рождения указан неверно: «5й»"},
        {"32", "1980", "День рождения указан неверно: «32»"},
        {"0", "1980", "День рождения указан неверно: «0»"},
        {"-3", "1980", "День рождения указан неверно: «-3»"},
        {"5", "19x0", "Год рождения указан неверно: «19x0»"},
        {"5", "-1980", "Год рождения указан неверно: «-1980»"},
        {"5", "99999999999", "Год рождения указан неверно: «99999999999»"},
    };
    for (const Case& c : cases) {
        CertSearchInput input;
        input.day = c.day;
        // A month is always given, so a day is never ignored for want of one.
        input.month = 3;
        input.year = c.year;
        const QString problem = CertSearchInputProblem(input);
        // An accepted input has to pass both functions: no problem text from the one and no
        // exception from the other. Blanks around " 31 " and a year of "0" are let through;
        // 99999999999 does not fit a 32-bit int and is refused like a text.
        if (*c.problemStart == 0) {
            EXPECT_EQ(problem, "") << c.day << "|" << c.year;
            EXPECT_NO_THROW(ReadCertSearchCriteria(input));
        } else {
            // Only the start is compared, because the message goes on with advice on what to type.
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problemStart)))
                << c.day << "|" << c.year << ": " << problem.toStdString();
        }
    }
}

TEST(CertSearchCriteria, EnoughDataNamesAPersonOrAPolicy) {
    struct Case {
        const char* family;
        const char* name;
        int day, month;
        const char* seria;
        const char* number;
        bool enough;
    } cases[] = {
        {"ИВАНОВ", "ИВАН", 5, 3, "", "", true},
        {"ИВАНОВ", "ИВАН", 0, 3, "", "", false}, // month and year without the day
        {"ИВАНОВ", "", 5, 3, "", "", false},
        {"", "ИВАН", 5, 3, "", "", false},
        {"", "", 0, 0, "", "1234567890123456", true},
        {"", "", 0, 0, "", "123456789012345", false},
        {"", "", 0, 0, "АБ", "123456", true},
        {"", "", 0, 0, "АБ", "", false},
    };
    // Two ways are enough on their own: family, name and a full birth date, or a policy. A policy
    // number needs its series unless it has 16 characters; the 15 characters of the sixth case are
    // refused.
    for (const Case& c : cases) {
        CertSearchCriteria criteria;
        criteria.family = c.family;
        criteria.name = c.name;
        criteria.day = c.day;
        criteria.month = c.month;
        // The year follows the month, so a case without a month has no birth date at all.
        criteria.year = c.month != 0 ? 1980 : 0;
        criteria.seria = c.seria;
        criteria.number = c.number;
        EXPECT_EQ(CertSearchHasEnoughData(criteria), c.enough)
            << c.family << "|" << c.name << "|" << c.day << "|" << c.number;
    }
}

TEST(CertSearchCriteria, YearsOutsideThePeriodAreSkipped) {
    struct Case {
        QString from, to;
        int year;
        bool skipped;
    } cases[] = {
        {"01.01.2016", "", 2015, true},  {"01.01.2016", "", 2016, false},
        {"31.12.2015", "", 2015, false}, {"", "31.12.2015", 2016, true},
        {"", "01.01.2016", 2016, false}, {"", "", 1999, false},
    };
    // Only the years of the bounds matter. A period from 31.12.2015 keeps the whole of 2015 for
    // its one day, and one up to 01.01.2016 keeps 2016. An empty bound leaves its side open.
    for (const Case& c : cases) {
        CertSearchCriteria criteria;
        criteria.fromText = c.from;
        criteria.toText = c.to;
        EXPECT_EQ(CertSearchSkipsYear(criteria, c.year), c.skipped)
            << c.from.toStdString() << "-" << c.to.toStdString() << " " << c.year;
    }
}

// ---- Statements and the window on three years' databases ------------------------------

namespace {

QString stacion(int id, int repn, const char* family, const char* dr, const char* in,
                const char* out, const char* extra = "null") {
    // Case 900 alone gets a number of 16 characters, which the policy search finds without a
    // series. The others share one policy, so a search by it brings the namesake and ПЕТРОВ as
    // well. The last argument is pasted as SQL, so it can be null or a sum.
    return QStringLiteral("insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, SERIA, "
                          "NUMBER, IN_STAC, OUT_STAC, SUM_MEK) values (%1, %2, '%3', 'ИВАН', "
                          "'ИВАНОВИЧ', '%4', 'АБ', '%5', '%6', '%7', %8);")
        .arg(id)
        .arg(repn)
        .arg(QString::fromUtf8(family), QString::fromUtf8(dr),
             id == 900 ? QStringLiteral("1234567890123456") : QStringLiteral("556677"),
             QString::fromUtf8(in), QString::fromUtf8(out), QString::fromUtf8(extra));
}

QString report(int repn, int lpu, int tip, int oplat, const char* beg, const char* end,
               int see2 = 1) {
    // SEE1 is 1 throughout; see2 = 0 makes a register that is not accepted, whose stays the search
    // has to leave out.
    return QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                          "DATE_END, SEE1, SEE2) values (%1, %2, %3, %4, '0', '%5', '%6', 1, %7);")
        .arg(repn)
        .arg(lpu)
        .arg(tip)
        .arg(oplat)
        .arg(QString::fromUtf8(beg), QString::fromUtf8(end))
        .arg(see2);
}

QString sheet(int id, int idIll, int repn, int oplat, double cost) {
    // The source (oplat) is given apart from the register's own, because a sheet counts towards
    // the cost only when the two agree. The id serves as the sheet's number too.
    return QStringLiteral("insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) values "
                          "(%1, %2, %3, %4, %5, %6);")
        .arg(id)
        .arg(idIll)
        .arg(repn)
        .arg(id)
        .arg(oplat)
        .arg(cost);
}

const char* kInstitutions = "insert into LPU (ID, NAME) values (10, 'Больница №1');"
                            "insert into LPU (ID, NAME) values (20, 'Больница №2');";

// One person, ИВАНОВ ИВАН ИВАНОВИЧ born 05.03.1980, in the accepted
// registers of 2014, 2015 and 2016, with stays that the search must leave
// out beside them. The data module works on 2015 (the fixture's year
// database), which is not the last year searched.
class CertSearchFormTest : public testsupport::DataModuleTest {
protected:
    testsupport::YearDatabase y2014;
    testsupport::YearDatabase y2016;
    std::unique_ptr<TfmFindPeople> form;

    void SetUp() override {
        core::ResetRunState();
        core::runState().setExcelPath(testsupport::builtTemplates());
        // Keeps a print from starting a desktop program; the paths of the files shown are
        // collected by Workbook instead. That list outlives a test, so it is emptied next.
        Workbook::setDesktopOpening(false);
        Workbook::clearShownFiles();

        y2014.run(QString::fromUtf8(kInstitutions) +
                  report(1, 10, 1, 1, "01.11.2014", "30.11.2014") +
                  // a МЭК sum that a year before 2015 does not show
                  stacion(1, 1, "ИВАНОВ", "05.03.1980", "03.11.2014", "12.11.2014", "30") +
                  sheet(1, 1, 1, 1, 400));
        // Of the seven stays here the search for ИВАНОВ should give two. Cases 100 and 101 are one
        // stay, taken from the later register with 900 + 300 = 1200; case 102 gives 500. Case 103
        // falls out by its register's acceptance, 104 by its source, 105 by the family and 106 by
        // the birth day.
        openDataModule(
            QString::fromUtf8(kInstitutions) + report(1, 10, 1, 1, "01.03.2015", "31.03.2015") +
            report(2, 10, 1, 1, "01.04.2015", "30.04.2015") + // the stay submitted again
            report(3, 20, 2, 6, "01.05.2015", "31.05.2015") +
            report(4, 20, 1, 1, "01.06.2015", "30.06.2015", 0) + // not accepted
            report(5, 20, 1, 2, "01.07.2015", "31.07.2015") +    // budget
            stacion(100, 1, "ИВАНОВ", "05.03.1980", "10.03.2015", "20.03.2015") +
            stacion(101, 2, "ИВАНОВ", "05.03.1980", "10.03.2015", "20.03.2015", "50") +
            stacion(102, 3, "ИВАНОВ", "05.03.1980", "05.05.2015", "15.05.2015") +
            stacion(103, 4, "ИВАНОВ", "05.03.1980", "02.06.2015", "09.06.2015") +
            stacion(104, 5, "ИВАНОВ", "05.03.1980", "02.07.2015", "09.07.2015") +
            stacion(105, 3, "ПЕТРОВ", "05.03.1980", "05.05.2015", "15.05.2015") +
            stacion(106, 3, "ИВАНОВ", "06.03.1980", "05.05.2015", "15.05.2015") +
            sheet(1, 100, 1, 1, 1000) + sheet(2, 101, 2, 1, 900) + sheet(3, 101, 2, 1, 300) +
            sheet(4, 101, 2, 2, 99) + // a sheet of another source does not count
            sheet(5, 102, 3, 6, 500) + sheet(6, 103, 4, 1, 800) + sheet(7, 104, 5, 2, 900) +
            sheet(8, 105, 3, 6, 111) + sheet(9, 106, 3, 6, 222));
        // The register's source 7 is among those the search takes, beside 1 and 6 used in the
        // other years.
        y2016.run(QString::fromUtf8(kInstitutions) +
                  report(1, 20, 1, 7, "01.02.2016", "29.02.2016") +
                  stacion(1, 1, "ИВАНОВ", "05.03.1980", "01.02.2016", "10.02.2016") +
                  stacion(900, 1, "СИДОРОВ", "01.01.1990", "11.02.2016", "19.02.2016") +
                  sheet(1, 1, 1, 7, 2000) + sheet(2, 900, 1, 7, 10));

        setDatabases({{y2014.path(), 2014}, {year.path(), 2015}, {y2016.path(), 2016}});
        form = std::make_unique<TfmFindPeople>(*zr);
    }

    void TearDown() override {
        // The form was built on a reference to *zr, so it has to go before the data module.
        form.reset();
        zr.reset();
        core::ResetRunState();
    }

    void setDatabases(const QList<core::rPath>& list) { zr->setDataBaseList(list); }

    // The stray blanks and the mixed case are deliberate: the form must bring the text to the
    // stored "ИВАНОВ" and "ИВАН". The patronymic is left untyped. Months count from 1 and the
    // list's entries from 0, hence month - 1.
    void typePerson(const char* day = "5", int month = 3, const char* year = "1980") {
        form->le_Fam->setText(" иванов");
        form->le_Name->setText("Иван ");
        form->le_day->setText(day);
        form->cb_month->setCurrentIndex(month - 1);
        form->le_Year->setText(year);
    }
    // An unticked side leaves the period open there, so tests pass an empty date for it.
    void setPeriod(bool fromTicked, QDate from, bool toTicked, QDate to) {
        form->cb1->setChecked(fromTicked);
        form->d_from->setDate(from);
        form->cb2->setChecked(toTicked);
        form->d_TO->setDate(to);
    }

    // "family in_stac cost isMEK lpu tip" of each row found.
    QStringList found() const {
        // Rows keep the order of dsF1, so comparing the lists checks the order as well. A whole
        // cost is written without decimals, 1200 and not 1200.00, and "-" marks an empty МЭК sign.
        QStringList rows;
        for (const core::CostCertificateRow& r : zr->dsF1()) {
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(r.family, r.inStac.toString("dd.MM.yyyy"))
                        .arg(r.cost)
                        .arg(r.isMEK.isEmpty() ? QStringLiteral("-") : r.isMEK)
                        .arg(r.lpu)
                        .arg(r.tipStac);
        }
        return rows;
    }
};

} // namespace

TEST_F(CertSearchFormTest, FindsThePersonInEveryYearOnceFromTheLatestRegister) {
    typePerson();
    setPeriod(false, {}, false, {});
    // Calls the handler itself instead of pressing the button; the search is complete when it
    // returns.
    form->btn_FindClick();

    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(found(),
              QStringList({"ИВАНОВ 03.11.2014 400 - 10 1", "ИВАНОВ 10.03.2015 1200 МЭК 10 1",
                           "ИВАНОВ 05.05.2015 500 - 20 2", "ИВАНОВ 01.02.2016 2000 - 20 1"}));
    const core::CostCertificateRow& first = zr->dsF1().first();
    EXPECT_EQ(first.name, "ИВАН");
    EXPECT_EQ(first.father, "ИВАНОВИЧ");
    EXPECT_EQ(first.dr, QDate(1980, 3, 5));
    EXPECT_EQ(first.outStac, QDate(2014, 11, 12));
    EXPECT_EQ(first.lpuName, "Больница №1");
    EXPECT_TRUE(first.check);
    // An open period runs from the first accepted month of the first
    // database to the end of the last one.
    EXPECT_EQ(form->fromText(), "01.11.2014");
    EXPECT_EQ(form->toText(), "29.02.2016");
    // 400 + 1200 + 500 + 2000 = 4100, as each stay found starts ticked. The thousands are set
    // apart by a no-break space, which a plain space in the expected text would not match.
    EXPECT_EQ(form->lb4->text(), "Выбрано 4 позиций на сумму 4\u00A0100.00");
    EXPECT_TRUE(form->btnPrint->isEnabled());
    EXPECT_EQ(form->btn_Find->text(), "Начать поиск");
    // The second connection is back on the working year's database.
    EXPECT_TRUE(zr->ibDB().isAttached());
    EXPECT_EQ(zr->ibDB().params().path, year.path());
    // Case 101 has two sheets of its source: its МЭК of 50 counts once.
    EXPECT_DOUBLE_EQ(zr->dsF1().at(1).mek, 50);

    // A new search replaces the result.
    form->le_day->setText("6");
    // The other fields keep what was typed, so day 6 leaves only the namesake's stay, case 106
    // with its cost of 222.
    form->btn_FindClick();
    EXPECT_EQ(found(), QStringList({"ИВАНОВ 05.05.2015 222 - 20 2"}));
}

// Register 2 of 2016 is of institution code 99, which the book lacks: the
// stay in it is found and named by the code.
TEST_F(CertSearchFormTest, FindsAStayOfAnInstitutionMissingFromTheBook) {
    y2016.run(report(2, 99, 1, 1, "01.02.2016", "29.02.2016") +
              stacion(2, 2, "ИВАНОВ", "05.03.1980", "15.02.2016", "20.02.2016") +
              sheet(3, 2, 2, 1, 700));
    typePerson();
    // Starting in 2016 keeps the older stays out, so the list shows just the known and the unknown
    // institution.
    setPeriod(true, QDate(2016, 1, 1), false, {});
    form->btn_FindClick();
    EXPECT_EQ(found(),
              QStringList({"ИВАНОВ 01.02.2016 2000 - 20 1", "ИВАНОВ 15.02.2016 700 - 99 1"}));
    // Checked before at(1), which needs a second row to be there.
    ASSERT_EQ(zr->dsF1().size(), 2);
    EXPECT_EQ(zr->dsF1().at(1).lpuName, "ЛПУ 99 (нет в справочнике ЛПУ)");
}

// Persons born at the bounds of the months and years searched and beside
// them, each with a stay in register 1. A typed text is a value to compare,
// never part of the statement.
TEST_F(CertSearchFormTest, ConditionsFindTheStaysWithTypedTextsAsParameters) {
    QString born;
    int id = 200;
    for (const char* dr :
         {"31.01.2016", "01.02.2016", "29.02.2016", "01.03.2016", "28.02.2015", "01.03.2015",
          "31.12.1974", "01.01.1975", "30.04.1975", "01.05.1975", "31.12.1975", "09.11.1001"}) {
        ++id;
        born +=
            stacion(id, 1, "СЕРГЕЕВ", dr, "10.03.2015", "20.03.2015") + sheet(id, id, 1, 1, 100);
    }
    year.run(born);
    // The birth dates of the stays found in 2015's database, in their order.
    const auto births = [this](const CertSearchCriteria& criteria) {
        // Both functions must be given the same criteria: one puts the parameter names into the
        // statement, the other supplies the values for exactly those names.
        platform::fb::Query q(year.db(), CertSearchStatement(2015, CertSearchConditions(criteria)));
        for (const CertSearchParam& p : CertSearchParams(criteria)) {
            q.setParam(p.name, p.value);
        }
        const auto found = q.open();
        QList<QDate> dates;
        for (int row = 0; row < found.rowCount(); ++row) {
            dates << found.date(row, "DR");
        }
        // Sorted as dates and only then turned into text, since as text "01.05.1975" would come
        // before "30.04.1975". The order the statement returns does not matter here.
        std::sort(dates.begin(), dates.end());
        QStringList texts;
        for (const QDate& date : dates) {
            texts << date.toString("dd.MM.yyyy");
        }
        return texts;
    };

    struct Case {
        int day, month, year;
        QStringList found;
    } cases[] = {
        {0, 2, 2016, {"01.02.2016", "29.02.2016"}},
        {0, 2, 2015, {"28.02.2015"}},
        {0, 2, 1900, {}},
        {0, 4, 1975, {"30.04.1975"}},
        {0, 0, 1975, {"01.01.1975", "30.04.1975", "01.05.1975", "31.12.1975"}},
        {9, 11, 1001, {"09.11.1001"}},
    };
    // Each range must take in its first and last day and stop there. February 2016 ends on the
    // 29th, so 01.03.2016 stays out; February 2015 ends on the 28th; April 1975 leaves out 01.05.
    // A year alone runs from 01.01 to 31.12, and 1001 is the first year that counts. February 1900
    // fits nobody but must still give a valid statement.
    for (const Case& c : cases) {
        CertSearchCriteria criteria;
        criteria.day = c.day;
        criteria.month = c.month;
        criteria.year = c.year;
        EXPECT_EQ(births(criteria), c.found) << c.month << "." << c.year;
    }
    // A year of 1000 or less sets no birth date.
    CertSearchCriteria early;
    early.day = 9;
    early.month = 11;
    early.year = 1000;
    // The day and the month fall away together with the year, so the result equals a search with
    // no criteria and is not empty.
    EXPECT_EQ(births(early), births(CertSearchCriteria{}));

    CertSearchCriteria full;
    full.family = "ИВАНОВ";
    full.name = "ИВАН";
    full.father = "ИВАНОВИЧ";
    full.seria = "АБ";
    full.number = "556677";
    full.day = 5;
    full.month = 3;
    full.year = 1980;
    full.fromText = "01.01.2015";
    full.toText = "31.12.2016";
    // Two rows for three cases: the statement itself joins cases 100 and 101 into one stay, and
    // case 102 is the other. Case 106 has the same name and policy but was born a day later.
    EXPECT_EQ(births(full), QStringList({"05.03.1980", "05.03.1980"}));
    // Pasted into the statement, the quote would end the literal and break it. Bound as a value it
    // is merely a series that nobody has.
    full.seria = "'; drop";
    EXPECT_TRUE(births(full).isEmpty());
}

// Case 1 of 2014 has a МЭК sum of 30, which a year before 2015 neither marks
// nor sums; from 2015 the stay of cases 100 and 101 carries the МЭК of 101.
// The typed family bounds the stays: Петров's is not among them.
TEST_F(CertSearchFormTest, StatementCarriesTheMekMarkFrom2015) {
    // The condition is written out by hand here, so the test looks at the statement alone and not
    // at how the criteria are turned into conditions.
    const auto stays = [](platform::fb::Database& db, int year) {
        platform::fb::Query q(db, CertSearchStatement(year, " and s.family=:p_family"));
        q.setParam("p_family", "ИВАНОВ");
        const auto found = q.open();
        QStringList rows;
        const int mek = found.requireColumn("MEK");
        for (int row = 0; row < found.rowCount(); ++row) {
            rows << QStringLiteral("%1 %2|%3|%4")
                        .arg(found.text(row, "FAMILY"),
                             found.date(row, "IN_STAC").toString("dd.MM.yyyy"),
                             found.text(row, "ISMEK"),
                             found.isNull(row, mek) ? QStringLiteral("-")
                                                    : QString::number(found.number(row, mek)));
        }
        // Sorting makes the comparison independent of the order in which the statement returns its
        // rows.
        rows.sort();
        return rows;
    };
    // For 2014 the sum reads as 0, whatever the case holds; from 2015 on, a stay without a МЭК
    // gives a null, shown as "-".
    EXPECT_EQ(stays(y2014.db(), 2014), QStringList{"ИВАНОВ 03.11.2014||0"});
    // The two equal rows are different people: case 102 and the namesake's case 106, which share
    // the dates of stay. They must not be joined as the resubmitted stay is.
    EXPECT_EQ(stays(year.db(), 2015), QStringList({"ИВАНОВ 05.05.2015||-", "ИВАНОВ 05.05.2015||-",
                                                   "ИВАНОВ 10.03.2015|МЭК|50"}));
}

TEST_F(CertSearchFormTest, PeriodBoundsTheStaysAndSkipsYearsOutsideIt) {
    typePerson();
    struct Case {
        QDate from, to;
        QStringList rows;
    } cases[] = {
        {{2015, 3, 20},
         {2015, 5, 5},
         {"ИВАНОВ 10.03.2015 1200 МЭК 10 1", "ИВАНОВ 05.05.2015 500 - 20 2"}},
        {{2015, 3, 21}, {2015, 5, 4}, {}},
        {{2014, 1, 1}, {2014, 12, 31}, {"ИВАНОВ 03.11.2014 400 - 10 1"}},
    };
    // A stay counts when it shares at least one day with the period. The first period, 20.03 to
    // 05.05, meets one stay on its last day and the other on its first. Narrowed by a day at each
    // end, 21.03 to 04.05, it meets neither.
    for (const Case& c : cases) {
        setPeriod(true, c.from, true, c.to);
        form->btn_FindClick();
        EXPECT_EQ(found(), c.rows) << c.from.toString().toStdString();
        EXPECT_EQ(form->fromText(), c.from.toString("dd.MM.yyyy"));
        EXPECT_EQ(form->toText(), c.to.toString("dd.MM.yyyy"));
    }

    // A period from 2016 never touches the older databases: they need not
    // even exist.
    setDatabases({{folder.file("gone2014.fdb"), 2014},
                  {folder.file("gone2015.fdb"), 2015},
                  {y2016.path(), 2016}});
    setPeriod(true, {2016, 1, 1}, false, {});
    form->btn_FindClick();
    // An attempt to open one of the missing files would have ended in an error message, so silence
    // shows that both years were passed over.
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(found(), QStringList({"ИВАНОВ 01.02.2016 2000 - 20 1"}));
    EXPECT_EQ(form->fromText(), "01.01.2016");
    EXPECT_EQ(form->toText(), "29.02.2016");
}

TEST_F(CertSearchFormTest, PolicySearchAndRefusalForLackOfData) {
    setPeriod(false, {}, false, {});
    form->le_Number->setText("1234567890123456"); // 16 characters stand alone
    // No name and no birth date are typed, so the number alone has to carry the search.
    form->btn_FindClick();
    ASSERT_EQ(zr->dsF1().size(), 1);
    EXPECT_EQ(zr->dsF1().first().family, "СИДОРОВ");

    form->le_Seria->setText("АБ");
    form->le_Number->setText("556677");
    form->btn_FindClick();
    // Whoever carries the policy: the person's four stays, the namesake born
    // a day later and ПЕТРОВ.
    QStringList families;
    for (const core::CostCertificateRow& row : zr->dsF1()) {
        families << row.family;
    }
    families.sort();
    EXPECT_EQ(families, QStringList({"ИВАНОВ", "ИВАНОВ", "ИВАНОВ", "ИВАНОВ", "ИВАНОВ", "ПЕТРОВ"}));

    struct Case {
        const char* seria;
        const char* number;
        const char* day;
    } refused[] = {
        {"", "556677", ""}, // a short number needs its series
        {"АБ", "", ""},     // a series alone
        {"", "", ""},       // the person with month and year but no day
    };
    // typePerson still fills the month and the year, but without a day the person is not enough
    // either, so each case depends on its policy fields.
    for (const Case& c : refused) {
        dialogs.clear();
        typePerson(c.day);
        form->le_Seria->setText(c.seria);
        form->le_Number->setText(c.number);
        form->btn_FindClick();
        ASSERT_EQ(dialogs.messages().size(), 1) << c.number;
        EXPECT_EQ(dialogs.messages().first().text, "Недостаточно данных для поиска");
        EXPECT_EQ(dialogs.messages().first().title, "");
        // The six rows of the previous search are still there: the refusal comes before the old
        // result is cleared.
        EXPECT_EQ(zr->dsF1().size(), 6) << "nothing is searched";
    }
}

TEST_F(CertSearchFormTest, ErrorsStopTheSearchAndKeepTheRowsRead) {
    setPeriod(false, {}, false, {});
    // A letter among the digits of the year stops the search before any database is read, with a
    // message that quotes the text as typed.
    typePerson("5", 3, "19я0");
    form->btn_FindClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, "Ошибка");
    EXPECT_EQ(dialogs.messages().first().text,
              "Год рождения указан неверно: «19я0».\nВведите год цифрами, например 1980.");

    dialogs.clear();
    typePerson();
    setDatabases({{y2014.path(), 2014}, {folder.file("gone.fdb"), 2015}, {y2016.path(), 2016}});
    // The databases are read in the order of the list: 2014 is done, 2015 cannot be opened and
    // 2016 is not reached. The row already read stays, with its total of 400, and the button gets
    // its usual caption back.
    form->btn_FindClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, "Ошибка");
    EXPECT_EQ(found(), QStringList({"ИВАНОВ 03.11.2014 400 - 10 1"}));
    EXPECT_EQ(form->lb4->text(), "Выбрано 1 позиций на сумму 400.00");
    EXPECT_EQ(form->btn_Find->text(), "Начать поиск");
}

TEST_F(CertSearchFormTest, TickingKeepsTheSelectionTotals) {
    typePerson();
    setPeriod(false, {}, false, {});
    form->btn_FindClick();
    ASSERT_EQ(zr->dsF1().size(), 4);

    form->DBGridEh1CellClick(0, 0); // not the tick column
    EXPECT_TRUE(zr->dsF1().at(0).check);
    // The rows start ticked, so one click on each takes all the ticks off, and with nothing
    // selected there is nothing to print.
    for (int row = 0; row < 4; ++row) {
        form->DBGridEh1CellClick(row, TfmFindPeople::kCheckColumn);
    }
    EXPECT_EQ(form->lb4->text(), "Выбрано 0 позиций на сумму 0.00");
    EXPECT_FALSE(form->btnPrint->isEnabled());
    // Asks the grid's model as well, to see that the window shows the same state as the rows
    // behind it.
    EXPECT_EQ(
        form->DBGridEh1->model()->index(1, TfmFindPeople::kCheckColumn).data(Qt::CheckStateRole),
        Qt::Unchecked);

    // The second row is the stay of 1200, so ticking it alone gives that sum and makes printing
    // possible again.
    form->DBGridEh1CellClick(1, TfmFindPeople::kCheckColumn);
    EXPECT_EQ(form->lb4->text(), "Выбрано 1 позиций на сумму 1\u00A0200.00");
    EXPECT_TRUE(form->btnPrint->isEnabled());
    EXPECT_TRUE(zr->dsF1().at(1).check);
}

TEST_F(CertSearchFormTest, PrintsTheTickedStaysIntoTheTemplate) {
    typePerson();
    setPeriod(false, {}, false, {});
    form->btn_FindClick();
    ASSERT_EQ(zr->dsF1().size(), 4);
    form->DBGridEh1CellClick(0, TfmFindPeople::kCheckColumn); // the 2014 stay stays out

    form->btnPrintClick();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastText().toStdString();
    // The workbook is held by the data module only while the print runs. The same has to be true
    // after the failed print at the end of this test.
    EXPECT_FALSE(zr->ExcelApp()) << "released after the print";
    ASSERT_EQ(Workbook::shownFiles().size(), 1);
    auto book = Workbook::open(Workbook::shownFiles().first());
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(4, 2).text(), "Иванов Иван Иванович");
    // The period is that of the search and not of the stays printed: it still starts in 2014,
    // although the only stay of that year was unticked.
    EXPECT_EQ(sheet.cell(6, 2).text(), "с 01.11.2014 по 29.02.2016");
    // Institution 10: the resubmitted stay; institution 20: two stays.
    EXPECT_EQ(sheet.cell(11, 1).text(), "Больница №1");
    // Each institution forms a block: its name stands in the row of its first stay, and a sum line
    // follows its last one. The block of Больница №1 is rows 11 and 12, that of Больница №2 rows
    // 14 to 16.
    EXPECT_EQ(sheet.cell(11, 3).value().toDate(), QDate(2015, 3, 10));
    EXPECT_EQ(sheet.cell(12, 1).text(), core::CostCertificateSumLine(1200));
    EXPECT_EQ(sheet.cell(14, 1).text(), "Больница №2");
    EXPECT_EQ(sheet.cell(14, 5).text(), "Лечение в дневном стационаре");
    EXPECT_EQ(sheet.cell(15, 5).text(), "Лечение в круглосуточном стационаре");
    // The two stays of institution 20 together: 500 of 2015 and 2000 of 2016.
    EXPECT_EQ(sheet.cell(16, 1).text(), core::CostCertificateSumLine(2500));

    // Without the template nothing is shown but the reason.
    testsupport::TempDir empty;
    // The folder exists but holds no template, so the print has to fail on opening the file and
    // name its full path.
    core::runState().setExcelPath(empty.path());
    form->btnPrintClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().text,
              "Не удаётся открыть файл " + empty.path() + "/CostSpr.xlt");
    // Still the one file of the first print.
    EXPECT_EQ(Workbook::shownFiles().size(), 1);
    EXPECT_FALSE(zr->ExcelApp());
}

TEST_F(CertSearchFormTest, CriteriaOutliveTheWindowButTheResultGoesWithIt) {
    typePerson();
    setPeriod(false, {}, false, {});
    // The handler stands in for the user while the window is open: Enter2FindPeople runs it in
    // place of waiting for input. The search has to take place in here, because closing the window
    // empties the result.
    ui::ScopedModalHandler modal([&](QDialog&) {
        form->btn_FindClick();
        EXPECT_EQ(zr->dsF1().size(), 4);
        return 0;
    });
    form->Enter2FindPeople();
    EXPECT_TRUE(zr->dsF1().isEmpty());
    EXPECT_FALSE(form->btnPrint->isEnabled());
    EXPECT_EQ(form->lb4->text(), "Выбрано 0 позиций на сумму 0.00");
    // The text comes back exactly as typed, leading blank included: the search reads the field and
    // does not rewrite it.
    EXPECT_EQ(form->le_Fam->text(), " иванов");
    EXPECT_EQ(form->cb_month->currentText(), "Март");
}

// ---- From the main window -------------------------------------------------------

namespace {

class CertSearchMainWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
    }

    void TearDown() override {
        mainForm.reset();
        core::ResetRunState();
    }
};

} // namespace

TEST_F(CertSearchMainWindowTest, MenuItemOpensTheSearchOverTheSettingsDatabases) {
    // The policy of a case in an accepted register of source 1, 6 or 7 (the
    // generator writes names in mixed case, which a name search, typed upper
    // case, would not meet).
    platform::fb::Query person(mainForm->ZrDBase->MainSDB(),
                               "select first 1 s.seria, s.number, s.dr from stacion s"
                               " join mtl m on m.id_ill=s.id_ill"
                               " join reports r on r.repn=m.repn"
                               " where r.see1=1 and r.see2=1 and r.oplat in (1,6,7)"
                               " and m.oplat=r.oplat and s.dr is not null"
                               " and s.seria<>'' and s.number<>''"
                               " order by s.id_ill");
    const platform::fb::ResultTable who = person.open();
    // The test draws its person from the database and does not know him beforehand, so it needs
    // such a case to exist. Ordering by id_ill makes the choice the same on each run over the same
    // data.
    ASSERT_EQ(who.rowCount(), 1);
    const QString seria = who.text(0, 0).trimmed();
    const QString number = who.text(0, 1).trimmed();

    // The menu item gets its window here, so this has to come before the item is checked and
    // triggered.
    TfmFindPeople* form = InstallFindPeople(*mainForm);
    QAction* item = mainForm->menuItem("N120");
    ASSERT_TRUE(item->isEnabled());
    bool shown = false;
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        // Tells both that a window was opened at all and that it was this one; if the handler is
        // never called, shown stays false.
        shown = &dialog == form;
        form->le_Seria->setText(seria);
        form->le_Number->setText(number);
        // Both bounds are taken off, so the case found above cannot fall outside the period.
        form->cb1->setChecked(false);
        form->cb2->setChecked(false);
        form->btn_FindClick();
        EXPECT_TRUE(responder.messages().isEmpty()) << responder.lastText().toStdString();
        EXPECT_FALSE(mainForm->ZrDBase->dsF1().isEmpty());
        for (const core::CostCertificateRow& row : mainForm->ZrDBase->dsF1()) {
            // How many rows there are depends on the data, so the test asks only what holds for
            // each: a cost above zero and a tick.
            EXPECT_GT(row.cost, 0);
            EXPECT_TRUE(row.check);
        }
        // With an open period both dates come from the databases searched, so their year shows
        // that those of the settings were used.
        EXPECT_TRUE(form->fromText().endsWith(".2025")) << form->fromText().toStdString();
        EXPECT_TRUE(form->toText().endsWith(".2025")) << form->toText().toStdString();
        return 0;
    });
    // Returns only after the handler has run and the window has closed, so the checks below see
    // the state after closing.
    item->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(mainForm->ZrDBase->dsF1().isEmpty()) << "closing the window empties the result";
}
