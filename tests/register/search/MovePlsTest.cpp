/*
 * Checks the patient search across registers at three levels: the rules that turn criteria into
 * SQL macros and bound parameters, the search form run against a small in-memory set of registers,
 * and the register form that opens the search with F2. The fixture fills the database, opens the
 * tables and builds the form in that order. Tests then set the widgets, run the search and compare
 * the ID_ILL values found with the register and case lists above the fixture. Run state is global,
 * so whatever changes it has to reset it.
 */
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/reestr/FormReestrU.h"
#include "register/search/FormMovePlsU.h"
#include "register/search/MovePlsRules.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/GridChecks.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;

namespace {

// Only the name and birth year are set here. The cases below also lean on the initial values of
// MoveCriteria: male, with name, sex and year searched, all institutions, no kind of care, and
// patronymic and policy off.
MoveCriteria defaults() {
    MoveCriteria c;
    c.fio = "ИВАНОВ И";
    c.birthYear = 1950;
    return c;
}

} // namespace

TEST(MovePlsRulesTest, NameTextGivesStartsWithRanges) {
    EXPECT_EQ(SplitFio("  ИВАНОВ И "), (FioParts{"ИВАНОВ", "И"}));
    EXPECT_EQ(SplitFio("ИВАНОВ ИВАН"), (FioParts{"ИВАНОВ", "Н"})); // the last character
    EXPECT_EQ(SplitFio("ИВАНОВ"), (FioParts{"ИВАНОВ", ""}));
    // Padding with "я" makes the upper end of a starts-with range, because it sorts after the
    // capitals used in names. A text already wider than the field is left uncut.
    EXPECT_EQ(FillToWidth("АБ", 5), "АБяяя");
    EXPECT_EQ(FillToWidth("АБВГДЕ", 5), "АБВГДЕ");

    const auto search = BuildMoveSearch(defaults());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->params.value("fam_from").toString(), "ИВАНОВ");
    // Both bounds are filled to 20 characters: 6 letters of the family name plus 14, and 1 initial
    // plus 19.
    EXPECT_EQ(search->params.value("fam_to").toString(), "ИВАНОВ" + QString(14, QChar(0x044F)));
    EXPECT_EQ(search->params.value("name_to").toString(), "И" + QString(19, QChar(0x044F)));
    // The typed texts never reach the statement.
    for (const QString& text : search->macros) {
        EXPECT_FALSE(text.contains("ИВАНОВ")) << text.toStdString();
    }

    MoveCriteria blank = defaults();
    blank.fio = "   ";
    EXPECT_FALSE(BuildMoveSearch(blank));
    blank.byName = false; // an empty name counts only when the name is searched
    EXPECT_TRUE(BuildMoveSearch(blank));
}

