#pragma once

// For tests of a case's card and its sheets over a private year database.

#include "core/data/RunState.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/StatCardFormU.h"
#include "register/sheets/uFormMTLUSL.h"
#include "support/DataModuleTest.h"

#include <memory>

namespace testsupport {

// The number of the first line of a print's text that holds the phrase, or -1.
inline int lineWith(const QString& text, const QString& phrase) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(phrase)) {
            return i;
        }
    }
    return -1;
}

class CaseCardTest : public DataModuleTest {
protected:
    std::unique_ptr<reg::TStatCardForm> card;

    // Fills the year database with the rows and makes the card on it, in the
    // 2024 working year with payment mode 1, on a database version that reads
    // the operations' names from the services book.
    void openCard(const QString& rows) {
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().switchPayMode(1);
        core::runState().setDbVersion(QStringLiteral("ZrUpd!_2017.12.26_0000634"));
        openDataModule(rows);
        card = std::make_unique<reg::TStatCardForm>(*zr);
    }

    // The sheet views outlive the test's card only as hidden windows.
    void TearDown() override {
        if (card) {
            card->FormMTL()->hide();
            card->FormMTL()->fmMTLUSL()->hide();
        }
        DataModuleTest::TearDown();
    }

    // The card's sheets print the institution's name from the institution
    // list, on the institution the register belongs to.
    void listInstitution(int id) {
        zr->LPUSQL()->setSql(zr->LpuSqlFor(QString()));
        zr->LPUSQL()->open(zr->MainSDB());
        zr->LPUSQL()->locate("ID", id);
        card->InstitutionLabel = [] { return QStringLiteral("Больница №1"); };
    }
};

} // namespace testsupport
