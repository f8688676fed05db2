#pragma once

#include "platform/fb/Database.h"
#include "support/TempDir.h"

namespace testsupport {

// A private copy of a database the build made from the scripts in db/,
// attached embedded as SYSDBA.
class TemplateDatabase {
public:
    enum class Kind { Year, Acts };
    explicit TemplateDatabase(Kind kind = Kind::Year);

    platform::fb::Database& db() { return db_; }
    QString path() const { return path_; }
    const TempDir& dir() const { return dir_; }
    static QString templatePath(Kind kind);
    // Runs a ";"-separated script ("set term" understood), committing each statement.
    void run(const QString& script);

private:
    TempDir dir_;
    QString path_;
    platform::fb::Database db_;
};

// The empty year database of the current schema.
class YearDatabase : public TemplateDatabase {
public:
    YearDatabase() : TemplateDatabase(Kind::Year) {}
};

// The empty acts database.
class ActsDatabase : public TemplateDatabase {
public:
    ActsDatabase() : TemplateDatabase(Kind::Acts) {}
};

} // namespace testsupport
