#pragma once

#include "platform/fb/Database.h"
#include "support/TempDir.h"

namespace testsupport {

// Private copies of the year and acts databases that the build filled with
// the synthetic-data generator at test scale (db_testdata: tools/gen
// --scale test, default seed), attached embedded as SYSDBA. A few hundred
// cases of the working year 2025 in registers of every kind, with their
// sheets, books, plans and the sanctions of the acts database.
class TestDataDatabases {
public:
    static constexpr int kYear = 2025;

    TestDataDatabases();

    platform::fb::Database& year() { return year_; }
    platform::fb::Database& acts() { return acts_; }
    QString yearPath() const { return yearPath_; }
    QString actsPath() const { return actsPath_; }
    const TempDir& dir() const { return dir_; }

    static QString yearTemplatePath();
    static QString actsTemplatePath();
    // False when the build has not made them (the db_testdata target).
    static bool available();

private:
    TempDir dir_;
    QString yearPath_;
    QString actsPath_;
    platform::fb::Database year_;
    platform::fb::Database acts_;
};

} // namespace testsupport
