#pragma once

#include "refbooks/kit/LoadError.h"

#include <QDate>
#include <QString>

namespace platform::fb {
class Database;
}

namespace refbooks {

// What the stored one-channel costs say about a new period starting on
// `start` (end invalid: open).
enum class OneChannelVerdict {
    Load,         // nothing stored reaches the start: load straight away
    Forbidden,    // stored rows reach the start but none would be cut
    CloseAndLoad, // rows would be cut: ask, end them the day before, load
};
OneChannelVerdict judgeOneChannelLoad(platform::fb::Database& database, const QDate& start,
                                      const QDate& end);

// Reads "onech_cost.dbf" and stores its rows for the period in one
// transaction; with `closeBefore` the rows of the same institutions and
// kinds of care valid on the day before the start end on that day first.
// Throws LoadError. Returns the number of rows stored.
int loadOneChannel(platform::fb::Database& database, const QString& file, const QDate& start,
                   const QDate& end, bool closeBefore, const LoadProgress& progress = {});

} // namespace refbooks
