/*
 * Tests adding sanctions, through the dialog and directly through addSanctionToCase. An addition
 * touches two databases, a row in the acts database and the case's sum and expertise code in the
 * main one, and the tests compare both sides after success, refusal and batch runs. Dialog tests
 * set the case, open the sanction lists and call AddClick, while a modal handler plays the user
 * and message boxes are collected in dialogs. The last test repeats the comparison on generated
 * data and skips itself when that data is not built.
 */
#include "core/acts/ActsBackend.h"
#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "register/sanctions/AddSanktU.h"
#include "register/sanctions/SanctionWrites.h"
#include "support/TestData.h"

#include "SanktTestFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace reg;
using sankttest::kDateEnd;
namespace ui = platform::ui;

namespace {

class AddSanktTest : public sankttest::SanktDatabases {
protected:
    std::unique_ptr<TSanktForm> form;

    void SetUp() override {
        SanktDatabases::SetUp();
        // The form takes *zr, so it can be built only after the base set-up has run.
        form = std::make_unique<TSanktForm>(*zr);
    }

    // Opens the add dialog of the kind from the sanctions dialog, as its
    // buttons do, and presses "Добавить" after `prepare` acted on it.
    void addThroughDialog(int kind, const std::function<void(TfmAddSankt&)>& prepare = {}) {
        // The handler has to be installed before AddClick, which shows the dialog and comes back
        // once the handler has answered.
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& add = static_cast<TfmAddSankt&>(dialog);
            if (prepare) {
                prepare(add);
            }
            add.btn1Click();
            // Passes on the result that btn1Click left in the dialog, so the caller sees the
            // dialog's own outcome and not one forced by the test.
            return dialog.result();
        });
        form->AddClick(kind);
    }

    // Source 2 and reason group 10 are fixed, and no basis is set; tests vary just the kind and
    // the sum.
    NewSanction sanction(int kind, double sum) {
        NewSanction s;
        s.kind = kind;
        s.sum = sum;
        s.source = 2;
        s.reasonGroup = 10;
        return s;
    }
};

TEST_F(AddSanktTest, MekOffersOnlyTheBasesOfMedicalEconomicControl) {
    // The three added bases probe the filter: 4.2 and 3.1, the latter stored with a leading blank,
    // must be left out, while 5.3.2 must be offered beside the fixture's 5.1.1.
    platform::fb::Query(zr->MainSDB(), "insert into PROTKAZ (KOD, OSN, KOMMENT) values (13, "
                                       "'4.2', 'Экспертиза документов')")
        .exec();
    platform::fb::Query(zr->MainSDB(), "insert into PROTKAZ (KOD, OSN, KOMMENT) values (14, "
                                       "' 3.1', 'Качество помощи')")
        .exec();
    platform::fb::Query(zr->MainSDB(), "insert into PROTKAZ (KOD, OSN, KOMMENT) values (15, "
                                       "'5.3.2', 'Повторный счет')")
        .exec();
    setCase(*form, caseOf(101, 10000));
    zr->OpenSanctionLists();
    QStringList offered;
    addThroughDialog(1, [&](TfmAddSankt& add) {
        for (int i = 0; i < add.rxdblkpcmb2->count(); ++i) {
            offered << add.rxdblkpcmb2->itemText(i);
        }
    });
    // Sorted so that the check does not depend on the order in which the box lists its items.
    offered.sort();
    EXPECT_EQ(offered, QStringList({"5.1.1 Неверный код", "5.3.2 Повторный счет"}));
}

