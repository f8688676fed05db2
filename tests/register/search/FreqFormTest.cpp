/*
 * Drives a hospital-stay frequency form through its click handlers and checks the grids, messages
 * and Excel workbooks that come out. The fixture fills a database by SQL script, opens the data
 * module, places the institution list on institution 10 and only then builds the form. The tests
 * follow the form's own chain: a search fills the groups and the statistics, a statistics row
 * filters the groups, and the chosen group leads to its stays, their sheets and the printed lists.
 * Expected figures are counted by hand from the fixture's rows, so a new stay or register there
 * changes totals in many tests. Run state and the list of shown workbooks are shared by the
 * process, which is why they are reset around each test.
 */
#include "core/data/RunState.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/DataGrid.h"
#include "register/search/FormMove2U.h"
#include "support/DataModuleTest.h"
#include "support/GridChecks.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

using namespace reg;
namespace sheet = platform::sheet;
namespace ui = platform::ui;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// The policy number is the length of the surname, so two stays of one patient get the same policy
// in any register: "Иванов" gives '6', which the workbook test reads back. The series is fixed at
// 'AB'. The id and register number fill %1 and %2, the four texts %3 to %6 in one pass, then pol
// and the length take %7 and %8, so the order of the arg calls must match the placeholders.
QString staysInsert(int id, int repn, const char* family, const char* name, const char* father,
                    const char* dr, int pol) {
    return QStringLiteral("insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POL, "
                          "SERIA, NUMBER) values (%1, %2, '%3', '%4', '%5', '%6', %7, 'AB', "
                          "'%8');")
        .arg(id)
        .arg(repn)
        .arg(QString::fromUtf8(family), QString::fromUtf8(name), QString::fromUtf8(father),
             QString::fromLatin1(dr))
        .arg(pol)
        .arg(QString::fromUtf8(family).size());
}

// OPLAT tells insurance registers (1) from budget ones (2), and SEE2 is 0 for a register that is
// not accepted. SEE1 is 1 and INOGOR is '0' throughout, so no test here covers other values of
// those two.
QString reportInsert(int repn, int lpu, int tip, int oplat, const char* from, const char* to,
                     int see2) {
    return QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                          "DATE_END, SEE1, SEE2) values (%1, %2, %3, %4, '0', '%5', '%6', 1, %7);")
        .arg(repn)
        .arg(lpu)
        .arg(tip)
        .arg(oplat)
        .arg(QString::fromLatin1(from), QString::fromLatin1(to))
        .arg(see2);
}

// February 2024, round-the-clock insurance registers 1 (institution 10, first
// half) and 2 (institution 20, second half):
//   Иванов   4 stays (101, 111 in 1; 107, 108 in 2); 101 has two sheets
//   Петрова, Сидоров, Козлов  2 stays each
//   Орлов    1 stay in 1, and one each in a day-stay register 3, a register
//            4 not accepted and a March register 5
//   Белов    one budget stay (register 6) with two sheets
class FreqFormTest : public testsupport::DataModuleTest {
protected:
    // Built in SetUp on the base class's data module. As a member of the derived class it is
    // destroyed before the base's members, so the form does not outlive the module it refers to.
    std::unique_ptr<TFormMove2> form;

