// The structure and volumes of inpatient care by profile (ОМС2) and by
// institution (ОМС6): the same sheets cut two ways.
#include "checks/BookChecks.h"

#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"
#include "analysis/oms/OmsStructure.h"

#include <array>

namespace checks {

namespace {

// Beds, treated patients and bed-days: the columns every block adds.
constexpr std::array<int, 3> kVolumeColumns{3, 4, 5};
const char* const kVolumeNames[3] = {"beds", "treated", "bed-days"};
constexpr int kFirstDataRow = 3;

// Each block's "ВСЕГО" adds the block's rows; returns the sums of the
// "ВСЕГО" rows.
std::array<double, 3> checkBlocks(Findings& out, const Table& t) {
    RowTotals layout;
    layout.captionColumn = 2;
    layout.firstRow = kFirstDataRow;
    layout.columns.assign(kVolumeColumns.begin(), kVolumeColumns.end());
    layout.total = QRegularExpression(QStringLiteral("^ВСЕГО$"));
    const Findings found = CheckRowTotals(t, layout);
    out.insert(out.end(), found.begin(), found.end());
    std::array<double, 3> sums{};
    for (int row = kFirstDataRow; row <= t.rowCount(); ++row) {
        if (t.text(row, 2) == QStringLiteral("ВСЕГО")) {
            for (std::size_t i = 0; i < kVolumeColumns.size(); ++i) {
                sums[i] += t.value(row, kVolumeColumns[i]);
            }
        }
    }
    return sums;
}

} // namespace

Findings CheckStructureAnalyses(platform::fb::Database& db, int workYear) {
    Findings out;
    analysis::PassOptions options;
    options.workYear = workYear;
    options.payments = {1};
    options.origin = analysis::Origin::Local;
    options.groups.wholeRegion = true;

    analysis::TextGrid byProfile(8, 2, 2, 1);
    analysis::PassOutput profileOut{byProfile, {}, nullptr, {}, {}};
    analysis::CalcTS8(db, options, profileOut);
    const Table oms2 = Table::fromGrid(QStringLiteral("ОМС2"), QStringLiteral("SGOMS2"), byProfile);

    analysis::TextGrid byInstitution(10, 2, 2, 1);
    analysis::PassOutput institutionOut{byInstitution, {}, nullptr, {}, {}};
    analysis::CalcTS15(db, options, institutionOut);
    const Table oms6 =
        Table::fromGrid(QStringLiteral("ОМС6"), QStringLiteral("SGOMS6"), byInstitution);

    const std::array<double, 3> profiles = checkBlocks(out, oms2);
    const std::array<double, 3> institutions = checkBlocks(out, oms6);
    // Every sheet stands once under its profile and once under its
    // institution.
    for (std::size_t i = 0; i < kVolumeColumns.size(); ++i) {
        ExpectSum(out, oms6, 0,
                  QStringLiteral("%1 of every ВСЕГО against ОМС2's").arg(kVolumeNames[i]),
                  profiles[i], institutions[i]);
    }
    return out;
}

} // namespace checks
