/*
 * Runs the acts statements on Firebird through a session that caches prepared queries and decides
 * which transaction each call belongs to. A lone select or execute gets its own transaction and
 * commits it, while calls made inside inTransaction share one that commits when the outermost work
 * returns. The session exists only between open() and close(), and refers to the database object
 * it was made on. Engine errors from running statements, from committing and from attaching leave
 * as ActsError, so callers need not know the engine's own type.
 */
#include "core/acts/FirebirdActsDatabase.h"

#include "platform/acts/ActsError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <unordered_map>

namespace core::acts {

namespace {

// Another workstation building an act holds its rows only briefly; a
// longer wait means something is stuck, and the user should hear of it.
fb::TransactionOptions writeOptions() {
    fb::TransactionOptions options;
    options.lockTimeoutSeconds = 10;
    return options;
}

ActsError statementError(const fb::EngineError& error) {
    return ActsError(ActsError::Kind::Statement, fb::engineErrorText(error));
}

} // namespace

class FirebirdSession final : public ActsSession {
public:
    explicit FirebirdSession(fb::Database& database) : database_(database) {}

    fb::ResultTable select(const QString& sql, const Params& params) override {
        return run(
            [&](fb::Transaction& transaction) { return query(sql, params).open(&transaction); });
    }

    qint64 execute(const QString& sql, const Params& params) override {
        return run(
            [&](fb::Transaction& transaction) { return query(sql, params).exec(&transaction); });
    }

    void inTransaction(const std::function<void()>& work) override {
        // A nested call joins the transaction already running: it neither commits nor catches, so
        // the outermost call decides the fate of all the work.
        if (current_) {
            work();
            return;
        }
        fb::Transaction transaction(database_, writeOptions());
        current_ = &transaction;
        try {
            work();
            current_ = nullptr;
            transaction.commit();
        } catch (const fb::EngineError& error) {
            // Errors of statements run through this session have already become ActsError in run()
            // and take the branch below; this one serves mainly a failing commit.
            current_ = nullptr;
            throw statementError(error);
        } catch (...) {
            current_ = nullptr;
            throw; // the transaction rolls back as it goes
        }
    }

private:
    // Kept per text, so that a statement run row by row is prepared once.
    fb::Query& query(const QString& sql, const Params& params) {
        // The slot stays empty if preparing the query throws, so the next call with the same text
        // tries again.
        std::unique_ptr<fb::Query>& slot = queries_[sql];
        if (!slot) {
            slot = std::make_unique<fb::Query>(database_, sql);
        }
        // The cached query still holds the values of its previous run; clearing them keeps a
        // parameter left out this time from reusing an old value.
        slot->clearParams();
        for (const auto& [name, value] : params) {
            slot->setParam(name, value);
        }
        return *slot;
    }

    template <typename Fn> auto run(Fn body) -> decltype(body(std::declval<fb::Transaction&>())) {
        try {
            if (current_) {
                return body(*current_);
            }
            // Outside inTransaction each statement stands alone. Selects are committed too,
            // because some of them change data, such as the one behind addSanction.
            fb::Transaction transaction(database_, writeOptions());
            auto result = body(transaction);
            transaction.commit();
            return result;
        } catch (const fb::EngineError& error) {
            throw statementError(error);
        }
    }

    fb::Database& database_;
    fb::Transaction* current_ = nullptr;
    std::unordered_map<QString, std::unique_ptr<fb::Query>> queries_;
};

FirebirdActsDatabase::FirebirdActsDatabase(fb::ConnectParams params)
    : SqlActsDatabase(firebirdStatements()), params_(std::move(params)) {}

FirebirdActsDatabase::~FirebirdActsDatabase() = default;

QString FirebirdActsDatabase::description() const {
    return QStringLiteral("\"%1\"").arg(params_.path);
}

void FirebirdActsDatabase::open() {
    close();
    if (params_.path.isEmpty()) {
        throw ActsError(ActsError::Kind::Configuration,
                        QStringLiteral("В настройке базы актов не указана база данных"));
    }
    try {
        database_.attach(params_);
    } catch (const fb::EngineError& error) {
        throw ActsError(ActsError::Kind::Connection,
                        QStringLiteral("Нет подключения к базе актов %1: %2")
                            .arg(description(), fb::engineErrorText(error)));
    }
    session_ = std::make_unique<FirebirdSession>(database_);
}

void FirebirdActsDatabase::close() {
    // The session's cached queries were made on this database, so they go before it is detached.
    session_.reset();
    try {
        database_.detach();
    } catch (const fb::EngineError&) {
        // A lost attachment is closed as far as we are concerned.
    }
}

bool FirebirdActsDatabase::isOpen() const {
    return session_ && database_.isAttached();
}

ActsSession& FirebirdActsDatabase::session() {
    if (!isOpen()) {
        throwNotOpen();
    }
    return *session_;
}

void FirebirdActsDatabase::withQuestionnaire(const std::function<void(ActsSession&)>& work) {
    work(session());
}

} // namespace core::acts
