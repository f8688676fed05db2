#pragma once

#include "core/acts/SqlActsDatabase.h"
#include "platform/fb/Database.h"

#include <memory>

namespace core::acts {

class FirebirdSession;

// The acts database kept in Firebird (db/acts/firebird), embedded or on a
// server; the questionnaire table lives in the same database.
class FirebirdActsDatabase final : public SqlActsDatabase {
public:
    explicit FirebirdActsDatabase(fb::ConnectParams params);
    ~FirebirdActsDatabase() override;

    Backend backend() const override { return Backend::Firebird; }
    QString description() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
    bool hasQuestionnaire() const override { return true; }

protected:
    ActsSession& session() override;
    void withQuestionnaire(const std::function<void(ActsSession&)>& work) override;

private:
    fb::ConnectParams params_;
    fb::Database database_;
    std::unique_ptr<FirebirdSession> session_;
};

} // namespace core::acts
