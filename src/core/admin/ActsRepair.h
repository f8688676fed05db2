#pragma once

#include "core/acts/ActsTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// One-off repairs and checks of the sanctions in the acts database against
// the registers and cases of the working year, for the database
// administrators (the hidden acts-repair submenu of the main window).
namespace core {

class TZrDBase;

// ---- Rules, kept apart from the databases

// The source given to sanctions recorded without one: the fund's (2) when
// the installation details by fund, the insurer's (1) otherwise.
int SourceForUnknown(int whoDetail);

// What a register's sanctions outside any act should be marked with, given
// their mark now (0 free, -1 not accepted) and the register's acceptance.
enum class ActMarkRepair { None, MarkNotAccepted, MarkFree };
ActMarkRepair RepairOfActMark(int actMark, bool accepted);

// Sums of a case in STACION by kind (МЭК, МЭЭ, ЭКМП); -1 stands for an empty sum.
using StacionSums = std::array<double, 3>;

struct SanctionCheckCounts {
    int sanctionKinds = 0; // kinds of sanctions found per case in the acts database
    int kindsToAdd = 0;    // of them, missing in STACION or with another sum there
    int unlinkedCases = 0; // case rows whose STACION sums and acts rows disagree
};

// Goes over free sanctions sorted by register date, register and case, in
// runs of one case key, and compares each run's totals by kind with the case
// in STACION (nullopt: no such case). Amounts are compared to kopecks.
void CountCaseTotals(const QList<core::acts::SanctionRow>& sanctions,
                     const std::function<std::optional<StacionSums>(int caseId)>& stacionSums,
                     SanctionCheckCounts& counts);

// The kinds of a case whose STACION sum is not linked to the acts database,
// given the case's sums and the kinds of its acts rows in kind order. With no
// acts row every kind with a sum is unlinked; otherwise the rows are walked
// against the next kind with a sum, the first row twice.
QList<int> UnlinkedKinds(const StacionSums& sums, const QList<int>& kindsInOrder);

QString SanctionCheckMessage(const SanctionCheckCounts& counts, const QString& errorFile);

// ---- The commands. Each runs to its end and shows nothing: the outcome
// says what the user is told. Database errors reach the caller (the
// application-wide handler) and leave the work done so far.

// What a command came to: the rows or registers it handled (-1 when it
// could not run at all) and the text that tells the user so.
struct ActsRepairOutcome {
    int handled = 0;
    QString report;
};

// Sanctions without a source get the installation's one; handled are the rows changed.
ActsRepairOutcome FixSanctionSource(TZrDBase& zr);
// Puts the act marks of free sanctions in line with the acceptance of their
// register; handled are the registers changed, -1 when the acts database
// cannot be reached.
ActsRepairOutcome CheckReportStatuses(TZrDBase& zr);
// Deletes the fund's repeated expertises of the accepted local registers;
// handled are the sanctions deleted. The user is asked before (the question
// is RepeatedExpertisesQuestion()), not here.
ActsRepairOutcome DeleteRepeatedExpertises(TZrDBase& zr);
QString RepeatedExpertisesQuestion();
// Re-keys the sanctions of cases with sanction sums from the case key of the
// acceptance program to the key of this database; handled are the sheet rows.
ActsRepairOutcome RekeySanctionsToMainDatabase(TZrDBase& zr);
// Compares the free sanctions since 2016 with the sums of the cases and
// writes the cases with unlinked sanctions to "Akt_Err.txt" of the program
// folder. Writes no database. The report is SanctionCheckMessage of the counts.
struct SanctionCheckOutcome {
    SanctionCheckCounts counts;
    QString report;
};
SanctionCheckOutcome CheckSanctions(TZrDBase& zr);

// The file CheckSanctions writes.
QString ActsErrorFilePath(const QString& programFolder);

} // namespace core
