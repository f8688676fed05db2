#pragma once

#include "platform/fb/Transaction.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace platform::fb {

class Database;
class EngineError;

// How long a user's edit waits for a row that another transaction holds:
// long enough for a save in progress elsewhere, short enough that a window
// does not hang behind somebody's open edit.
inline constexpr int kEditLockTimeoutSeconds = 5;

// Read committed, waiting for locks at most `lockTimeoutSeconds`.
TransactionOptions editTransactionOptions(int lockTimeoutSeconds = kEditLockTimeoutSeconds);

// Whether the engine refused because another transaction holds a row: a
// lock waited out, or a row that changed while this one waited.
bool isLockConflict(const EngineError& error);
// Who holds the row the engine waited for, as the user knows him
// ("пользователь IVANOV (компьютер buh-3, программа trellant)"); "другой
// пользователь" when the monitoring tables do not tell.
QString lockHolderText(Database& database, const EngineError& error);

// A user's change of one stored row: the new values of the edited columns
// and what those columns held when the row was read. Column names come from
// the program (or the engine's own description of a table), never from
// what the user typed.
struct RowEdit {
    QString table;
    QVariantMap key;    // column -> value that finds the row
    QVariantMap values; // column -> new value
    QVariantMap read;   // column -> value when read; a column missing here is not checked
};

// Why an edit was not written; text() says so to the user in Russian.
class EditConflict : public std::runtime_error {
public:
    enum class Kind {
        Changed, // the row was changed or deleted since it was read
        Locked,  // another transaction holds the row
    };
    EditConflict(Kind kind, const QString& text);
    Kind kind() const { return kind_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
};

// "update T set A = :NEW0 where K = :KEY0 and A is not distinct from :READ0"
// in `transaction`, or in one of its own with the edit lock timeout. Throws
// EditConflict when no row matched (the row changed or went since it was
// read: nothing is written) or when the row stays locked; other failures
// as EngineError.
void writeRowEdit(Database& database, const RowEdit& edit, Transaction* transaction = nullptr);

// Runs `work` in one transaction with the edit lock timeout and commits it;
// a lock conflict inside becomes EditConflict (Locked, naming who holds the
// row when the engine's monitoring tables tell; Changed when the holder
// committed while this edit waited), and nothing is kept.
void runEdit(Database& database, const std::function<void(Transaction&)>& work,
             int lockTimeoutSeconds = kEditLockTimeoutSeconds);

} // namespace platform::fb