TEST_F(AddSanktTest, EachKindKeepsTheCaseSumEqualToTheActsRows) {
    setCase(*form, caseOf(101, 10000));
    zr->OpenSanctionLists();
    actsRow(1, 101, 2, 4000); // МЭЭ already listed
    // The acts row was inserted directly, so the main database is brought into line by hand: the
    // same 4000 and code 1, which stands for МЭЭ alone.
    platform::fb::Query(zr->MainSDB(), "update STACION set SUM_MEE = 4000, EXPERT = '1' where "
                                       "ID_ILL = 101")
        .exec();
    // Reads the 4000 into the form's total; the prefilled МЭК sum depends on it, 10000 - 4000 =
    // 6000.
    form->LoadSanctions();

    // МЭК is prefilled with what is left of the paid sum.
    addThroughDialog(1, [](TfmAddSankt& add) {
        EXPECT_EQ(add.Edit1->text(), "6\u00a0000.00");
        EXPECT_FALSE(add.Edit1->isEnabled());
        // The basis is found by its stored code and not by its position, so the order of the items
        // does not matter. Code 12 is what the acts row must hold afterwards.
        add.rxdblkpcmb2->setCurrentIndex(add.rxdblkpcmb2->findData(12));
        add.Edit4->setText("  проверка ");
    });
    EXPECT_EQ(caseSum(101, "SUM_MEK"), 6000);
    // The codes in these tests fit 4 for МЭК plus 2 for ЭКМП or, without it, 1 for МЭЭ. Here 4 + 1
    // = 5; once ЭКМП joins it becomes 4 + 2 = 6.
    EXPECT_EQ(expert(101), "5");

    // МЭЭ and ЭКМП go in with sum 0; a second МЭЭ leaves SUM_MEE at what the rows hold.
    addThroughDialog(2);
    addThroughDialog(3, [](TfmAddSankt& add) {
        EXPECT_EQ(add.Label4->text(), "Причина:");
        add.rxdblkpcmb1->setCurrentIndex(add.rxdblkpcmb1->findData(10));
    });
    EXPECT_EQ(caseSum(101, "SUM_MEE"), 4000);
    EXPECT_EQ(caseSum(101, "SUM_EKMP"), 0);
    EXPECT_EQ(expert(101), "6");

    const auto rows = zr->con1()->sanctionsOfCase({101, {1, kDateEnd}});
    // One row seeded above plus three added through the dialog. Index 0 is the seeded МЭЭ, and the
    // others follow in the order they were added.
    ASSERT_EQ(rows.size(), 4);
    const auto& mek = rows.at(1).row;
    EXPECT_EQ(mek.kind, 1);
    EXPECT_EQ(mek.basis, 12);
    EXPECT_EQ(mek.comment, "проверка");
    EXPECT_EQ(mek.source, 2); // DefaultSource with Who_Detail 2
    EXPECT_EQ(mek.caseCost, 10000);
    EXPECT_EQ(mek.insurer, 45001);
    // МЭЭ and ЭКМП never carry the basis chosen for the МЭК before them.
    EXPECT_EQ(rows.at(2).row.basis.value_or(0), 0);
    EXPECT_EQ(rows.at(3).row.basis.value_or(0), 0);
    EXPECT_EQ(rows.at(3).row.reasonGroup, 10);
    // The list was read again after each dialog.
    EXPECT_EQ(form->SanctionCount(), 4);
    // 4000 seeded, 6000 for МЭК and two zeros make up the whole paid sum.
    EXPECT_DOUBLE_EQ(form->SanctionTotal, 10000);
}

// The sum and the fine read as every sum of the program, a zero too.
TEST_F(AddSanktTest, ShowsTheSumAndTheFineAsMoney) {
    setCase(*form, caseOf(101, 1234.5));
    zr->OpenSanctionLists();
    const struct {
        int kind;
        // Only МЭК is prefilled with the unpaid remainder, here the full 1234.50 as the case has
        // no sanctions; the expertise kinds start at zero.
        QString sum;
    } rows[] = {{1, "1\u00a0234.50"}, {2, "0.00"}, {3, "0.00"}};
    for (const auto& row : rows) {
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            auto& add = static_cast<TfmAddSankt&>(dialog);
            EXPECT_EQ(add.Edit1->text(), row.sum) << row.kind;
            EXPECT_EQ(add.Edit2->text(), "0.00") << row.kind;
            // Rejecting adds nothing, so each kind is opened on the same unchanged case.
            return int(QDialog::Rejected);
        });
        form->AddClick(row.kind);
    }
}

