#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace testdata {

class Random;

// One sanction of a case as the acts database keeps it (sank).
struct Sanction {
    int kind;   // S_TIP: 1 МЭК, 2 МЭЭ, 3 ЭКМП
    int source; // S_IST: 0 not yet known, 1 insurer to institution, 2 fund to institution,
                // 3 fund to insurer
    qint64 sumKopecks;
    qint64 penaltyKopecks;
    int basis;       // S_OSN, a KOD of PROTKAZ
    int reasonGroup; // PARAM_GROUP
    QString comment;
};

// What the case row mirrors of its sanctions.
struct SanctionTotals {
    // SUM_MEK, SUM_MEE, SUM_EKMP: the sums of each kind, none when the case
    // has no sanction of the kind (a sanction of 0 still gives 0).
    std::array<std::optional<qint64>, 3> byKind;
    std::optional<qint64> insurerMee;  // SMO_MEE: МЭЭ addressed to the insurer
    std::optional<qint64> insurerEkmp; // SMO_EKMP
    int expertCode = 0;                // EXPERT: 4 МЭК + 1 МЭЭ + 2 ЭКМП, at most 6
};

SanctionTotals totalsOf(const std::vector<Sanction>& sanctions);

// Draws the sanctions of a case paid the given amount: medical-economic
// control now and then, expertises a little more often, and the quality
// expertise of most deaths. The sums never add up to more than was paid.
std::vector<Sanction> drawSanctions(qint64 paidKopecks, bool death, Random& random);

} // namespace testdata
