#include "support/FreshDatabase.h"

#include "platform/fb/Query.h"
#include "platform/fb/SqlText.h"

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
    // Each statement commits on its own, so that tables made by one are
    // usable by the next, as in isql.
    for (const QString& statement : platform::fb::sqltext::splitScript(script)) {
        platform::fb::Query query(db_, statement);
        query.setRawText(true);
        query.exec();
    }
}

} // namespace testsupport
