/*
 * Runs the sanction actions of the register window against real test databases, for the current
 * row and for marked cases. The set-up fills the acts database and the main one so that they agree
 * before the register opens. Each test passes inRegister two callbacks, one that works in the open
 * register and one that answers the dialogs it raises, and then checks what was collected or
 * stored after the register has closed.
 */
#include "ReestrFixture.h"
#include "platform/ui/ModalRunner.h"
#include "register/reestr/FormReestrU.h"
#include "register/sanctions/AddSanktU.h"
#include "register/sanctions/SanktFormU.h"

#include <QLineEdit>
#include <QListWidget>

using namespace reg;
namespace ui = platform::ui;

namespace {

// The sanctions databases with register 1 readable by the register window:
// cases 101 (insurer 2778) and 102 (2779) each have one sheet; 101 holds a
// МЭК of 50 in both databases.
class ReestrSanctionsTest : public sankttest::ReestrFixture {
protected:
    void SetUp() override {
        ReestrFixture::SetUp();
        actsRow(1, 101, 1, 50);
        // Each case gets MTLCNT 1 and one MTL row with NOM_MTL 1, so sheet count and sheet number
        // match. SUM_MEK 50 repeats the acts row added just before, so case 101 starts with equal
        // sums on both sides.
        openRegister("insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
                     "update STACION set MTLCNT = 1, MTLCOSTMTL = 1000, FAMILY = 'Иванов', "
                     "POLIS = '2778' where ID_ILL = 101;"
                     "update STACION set MTLCNT = 1, MTLCOSTMTL = 800, FAMILY = 'Петров', "
                     "POLIS = '2779' where ID_ILL = 102;"
                     "update STACION set SUM_MEK = 50 where ID_ILL = 101;"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) "
                     "values (1, 101, 1, 1, 1, 5, 1000);"
                     "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) "
                     "values (2, 102, 1, 1, 1, 4, 800);");
    }
};

} // namespace

TEST_F(ReestrSanctionsTest, CaseSanctionsOpenForTheCurrentRowAndWriteItsExpertiseCode) {
    QStringList seen;
    inRegister(
        [&] {
            // A failed ASSERT leaves just this lambda; the comparison of seen after inRegister
            // then fails too, because no dialog filled it.
            ASSERT_GE(rowOf(101), 0);
            form->setCurrentRow(rowOf(101));
            form->action("N32")->trigger();
            EXPECT_EQ(form->value("ID_ILL").toLongLong(), 101) << "back on the case";
        },
        [&](QDialog& dialog) {
            auto* sankt = dynamic_cast<TSanktForm*>(&dialog);
            EXPECT_NE(sankt, nullptr);
            if (sankt != nullptr) {
                seen << QString::number(sankt->IdIll) << QString::number(sankt->SmoCode)
                     << QString::number(sankt->UslOk) << sankt->Mcod
                     << QString::number(sankt->PaidSum) << QString::number(sankt->SanctionCount());
            }
            return int(QDialog::Rejected);
        });
    // 45001 follows from POLIS 2778, 1000 is the cost given to case 101, and the last 1 is its
    // single acts row: the equal SUM_MEK adds no second entry.
    EXPECT_EQ(seen, (QStringList{"101", "45001", "1", "450010", "1000", "1"}));
    // The dialog was rejected, so the code is present without any sanction having been added. 4 is
    // the code of a case with МЭК alone.
    EXPECT_EQ(expert(101), "4");
}

TEST_F(ReestrSanctionsTest, MarkedCasesGoToExpertiseInOneBatch) {
    int shown = 0;
    inRegister(
        [&] {
            // With an empty MarkedList the action must end before any dialog, which the untouched
            // counter shows.
            form->action("N24")->trigger();
            EXPECT_EQ(shown, 0) << "nothing is marked yet";
            form->MarkedList.insert(101);
            form->MarkedList.insert(102);
            form->setCurrentRow(rowOf(102));
            form->action("N24")->trigger();
            EXPECT_EQ(form->value("ID_ILL").toLongLong(), 102) << "the register keeps its row";
        },
        [&](QDialog& dialog) {
            ++shown;
            auto* add = dynamic_cast<TfmAddSankt*>(&dialog);
            EXPECT_NE(add, nullptr);
            if (add != nullptr) {
                EXPECT_EQ(add->SanctionType, 2);
                // The sum applies to each marked case and is not split: both cases end with 100.
                add->Edit1->setText("100");
                add->btn1Click();
            }
            return int(QDialog::Accepted);
        });
    // Two marked cases raise one dialog, not one each.
    EXPECT_EQ(shown, 1);
    zr->con1()->open(); // closing the register lets the acts database go
    for (int idIll : {101, 102}) {
        // An addition writes to two databases, so the acts rows and the case's own column are both
        // read back.
        EXPECT_EQ(actsSum(idIll, 2), std::optional<double>(100)) << idIll;
        EXPECT_EQ(caseSum(idIll, "SUM_MEE"), std::optional<double>(100)) << idIll;
    }
}

TEST_F(ReestrSanctionsTest, ABatchTakesOnlyCasesOfAcceptedReports) {
    year.run("update REPORTS set SEE2 = 0 where REPN = 1;");
    // The list was read before the update, so it is reopened to pick up SEE2 = 0, then placed on
    // report 1.
    zr->ReportsAll()->close();
    zr->ReportsAll()->open(zr->MainSDB());
    ASSERT_TRUE(zr->ReportsAll()->locate("REPN", 1));
    // Starts with one dummy item: an empty list at the end proves that CollectMarkedCases ran and
    // refused both cases, not that the callback was passed over.
    QList<rZapList> batch{rZapList{}};
    inRegister(
        [&] {
            form->MarkedList.insert(101);
            form->MarkedList.insert(102);
            batch = form->CollectMarkedCases();
        },
        [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(batch.isEmpty());
}