    void SetUp() override {
        // The reset comes first because the settings below would be lost if it followed them. Pay
        // mode 1 is the insurance mode that most expected figures assume.
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().switchPayMode(1);
        core::runState().setDbVersion(QStringLiteral("ZrUpd!_2017.12.26_0000634"));
        sheet::Workbook::setDesktopOpening(false);
        // Without this, lastShown() could hand a test the workbook of an earlier one.
        sheet::Workbook::clearShownFiles();
        QString script = "insert into LPU (ID, NAME) values (10, 'Больница');"
                         "insert into LPU (ID, NAME) values (20, 'Другая');";
        script += reportInsert(1, 10, 1, 1, "01.02.2024", "14.02.2024", 1);
        script += reportInsert(2, 20, 1, 1, "15.02.2024", "29.02.2024", 1);
        script += reportInsert(3, 10, 2, 1, "01.02.2024", "29.02.2024", 1);
        // Same institution, type and payment as register 1 and within February; SEE2 = 0 is what
        // must keep its stay 113 out of the counts.
        script += reportInsert(4, 10, 1, 1, "01.02.2024", "29.02.2024", 0);
        script += reportInsert(5, 10, 1, 1, "01.03.2024", "31.03.2024", 1);
        script += reportInsert(6, 10, 1, 2, "01.02.2024", "29.02.2024", 1);
        const char* ivanov[] = {"Иванов", "Иван", "Петрович", "10.05.1950"};
        // The first pair fixes the element type of the list, so the others can be bare braces. Two
        // stays in each register give Иванов his four.
        for (auto [id, repn] : {std::pair{101, 1}, {111, 1}, {107, 2}, {108, 2}}) {
            script += staysInsert(id, repn, ivanov[0], ivanov[1], ivanov[2], ivanov[3], 1);
        }
        script += staysInsert(102, 1, "Петрова", "Анна", "Ивановна", "01.01.1960", 2);
        script += staysInsert(109, 2, "Петрова", "Анна", "Ивановна", "01.01.1960", 2);
        script += staysInsert(103, 1, "Сидоров", "Олег", "Олегович", "01.01.1970", 1);
        script += staysInsert(104, 1, "Сидоров", "Олег", "Олегович", "01.01.1970", 1);
        script += staysInsert(105, 1, "Козлов", "Пётр", "Ильич", "01.01.1980", 1);
        script += staysInsert(110, 2, "Козлов", "Пётр", "Ильич", "01.01.1980", 1);
        for (auto [id, repn] : {std::pair{106, 1}, {112, 3}, {113, 4}, {114, 5}}) {
            script += staysInsert(id, repn, "Орлов", "Егор", "Ильич", "01.01.1990", 1);
        }
        script += staysInsert(115, 6, "Белов", "Илья", "Ильич", "01.01.1985", 1);
        // Of the insurance stays only 101 has sheets, and the budget stay 115 has two. Two sheets
        // on one stay show whether a join with MTL counts that stay twice.
        script += "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 101, 1, 1, 1);"
                  "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (2, 101, 1, 2, 1);"
                  "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 115, 6, 1, 2);"
                  "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (4, 115, 6, 2, 2);";
        openDataModule(script);
        zr->LPUSQL()->setSql(zr->LpuSqlFor(QString()));
        zr->LPUSQL()->open(zr->MainSDB());
        // The row left current here is the institution a search is limited to once CBLpu is
        // unticked. A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs
        // with a null form.
        ASSERT_TRUE(zr->LPUSQL()->locate("ID", 10));
        form = std::make_unique<TFormMove2>(*zr);
        // The form is never shown here, so its activation handler is called by hand before the
        // tests look at the boxes.
        form->FormActivate();
    }

    void TearDown() override {
        sheet::Workbook::clearShownFiles();
        core::ResetRunState();
    }

    // Finds the row by its label in the count column, either a number such as "4" or kFreqTotal.
    // The result is -1 if that count has no row, and callers pass it on to selectStatRow
    // unchecked.
    int statRow(const QString& cnt) const {
        for (int i = 0; i < form->statistics().size(); ++i) {
            if (form->statistics()[i].cnt == cnt) {
                return i;
            }
        }
        return -1;
    }

    // Sorted, so that expectations do not depend on the order of the groups. Only groups that pass
    // the current statistics filter are included.
    QStringList filteredFamilies() const {
        QStringList families;
        for (int row : form->filteredGroups()) {
            families << form->groups().text(row, "FAMILY");
        }
        families.sort();
        return families;
    }

