#pragma once

#include "platform/fb/RowEdit.h"
#include "register/sanctions/SanktRules.h"

#include <functional>
#include <optional>
#include <stdexcept>

// Changes of a case's sanctions. A sanction lives in the acts database and
// the case's sum of its kind in STACION mirrors it; the two databases share
// no transaction, so two users of one case take turns on the case's STACION
// row, locked before anything is read and held until the sums are
// committed (docs/sanctions.md).
namespace reg {

// Where a change of a case's sanctions stands; tests stop a user there.
enum class SanctionStep {
    Locked,      // the case's row is held; nothing read yet
    CapComputed, // the acts rows are read, nothing written
    ActsWritten, // the acts database has the change, the case's sums not yet
    MainWritten, // the case's sums are written, not yet committed
};

struct SanctionWriteOptions {
    // How long a change waits for another user's hold on the case.
    int lockTimeoutSeconds = platform::fb::kEditLockTimeoutSeconds;
    // Called at each step; empty in the program.
    std::function<void(SanctionStep)> at;
};

// Another user holds the case longer than a change may wait.
class CaseLocked : public std::runtime_error {
public:
    explicit CaseLocked(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Records the sanction for the case: under the case's lock the cap is
// computed from the acts rows, the acts row written and the case's sums set
// from the acts database. When the year database refuses, the acts row is
// removed again while the lock is still held, and the message says so. With
// checkExisting a case that already has an ЭКМП for the register date and
// care condition is skipped.
AddOutcome addSanctionToCase(platform::fb::Database& main, core::acts::ActsDatabase* acts,
                             const SanctionCase& c, NewSanction sanction, bool checkExisting,
                             const SanctionWriteOptions& options = {});

struct DeleteOutcome {
    enum class Status { Deleted, InAct, NotAccepted, Gone, Failed };
    Status status = Status::Failed;
    bool moveRefused = false; // the sum could not go to the other sanction
    QString message;          // why it failed, for the user
};

// Deletes the case's sanction `code` when it is free and, with moveTo, adds
// its sum to that other sanction of the case; then sets the case's sums from
// the acts database, all under the case's lock. When the year database
// refuses, the deleted row is recorded again (under a new key) and the moved
// sum taken back.
DeleteOutcome deleteSanctionOfCase(platform::fb::Database& main, core::acts::ActsDatabase& acts,
                                   const SanctionCase& c, int code, std::optional<int> moveTo,
                                   const SanctionWriteOptions& options = {});

// Closing the sanctions list: the sum column of every kind the list did not
// hold is set from the acts database under the case's lock (empty unless
// another user added a sanction of that kind meanwhile). Throws CaseLocked,
// or the database's error.
void settleUnlistedKinds(platform::fb::Database& main, core::acts::ActsDatabase& acts,
                         const SanctionCase& c, core::SanctionKinds listed,
                         const SanctionWriteOptions& options = {});

} // namespace reg