TEST_F(AddSanktTest, AddresseeOfTheInsurerGivesSourceThree) {
    setCase(*form, caseOf(101, 500));
    zr->OpenSanctionLists();
    // Must be chosen before the dialog opens; without it the source would be the default 2 of this
    // mode.
    form->rg1Insurer->setChecked(true);
    addThroughDialog(2);
    const auto rows = zr->con1()->sanctionsOfCase({101, {1, kDateEnd}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row.source, 3);
    EXPECT_EQ(rows.first().row.sum, 0);
}

TEST_F(AddSanktTest, CapCountsTheCasesOwnSanctionsAndNeverGoesBelowZero) {
    actsRow(1, 101, 1, 800);
    platform::fb::Query(zr->MainSDB(), "update STACION set SUM_MEK = 800 where ID_ILL = 101")
        .exec();
    // The dialog last listed another case: its total must not matter.
    form->SanctionTotal = 0;

    struct Case {
        double wanted, paid, stored, sumMek;
    } cases[] = {
        {500, 1000, 200, 1000}, // cut to what is left
        {500, 1000, 0, 1000},   // nothing left
        {500, 700, 0, 1000},    // already over the paid sum: 0, never negative
    };
    // The cases build on one another, so their order matters. 800 is there already: paid 1000
    // leaves 200 of the wanted 500, the column reaches 1000, the next round has 0 left, and paid
    // 700 would leave -300, which becomes 0.
    for (const Case& c : cases) {
        const AddOutcome outcome = addSanctionToCase(zr->MainSDB(), zr->con1(), caseOf(101, c.paid),
                                                     sanction(1, c.wanted), false);
        ASSERT_EQ(outcome.status, AddOutcome::Status::Added) << outcome.message.toStdString();
        // The outcome reports the sum after the cap, not the one asked for.
        EXPECT_EQ(outcome.sum, c.stored);
        EXPECT_EQ(caseSum(101, "SUM_MEK"), c.sumMek);
    }
}

TEST_F(AddSanktTest, RefusedCaseSumTakesTheActsRowBackAndSaysSo) {
    // Makes the main database refuse the case's sum. The acts row is written by then, so the
    // addition has to remove it again to keep the two databases equal.
    refuseSumsOf(101);
    setCase(*form, caseOf(101, 1000));
    zr->OpenSanctionLists();
    addThroughDialog(1);
    EXPECT_EQ(actsRows(101), 0);
    // The column stays null, as before the attempt, and does not become 0.
    EXPECT_FALSE(caseSum(101, "SUM_MEK").has_value());
    ASSERT_FALSE(dialogs.messages().isEmpty());
    const auto& m = dialogs.messages().last();
    EXPECT_EQ(m.title, "Ошибка");
    EXPECT_TRUE(m.text.startsWith("Сумма SUM_MEK случая 101 в основной базе не изменена ("))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("Санкция не добавлена: её запись удалена из базы актов."));
}

TEST_F(AddSanktTest, BatchReportsTheCaseThatFailedAndDoesTheOthers) {
    // The refused case is the middle one, so 101 shows that earlier work is kept and 103 that the
    // batch goes on after a failure.
    refuseSumsOf(102);
    QList<rZapList> items;
    for (int id : {101, 102, 103}) {
        items.append({id, 45, QStringLiteral("450001"), 1, kDateEnd, 1, 2000});
    }
    rSank listed;
    listed.kind = 1;
    // One entry is put in the list by hand, without a database row. If the batch reloaded the
    // list, the entry would be lost and the count at the end would differ.
    form->Sanctions = {listed};
    ui::ScopedModalHandler modal([](QDialog& dialog) {
        auto& add = static_cast<TfmAddSankt&>(dialog);
        EXPECT_EQ(add.Edit1->text(), "0.00");
        add.rxdblkpcmb1->setCurrentIndex(add.rxdblkpcmb1->findData(10));
        add.btn1Click();
        return dialog.result();
    });
    // True means that the dialog was carried through, not that each case succeeded: 102 fails here
    // and appears only in the message.
    ASSERT_TRUE(form->fmAddSankt->SendMarkedCases(3, items));

    for (int id : {101, 103}) {
        EXPECT_EQ(actsRows(id), 1);
        // A sanction of 0 leaves 0 in the column, which differs from the null of the refused case
        // 102: it says that the expertise exists.
        EXPECT_EQ(caseSum(id, "SUM_EKMP"), 0);
        EXPECT_EQ(expert(id), "2");
    }
    EXPECT_EQ(actsRows(102), 0);
    EXPECT_FALSE(caseSum(102, "SUM_EKMP").has_value());
    const auto& m = dialogs.messages().last();
    EXPECT_EQ(m.title, "Внимание");
    EXPECT_TRUE(m.text.startsWith("Санкция добавлена случаям: 2 из 3.\nДобавлена: 101, 103.\n"
                                  "Не добавлена:\nСумма SUM_EKMP случая 102"))
        << m.text.toStdString();
    // The batch is gone once the dialog closed; the sanctions list was not touched.
    EXPECT_EQ(form->ZapCount, 0);
    EXPECT_EQ(form->SanctionCount(), 1);
}

