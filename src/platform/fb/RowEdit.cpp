#include "platform/fb/RowEdit.h"

#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <ibase.h>

#include <optional>

namespace platform::fb {

namespace {

const char* const kChangedText =
    "Запись изменена или удалена другим пользователем после того, как была прочитана. "
    "Ваши изменения не записаны; показаны сохранённые данные, внесите изменения заново.";

// The engine names the transaction it waited for ("concurrent transaction
// number is 123"); 0 when it does not.
qint64 concurrentTransaction(const EngineError& error) {
    static const QRegularExpression number(
        QStringLiteral("concurrent transaction number is (\\d+)"));
    for (const ErrorEntry& entry : error.entries()) {
        const auto match = number.match(entry.text);
        if (match.hasMatch()) {
            return match.captured(1).toLongLong();
        }
    }
    return 0;
}

// Who holds the row, as far as the monitoring tables tell this attachment
// (an ordinary user sees only his own attachments there).
struct Holder {
    bool seen = false; // the transaction is still active and visible
    QString name;
};

Holder holderOf(Database& database, qint64 transactionId) {
    if (transactionId == 0) {
        return {};
    }
    try {
        Query query(database,
                    QStringLiteral(
                        "select a.mon$user, a.mon$remote_host, a.mon$remote_address, "
                        "a.mon$remote_process, iif(a.mon$attachment_id = current_connection, 1, 0) "
                        "from mon$transactions t join mon$attachments a on "
                        "a.mon$attachment_id = t.mon$attachment_id where "
                        "t.mon$transaction_id = :id"));
        query.setParam(QStringLiteral("id"), transactionId);
        const auto rows = query.open();
        if (rows.rowCount() == 0) {
            return {};
        }
        if (rows.integer(0, 4) == 1) {
            return {true, QStringLiteral("другое действие этой же программы")};
        }
        QString place = rows.text(0, 1).trimmed();
        if (place.isEmpty()) {
            place = rows.text(0, 2).trimmed();
        }
        const QString program = QFileInfo(rows.text(0, 3).trimmed()).fileName();
        QStringList details;
        if (!place.isEmpty()) {
            details.append(QStringLiteral("компьютер ") + place);
        }
        if (!program.isEmpty()) {
            details.append(QStringLiteral("программа ") + program);
        }
        QString holder = QStringLiteral("пользователь ") + rows.text(0, 0).trimmed();
        if (!details.isEmpty()) {
            holder += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return {true, holder};
    } catch (const EngineError&) {
        return {}; // the message goes out without a name
    }
}

QString lockedText(const QString& holder) {
    return QStringLiteral("Запись сейчас изменяет %1, и эти изменения ещё не сохранены. "
                          "Ваши изменения не записаны; повторите их позже.")
        .arg(holder.isEmpty() ? QStringLiteral("другой пользователь") : holder);
}

} // namespace

bool isLockConflict(const EngineError& error) {
    return error.has(isc_update_conflict) || error.has(isc_deadlock) ||
           error.has(isc_lock_timeout) || error.has(isc_lock_conflict);
}

QString lockHolderText(Database& database, const EngineError& error) {
    const QString name = holderOf(database, concurrentTransaction(error)).name;
    return name.isEmpty() ? QStringLiteral("другой пользователь") : name;
}

namespace {

// The engine reports a lock it waited out as it reports a row that another
// transaction committed while this one waited ("deadlock", "update
// conflicts with concurrent update", "concurrent transaction number is
// N"). The row is still held when its holder is still seen active, or
// when the whole lock timeout went by.
std::optional<EditConflict> editConflictOf(Database& database, const EngineError& error,
                                           bool waitedOut) {
    if (!isLockConflict(error)) {
        return std::nullopt;
    }
    const Holder holder = holderOf(database, concurrentTransaction(error));
    if (holder.seen || waitedOut || error.has(isc_lock_timeout)) {
        return EditConflict(EditConflict::Kind::Locked, lockedText(holder.name));
    }
    // What was read is stale: the other transaction's change is stored now.
    return EditConflict(EditConflict::Kind::Changed, QString::fromUtf8(kChangedText));
}

} // namespace

TransactionOptions editTransactionOptions(int lockTimeoutSeconds) {
    TransactionOptions options;
    options.wait = true;
    options.lockTimeoutSeconds = lockTimeoutSeconds;
    return options;
}

EditConflict::EditConflict(Kind kind, const QString& text)
    : std::runtime_error(text.toStdString()), kind_(kind) {}

void runEdit(Database& database, const std::function<void(Transaction&)>& work,
             int lockTimeoutSeconds) {
    Transaction transaction(database, editTransactionOptions(lockTimeoutSeconds));
    QElapsedTimer clock;
    clock.start();
    try {
        transaction.start();
        work(transaction);
        transaction.commit();
    } catch (const EngineError& error) {
        if (transaction.isActive()) {
            try {
                transaction.rollback(); // release what this edit holds before asking
            } catch (const EngineError&) {
            }
        }
        // The engine counts lock timeouts in whole-second ticks: a wait of
        // n seconds may end a little after n - 1.
        const bool waitedOut = clock.elapsed() >= (lockTimeoutSeconds - 1) * 1000;
        if (auto edit = editConflictOf(database, error, waitedOut)) {
            throw *edit;
        }
        throw;
    }
}

void writeRowEdit(Database& database, const RowEdit& edit, Transaction* transaction) {
    if (edit.values.isEmpty()) {
        return;
    }
    if (transaction == nullptr) {
        runEdit(database, [&](Transaction& own) { writeRowEdit(database, edit, &own); });
        return;
    }
    QStringList sets;
    QStringList conditions;
    int n = 0;
    for (auto it = edit.values.cbegin(); it != edit.values.cend(); ++it, ++n) {
        sets.append(QStringLiteral("%1 = :NEW%2").arg(it.key()).arg(n));
        if (edit.read.contains(it.key())) {
            conditions.append(
                QStringLiteral("%1 is not distinct from :READ%2").arg(it.key()).arg(n));
        }
    }
    n = 0;
    QStringList keys;
    for (auto it = edit.key.cbegin(); it != edit.key.cend(); ++it, ++n) {
        keys.append(QStringLiteral("%1 = :KEY%2").arg(it.key()).arg(n));
    }
    Query update(database, QStringLiteral("update %1 set %2 where %3")
                               .arg(edit.table, sets.join(QStringLiteral(", ")),
                                    (keys + conditions).join(QStringLiteral(" and "))));
    n = 0;
    for (auto it = edit.values.cbegin(); it != edit.values.cend(); ++it, ++n) {
        update.setParam(QStringLiteral("NEW%1").arg(n), it.value());
        if (edit.read.contains(it.key())) {
            update.setParam(QStringLiteral("READ%1").arg(n), edit.read.value(it.key()));
        }
    }
    n = 0;
    for (auto it = edit.key.cbegin(); it != edit.key.cend(); ++it, ++n) {
        update.setParam(QStringLiteral("KEY%1").arg(n), it.value());
    }
    if (update.exec(transaction) == 0) {
        throw EditConflict(EditConflict::Kind::Changed, QString::fromUtf8(kChangedText));
    }
}

} // namespace platform::fb
