#pragma once

#include "register/sheets/StatCardFormU.h"
#include "support/DataModuleTest.h"

#include <QString>

#include <functional>
#include <memory>

namespace regtest {

// The statistical card of a case on a private year of 2024 paid from the
// compulsory insurance, at a database version whose sheets read the group
// costs of KSG16_COST.
class StatCardFixture : public testsupport::DataModuleTest {
protected:
    std::unique_ptr<reg::TStatCardForm> card;

    // The run state of that year, the rows (separated by ";") in it, the
    // data module on it and the card.
    void openCard(const QString& rows);
    // The same with the institution list on institution 10, whose name the
    // sheet views print as "Больница №1".
    void openCardAtInstitution10(const QString& rows);

    // The text of a print: `print` brings up its preview, `write` writes
    // what the preview shows to the PDF named.
    QString printedText(const std::function<void()>& print,
                        const std::function<void(const QString& pdf)>& write);
};

} // namespace regtest