TEST(MovePlsRulesTest, MacrosFollowTheCriteria) {
    // Each case changes a fresh copy of the defaults and then looks at one macro. An empty text
    // means that the criterion adds no condition to the statement.
    struct Case {
        const char* what;
        std::function<void(MoveCriteria&)> set;
        const char* macro;
        QString text;
    };
    // A birth year becomes a closed range from 1 January to 31 December. Kinds of care are
    // numbered from 1 by their place in the list, so the first and third flags give "in (1,3)".
    // With none or all four set there is nothing to narrow, and the macro stays empty.
    const QList<Case> cases{
        {"sex male", [](MoveCriteria&) {}, "m_pol", "and STACION.POL = 1"},
        {"sex female", [](MoveCriteria& c) { c.male = false; }, "m_pol", "and STACION.POL = 2"},
        {"sex off", [](MoveCriteria& c) { c.bySex = false; }, "m_pol", ""},
        {"year", [](MoveCriteria&) {}, "m_dr", "and DR >= '01.01.1950' and DR <= '31.12.1950'"},
        {"year off", [](MoveCriteria& c) { c.byYear = false; }, "m_dr", ""},
        {"all institutions", [](MoveCriteria&) {}, "m_lpu", ""},
        {"one institution",
         [](MoveCriteria& c) {
             c.allLpu = false;
             c.lpu = 20;
         },
         "m_lpu", "and REPORTS.LPU = 20"},
        {"no kind", [](MoveCriteria&) {}, "m_ts", ""},
        {"every kind",
         [](MoveCriteria& c) {
             c.careKinds = {true, true, true, true};
         },
         "m_ts", ""},
        {"some kinds",
         [](MoveCriteria& c) {
             c.careKinds = {true, false, true, false};
         },
         "m_ts", "and REPORTS.TIP_STAC in (1,3)"},
        {"no initial", [](MoveCriteria& c) { c.fio = "ИВАНОВ"; }, "m_name", ""},
        {"patronymic off", [](MoveCriteria&) {}, "m_fthr", ""},
        {"policy off", [](MoveCriteria&) {}, "m_seria", ""},
    };
    for (const Case& c : cases) {
        MoveCriteria criteria = defaults();
        c.set(criteria);
        const auto search = BuildMoveSearch(criteria);
        ASSERT_TRUE(search) << c.what;
        EXPECT_EQ(search->macros.value(c.macro), c.text) << c.what;
    }

    MoveCriteria policy = defaults();
    policy.byPolicy = true;
    policy.seria = " AB ";
    policy.number = "123";
    policy.monthFrom = 2;
    policy.monthTo = 2;
    // The criteria carry months only, and the year comes from the global run state. In the leap
    // year 2024 February to February must end on the 29th, which shows that the end is the last
    // day of the month.
    core::runState().setWorkYear(2024);
    const auto search = BuildMoveSearch(policy);
    ASSERT_TRUE(search);
    // Policy texts are trimmed and then padded on the left to the width they are stored in: "AB"
    // gets 4 spaces to make 6 characters, "123" gets 7 to make 10. Without the padding an equality
    // search would miss the stored values.
    EXPECT_EQ(search->params.value("pol_seria").toString(), "    AB");
    EXPECT_EQ(search->params.value("pol_number").toString(), "       123");
    EXPECT_EQ(search->params.value("p_DBEG").toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(search->params.value("p_DEND").toDate(), QDate(2024, 2, 29));
    // The work year would otherwise carry over into the tests that run after this one.
    core::ResetRunState();
}

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Registers of 2024 (all accepted unless said):
//   1  institution 10, round-the-clock, ОМС, January
//   2  institution 20, day stay at a polyclinic, budget, March
//   3  institution 10, round-the-clock, ОМС, April, not accepted
//   4  institution 20, round-the-clock, ВМП, May
// Cases of men born in 1950 unless said:
//   101 reg 1  ИВАНОВ ИВАН ПЕТРОВИЧ, policy "    AB" "   0123456", two sheets
//   102 reg 2  ИВАНОВ ИГОРЬ
//   103 reg 4  ИВАНОВА ИННА, a woman
//   104 reg 1  ИВАНОВ ИВАН with an МЭК sum
//   105 reg 3  ИВАНОВ ИВАН
//   106 reg 1  ИВАНОВ ПЁТР
//   107 reg 1  О'КОННОР ИВАН
//   108 reg 4  ИВАНОВ ИЛЬЯ, born 1951
class MovePlsFormTest : public testsupport::DataModuleTest {
protected:
    std::unique_ptr<TFormMovePls> form;

    // The order matters: the run state is set before the data module opens, and the form is built
    // last because it works on the opened module. Tests that press the search button directly skip
    // Enter2Search, so the report end date is given to the form here.
    void SetUp() override {
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().switchPayMode(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        // Case 104 has a SUM_MEK of 0 rather than null, and that alone keeps it out of the
        // results. The two sheets of case 101 add up to the totals stored with it: 4 + 6 = 10 days
        // and 500 + 734.5 = 1234.5. Register 3 is the one with SEE2 = 0, which makes it the
        // register not accepted.
        openDataModule(
            "insert into LPU (ID, NAME) values (10, 'Больница');"
            "insert into LPU (ID, NAME) values (20, 'Другая');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I20.0', 'Стенокардия');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (1, 10, 1, 1, '0', '01.01.2024', '31.01.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (2, 20, 2, 2, '1', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (3, 10, 1, 1, '0', '01.04.2024', '30.04.2024', 1, 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (4, 20, 1, 6, '0', '01.05.2024', '31.05.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, POL, DR, SERIA, NUMBER, "
            "NOMIB, IN_STAC, OUT_STAC, STAC_DIAGS, KDMTL, MTLCOSTMTL, MTLCNT) values (101, 1, "
            "'ИВАНОВ', "
            "'ИВАН', 'ПЕТРОВИЧ', 1, '05.05.1950', '    AB', '   0123456', '00777', '10.01.2024', "
            "'20.01.2024', 'I20.0', 10, 1234.5, 2);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR, KDMTL, MTLCOSTMTL) values "
            "(102, 2, 'ИВАНОВ', 'ИГОРЬ', 1, '01.02.1950', 4, 400);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR) values (103, 4, "
            "'ИВАНОВА', 'ИННА', 2, '01.03.1950');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR, SUM_MEK) values (104, 1, "
            "'ИВАНОВ', 'ИВАН', 1, '01.03.1950', 0);"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR) values (105, 3, 'ИВАНОВ', "
            "'ИВАН', 1, '01.03.1950');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR) values (106, 1, 'ИВАНОВ', "
            "'ПЁТР', 1, '01.03.1950');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR) values (107, 1, "
            "'О''КОННОР', 'ИВАН', 1, '01.03.1950');"
            "insert into STACION (ID_ILL, REPN, FAMILY, NAME, POL, DR, KDMTL, MTLCOSTMTL) values "
            "(108, 4, 'ИВАНОВ', 'ИЛЬЯ', 1, '01.03.1951', 6, 600);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) values (1, "
            "101, 1, 1, 1, 4, 4, 500);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST) values (2, "
            "101, 1, 2, 1, 6, 6, 734.5);");
        zr->MONTH()->open(zr->MainSDB());
        zr->ReportsAll()->open(zr->MainSDB());
        form = std::make_unique<TFormMovePls>(*zr);
        form->setReportEnd(QDate(2024, 1, 31));
    }

    // The list of shown workbooks is static and outlives the fixture, so a leftover entry would
    // upset the counts in a later print test.
    void TearDown() override {
        platform::sheet::Workbook::clearShownFiles();
        core::ResetRunState();
    }

    // Sets the criteria the way Enter2Search leaves them for case 101.
    void prefill() {
        // List positions count from 0, so 0 and 11 stand for January and December. No check box is
        // touched here: a test that has changed one must set it back itself.
        form->DBLCFrom->setCurrentIndex(0);
        form->DBLCTo->setCurrentIndex(11);
        form->EditFIO->setText("ИВАНОВ И");
        form->CBPOL->setCurrentIndex(0);
        form->SEDR->setValue(1950);
    }

    // Sorted, so that the expected lists do not depend on the order in which the query returns its
    // rows.
    QList<qint64> foundIds() {
        QList<qint64> ids;
        for (int row = 0; row < form->searchModel().rowCount(); ++row) {
            ids << form->searchModel().value(row, "ID_ILL").toLongLong();
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(MovePlsFormTest, EnterPrefillsSearchesShowsSheetsAndClosesAfter) {
    form->CB2->setChecked(true); // boxes keep their state from the last use
    // click() goes through the clicked signal as a user would, which setChecked() does not emit.
    // Starting from a ticked box makes this click untick it.
    form->CB2->click();
    ASSERT_FALSE(form->CB2->isChecked());
    const QVariantMap row{
        {"FAMILY", "ИВАНОВ"},     {"NAME", "ИВАН"}, {"FATHER", "ПЕТРОВИЧ"},   {"SERIA", "    AB"},
        {"NUMBER", "   0123456"}, {"POL", 1},       {"DR", QDate(1950, 5, 5)}};
    // The form asks for the current case field by field through this callback. It captures the row
    // by reference, so the row has to live until Enter2Search returns.
    form->ReestrValue = [&](const QString& field) { return row.value(field); };
    bool shown = false;
    // The handler stands in for the user while the dialog is modal. The results have to be checked
    // inside it, since Enter2Search closes both the search and the sheets before it returns.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(&dialog, form.get());
        EXPECT_EQ(form->DBLCFrom->currentText(), "Январь");
        EXPECT_EQ(form->DBLCTo->currentText(), "Декабрь");
        EXPECT_EQ(form->EditFIO->text(), "ИВАНОВ И");
        EXPECT_EQ(form->EditFTHR->text(), "ПЕТРОВИЧ");
        EXPECT_EQ(form->CBPOL->currentText(), "муж.");
        EXPECT_EQ(form->SEDR->value(), 1950);
        EXPECT_EQ(form->EditSER->text(), "    AB");
        // Patronymic and policy are filled in from the case, but their boxes are off, so the
        // fields stay disabled until the user ticks them.
        EXPECT_FALSE(form->EditFTHR->isEnabled());
        EXPECT_FALSE(form->EditNUM->isEnabled());

        form->Button1->click();
        // 104 (МЭК), 105 (not accepted), 106 (П), 102 (budget), 103 (woman)
        // and 108 (1951) stay out.
        EXPECT_EQ(foundIds(), (QList<qint64>{101}));
        EXPECT_EQ(form->LabelCOUNT->text(), "Найдено: 1");
        EXPECT_TRUE(form->LabelCOUNT->isEnabled());
        EXPECT_EQ(form->searchModel().value(0, "NAME").toString(), "Больница");
        // Three joined columns are called NAME, and the later ones get a numbered suffix: NAME is
        // the institution, NAME_1 the kind of care and NAME_2 the patient's first name.
        EXPECT_EQ(form->searchModel().value(0, "NAME_1").toString(), "Круглосуточный стационар");
        EXPECT_EQ(form->searchModel().value(0, "NAME_2").toString(), "ИВАН");
        EXPECT_EQ(form->searchModel().value(0, "NAIM").toString(), "Стенокардия");
        EXPECT_EQ(form->searchModel().value(0, "YESORNO").toString(), "нет");
        testsupport::expectColumnsWhole(*form->RxDBGrid1, "patient search");
        testsupport::expectColumnsWhole(*form->RxDBGrid2, "patient search's sheets");
        // Two sheets and their total, painted silver.
        const auto& detail = form->detailModel().table();
        EXPECT_EQ(detail.rowCount(), 3);
        // The row count is tested again because the handler returns a value, where ASSERT_EQ
        // cannot be used. After a failed EXPECT_EQ the code runs on and must not read a row that
        // is not there.
        EXPECT_EQ(detail.rowCount() > 2 ? detail.text(2, "RPROFNAME") : QString(), "ИТОГО:");
        EXPECT_EQ(form->DetailCellStyle(2, 0).background, QColor(192, 192, 192));
        EXPECT_FALSE(form->DetailCellStyle(0, 0).background.isValid());
        EXPECT_TRUE(form->detailFollowsRow());
        return int(QDialog::Rejected);
    });
    form->Enter2Search(QDate(2024, 1, 31));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->isSearchOpen());
    EXPECT_FALSE(form->isDetailOpen());
    EXPECT_EQ(form->searchModel().rowCount(), 0);
    EXPECT_EQ(form->detailModel().rowCount(), 0);
}

// Policies today have 16 digits: the search takes the whole number it was
// opened with and finds the patient's stay by it.
TEST_F(MovePlsFormTest, ASixteenDigitPolicyIsSearchedWhole) {
    // The number is longer than the 10 characters that shorter ones are padded to, so any cut to
    // that width would lose the match. The series is null in the table and absent from the row
    // below, and the stay must still be found.
    year.run("update STACION set SERIA = null, NUMBER = '7654321098765432' where ID_ILL = 101;");
    const QVariantMap row{{"FAMILY", "ИВАНОВ"},
                          {"NAME", "ИВАН"},
                          {"NUMBER", "7654321098765432"},
                          {"POL", 1},
                          {"DR", QDate(1950, 5, 5)}};
    form->ReestrValue = [&](const QString& field) { return row.value(field); };
    ui::ScopedModalHandler modal([&](QDialog&) {
        EXPECT_EQ(form->EditNUM->text(), "7654321098765432");
        // With name, year and sex off, the policy is the one personal criterion left. Otherwise
        // the other criteria could find case 101 without the number being compared in full.
        form->CB1->setChecked(false);
        form->CB3->setChecked(false);
        form->CB4->setChecked(false);
        form->CB5->setChecked(true);
        form->Button1->click();
        EXPECT_EQ(foundIds(), (QList<qint64>{101}));
        return int(QDialog::Rejected);
    });
    form->Enter2Search(QDate(2024, 1, 31));
}

TEST_F(MovePlsFormTest, CriteriaChooseTheStays) {
    struct Case {
        const char* what;
        std::function<void()> set;
        QList<qint64> found;
    };
    // Each expected list follows from the data in SetUp. The range for "ИВАНОВ" also takes in
    // "ИВАНОВА", so case 103 appears as soon as the sex is not searched. Without an initial, case
    // 106 joins as well, its first name being ПЁТР.
    const QList<Case> cases{
        {"family name only finds every first name",
         [&] { form->EditFIO->setText("ИВАНОВ"); },
         {101, 106}},
        {"sex off: ИВАНОВА is in the family range",
         [&] { form->CB4->setChecked(false); },
         {101, 103}},
        {"budget registers with PayMode 2",
         [&] {
             // Mode 2 adds the budget register to those searched in mode 1 instead of replacing
             // them: 102 joins 101 and 103.
             form->CB4->setChecked(false);
             core::runState().switchPayMode(2);
         },
         {101, 102, 103}},
        {"one kind of care",
         [&] {
             // Register 2 is the only one with kind 2, and it is within reach only in mode 2, so
             // both settings are needed to find 102.
             form->CB4->setChecked(false);
             core::runState().switchPayMode(2);
             form->CBTS2->setChecked(true);
         },
         {102}},
        {"every kind is no condition",
         [&] {
             form->CB4->setChecked(false);
             for (QCheckBox* box : {form->CBTS1, form->CBTS2, form->CBTS3, form->CBTS4}) {
                 box->setChecked(true);
             }
         },
         {101, 103}},
        {"the current register's institution",
         [&] {
             // With CBLPU off the institution is taken from the current row of ReportsAll.
             // Register 4 gives institution 20, which drops 101. Register 2 belongs to 20 too but
             // is a budget one, so 102 stays out in mode 1.
             form->CB4->setChecked(false);
             form->CBLPU->setChecked(false);
             zr->ReportsAll()->locate("REPN", 4);
         },
         {103}},
        {"year off", [&] { form->CB3->setChecked(false); }, {101, 108}},
        {"period without January",
         [&] {
             // The year is off so that 108, born in 1951, can be found at all. Position 1 is
             // February, which leaves out the January register with 101 and keeps the May one.
             form->CB3->setChecked(false);
             form->DBLCFrom->setCurrentIndex(1);
         },
         {108}},
        {"apostrophe", [&] { form->EditFIO->setText("О'КОННОР И"); }, {107}},
        {"patronymic starts with",
         [&] {
             // The spaces around the text are dropped, and "ПЕТР" then matches "ПЕТРОВИЧ" by its
             // beginning.
             form->CB2->setChecked(true);
             form->EditFTHR->setText(" ПЕТР ");
         },
         {101}},
        {"policy padded on the left",
         [&] {
             form->CB5->setChecked(true);
             form->EditSER->setText("AB");
             form->EditNUM->setText("0123456");
         },
         {101}},
        {"policy of no one",
         [&] {
             // The leading zero counts: "123456" is padded with 4 spaces, while the stored number
             // has 3 spaces and then "0123456", so the two differ.
             form->CB5->setChecked(true);
             form->EditSER->setText("AB");
             form->EditNUM->setText("123456");
         },
         {}},
    };
    // The form and the run state are shared by all cases, so boxes, pay mode and fields are put
    // back before each one. The case's own change has to come after prefill(), which would
    // overwrite it. ReportsAll may stay on another register, but that has no effect while CBLPU is
    // ticked.
    for (const Case& c : cases) {
        for (QCheckBox* box : {form->CB1, form->CB3, form->CB4, form->CBLPU}) {
            box->setChecked(true);
        }
        for (QCheckBox* box :
             {form->CB2, form->CB5, form->CBTS1, form->CBTS2, form->CBTS3, form->CBTS4}) {
            box->setChecked(false);
        }
        core::runState().switchPayMode(1);
        prefill();
        c.set();
        form->Button1Click();
        EXPECT_EQ(foundIds(), c.found) << c.what;
        EXPECT_EQ(form->LabelCOUNT->text(), "Найдено: " + QString::number(c.found.size()))
            << c.what;
        // A search without results must also clear the sheets left from the case before.
        if (c.found.isEmpty()) {
            EXPECT_EQ(form->detailModel().rowCount(), 0) << c.what;
        }
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(MovePlsFormTest, MissingCriteriaSearchNothing) {
    // Every case starts from a search that works, then takes one criterion away and searches
    // again. The sex must be chosen even when its box is off, unlike the name, which may be empty
    // once CB1 is unticked.
    const QList<std::pair<const char*, std::function<void()>>> cases{
        {"no start month", [&] { form->DBLCFrom->setCurrentIndex(-1); }},
        {"no end month", [&] { form->DBLCTo->setCurrentIndex(-1); }},
        {"no sex, even unticked",
         [&] {
             form->CB4->setChecked(false);
             form->CBPOL->setCurrentIndex(-1);
         }},
        {"blank name", [&] { form->EditFIO->setText("   "); }},
    };
    for (const auto& [what, set] : cases) {
        prefill();
        form->Button1Click(); // an open search is kept when nothing is searched
        ASSERT_TRUE(form->isSearchOpen());
        // Drops anything shown by the first search, so the single message counted below belongs to
        // the refused one.
        dialogs.clear();
        set();
        form->Button1Click();
        ASSERT_EQ(dialogs.messages().size(), 1) << what;
        EXPECT_EQ(dialogs.messages()[0].text, "Не заданы все реквизиты поиска") << what;
        EXPECT_EQ(dialogs.messages()[0].title, "Информация") << what;
        EXPECT_EQ(dialogs.messages()[0].icon, ui::Icon::Information) << what;
        EXPECT_FALSE(form->LabelCOUNT->isEnabled()) << what;
    }
    // Unticked, the name may be empty.
    prefill();
    // CB4 is still off from the third case, because prefill() leaves the boxes alone. Left that
    // way, the woman of case 103 would be found too.
    form->CB4->setChecked(true);
    form->CB1->setChecked(false);
    form->EditFIO->clear();
    dialogs.clear();
    form->Button1Click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // Without the name, all men born in 1950 in the searched registers remain. Cases 104 and 105
    // are still held back by the МЭК sum and the register that is not accepted.
    EXPECT_EQ(foundIds(), (QList<qint64>{101, 106, 107}));
}

TEST_F(MovePlsFormTest, FailingSearchRaisesItsOwnError) {
    form->setReportEnd(QDate()); // the sheets cannot be read without their date
    prefill();
    // A plain try block is used because the text matters as well as the type: the form has to
    // replace the underlying error with its own message.
    try {
        form->Button1Click();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Ошибка поиска в реестрах");
    }
    // A failure while reading the sheets must not leave the search half open. The sheets must also
    // follow the current row again, as they do after a search that succeeds.
    EXPECT_FALSE(form->isSearchOpen());
    EXPECT_TRUE(form->detailFollowsRow());
}

TEST_F(MovePlsFormTest, PrintWritesTheFoundStaysWithTheirTotal) {
    // Nothing has been searched yet, so printing has to answer with a message and write no
    // workbook.
    form->SBPrintFindClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Нечего печатать");
    EXPECT_EQ(dialogs.messages()[0].title, "Информация");

    prefill();
    // The first search is limited to the institution of register 1, so 108 from institution 20
    // stays out even with the year off. Position 5 is June, and the period therefore still covers
    // the May register of 108 in the second search.
    form->CB3->setChecked(false);
    form->CBLPU->setChecked(false);
    zr->ReportsAll()->locate("REPN", 1);
    form->DBLCTo->setCurrentIndex(5);
    form->Button1Click();
    ASSERT_EQ(foundIds(), (QList<qint64>{101}));
    form->CBLPU->setChecked(true);
    form->CB3->setChecked(false);
    form->Button1Click();
    ASSERT_EQ(foundIds(), (QList<qint64>{101, 108}));

    // Keeps the workbook from being opened on the desktop. It is still listed among the shown
    // files, and the test reads it back from there.
    platform::sheet::Workbook::setDesktopOpening(false);
    form->SBPrintFindClick();
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().last());
    auto& sheet = book->activeSheet();
    EXPECT_EQ(sheet.cell(2, 1).text(), "ИВАНОВ И, муж., 1950 г.р.");
    EXPECT_EQ(sheet.cell(3, 1).text(), "Январь - Июнь, 2024");
    EXPECT_EQ(sheet.cell(4, 1).text(), "по всем ЛПУ");
    // Data starts in row 7. The order of the two stays is not fixed by the test, so the row of
    // case 101 is looked up and the other one belongs to 108.
    const int first = form->searchModel().value(0, "ID_ILL").toLongLong() == 101 ? 7 : 8;
    EXPECT_EQ(sheet.cell(first, 1).text(), "    AB");
    EXPECT_EQ(sheet.cell(first, 2).text(), "   0123456");
    EXPECT_EQ(sheet.cell(first, 3).text(), "00777");
    EXPECT_EQ(sheet.cell(first, 4).text(), "ИВАНОВ И.П.");
    EXPECT_EQ(sheet.cell(first, 5).value().toDate(), QDate(1950, 5, 5));
    EXPECT_EQ(sheet.cell(first, 6).text(), "I20.0");
    EXPECT_EQ(sheet.cell(first, 7).text(), "Стенокардия");
    EXPECT_EQ(sheet.cell(first, 9).value().toDate(), QDate(2024, 1, 20));
    EXPECT_EQ(sheet.cell(first, 10).text(), "Больница");
    EXPECT_EQ(sheet.cell(first, 11).text(), "нет");
    EXPECT_EQ(sheet.cell(first, 12).text(), "Круглосуточный стационар");
    EXPECT_EQ(sheet.cell(first, 13).number(), 10);
    EXPECT_DOUBLE_EQ(sheet.cell(first, 14).number(), 1234.5);
    // The row of 108: no patronymic.
    EXPECT_EQ(sheet.cell(first == 7 ? 8 : 7, 4).text(), "ИВАНОВ И..");

    // The total comes right after the two stays, in row 9, and its column 4 holds the number of
    // stays.
    EXPECT_EQ(sheet.cell(9, 1).text(), "Итого");
    EXPECT_TRUE(sheet.cell(9, 1).isMerged());
    EXPECT_EQ(sheet.cell(9, 1).mergeArea().address(), "A9:C9");
    EXPECT_EQ(sheet.cell(9, 4).number(), 2);
    // The formula is relative to the total row: two rows up to one row up is 7 to 8 here, so its
    // length has to follow the number of stays. The sums are 10 + 6 = 16 and 1234.5 + 600 =
    // 1834.5.
    EXPECT_EQ(sheet.cell(9, 13).formulaR1C1(), "=SUM(R[-2]C:R[-1]C)");
    EXPECT_EQ(sheet.cell(9, 13).number(), 16);
    EXPECT_DOUBLE_EQ(sheet.cell(9, 14).number(), 1834.5);
    EXPECT_TRUE(sheet.cell(9, 14).format().font.bold);
    // The frame runs from the first stay to the total and stops there, so row 10 must have no
    // line.
    EXPECT_EQ(sheet.cell(7, 1).format().top, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(9, 14).format().right, platform::sheet::LineStyle::Thin);
    EXPECT_EQ(sheet.cell(10, 1).format().top, platform::sheet::LineStyle::None);

    // A search that found nothing has nothing to total.
    form->EditFIO->setText("ПЕТРОВ");
    form->Button1Click();
    dialogs.clear();
    form->SBPrintFindClick();
    EXPECT_EQ(dialogs.lastText(), "Нечего печатать");
    // Still the one file from the first print: the refused print must not add another.
    EXPECT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
}

namespace {

// The register of report 1 opened on its cases; F2 opens the search on the
// current one.
class MovePlsReestrTest : public MovePlsFormTest {};

} // namespace

TEST_F(MovePlsReestrTest, F2OpensTheSearchOnTheRegistersCase) {
    year.run("insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');");
    core::runState().setCareType(1);
    // SetUp opens only the tables the search itself needs, and the register form works with this
    // one as well.
    zr->TS()->open(zr->MainSDB());
    TFormReestr reestr(*zr);
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    QString prefilled;
    // The handler is entered twice, the second time from within the first: the register form is
    // shown, F2 is sent to it, and that opens the search as another modal dialog. The address of
    // the dialog tells the two apart.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        if (&dialog == &reestr) {
            EXPECT_TRUE(reestr.isReestrOpen()) << reestr.lastError().toStdString();
            // Case 101 need not be in the first row shown. If it is missing, -1 makes the check
            // below fail.
            const int row = [&] {
                for (int r : reestr.shownRows()) {
                    if (reestr.valueAt(r, "ID_ILL").toLongLong() == 101) {
                        return r;
                    }
                }
                return -1;
            }();
            EXPECT_GE(row, 0);
            reestr.setCurrentRow(row);
            QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
            // sendEvent() delivers the key at once, so the search has been opened and closed again
            // by the time it returns.
            QApplication::sendEvent(&reestr, &f2);
        } else if (&dialog == reestr.FormMovePls) {
            prefilled = reestr.FormMovePls->EditFIO->text() + "|" +
                        reestr.FormMovePls->EditFTHR->text() + "|" +
                        QString::number(reestr.FormMovePls->SEDR->value()) + "|" +
                        reestr.FormMovePls->CBPOL->currentText();
        }
        return int(QDialog::Rejected);
    });
    reestr.Enter2Reestr(true);
    // The text stays empty if the search never opens, so this comparison also proves that F2
    // reached it.
    EXPECT_EQ(prefilled, "ИВАНОВ И|ПЕТРОВИЧ|1950|муж.");
}
