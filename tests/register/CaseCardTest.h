#pragma once

// For tests of a case's card and its sheets over a private year database.

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "register/sheets/StatCardFormU.h"
#include "support/DataModuleTest.h"

#include <memory>

namespace testsupport {

class CaseCardTest : public DataModuleTest {
protected:
    std::unique_ptr<reg::TStatCardForm> card;

    // Fills the year database with the rows and makes the card on it, in the
    // 2024 working year with payment mode 1, on a database version that reads
    // the operations' names from the services book.
    void openCard(const QString& rows) {
        core::ResetRunState();
        core::WorkYear = 2024;
        core::PayMode = 1;
        core::DBVersion = QStringLiteral("ZrUpd!_2017.12.26_0000634");
        openDataModule(rows);
        card = std::make_unique<reg::TStatCardForm>(*zr);
    }

    // The card's sheets print the institution's name from the institution
    // list, on the institution the register belongs to.
    void listInstitution(int id) {
        zr->LPUSQL->setSql(zr->LpuSqlFor(QString()));
        zr->LPUSQL->open(zr->MainSDB);
        zr->LPUSQL->locate("ID", id);
        card->InstitutionLabel = [] { return QStringLiteral("Больница №1"); };
    }
};

} // namespace testsupport