TEST_F(AddSanktTest, BatchOfExpertisesIsRefusedInTheInsuranceMode) {
    zr->setWhoDetail(1);
    // Installed only to turn an unexpected dialog into a failure; the refusal must come before
    // anything is shown.
    ui::ScopedModalHandler modal([](QDialog&) -> int {
        ADD_FAILURE() << "the dialog was shown";
        return 0;
    });
    EXPECT_FALSE(form->fmAddSankt->SendMarkedCases(
        2, {{101, 45, QStringLiteral("450001"), 1, kDateEnd, 1, 2000}}));
    EXPECT_EQ(dialogs.lastText(), "Добавлять санкции МЭЭ и ЭКМП в этом режиме нельзя.");
    EXPECT_EQ(actsRows(101), 0);
}

TEST_F(AddSanktTest, CheckingForAnExpertiseSkipsCasesThatHaveOneAndRecomputesTheCode) {
    // The existing expertise has sum 0 and must still count as one, so the check cannot rest on
    // the amount.
    actsRow(1, 101, 3, 0);
    platform::fb::Query(zr->MainSDB(),
                        "update STACION set SUM_EKMP = 0, EXPERT = '2' where ID_ILL = 101")
        .exec();
    // Case 104 carries an МЭК sum and code 4; an ЭКМП of another month does not count.
    acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP) "
             "values (50, 1, 1, '29.02.2024', 104, 0, 3);");
    // A stale code must not be raised past the kinds the case has.
    platform::fb::Query(zr->MainSDB(), "update STACION set EXPERT = '5' where ID_ILL = 104").exec();

    // As the deaths list does it: ЭКМП, reason group 10, zero sums.
    auto& add = *form->fmAddSankt;
    // The dialog is not shown here. AddToCases takes the kind, the reason group and the sums from
    // these fields, so they are filled before the call.
    add.SanctionType = 3;
    add.ParamGroup = 10;
    add.Edit1->setText("0");
    add.Edit2->setText("0");
    const auto outcomes = add.AddToCases(
        {{101, 45, "450001", 1, kDateEnd, 1, 1000}, {104, 45, "450001", 1, kDateEnd, 1, 1000}},
        true, 2);
    ASSERT_EQ(outcomes.size(), 2);
    // With the check switched on, a case that already has this kind is skipped and gets no second
    // row.
    EXPECT_EQ(outcomes.at(0).outcome.status, AddOutcome::Status::Skipped);
    EXPECT_EQ(outcomes.at(1).outcome.status, AddOutcome::Status::Added);
    EXPECT_EQ(actsRows(101), 1);
    EXPECT_EQ(expert(101), "2");
    // The row of the other month also belongs to case 104, yet the count is 1, so actsRows counts
    // just the rows of the case's own report period.
    EXPECT_EQ(actsRows(104), 1);
    // Worked out anew from what the case holds: 4 for the МЭК sum plus 2 for the new ЭКМП.
    EXPECT_EQ(expert(104), "6");
    EXPECT_EQ(caseSum(104, "SUM_MEK"), 300); // another kind's column stays
    EXPECT_EQ(caseSum(104, "SUM_EKMP"), 0);
}

