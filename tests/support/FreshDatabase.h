#pragma once

#include "platform/fb/Database.h"
#include "support/TempDir.h"

namespace testsupport {

// An empty dialect-1 WIN1251 database in a scratch folder, attached embedded.
class FreshDatabase {
public:
    FreshDatabase();
    platform::fb::Database& db() { return db_; }
    QString path() const { return path_; }
    const TempDir& dir() const { return dir_; }
    // Another attachment to the same file (sees only committed work).
    std::unique_ptr<platform::fb::Database> attachAgain() const;
    // Runs a ";"-separated script ("set term" understood), committing each statement.
    void run(const QString& script);

private:
    TempDir dir_;
    QString path_;
    platform::fb::Database db_;
};

} // namespace testsupport
