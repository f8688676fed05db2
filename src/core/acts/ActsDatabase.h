#pragma once

#include "core/acts/ActsTypes.h"
#include "platform/acts/ActsError.h"
#include "platform/acts/ConnectionString.h"

#include <QList>

#include <memory>

namespace core::acts {

// The connection layer the acts operations work through: back ends,
// sessions, connection strings and their errors.
using namespace platform::acts;
namespace fb = platform::fb;

// The acts database: sanctions of medical-economic control and expertise,
// the acts built on them, their reason groups and violation codes, and the
// questionnaire counts. Every operation runs in a transaction of its own and
// is committed when it returns; a failure throws ActsError and changes nothing.
// Operations on a closed connection throw ActsError::Kind::NotOpen.
class ActsDatabase {
public:
    virtual ~ActsDatabase() = default;

    virtual Backend backend() const = 0;
    // Where the database is, fit for a message: never holds a password.
    virtual QString description() const = 0;
    // Throws ActsError::Kind::Connection (or Configuration); an open connection is closed first.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // --- Sanctions of a case ---
    // In the order they were recorded.
    virtual QList<ListedSanction> sanctionsOfCase(const CaseRef& ref) = 0;
    // Whether the case has a sanction of the kind for the register date and care condition.
    virtual bool hasSanctionOfKind(int caseId, const QDate& reportDate, int careCondition,
                                   int kind) = 0;
    // Records the sanction through sp_set_sank and returns its key. The
    // procedure refuses an unknown care condition, kind or source and a
    // negative amount (ActsError::Kind::Statement).
    virtual int addSanction(const SanctionRow& row) = 0;
    virtual SanctionActMark actMarkOfSanction(int code) = 0;
    // Deletes the sanction when it is free (no act mark at all); false when
    // it is not (an act, or the mark of a register not accepted) or is gone.
    virtual bool deleteFreeSanction(int code) = 0;
    // Changes the amount of a sanction outside any act; false when it is in one or gone.
    virtual bool setSanctionSum(int code, double sum) = 0;
    // The case's sums by kind, from which the year database's SUM_MEK,
    // SUM_MEE and SUM_EKMP are set.
    virtual CaseSums sumsOfCase(const CaseRef& ref) = 0;
    virtual QList<ReasonGroup> reasonGroups() = 0;

    // --- Registers ---
    // The sanctions of the register outside any act get the mark of its
    // acceptance: empty when accepted, -1 otherwise. Returns the rows marked.
    virtual int markFreeSanctions(const RegisterRef& report, bool accepted) = 0;
    // sp_del_sank: deletes the register's sanctions of the care condition;
    // false (and nothing deleted) when an act holds one of them.
    virtual bool deleteRegisterSanctions(int careCondition, const RegisterRef& report) = 0;

    // --- Reconciliation with the year databases ---
    // Registers with sanctions outside any act, with their mark.
    virtual QList<RegisterActState> registersWithFreeSanctions() = 0;
    // Sanctions without a source (0) get this one. Returns the rows changed.
    virtual int fillUnknownSource(int source) = 0;
    // Deletes the register's ЭКМП sanctions of the fund to institutions
    // outside any act. Returns the rows deleted.
    virtual int deleteRepeatedExpertises(const RegisterRef& report) = 0;
    // Moves the register's sanctions of one case key to another, with the
    // insurer, and the case's place in their acts along. Returns the sanctions moved.
    virtual int rekeyCase(int reportNo, int oldCaseId, int newCaseId, int insurer) = 0;
    // Free sanctions of registers from the date on, by register date, register and case.
    virtual QList<SanctionRow> freeSanctionsSince(const QDate& from) = 0;
    // Every sanction recorded for the case key, by kind.
    virtual QList<SanctionRow> sanctionsOfCaseKey(int caseId) = 0;
    // The register's sanctions of round-the-clock care from source 1 (USL_OK
    // 1) get the care condition of their real source. Returns the rows changed.
    virtual int recodeCareCondition(const RegisterRef& report, int careCondition) = 0;
    virtual QList<CaseWithoutCost> casesWithoutCost() = 0;
    // Fills the case cost of the register's sanctions of the case that have
    // none, of the register of that year only.
    virtual int setCaseCost(const CaseWithoutCost& item, double cost) = 0;

    // --- Analyses ---
    virtual QList<ViolationCode> violationCodes() = 0;
    // Sanctions in acts of the case and care condition, with their violation codes.
    virtual QList<ActedViolation> violationsInActs(int caseId, int careCondition) = 0;

    // --- Questionnaire ---
    // Whether the questionnaire table can be reached from this connection.
    virtual bool hasQuestionnaire() const = 0;
    // Replaces the year's counts of care kinds 1 and 2 by the rows, as a
    // whole. Throws ActsError::Kind::Connection when the questionnaire
    // catalogue cannot be reached. Returns the rows written.
    virtual int refillSelections(int year, const QList<SelectionRow>& rows) = 0;
};

} // namespace core::acts
