#pragma once

#include "analysis/grid/CommonPass.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The indicators of the expertise tables: 21 runs over the sheets of one
// institution's accepted registers, each counting the sheets by one
// coded field (or under one condition) into the rows of the 51-row
// indicator block that OutHeader5 heads.
namespace analysis {

struct IndicatorRun {
    int base;              // a grouped value v lands on indicator row base + v + 1
    const char* select;    // the selected value (tmpPLS) and, for run 0, the bed-days
    bool mes;              // joins the standard valid on the period's last day
    const char* condition; // extra condition on the sheets
    const char* groupBy;   // the coded field, or nullptr
    int lowest;            // the values the field may hold
    int highest;
    const char* problem; // memo line for another value
};

inline constexpr int kIndicatorRunCount = 21;
// Row 18 takes the intensive-care bed-days of run 12.
inline constexpr int kIntensiveRun = 12;
inline constexpr int kIndicatorRows = 51;

// One result row of a run: the profile (by profile only), the grouped value
// and what lands on the row.
struct IndicatorHit {
    int profile = 0;
    QString profileName;
    std::optional<int> value; // empty: the field was empty
    qint64 count = 0;         // KD: sheets
    qint64 sum = 0;           // SUMKD (run 0) or INTENSIV (run 12)
};

// The 21 runs for one kind of table, read for every institution of the
// period at once: one grouped query for the runs on the sheets alone, one
// for the runs against the standard, and for codes out of their range one
// more per coded field (they are rare, and each memo line names its
// value). Per-institution queries would read the period 21 times over for
// every institution. `byProfile` groups by profile and counts ordinary
// sheets only.
class IndicatorQueries {
public:
    IndicatorQueries(platform::fb::Database& db, const PassOptions& options, bool byProfile);
    ~IndicatorQueries();
    // Reads the period for the given institutions; `every`: they are all
    // there are, so no institution condition is needed.
    void read(const std::vector<int>& lpus, bool every);
    // The hits of `run` for one institution, as a query of that run alone
    // over the institution's sheets gives them (rows of a zero count left
    // out); empty for an institution that was not read.
    std::vector<IndicatorHit> fetch(int run, int lpu) const;
    // The indicator row of a hit, or nothing when its value is not one the
    // field may hold (then `problem` gets the memo line).
    static std::optional<int> rowOf(int run, const IndicatorHit& hit, QString& problem);

private:
    QString tableSql(const QString& columns, const QString& joins, const QString& where,
                     const QString& lpuCondition) const;
    // The columns per institution (and profile, with its name) over every
    // sheet of the period.
    QString groupedSql(const QStringList& columns, const QString& joins,
                       const QString& lpuCondition) const;
    platform::fb::ResultTable open(const QString& sql) const;
    IndicatorHit& hitFor(int run, const platform::fb::ResultTable& table, int row);

    platform::fb::Database& db_;
    const PassOptions& options_;
    bool byProfile_;
    // (institution, run) -> hits in the order the run's own query gives.
    std::map<std::pair<int, int>, std::vector<IndicatorHit>> hits_;
};

// ", стационар круглосуточный": the caption of the care kind as the titles
// of the expertise tables carry it.
QString CareCaptionPart(const PassOptions& options);

} // namespace analysis