    // Selects the total row first, because a filter left on one count could hide the family.
    // FAIL() returns from this helper only: the calling test goes on with whatever group is
    // current, so later failures in that test may stem from here.
    void chooseGroup(const QString& family) {
        form->selectStatRow(statRow(kFreqTotal));
        for (int row : form->filteredGroups()) {
            if (form->groups().text(row, "FAMILY") == family) {
                form->DBGrid2Grp1->setCurrentSourceRow(row);
                return;
            }
        }
        FAIL() << "no group " << family.toStdString();
    }

    // Opens the last file the form reported as shown, or returns null if there was none. Callers
    // must assert the pointer before using it.
    static std::unique_ptr<sheet::Workbook> lastShown() {
        const QStringList shown = sheet::Workbook::shownFiles();
        return shown.isEmpty() ? nullptr : sheet::Workbook::open(shown.last());
    }
};

using Rows = QList<FreqStatRow>;

TEST_F(FreqFormTest, StartsWithItsBoxesAndFebruary) {
    EXPECT_EQ(form->windowTitle(), "Анализ частоты госпитализации");
    EXPECT_EQ(form->CBFrom->currentText(), "Февраль");
    EXPECT_EQ(form->CBTo->currentText(), "Февраль");
    const FreqCriteria c = form->criteria();
    // Six flags are true; the false one is the first letter of the name, which cannot be ticked
    // together with the name. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(c.identity, (std::array<bool, 7>{true, true, false, true, true, true, true}));
    EXPECT_EQ(c.careTypes, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(c.allLpu);
    // This button prints the stays of a patient and becomes enabled once BitBtn7Click has opened
    // them.
    EXPECT_FALSE(form->BitBtn3->isEnabled());
}

TEST_F(FreqFormTest, SearchCountsPatientsPerNumberOfStays) {
    form->BitBtn2Click();
    // The second column counts patients, but in the total row it counts stays: 1*1 + 2*3 + 4*1 =
    // 11.
    EXPECT_EQ(form->statistics(), (Rows{{"1", "1"}, {"2", "3"}, {"4", "1"}, {"ВСЕГО", "11"}}));

    // The minimum number of stays drops Орлов with his single stay, so the total falls from 11 to
    // 10.
    form->RSECNT->setValue(2);
    form->BitBtn2Click();
    EXPECT_EQ(form->statistics(), (Rows{{"2", "3"}, {"4", "1"}, {"ВСЕГО", "10"}}));

    form->selectStatRow(statRow("2"));
    EXPECT_EQ(filteredFamilies(), (QStringList{"Козлов", "Петрова", "Сидоров"}));
    EXPECT_EQ(form->groups().text(form->currentGroup(), "CNT"), "2");
    form->selectStatRow(statRow("4"));
    EXPECT_EQ(filteredFamilies(), QStringList{"Иванов"});
    form->selectStatRow(statRow(kFreqTotal));
    EXPECT_EQ(filteredFamilies().size(), 4);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(FreqFormTest, TypesPeriodAndInstitutionNarrowTheStays) {
    // Searches again on each call, so it reflects the boxes as they stand. A missing group counts
    // as 0; the cast gives both returns the same type, which the lambda's deduced return type
    // requires.
    auto orlov = [&] {
        form->BitBtn2Click();
        for (int row = 0; row < form->groups().rowCount(); ++row) {
            if (form->groups().text(row, "FAMILY") == "Орлов") {
                return form->groups().integer(row, "CNT");
            }
        }
        return qint64(0);
    };
    EXPECT_EQ(orlov(), 1); // round-the-clock, February, accepted only
    form->CB2->setChecked(true);
    // Stay 106 in register 1 plus 112 in the day-stay register 3.
    EXPECT_EQ(orlov(), 2);
    for (QCheckBox* box : {form->CB1, form->CB2, form->CB3, form->CB4}) {
        box->setChecked(true);
    }
    EXPECT_EQ(orlov(), 2);
    for (QCheckBox* box : {form->CB1, form->CB2, form->CB3, form->CB4}) {
        box->setChecked(false);
    }
    // With no type ticked the result equals that of all four, so an empty choice means no
    // restriction rather than no stays.
    EXPECT_EQ(orlov(), 2);
    form->CB1->setChecked(true);
    // The month index starts at 0, so 2 is March. Stays 106 and 114 count; 113 still does not, as
    // its register is not accepted.
    form->CBTo->setCurrentIndex(2);
    EXPECT_EQ(orlov(), 2); // and March

    form->CBTo->setCurrentIndex(1);
    form->CBLpu->setChecked(false); // institution 10 only
    form->BitBtn2Click();
    // Only register 1 is left: Петрова, Козлов and Орлов have one stay each, Иванов and Сидоров
    // two, so 3*1 + 2*2 = 7.
    EXPECT_EQ(form->statistics(), (Rows{{"1", "3"}, {"2", "2"}, {"ВСЕГО", "7"}}));
}

// With sheets of several payment sources in one register, an insurance
// stay counts only through a sheet paid by insurance: here Иванов's 101.
TEST_F(FreqFormTest, SplitPaymentCountsStaysWithAnInsuranceSheetOnly) {
    core::runState().setMtlPaySplit(1);
    form->BitBtn2Click();
    // Stay 101 has two insurance sheets but counts once. The other ten stays have no sheet and
    // drop out.
    EXPECT_EQ(form->statistics(), (Rows{{"1", "1"}, {"ВСЕГО", "1"}}));
    form->selectStatRow(statRow(kFreqTotal));
    EXPECT_EQ(filteredFamilies(), QStringList{"Иванов"});
}

TEST_F(FreqFormTest, GroupsByTheTickedIdentityOnly) {
    // By surname alone a group has only its surname; by sex alone the men's
    // nine stays make one group.
    for (QCheckBox* box : {form->CBN, form->CBFT, form->CBYR, form->CBPS, form->CBP}) {
        box->setChecked(false);
    }
    form->BitBtn2Click();
    // One column for the surname and one for the count.
    EXPECT_EQ(form->groups().columnCount(), 2);
    form->CBF->setChecked(false);
    form->CBP->setChecked(true);
    form->BitBtn2Click();
    // The men's group is 4 + 2 + 2 + 1 = 9 stays of Иванов, Сидоров, Козлов and Орлов; the other
    // group is Петрова's two.
    EXPECT_EQ(form->statistics(), (Rows{{"2", "1"}, {"9", "1"}, {"ВСЕГО", "11"}}));
}

TEST_F(FreqFormTest, NameAndItsFirstLetterExcludeEachOther) {
    // click() emits clicked() as a user's press does, while setChecked() does not. The rule
    // refuses the new tick and leaves the other box alone, so the name must be unticked before its
    // first letter can be ticked.
    form->CBFN->click(); // "Имя" is ticked
    EXPECT_FALSE(form->CBFN->isChecked());
    form->CBN->click();
    form->CBFN->click();
    EXPECT_TRUE(form->CBFN->isChecked());
    form->CBN->click();
    EXPECT_FALSE(form->CBN->isChecked());
}

TEST_F(FreqFormTest, MessagesWhenSomethingIsMissing) {
    form->BitBtn7Click();
    form->RxSpeedButton3Click();
    form->CBFrom->setCurrentIndex(-1);
    form->BitBtn2Click();
    // The period is put back so that the next search gets past that check and reaches the one on
    // identity.
    form->CBFrom->setCurrentIndex(1);
    for (QCheckBox* box : {form->CBF, form->CBN, form->CBFT, form->CBYR, form->CBP, form->CBPS}) {
        box->setChecked(false);
    }
    form->BitBtn2Click();
    // Asserted before the loop, which indexes four messages. They must come in the order of the
    // calls above: no patient found, no list yet, no period, no identity box.
    ASSERT_EQ(dialogs.messages().size(), 4);
    const QStringList texts{
        "Не найдено ни одного госпитализированного, измените условия поиска и "
        "воспользуйтесь кнопкой Поиск",
        "Список ещё не сформирован!", "Для начала поиска необходимо задать период поиска",
        "Для начала поиска необходимо задать хотя бы один параметр идентификации "
        "госпитализируемого"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs.messages()[i].text, texts[i]);
        EXPECT_EQ(dialogs.messages()[i].title, "Информация");
        EXPECT_EQ(dialogs.messages()[i].icon, ui::Icon::Information);
    }
    // Neither refused search may leave a result open.
    EXPECT_FALSE(form->groupsOpen());
}

TEST_F(FreqFormTest, ShowsTheStaysOfAPatientWithTheSheetsOfTheChosenStay) {
    form->BitBtn2Click();
    chooseGroup("Иванов");
    form->BitBtn7Click();
    EXPECT_TRUE(form->BitBtn3->isEnabled());
    const FormDataset& stays = form->stays();
    ASSERT_EQ(stays.count(), 4);
    QList<qint64> repns;
    for (int row = 0; row < 4; ++row) {
        repns << stays.table().integer(row, "REPN");
    }
    // Stays come ordered by register. The order of the two within one register is not relied on,
    // which is why stay 101 is looked up by its key below.
    EXPECT_EQ(repns, (QList<qint64>{1, 1, 2, 2}));
    EXPECT_EQ(stays.text("NAME_1"), "Больница");
    EXPECT_EQ(stays.text("NAME_2"), "Круглосуточный стационар");

    for (int row = 0; row < 4; ++row) {
        form->selectStay(row);
        if (stays.integer("ID_ILL") == 101) {
            break;
        }
    }
    // If no row matched, the loop would end on the last stay; this stops the test before it reads
    // the wrong sheets.
    ASSERT_EQ(stays.integer("ID_ILL"), 101);
    const platform::fb::ResultTable& sheets = form->sheets();
    // Two sheets of stay 101 plus the total row, which comes last at index 2.
    ASSERT_EQ(sheets.rowCount(), 3);
    EXPECT_EQ(sheets.text(2, "RPROFNAME"), "ИТОГО:");
    EXPECT_EQ(form->DBGrid2MTL->model()->rowCount(), 3);
}

TEST_F(FreqFormTest, BudgetStaysAreListedOnceWhateverTheirSheets) {
    // The mode changes after the form was built, so the search has to read it when clicked. Only
    // register 6 is paid by budget, and its stay 115 must count once despite two sheets.
    core::runState().switchPayMode(2);
    form->BitBtn2Click();
    EXPECT_EQ(form->statistics(), (Rows{{"1", "1"}, {"ВСЕГО", "1"}}));
    form->BitBtn7Click();
    EXPECT_EQ(form->stays().count(), 1);
}

TEST_F(FreqFormTest, StatisticalCardOfTheChosenStay) {
    form->BitBtnStatClick(); // nothing while no stays are open
    form->BitBtn2Click();
    chooseGroup("Иванов");
    form->BitBtn7Click();
    // The condition looks at the current stay before each move, so nothing is selected if 101 is
    // already current.
    for (int row = 0; row < form->stays().count() && form->stays().integer("ID_ILL") != 101;
         ++row) {
        form->selectStay(row);
    }
    ASSERT_GT(form->sheets().rowCount(), 0);
    // Counts the dialogs, since the checks inside the handler would be passed over silently if the
    // card never opened.
    int shown = 0;
    // Must be in place before the click that opens the card. The cast is unchecked and relies on
    // the card being the only dialog this click opens. The returned 1 equals QDialog::Accepted.
    ui::ScopedModalHandler modal([&](QDialog& dialog) {
        ++shown;
        auto& card = static_cast<TStatCardForm&>(dialog);
        EXPECT_EQ(card.StatSQLQuery.param("p_ID_ILL").toLongLong(),
                  form->stays().integer("ID_ILL"));
        EXPECT_EQ(card.StatSQLQuery.param("p_REPN").toLongLong(), form->stays().integer("REPN"));
        EXPECT_EQ(card.StatSQLQuery.param("p_LPU").toLongLong(), form->stays().integer("LPU"));
        EXPECT_TRUE(card.ButtonMTL->isEnabled());
        EXPECT_EQ(card.LabelSTAC->text(), "Круглосуточный стационар");
        return 1;
    });
    form->BitBtnStatClick();
    EXPECT_EQ(shown, 1);
}

TEST_F(FreqFormTest, StatisticsAndListsWorkbook) {
    form->RSECNT->setValue(2);
    form->BitBtn2Click();
    form->BitBtn5Click();
    const QString path = QDir(platform::os::tempFolder()).filePath("t18.xlsx");
    ASSERT_TRUE(QFile::exists(path));
    auto book = sheet::Workbook::open(path);
    // One summary sheet, then one for each statistics row: 2, 4 and the total.
    ASSERT_EQ(book->sheetCount(), 4);
    sheet::Worksheet& first = book->sheet(1);
    EXPECT_EQ(first.name(), "Кол-во больных");
    EXPECT_EQ(first.cell(1, 1).text(),
              "Анализ количества случаев госпитализации для стационара круглосуточного; ");
    EXPECT_EQ(first.cell(2, 1).text(), "за период с Февраль по Февраль");
    EXPECT_TRUE(first.cell(1, 1).format().font.bold);
    const QStringList expected{
        "Кол-во случаев", "Кол-во больных", "2", "3", "4", "1", "ВСЕГО", "10"};
    for (int i = 0; i < expected.size(); ++i) {
        // Two cells to a row from row 7 on: i = 5 gives row 9, column 2, the one patient with four
        // stays.
        EXPECT_EQ(first.cell(7 + i / 2, 1 + i % 2).text(), expected[i]) << i;
    }
    EXPECT_EQ(first.cell(11, 1).text(), "");

    EXPECT_EQ(book->sheet(2).name(), "2");
    EXPECT_EQ(book->sheet(4).name(), "ВСЕГО");
    sheet::Worksheet& four = book->sheet(3);
    EXPECT_EQ(four.name(), "4");
    EXPECT_EQ(four.cell(3, 1).text(), "за период: Февраль - Февраль, 2024г.");
    EXPECT_EQ(four.cell(4, 1).text(), "для стационаров: круглосуточного; ");
    EXPECT_EQ(four.cell(5, 1).text(), "Количество случаев госпитализации: 4");
    EXPECT_EQ(four.cell(7, 5).text(), "Год рождения");
    EXPECT_EQ(four.cell(8, 1).number(), 1);
    EXPECT_EQ(four.cell(8, 2).text(), "Иванов");
    EXPECT_EQ(four.cell(8, 5).value().toDate(), QDate(1950, 5, 10));
    EXPECT_EQ(four.cell(8, 6).text(), "М");
    // The policy number made from the six letters of the surname.
    EXPECT_EQ(four.cell(8, 8).text(), "6");
    EXPECT_EQ(four.cell(9, 2).text(), "");
    // The total sheet mixes patients with different counts, so the line that names the count is
    // blank.
    EXPECT_EQ(book->sheet(4).cell(5, 1).text(), "");
    // A set, because the order of patients on the total sheet is not part of the expectation.
    QSet<QString> all;
    for (int row = 8; row <= 11; ++row) {
        all << book->sheet(4).cell(row, 2).text();
    }
    EXPECT_EQ(all, (QSet<QString>{"Иванов", "Петрова", "Сидоров", "Козлов"}));
    // Column 1 numbers the patients from row 8, so the third patient with two stays is in row 10.
    EXPECT_EQ(book->sheet(2).cell(10, 1).number(), 3);
}

TEST_F(FreqFormTest, StatisticsWorkbook) {
    form->BitBtn2Click();
    form->RxSpeedButton2Click();
    auto book = lastShown();
    ASSERT_TRUE(book);
    sheet::Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(), "за период с Февраль по Февраль");
    EXPECT_EQ(s.cell(4, 1).text(), "Кол-во случаев");
    EXPECT_EQ(s.cell(5, 1).text(), "1");
    // Captions are in row 4 and the counts 1, 2 and 4 in rows 5 to 7, which puts the total in row
    // 8.
    EXPECT_EQ(s.cell(8, 1).text(), "ВСЕГО");
    EXPECT_EQ(s.cell(8, 2).text(), "11");
    EXPECT_TRUE(s.cell(1, 1).isMerged());
}

