/*
 * Hands out one act id per institution, month and kind of sanction, and later writes the acts so
 * numbered as rows.
 */
#include "testdata/Acts.h"

#include "testdata/TableWriter.h"

#include <array>

namespace testdata {

int ActRegistry::actFor(int institutionId, int month, int kind) {
    const auto key = std::make_tuple(institutionId, month, kind);
    const auto found = acts_.find(key);
    if (found != acts_.end()) {
        return found->second;
    }
    // Nothing is removed from the map, so size plus one gives ids 1, 2, 3 and so on in order of
    // first request.
    const int id = int(acts_.size()) + 1;
    acts_.emplace(key, id);
    return id;
}

void ActRegistry::write(platform::fb::Database& acts, platform::fb::Transaction& transaction,
                        int year, std::map<QString, qint64>& rowsByTable) const {
    static const std::array<QString, 3> kinds = {QStringLiteral("МЭК"), QStringLiteral("МЭЭ"),
                                                 QStringLiteral("ЭКМП")};
    TableWriter writer(acts, transaction, "ACTS", {"ID", "ACTNUMBER"});
    for (const auto& [key, id] : acts_) {
        const auto& [institution, month, kind] = key;
        writer.set("ID", id);
        // Kind runs from 1 to 3, and month and year take two digits: kind 1, institution 7, March
        // 2024 give МЭК-7-03/24.
        writer.set("ACTNUMBER", QStringLiteral("%1-%2-%3/%4")
                                    .arg(kinds[kind - 1])
                                    .arg(institution)
                                    .arg(month, 2, 10, QChar(u'0'))
                                    .arg(year % 100, 2, 10, QChar(u'0')));
        writer.stage();
    }
    writer.flush();
    rowsByTable[writer.table()] += writer.rowsWritten();
}

} // namespace testdata
