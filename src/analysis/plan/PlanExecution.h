#pragma once

#include "analysis/grid/CommonPass.h"

#include <QString>

#include <functional>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// Plan against paid care by bed profile and care level (Р, С, Г, К) for the
// chosen institutions, the ticked groups and all chosen institutions
// together: beds, bed-days, hospitalisations and money, written straight into
// a workbook whose rows 2 and 3 carry the column heads.
namespace analysis {

// The payment boxes as this calculation reads them.
struct PlanPayments {
    bool oms = false;    // "ОМС (кроме НСЗ)"
    bool budget = false; // "Бюджет"
    bool vmp = false;    // "ВМП (кроме НСЗ)"
    bool rehab = false;  // "Реабилитация"
    bool nszOms = false; // "НСЗ (ОМС)"
    bool nszVmp = false; // "НСЗ (ВМП)"

    bool any() const { return oms || budget || vmp || rehab || nszOms || nszVmp; }
    int oplat1() const { return oms || nszOms ? 1 : 0; }
    int oplat2() const { return vmp || nszVmp ? 6 : (budget ? 2 : 0); }
    int oplat3() const { return rehab ? 7 : 0; }
    // 0 only outside the reserve fund, 1 only inside it, 2 both.
    static int reserveSwitch(bool reserve, bool ordinary) {
        return !reserve ? 0 : (ordinary ? 2 : 1);
    }
    int dfOms() const { return reserveSwitch(nszOms, oms); }
    int dfVmp() const { return reserveSwitch(nszVmp, vmp); }
    // " (НСЗ(ОМС)+СМП+)" with its last character made ")"; " )" with none.
    QString text() const;
};

struct PlanExecutionOptions {
    PassOptions pass;
    PlanPayments payments;
    // 0 care given, 1 claimed net of the МЭК findings.
    int selection = 0;
    bool withMee = false;
    bool withEkmp = false;
};

// The template of the year (ЭКОН1) or of the database version (ЭКОН 11).
QString PlanTemplateForYear(int workYear);
QString PlanTemplateForVersion(const QString& dbVersion);

extern const char* const OprGrps;
extern const char* const IspPlan;
extern const char* const IspFakt;

// Writes the whole analysis into the active sheet of `book`. careKind 1..4
// one kind of care, 5 every kind but round-the-clock. Returns false, having
// written nothing below the title, when no institution is chosen.
bool CalcPlanExecution(platform::fb::Database& db, const PlanExecutionOptions& options,
                       int careKind, platform::sheet::Workbook& book,
                       const std::function<void(const QString&)>& memo);

} // namespace analysis