TEST_F(FreqFormTest, ListWorkbookUnderTheFilterOfOneCount) {
    form->BitBtn2Click();
    form->selectStatRow(statRow("4"));
    form->RxSpeedButton3Click();
    auto book = lastShown();
    ASSERT_TRUE(book);
    // There is a sheet for every count from 1 to 4, including 3, which no patient has. The filter
    // on 4 leaves the first three with headings only.
    ASSERT_EQ(book->sheetCount(), 4);
    for (int count = 1; count <= 4; ++count) {
        sheet::Worksheet& s = book->sheet(count);
        EXPECT_EQ(s.name(), QString::number(count));
        EXPECT_EQ(s.cell(1, 1).text(), "Список пролеченных (круглосуточный)");
        EXPECT_EQ(s.cell(2, 1).text(), "Кол-во случаев госпитализации: " + QString::number(count));
        const QStringList titles{"Фамилия", "Имя",   "Отчество", "Дата рождения",
                                 "Пол",     "Серия", "Номер",    ""};
        for (int c = 0; c < titles.size(); ++c) {
            EXPECT_EQ(s.cell(3, c + 1).text(), titles[c]) << count << ":" << c;
        }
        EXPECT_EQ(s.cell(4, 1).text(), count == 4 ? "Иванов" : "");
    }
    EXPECT_EQ(book->sheet(4).cell(4, 5).text(), "М");
    // Under the birth date title this list holds just the year as a number, unlike the statistics
    // workbook, which holds the full date.
    EXPECT_EQ(book->sheet(4).cell(4, 4).number(), 1950);
}