TEST_F(AddSanktTest, CasesThatCannotTakeASanctionAreNotDone) {
    struct Case {
        int idIll;
        int uslOk;
        bool closeActs;
        const char* message;
    } cases[] = {
        {0, 1, false, "Случай 0 не найден в основной базе: санкция не добавлена."},
        {999, 1, false, "Случай 999 не найден в основной базе: санкция не добавлена."},
        // the acts database refuses a care condition it does not know
        {101, 0, false, "Санкция случаю 101 не добавлена: "},
        {101, 1, true, "Нет подключения к базе актов: санкция случаю 101 не добавлена."},
    };
    for (const Case& c : cases) {
        if (c.closeActs) {
            zr->con1()->close();
        }
        auto k = caseOf(c.idIll, 100);
        k.UslOk = c.uslOk;
        const AddOutcome outcome =
            addSanctionToCase(zr->MainSDB(), zr->con1(), k, sanction(2, 0), false);
        EXPECT_EQ(outcome.status, AddOutcome::Status::Failed);
        // Compared by prefix because the third message goes on with a reason that the test does
        // not fix.
        EXPECT_TRUE(outcome.message.startsWith(QString::fromUtf8(c.message)))
            << outcome.message.toStdString();
    }
    zr->con1()->open();
    // No failure may leave a trace on either side: no acts row, and the column still null.
    EXPECT_EQ(actsRows(101), 0);
    EXPECT_FALSE(caseSum(101, "SUM_MEE").has_value());
}

// On the generator's databases: whatever a case held before, its sums follow
// the acts rows after an addition.
TEST(AddSanktOnTestData, SumsFollowTheActsRowsOfAGeneratedCase) {
    if (!testsupport::TestDataDatabases::available()) {
        GTEST_SKIP() << "test data not built";
    }
    testsupport::TestDataDatabases data;
    auto acts = core::acts::createActsDatabase(data.actsPath());
    acts->open();
    // The ordering makes "first 1" pick the same case on each run. Requiring a non-null SUM_MEE
    // picks a case that already has a МЭЭ sum to add to.
    const auto cases =
        platform::fb::Query(data.year(), "select first 1 s.ID_ILL, r.REPN, r.DATE_END, "
                                         "r.TIP_STAC, r.OPLAT, s.SUM_MEE from STACION s "
                                         "join REPORTS r on r.REPN = s.REPN "
                                         "where r.SEE1 = 1 and r.SEE2 = 1 and r.OPLAT = 1 "
                                         "and s.SUM_MEE is not null order by s.ID_ILL")
            .open();
    ASSERT_EQ(cases.rowCount(), 1);
    SanctionCase c;
    c.IdIll = int(cases.integer(0, 0));
    c.Repn = int(cases.integer(0, 1));
    c.DateEnd = cases.date(0, 2);
    c.UslOk = core::careCondition(int(cases.integer(0, 3)), int(cases.integer(0, 4)));
    // Far above any sum in play, so the cap cannot cut the 150 and the difference can be checked
    // exactly.
    c.PaidSum = 1e9;
    const auto before = acts->sumsOfCase({c.IdIll, {c.Repn, c.DateEnd}}).mee;
    ASSERT_TRUE(before.has_value());

    NewSanction s;
    s.kind = 2;
    s.sum = 150;
    s.source = 2;
    ASSERT_EQ(addSanctionToCase(data.year(), acts.get(), c, s, false).status,
              AddOutcome::Status::Added);
    const auto after = acts->sumsOfCase({c.IdIll, {c.Repn, c.DateEnd}}).mee;
    EXPECT_DOUBLE_EQ(*after, *before + 150);
    platform::fb::Query read(data.year(), "select SUM_MEE from STACION where ID_ILL = :id");
    read.setParam("id", c.IdIll);
    // The main column must equal the total of the acts rows, not merely its own former value plus
    // 150.
    EXPECT_DOUBLE_EQ(read.open().number(0, 0), *after);
}

} // namespace
