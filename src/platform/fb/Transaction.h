#pragma once

#include <QtGlobal>

namespace Firebird {
class ITransaction;
}

namespace platform::fb {

class Database;

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot };
    Isolation isolation = Isolation::ReadCommitted;
    bool recordVersion = true;  // read committed: see the last committed version
    bool wait = true;           // false: a lock conflict fails at once
    int lockTimeoutSeconds = 0; // with wait: 0 waits without limit
    bool readOnly = false;
};

// A transaction on one attachment. Started on demand by the first statement
// that runs in it; rolled back when destroyed while still active.
class Transaction {
public:
    explicit Transaction(Database& database, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    bool isActive() const { return transaction_ != nullptr; }

    Database& database() const { return database_; }
    const TransactionOptions& options() const { return options_; }
    // Starts the transaction when needed.
    Firebird::ITransaction* handle();

private:
    Database& database_;
    TransactionOptions options_;
    Firebird::ITransaction* transaction_ = nullptr;
    quint64 generation_ = 0;
};

} // namespace platform::fb