TEST_F(FreqFormTest, PatientStaysWorkbookIsJournalledInEveryMode) {
    // Limits the search to institution 10, so only Иванов's stays 101 and 111 remain: two rows in
    // the workbook and two keys in the journal.
    form->CBLpu->setChecked(false);
    form->BitBtn2Click();
    chooseGroup("Иванов");
    form->BitBtn7Click();
    form->BitBtn3Click();
    auto book = lastShown();
    ASSERT_TRUE(book);
    sheet::Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(), "Иванов И, Муж., 1950г.р.");
    EXPECT_EQ(s.cell(3, 1).text(), "За период: Февраль-Февраль, 2024 год");
    EXPECT_EQ(s.cell(4, 1).text(), "По Больница");
    // The grid's columns under its captions; the keys it hides stay out.
    EXPECT_EQ(s.cell(6, 1).text(), "Отчёт с");
    EXPECT_EQ(s.cell(6, 2).text(), "Фамилия");
    EXPECT_EQ(s.cell(6, 15).text(), "ЛПУ");
    EXPECT_EQ(s.cell(6, 18).text(), "Иног.");
    EXPECT_EQ(s.cell(6, 19).text(), "");
    EXPECT_TRUE(s.cell(6, 18).format().font.bold);
    for (int row : {7, 8}) {
        EXPECT_EQ(s.cell(row, 2).text(), "Иванов");
        EXPECT_EQ(s.cell(row, 15).text(), "Больница");
    }
    EXPECT_EQ(s.cell(9, 1).text(), "");
    EXPECT_EQ(s.cell(8, 18).format().bottom, sheet::LineStyle::Thin);
    // The frame ends with the 18th and last column.
    EXPECT_EQ(s.cell(8, 19).format().bottom, sheet::LineStyle::None);

    platform::fb::Query audit(zr->MainSDB(), "select USER_ACTION, TYPE_P, COMMENT from AUDIT");
    const platform::fb::ResultTable rows = audit.open();
    // Exactly one entry: the search and the opening of the stays must not add any of their own.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, "USER_ACTION"), "P");
    EXPECT_EQ(rows.integer(0, "TYPE_P"), 5);
    const QString comment = rows.text(0, "COMMENT");
    // The comment lists the printed stays by key; both have the same register, so either order is
    // accepted.
    EXPECT_TRUE(comment == "101,111" || comment == "111,101") << comment.toStdString();
}

