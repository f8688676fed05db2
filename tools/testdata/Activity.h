#pragma once

#include <QString>

#include <map>
#include <tuple>

namespace platform::fb {
class Database;
class Transaction;
} // namespace platform::fb

namespace testdata {

class Books;
class Random;

// What the accepted registers of the year hold, summed up for the books
// written after them: the plans (set near what was done) and the average
// lengths of stay per diagnosis.
class Activity {
public:
    struct PlanKey {
        int institution; // index into Books::institutions()
        int careKind;
        int source;
        int payment;     // PROFIL.TIP_PROF
        int reserveFund; // NSZ
        auto operator<=>(const PlanKey&) const = default;
    };
    struct Done {
        qint64 bedDays = 0;
        qint64 childBedDays = 0;
        int cases = 0;
        qint64 kopecks = 0;
        std::map<int, qint64> bedDaysByMonth;
    };

    // One register line (a sheet whose source is the register's).
    void addLine(const PlanKey& key, int month, int bedDays, bool child, qint64 kopecks,
                 bool newCase);

    const std::map<PlanKey, Done>& plans() const { return plans_; }

    // PLANINDEX, PLAN2MONTH, PLAN_DIV, PISTAC, and PLAN_KOEK.
    void write(const Books& books, Random& random, platform::fb::Database& year,
               platform::fb::Transaction& transaction,
               std::map<QString, qint64>& rowsByTable) const;

private:
    std::map<PlanKey, Done> plans_;
};

} // namespace testdata
