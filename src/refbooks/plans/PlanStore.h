#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace platform::fb {
class Database;
}

// What the plan pages write: a plan row with its stamp, the recomputation
// of a row from its months, a month, a month's adults/children split, the
// general plan row and a bed-plan period. Every value reaches the engine as
// a bound parameter.
namespace refbooks {

// The row a plan is saved for: the current institution, type of care,
// payment source, working year and reserve flag.
struct PlanStamp {
    int lpu = 0;
    int careType = 0;
    int payMode = 0;
    int workYear = 0;
    int reserve = 0;
};

// A plan row without a profile; the row stays being edited.
class PlanRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
extern const char* const kPlanNeedsProfile;

// The columns of a plan row the grids edit.
const QStringList& planEditableColumns();
const QStringList& monthEditableColumns();

// The writes below wait for a row another user holds only a few seconds,
// and an update of a stored row checks that each edited column still holds
// what was read (`read`: the row as fetched): both refusals come as
// platform::fb::EditConflict with nothing written.

// Inserts (no id) or updates the plan row with the edited columns and the
// stamp, then lets the months follow the year (UPD_MONTH). Returns the key.
int savePlanRow(platform::fb::Database& db, std::optional<int> id, const QVariantMap& values,
                const PlanStamp& stamp, const QVariantMap& read = {});

// Leaving the months: the twelve annual figures of the plan row become the
// sums of its months (zeros without months) and the average costs follow;
// level Р's average is kept unrounded, the others to the kopeck.
void recomputePlanFromMonths(platform::fb::Database& db, int planId);

void saveMonth(platform::fb::Database& db, int monthId, const QVariantMap& values,
               const QVariantMap& read = {});
// An invalid `read` writes the comment unchecked.
void saveMonthComment(platform::fb::Database& db, int monthId, const QString& comment,
                      const QVariant& read = {});

bool monthHasSplit(platform::fb::Database& db, int monthId);
// The ids, as text and sorted, of the plan row's months that have a split.
QStringList splitMonths(platform::fb::Database& db, int planId);

struct MonthSplit {
    std::optional<int> id; // none: not stored yet
    int vRY = 0, dRY = 0, vGY = 0, dGY = 0, vKY = 0, dKY = 0, vSY = 0, dSY = 0;
};
// The first split row of a month; an empty one when it has none.
MonthSplit loadSplit(platform::fb::Database& db, int monthId);
// Stores the split (its pairs clamped to the month's values), applies it to
// the plan row's other months when asked (FILL_DIV) and rebuilds the plan
// row from its months (UPDATE_SUM_MONTH), all or nothing.
// `read` is the split as the dialog found it.
void saveSplit(platform::fb::Database& db, int monthId, const MonthSplit& split, bool toAllMonths,
               const MonthSplit& read = {});
// Deletes the month's split rows and rebuilds the plan row.
void deleteSplit(platform::fb::Database& db, int monthId);

// The general plan row: inserted for the institution and type of care when
// it has no id yet.
int savePistac(platform::fb::Database& db, std::optional<int> id, const QVariantMap& values,
               int lpu, int careType, const QVariantMap& read = {});
// "Итого по статьям": STFIN1 to STFIN5.
double pistacTotal(const QVariantMap& row);

// The latest start of the profile's bed periods; invalid when there is none.
QDate latestBedStart(platform::fb::Database& db, int lpu, int careType, int profile);
struct BedPeriod {
    std::optional<int> id;
    int beds = 0;
    int childBeds = 0;
    QDateTime start;
};
// Stores a new period of the profile: the open periods of the profile that
// started at `latestStart` end the day before it. A stored period (with an
// id) is written as typed and closes none; its start may not pass its end.
// Returns the refusal when the period is not stored (empty when it is).
// `read`: a stored period's edited columns as fetched.
QString saveBedPeriod(platform::fb::Database& db, int lpu, int careType, int profile,
                      const QDate& latestStart, const BedPeriod& period, const QDateTime& now,
                      const QVariantMap& read = {});

} // namespace refbooks
