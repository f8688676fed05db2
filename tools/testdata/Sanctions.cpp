/*
 * Draws the sanctions of a case at random and sums up a list of them for the case row.
 * drawSanctions() goes through the three kinds in order, with a hit in one raising the odds of the
 * next, and takes each sum out of what is left of the payment. totalsOf() does not depend on how
 * the list was made. The kind, 1 to 3, serves as an index less one in both halves, so another
 * value would reach outside the arrays.
 */
#include "testdata/Sanctions.h"

#include "core/data/CodeSets.h"
#include "testdata/MedicalCatalog.h"
#include "testdata/Random.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;

SanctionTotals totalsOf(const std::vector<Sanction>& sanctions) {
    SanctionTotals totals;
    SanctionKinds kinds;
    for (const Sanction& sanction : sanctions) {
        auto& sum = totals.byKind[sanction.kind - 1];
        // value_or(0) turns "none" into a number at the first sanction of a kind. Two sanctions of
        // kind 2 with sums 500 and 0 give 500, while a kind that never occurs stays empty.
        sum = sum.value_or(0) + sanction.sumKopecks;
        // Sums the fund addresses to the insurer are counted twice on purpose: in the total of
        // their kind above and in the insurer's own total here.
        if (sanction.source == 3 && sanction.kind == 2) {
            totals.insurerMee = totals.insurerMee.value_or(0) + sanction.sumKopecks;
        }
        if (sanction.source == 3 && sanction.kind == 3) {
            totals.insurerEkmp = totals.insurerEkmp.value_or(0) + sanction.sumKopecks;
        }
        kinds.mek = kinds.mek || sanction.kind == 1;
        kinds.mee = kinds.mee || sanction.kind == 2;
        kinds.ekmp = kinds.ekmp || sanction.kind == 3;
    }
    totals.expertCode = expertiseCode(kinds);
    return totals;
}

namespace {

// Picks evenly among the bases of the kind. The catalog must hold at least one for each kind
// drawn, or there is no index to choose.
int basisOf(int kind, Random& random) {
    std::vector<int> codes;
    for (const catalog::RefusalBasis& basis : catalog::refusalBases()) {
        if (basis.kind == kind) {
            codes.push_back(basis.kod);
        }
    }
    return codes[random.between(0, int(codes.size()) - 1)];
}

QString commentOf(int kind, Random& random) {
    static const std::array<QStringList, 3> comments = {{
        {"Повторное предъявление случая", "Тариф не соответствует утвержденному",
         "Случай вне объемов, распределенных комиссией", "Ошибка в реквизитах полиса"},
        {"Не представлены результаты обследования", "Дневники наблюдения не заполнены",
         "Нет информированного согласия", "Данные истории болезни не совпадают с реестром", ""},
        {"Дефекты лечения на этапе стационара", "Преждевременная выписка",
         "Не выполнены консультации специалистов", "Летальный исход, экспертиза качества", ""},
    }};
    return random.pick(comments[kind - 1]);
}

// Kind 1 is addressed to the institution, by the insurer in 70% of cases and by the fund
// otherwise. Only the other kinds can be of unknown source or go to the insurer.
int sourceOf(int kind, Random& random) {
    if (kind == 1) {
        return random.chance(0.7) ? 1 : 2;
    }
    static const std::array<double, 4> shares = {0.05, 0.45, 0.35, 0.15}; // 0, 1, 2, 3
    return random.weighted(shares);
}

} // namespace

std::vector<Sanction> drawSanctions(qint64 paidKopecks, bool death, Random& random) {
    std::vector<Sanction> drawn;
    qint64 left = std::max<qint64>(0, paidKopecks);
    const auto add = [&](int kind, qint64 wanted, qint64 penalty, int group) {
        // Cutting the sum to what is left keeps the total within the payment. Once a control has
        // withheld everything, later sanctions are still recorded, with a sum of 0. The penalty is
        // not part of this limit.
        const qint64 sum = std::min(wanted, left);
        left -= sum;
        drawn.push_back({kind, sourceOf(kind, random), sum, penalty, basisOf(kind, random), group,
                         commentOf(kind, random)});
    };
    const auto part = [&](int lowPercent, int highPercent) {
        // The percentage is of the full payment, not of the rest, and the division drops
        // fractions: 10% of 12345 is 1234.
        return paidKopecks * random.between(lowPercent, highPercent) / 100;
    };

    // A case found by one check is more often looked at by the next.
    const bool controlled = random.chance(0.03);
    if (controlled) {
        // Control withholds the whole case or a part of it.
        add(1, random.chance(0.6) ? paidKopecks : part(10, 60), 0, 0);
        if (random.chance(0.1)) {
            add(1, part(5, 20), 0, 0);
        }
    }
    const bool examined = random.chance(controlled ? 0.25 : 0.04);
    if (examined) {
        const int rows = random.chance(0.15) ? 2 : 1;
        for (int i = 0; i < rows; ++i) {
            // An expertise recorded through the dialog carries no sum.
            const qint64 sum = random.chance(0.35) ? 0 : part(5, 30);
            // Penalties are drawn in whole roubles, 300 to 3000, and turned into kopecks.
            const qint64 penalty = random.chance(0.2) ? qint64(random.between(300, 3000)) * 100 : 0;
            add(2, sum, penalty, random.between(1, 9));
        }
    }
    // A death that misses the 60% chance still gets the ordinary one below, so an unchecked death
    // ends at 0.6 + 0.4 * 0.02, about 61%. Reason group 10 is given only here.
    if (death && random.chance(0.6)) {
        add(3, random.chance(0.5) ? 0 : part(10, 50), 0, 10);
    } else if (random.chance(examined ? 0.2 : controlled ? 0.1 : 0.02)) {
        add(3, random.chance(0.35) ? 0 : part(10, 50), 0, random.between(1, 9));
    }
    return drawn;
}

} // namespace testdata
