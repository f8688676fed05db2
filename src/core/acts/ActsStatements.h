#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace core::acts {

// The statements of the acts database in one back end's dialect. Both
// dialects name their :parameters and result columns alike, so one
// implementation binds and reads them.
struct ActsStatements {
    QString sanctionsOfCase;
    QString hasSanctionOfKind;
    QString addSanction; // one row: S_CODE
    QString actMarkOfSanction;
    QString deleteFreeSanction;
    QString setSanctionSum;
    QString sumsOfCase;
    QString reasonGroups;
    QString markFreeSanctions;
    QString deleteRegisterSanctions; // one row: IS_DONE
    QString registersWithFreeSanctions;
    QString fillUnknownSource;
    QString deleteRepeatedExpertises;
    QString rekeySanctions;
    QString rekeyExpertises;
    QString freeSanctionsSince;
    QString sanctionsOfCaseKey;
    QString recodeCareCondition;
    QString casesWithoutCost;
    QString setCaseCost;
    QString violationCodes;
    QString violationsInActs;
    QString clearSelections;
    QString insertSelection;

    // Every statement with its name, for checks that go over all of them.
    QList<std::pair<QString, QString>> all() const;
};

const ActsStatements& firebirdStatements();
const ActsStatements& sqlServerStatements();

} // namespace core::acts
