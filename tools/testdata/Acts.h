#pragma once

#include <QString>

#include <map>
#include <tuple>

namespace platform::fb {
class Database;
class Transaction;
} // namespace platform::fb

namespace testdata {

// Acts of expertise: one per institution, month and kind of sanction, made
// on demand for the sanctions that go into an act.
class ActRegistry {
public:
    int actFor(int institutionId, int month, int kind);
    int count() const { return int(acts_.size()); }
    // The ACTS rows of the acts database.
    void write(platform::fb::Database& acts, platform::fb::Transaction& transaction, int year,
               std::map<QString, qint64>& rowsByTable) const;

private:
    std::map<std::tuple<int, int, int>, int> acts_;
};

} // namespace testdata
