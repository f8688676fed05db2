#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// The printed plan of an institution for a payment source ("t36_14.xlt"):
// one block of profiles per type of care with its total, and the total of
// the hospital-replacing care.
namespace refbooks {

// The figures of a profile that its totals sum. Levels in the order the
// print shows them: Р, С, Г, К.
struct PlanFigures {
    double yearMidBed = 0;
    std::array<double, 4> hospitalisations{};
    std::array<double, 4> bedDays{};
    std::array<double, 4> money{};

    void add(const PlanFigures& other);
};

struct PlanPrintLine : PlanFigures {
    int careType = 0;
    QString profile;
    double yearWorkBed = 0;
    double lengthOfStay = 0;
};

struct PlanPrintData {
    QString institution;
    QList<PlanPrintLine> lines; // by type of care, then profile
    // Planned costs of the general plan by type of care; absent without a row.
    QHash<int, std::optional<double>> plannedCosts;
};

// Each plan row takes the money of its own months, so two rows of one
// profile (with and without the reserve flag) are never counted twice.
PlanPrintData loadPlanPrint(platform::fb::Database& db, int lpu, int payMode,
                            const QString& institution);
// Fills the first sheet from row 5 on; returns the last row written.
int writePlanSheet(platform::sheet::Workbook& book, const PlanPrintData& data);
QString careTypeTitle(int careType);

} // namespace refbooks
