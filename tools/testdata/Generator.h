#pragma once

#include "testdata/Options.h"

#include <QString>

#include <functional>
#include <map>
#include <stdexcept>

namespace platform::fb {
class Database;
}

namespace testdata {

// A database that already holds data of its own: the generator refuses it
// rather than mix its data in.
class AlreadyFilled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GenerationReport {
    std::map<QString, qint64> rowsByTable;
    int registers = 0;
    int cases = 0;
    double seconds = 0; // writing and committing both databases

    qint64 totalRows() const;
    double rowsPerSecond() const;
};

// Fills an empty year database and an empty acts database with one
// working year of synthetic, deterministic data: reference books, tariffs,
// registers with their cases and sheets, plans, and the sanctions of the
// cases in the acts database, consistent with the sums of the cases. Each
// database is written in one transaction: a failure leaves both as they
// were.
class Generator {
public:
    explicit Generator(Options options);

    // Throws AlreadyFilled when the year database holds registers or
    // reference books the generator writes, or the acts database holds
    // sanctions.
    static void checkEmpty(platform::fb::Database& year, platform::fb::Database& acts);

    // Throws AlreadyFilled (see checkEmpty) or the database's EngineError.
    // progress receives a line of text now and then.
    GenerationReport run(platform::fb::Database& year, platform::fb::Database& acts,
                         const std::function<void(const QString&)>& progress = {}) const;

private:
    Options options_;
};

} // namespace testdata