TEST_F(FreqFormTest, PatientStaysPrintWithAnyNameBoxUnticked) {
    // Without this box the groups are not divided by sex, yet the printed heading must still start
    // with the surname.
    form->CBP->setChecked(false);
    form->BitBtn2Click();
    chooseGroup("Иванов");
    form->BitBtn7Click();
    form->BitBtn3Click();
    auto book = lastShown();
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->sheet(1).cell(2, 1).text().startsWith("Иванов"))
        << book->sheet(1).cell(2, 1).text().toStdString();
}

} // namespace

// Groups and stays have to be matched on a series that holds no value. In SQL NULL = NULL is not
// true, so a plain equality on the series would find the group but none of its stays.
TEST_F(FreqFormTest, APatientWithoutPolicySeriesKeepsHisStays) {
    // New-style policies have a number only: the series is left empty.
    for (auto [id, repn] : {std::pair{120, 1}, {121, 2}}) {
        // Written out here because staysInsert always sets a series. One stay goes into each
        // February register, so both should be found.
        year.run(QStringLiteral("insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POL, "
                                "NUMBER) values (%1, %2, 'Зуев', 'Ян', 'Ильич', '01.01.1975', 1, "
                                "'7712345678901234');")
                     .arg(id)
                     .arg(repn));
    }
    ASSERT_TRUE(form->CBPS->isChecked());
    form->BitBtn2Click();
    chooseGroup("Зуев");
    form->BitBtn7Click();
    ASSERT_EQ(form->stays().count(), 2);
    EXPECT_EQ(form->stays().text("NUMBER"), "7712345678901234");
    for (const auto* grid :
         {form->DBGrid2Grp1, form->DBGrid2Grp2, form->DBGrid2Grp0, form->DBGrid2MTL}) {
        testsupport::expectColumnsWhole(*grid, "frequency analysis");
    }

    // The lists of the statistics workbook name him with his first stay.
    form->BitBtn5Click();
    auto book = sheet::Workbook::open(QDir(platform::os::tempFolder()).filePath("t18.xlsx"));
    // Sheets are numbered from 1, so the count is also the index of the last sheet, the total.
    sheet::Worksheet& all = book->sheet(book->sheetCount());
    ASSERT_EQ(all.name(), "ВСЕГО");
    bool listed = false;
    // Patients start in row 8 and their order is not assumed, so the rows are scanned. Six
    // patients fit well below the limit, and the flag catches the case where no row matches and
    // the inner checks never run.
    for (int row = 8; row < 30; ++row) {
        if (all.cell(row, 2).text() == "Зуев") {
            listed = true;
            EXPECT_EQ(all.cell(row, 7).text(), "");
            EXPECT_EQ(all.cell(row, 8).text(), "7712345678901234");
        }
    }
    EXPECT_TRUE(listed);
}
