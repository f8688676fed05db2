#pragma once

#include "workbooks/kit/MonthPeriod.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace core {
class ReportQueries;
}
namespace platform::os {
class IniFile;
}
namespace platform::fb {
class ResultTable;
}
namespace platform::sheet {
class Workbook;
}

// How the round-the-clock care of a period reached the residents of each
// district: sheets and bed-days per profile, in the district's own hospital
// and elsewhere, with rates per 1000 of the population.
namespace workbooks {

// One district as the settings describe it.
struct DistrictEntry {
    int id = 0;                 // the RAYON row it belongs to
    QString displayName;        // "Березовский район"
    QStringList variants;       // accepted spellings of STACION.RAION, upper case
    int hospital = 0;           // the district's own institution
    bool inAllDistricts = true; // covered by "все районы"
};

// The list from the settings section "Districts" (key k: the display name
// and the accepted spellings separated by ";"; key "All": how many leading
// entries "все районы" covers) with the hospitals of "DistrictHospitals"
// (key k: the institution id; when absent the district's hospital of the
// book of institutions, `hospitals`: RAYON id -> institution, else k).
// Without the section the list
// is made of the RAYON rows (`rayon`: ID, NAME): each district's name
// followed by " район" and spelt as its name in upper case; names that
// begin with "г." are towns, kept as they are and left out of "все районы".
QList<DistrictEntry> DistrictListFrom(const platform::os::IniFile& settings,
                                      const platform::fb::ResultTable& rayon,
                                      const QMap<int, int>& hospitals = {});
// The district hospitals the book of institutions names: per district (LPU.
// RAYON) its first central district hospital (group 1).
QMap<int, int> DistrictHospitals(core::ReportQueries& zr);

// The column (3..32) of a sheet profile; 0 for a profile counted in the
// total only.
int ProfileColumn(int profile);

// Sheets and bed-days of one query per profile; the bed-days of a case
// count once however many of its sheets are counted.
struct ProfileFigures {
    QMap<int, qint64> sheets;
    QMap<int, qint64> bedDays;
    qint64 totalSheets = 0;
    qint64 totalBedDays = 0;
};

// The rate per 1000 population (`population` in thousands); nothing when
// the population is not known.
std::optional<double> RatePer1000(qint64 count, double population);

struct DistrictPlanOptions : MonthPeriod {
    int payMode = 1;
    bool allDistricts = false;
    int rayonId = 0; // the chosen district when not all
    QString excelPath;
};

// The districts a run covers: every "все районы" entry, or the one of the
// chosen RAYON row (none when it has no entry).
QList<DistrictEntry> DistrictsOfRun(const QList<DistrictEntry>& list,
                                    const DistrictPlanOptions& options);

// Fills the workbook of "t27.xlt" for the districts. Errors of the
// database go to the caller.
void FillDistrictPlan(core::ReportQueries& zr, platform::sheet::Workbook& book,
                      const QList<DistrictEntry>& districts, const DistrictPlanOptions& options);

} // namespace workbooks
