#include "core/data/RunState.h"
#include "core/main/MainFormU.h"
#include "core/startup/SelectYearU.h"
#include "platform/fb/Query.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/history/FormHistoryU.h"
#include "register/reestr/FormReestrU.h"
#include "support/GridChecks.h"
#include "support/MainWindowStart.h"
#include "support/TestData.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

// The main window on a copy of the generator's test-scale year, with the
// register and the report history plugged in as the program does it.
class HistoryMainWindowTest : public testsupport::MainWindowTest {
protected:
    reg::TFormHistory* history = nullptr;

    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        history = reg::InstallHistory(*mainForm, *reg::InstallReestr(*mainForm));
    }

    void TearDown() override { core::ResetRunState(); }
};

// The same year with a budget twin of every round-the-clock ОМС register,
// so that the month the history opens on holds two payment kinds.
class HistoryTwoKindsTest : public HistoryMainWindowTest {
protected:
    void SetUp() override {
        if (testsupport::TestDataDatabases::available()) {
            platform::fb::Query twins(data.year(),
                                      "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, "
                                      "DATE_BEG, DATE_END, SEE1, SEE2) select REPN + 100000, LPU, "
                                      "TIP_STAC, 2, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2 from "
                                      "REPORTS where OPLAT = 1 and TIP_STAC = 1");
            twins.exec();
        }
        HistoryMainWindowTest::SetUp();
    }
};

} // namespace

TEST_F(HistoryMainWindowTest, HistoryOpensOnTheMainWindowsPaymentKindAndInstitution) {
    const qint64 lpu = mainForm->ZrDBase->LPUSQL()->value("ID").toLongLong();
    // A budget and a rehabilitation twin of each of the institution's ОМС
    // registers, so that each kind has registers to show beside the others.
    for (const int kind : {2, 7}) {
        platform::fb::Query(mainForm->ZrDBase->MainSDB(),
                            QStringLiteral("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, "
                                           "INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) select REPN "
                                           "+ %1, LPU, TIP_STAC, %2, INOGOR, DATE_BEG, DATE_END, "
                                           "SEE1, SEE2 from REPORTS where OPLAT = 1 and LPU = %3")
                                .arg(kind * 100000)
                                .arg(kind)
                                .arg(lpu))
            .exec();
    }
    const struct {
        QRadioButton* kind;
        QString item;
        int code;
    } cases[] = {{mainForm->rbReabil, "Реабил.", 7}, {mainForm->rbBud, "Бюджет", 2}};
    for (const auto& c : cases) {
        history->CheckBoxLPU->setChecked(false);
        c.kind->click();
        int shown = 0;
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            EXPECT_EQ(&dialog, history);
            ++shown;
            EXPECT_EQ(history->rgOplatItems->checkedButton()->text(), c.item);
            EXPECT_TRUE(history->CheckBoxLPU->isChecked());
            const auto& table = mainForm->ZrDBase->ReportsAll()->table();
            EXPECT_GT(table.rowCount(), 0);
            for (int row = 0; row < table.rowCount(); ++row) {
                EXPECT_EQ(table.integer(row, "OPLAT"), c.code);
                EXPECT_EQ(table.integer(row, "LPU"), lpu);
            }
            return int(QDialog::Rejected);
        });
        mainForm->SBHistory->click();
        EXPECT_EQ(shown, 1) << c.item.toStdString();
    }
    // The main window's register reads the whole list again.
    mainForm->rbOMS->click();
    ASSERT_FALSE(mainForm->ZrDBase->Reports()->isEmpty());
    EXPECT_TRUE(mainForm->MakeDetailRep());
}

TEST_F(HistoryTwoKindsTest, ARowOfAnotherPaymentKindTakesTheMainReportListAlong) {
    mainForm->rbOMS->click();
    int chosen = 0;
    ui::ScopedModalHandler modal([&](QDialog&) {
        history->show();
        // The register's names, month and payment kind stay in sight.
        EXPECT_EQ(history->RxDBGrid1->frozenColumns(), 4);
        history->CheckBoxLPU->setChecked(false);
        history->setPaymentItem(4); // every payment kind, every institution
        history->ButtonSel->click();
        testsupport::expectColumnsWhole(*history->RxDBGrid1, "history");
        const auto& all = mainForm->ZrDBase->ReportsAll()->table();
        for (int row = 0; row < all.rowCount() && chosen == 0; ++row) {
            if (all.integer(row, "OPLAT") != 1) {
                chosen = int(all.integer(row, "OPLAT"));
                history->RxDBGrid1->setCurrentSourceRow(row);
            }
        }
        history->hide();
        return int(QDialog::Rejected);
    });
    mainForm->SBHistory->click();
    ASSERT_NE(chosen, 0);
    // The box and the list the breakdowns read agree.
    EXPECT_EQ(core::runState().payMode(), chosen);
    const std::pair<QRadioButton*, int> kinds[] = {
        {mainForm->rbOMS, 1}, {mainForm->rbBud, 2}, {mainForm->rbVMP, 6}, {mainForm->rbReabil, 7}};
    for (const auto& [button, kind] : kinds) {
        EXPECT_EQ(button->isChecked(), kind == chosen) << kind;
    }
    const auto& reports = mainForm->ZrDBase->Reports()->table();
    EXPECT_GT(reports.rowCount(), 0);
    for (int row = 0; row < reports.rowCount(); ++row) {
        EXPECT_EQ(reports.integer(row, "OPLAT"), chosen);
    }
    EXPECT_TRUE(mainForm->ZrDBase->Reports()->filtered());
}
