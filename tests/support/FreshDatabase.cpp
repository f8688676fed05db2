/*
 * Creates a new database file in a scratch folder for each object and runs scripts through its
 * first attachment, which stays open beside those that attachAgain() adds.
 */
#include "support/FreshDatabase.h"

#include "support/RunScript.h"

namespace testsupport {

FreshDatabase::FreshDatabase() : path_(dir_.file(QStringLiteral("test.fdb"))) {
    platform::fb::ConnectParams params;
    params.path = path_;
    db_.create(params);
}

std::unique_ptr<platform::fb::Database> FreshDatabase::attachAgain() const {
    auto other = std::make_unique<platform::fb::Database>();
    platform::fb::ConnectParams params;
    params.path = path_;
    other->attach(params);
    return other;
}

void FreshDatabase::run(const QString& script) {
    runScript(db_, script);
}

} // namespace testsupport
