#pragma once

#include "core/acts/ActsDatabase.h"
#include "core/acts/ActsStatements.h"
#include "platform/acts/ActsSession.h"

#include <functional>

namespace core::acts {

// The operations of the acts database over the statements of a dialect;
// a back end supplies the connection.
class SqlActsDatabase : public ActsDatabase {
public:
    QList<ListedSanction> sanctionsOfCase(const CaseRef& ref) override;
    bool hasSanctionOfKind(int caseId, const QDate& reportDate, int careCondition,
                           int kind) override;
    int addSanction(const SanctionRow& row) override;
    SanctionActMark actMarkOfSanction(int code) override;
    bool deleteFreeSanction(int code) override;
    bool setSanctionSum(int code, double sum) override;
    CaseSums sumsOfCase(const CaseRef& ref) override;
    QList<ReasonGroup> reasonGroups() override;

    int markFreeSanctions(const RegisterRef& report, bool accepted) override;
    bool deleteRegisterSanctions(int careCondition, const RegisterRef& report) override;

    QList<RegisterActState> registersWithFreeSanctions() override;
    int fillUnknownSource(int source) override;
    int deleteRepeatedExpertises(const RegisterRef& report) override;
    int rekeyCase(int reportNo, int oldCaseId, int newCaseId, int insurer) override;
    QList<SanctionRow> freeSanctionsSince(const QDate& from) override;
    QList<SanctionRow> sanctionsOfCaseKey(int caseId) override;
    int recodeCareCondition(const RegisterRef& report, int careCondition) override;
    QList<CaseWithoutCost> casesWithoutCost() override;
    int setCaseCost(const CaseWithoutCost& item, double cost) override;

    QList<ViolationCode> violationCodes() override;
    QList<ActedViolation> violationsInActs(int caseId, int careCondition) override;

    int refillSelections(int year, const QList<SelectionRow>& rows) override;

protected:
    explicit SqlActsDatabase(const ActsStatements& statements) : sql_(statements) {}

    // The open connection; throws ActsError::Kind::NotOpen when there is none.
    virtual ActsSession& session() = 0;
    // Runs the work on a connection that reaches the questionnaire table.
    virtual void withQuestionnaire(const std::function<void(ActsSession&)>& work) = 0;

    // For messages about a closed connection.
    [[noreturn]] void throwNotOpen() const;

private:
    const ActsStatements& sql_;
};

} // namespace core::acts
