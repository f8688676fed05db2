/*
 * Adds, deletes and re-totals a case's sanctions across two databases that share no transaction.
 * Adding and deleting follow one path: CaseHold locks the case's STACION row, the acts rows are
 * read under that lock, the acts database is changed, and settle copies its sums into STACION and
 * commits. If the last stage throws, the acts change is undone by hand, and the lock is taken
 * again first if it was lost. settleUnlistedKinds uses only the lock and settle. The order
 * matters: a sum read before the lock could miss another user's change.
 */
#include "register/sanctions/SanctionWrites.h"

#include "core/acts/ActsDatabase.h"
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/Transaction.h"
#include "register/sanctions/SanktSql.h"

#include <QElapsedTimer>

#include <ibase.h>

#include <memory>

namespace reg {

using platform::fb::EngineError;
using platform::fb::Query;
using platform::fb::ResultTable;
using platform::fb::Transaction;

namespace {

constexpr int kKinds[] = {1, 2, 3};

// An absent sum becomes a typed null, so the column is emptied and not set to 0.
QVariant nullableMoney(std::optional<double> value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// Any code other than 1 and 2 reads as ekmp, so pass only codes from 1 to 3.
bool hasKind(core::SanctionKinds kinds, int kind) {
    return kind == 1 ? kinds.mek : kind == 2 ? kinds.mee : kinds.ekmp;
}

// Repeated codes do no harm and unknown ones set nothing: {2, 2} gives mee alone. Deleting relies
// on this when the sum has no other sanction to go to.
core::SanctionKinds kindsOfCodes(std::initializer_list<int> codes) {
    core::SanctionKinds kinds;
    for (const int kind : codes) {
        kinds.mek = kinds.mek || kind == 1;
        kinds.mee = kinds.mee || kind == 2;
        kinds.ekmp = kinds.ekmp || kind == 3;
    }
    return kinds;
}

// Returns a reference into the caller's struct, so assigning to the result changes that struct.
std::optional<double>& columnOfKind(CaseColumns& columns, int kind) {
    return kind == 1 ? columns.mek : kind == 2 ? columns.mee : columns.ekmp;
}

// Used in a destructor and while another error is being handled. An exception from the rollback
// would end the program in the first case and replace the real error in the second.
void rollbackQuietly(Transaction& transaction) {
    if (transaction.isActive()) {
        try {
            transaction.rollback();
        } catch (const std::exception&) {
        }
    }
}

// The case's STACION row held by a transaction of this attachment. Every
// change of the case's sanctions holds it from before the acts rows are read
// until the sums are committed, so no other user's change falls between.
class CaseHold {
public:
    // Tries to lock the row until it succeeds or the allowed time runs out. A missing case is no
    // error here: the select returns no row, nothing is locked, and callers must check
    // columns().found.
    CaseHold(platform::fb::Database& main, int idIll, const SanctionWriteOptions& options)
        : main_(main), options_(options) {
        const int waitMs = options.lockTimeoutSeconds * 1000;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // The time left is rounded up to whole seconds and is at least 1. With a 10 s limit
            // and 3500 ms gone, (10000 - 3500 + 999) / 1000 gives 7; past the limit it still gives
            // 1.
            const int left = std::max<int>(1, (waitMs - clock.elapsed() + 999) / 1000);
            // Every attempt needs a new transaction, since the failed one has been rolled back.
            transaction_ =
                std::make_unique<Transaction>(main, platform::fb::editTransactionOptions(left));
            try {
                Query lock(main,
                           QString::fromLatin1(sanktsql::RxQuery3) + QStringLiteral("\rwith lock"));
                lock.setParam(QStringLiteral("id_ill"), idIll);
                columns_ = caseColumnsOf(lock.open(transaction_.get()));
                break;
            } catch (const EngineError& error) {
                rollbackQuietly(*transaction_);
                // Only a lock conflict is worth another try; other engine errors go to the caller.
                if (!platform::fb::isLockConflict(error)) {
                    throw;
                }
                // A holder that committed within the wait let go of the row:
                // take it again. One still holding it when the wait is over
                // is named. The engine counts its wait in whole seconds.
                if (error.has(isc_lock_timeout) || clock.elapsed() >= waitMs - 1000) {
                    // Less than a second left also counts as over. With a 10 s limit, a conflict
                    // after 4 s is tried again for 6 s, while one after 9.2 s ends here.
                    throw CaseLocked(
                        QStringLiteral("Случай %1 сейчас изменяет %2, и эти изменения ещё не "
                                       "сохранены.")
                            .arg(idIll)
                            .arg(platform::fb::lockHolderText(main, error)));
                }
            }
        }
        step(SanctionStep::Locked);
    }
    // Every early return or exception in the callers frees the row through this. After a commit
    // there is nothing left to roll back.
    ~CaseHold() { rollbackQuietly(*transaction_); }

    // The undo branches ask this to learn whether the row is still held or the lock has to be
    // taken again.
    bool alive() const { return transaction_->isActive(); }
    // Frees the row at once and drops any sums written but not committed.
    void release() { rollbackQuietly(*transaction_); }
    const CaseColumns& columns() const { return columns_; }
    void step(SanctionStep at) const {
        if (options_.at) {
            options_.at(at);
        }
    }

    // The sum column of `touched` (empty when the acts database has none of
    // it) and of every kind the acts database has rows of get what the acts
    // database holds, and EXPERT the code of the kinds the case then has. A
    // kind without acts rows other than the one changed keeps its column: a
    // sum entered without sanction rows is not the acts database's to empty.
    // So a change also repairs a kind that an interrupted change left out of
    // step.
    void settle(core::acts::ActsDatabase& acts, const SanctionCase& c,
                core::SanctionKinds touched) {
        // Must run after the change in the acts database, because the sums are read from there and
        // not passed in.
        const core::acts::CaseSums sums = acts.sumsOfCase({c.IdIll, {c.Repn, c.DateEnd}});
        // Work goes on in a copy; columns_ takes it over only after the commit, so a failure
        // leaves the values last known to be stored.
        CaseColumns after = columns_;
        for (const int kind : kKinds) {
            const std::optional<double> held = sums.ofKind(kind);
            if (!hasKind(touched, kind) && !held) {
                continue;
            }
            std::optional<double>& column = columnOfKind(after, kind);
            // Both empty, or equal to the cent, means nothing to write. An empty column and a held
            // sum of 0 differ, so 0 is written.
            const bool same = column.has_value() == held.has_value() &&
                              (!held || roundToCents(*column) == roundToCents(*held));
            if (same) {
                continue;
            }
            // A column name cannot be a query parameter, so it goes in as a macro; the sum and the
            // case ID stay parameters.
            Query setSum(main_, QString::fromLatin1(sanktsql::RxQuery2SetSum));
            setSum.setMacro(QStringLiteral("COLUMN"),
                            core::sanctionSumColumn(*core::sanctionKindFromCode(kind)));
            setSum.setParam(QStringLiteral("s_sum"), nullableMoney(held));
            setSum.setParam(QStringLiteral("id_ill"), c.IdIll);
            setSum.exec(transaction_.get());
            column = held;
        }
        // EXPERT is written even when no sum changed, so a code out of step with the columns is
        // put right too.
        Query expert(main_, QString::fromLatin1(sanktsql::upExpert));
        expert.setParam(QStringLiteral("exp"),
                        core::expertiseCodeText(core::expertiseCode(kindsOfColumns(after)))
                            .value_or(QString()));
        expert.setParam(QStringLiteral("id_ill"), c.IdIll);
        expert.exec(transaction_.get());
        // A throw from this callback leaves the transaction open, so the caller can undo the acts
        // change with the row still locked.
        step(SanctionStep::MainWritten);
        // The commit stores all sums and EXPERT together and ends the hold on the row.
        transaction_->commit();
        columns_ = after;
    }

private:
    platform::fb::Database& main_;
    // Kept by reference: the options must outlive the hold.
    const SanctionWriteOptions& options_;
    std::unique_ptr<Transaction> transaction_;
    // The sums as read under the lock, then as last committed by settle.
    CaseColumns columns_;
};

QString notFoundText(int idIll) {
    return QStringLiteral("Случай %1 не найден в основной базе").arg(idIll);
}

// The kind is dereferenced without a check, so the code must be a known one.
QString columnOf(int kind) {
    return core::sanctionSumColumn(*core::sanctionKindFromCode(kind));
}

} // namespace

// Failures derived from std::exception come back as a Failed outcome with a text for the user. The
// sanction is taken by value because its sum is replaced by the capped one.
AddOutcome addSanctionToCase(platform::fb::Database& main, core::acts::ActsDatabase* acts,
                             const SanctionCase& c, NewSanction sanction, bool checkExisting,
                             const SanctionWriteOptions& options) {
    AddOutcome outcome;
    // Status and message change but the code stays, so a failure after the acts row was written
    // still carries that row's key.
    const auto failed = [&outcome](const QString& message) {
        outcome.status = AddOutcome::Status::Failed;
        outcome.message = message;
        return outcome;
    };
    const auto notAdded = [&](const QString& why) {
        return failed(QStringLiteral("Санкция случаю %1 не добавлена: %2").arg(c.IdIll).arg(why));
    };
    if (acts == nullptr || !acts->isOpen()) {
        return failed(
            QStringLiteral("Нет подключения к базе актов: санкция случаю %1 не добавлена.")
                .arg(c.IdIll));
    }
    // Must come before columnOf, which dereferences the kind.
    if (!core::sanctionKindFromCode(sanction.kind)) {
        return failed(QStringLiteral("Неизвестный вид санкции %1.").arg(sanction.kind));
    }
    if (c.IdIll <= 0) {
        return failed(notFoundText(c.IdIll) + QStringLiteral(": санкция не добавлена."));
    }
    const QString column = columnOf(sanction.kind);

    // Declared outside the try blocks so that the lock lasts from the first read to the commit or
    // the undo.
    std::unique_ptr<CaseHold> hold;
    try {
        hold = std::make_unique<CaseHold>(main, c.IdIll, options);
        if (!hold->columns().found) {
            return failed(notFoundText(c.IdIll) + QStringLiteral(": санкция не добавлена."));
        }
        // The check looks for an ЭКМП whatever kind is being added. Returning here frees the row
        // with nothing written.
        if (checkExisting && acts->hasSanctionOfKind(c.IdIll, c.DateEnd, c.UslOk,
                                                     core::code(core::SanctionKind::Ekmp))) {
            outcome.status = AddOutcome::Status::Skipped;
            return outcome;
        }
        // The cap counts this case's own sanctions, read under its lock.
        QList<rSank> entries = sanctionsFromActs(*acts, c, ResultTable());
        // Sum columns count towards the cap too, so a sum entered without acts rows is not
        // overlooked. The kinds already found are passed along so that those are not counted
        // twice.
        appendSharedEntries(entries, hold->columns(), kindsOf(entries));
        sanction.sum = cappedSum(sanction.sum, c.PaidSum, totalOf(entries));
        hold->step(SanctionStep::CapComputed);
    } catch (const CaseLocked& locked) {
        // CaseLocked derives from std::runtime_error, so it has to be caught before
        // std::exception.
        return failed(locked.text() + QStringLiteral(" Санкция не добавлена; повторите позже."));
    } catch (const std::exception& e) {
        return notAdded(reasonOf(e));
    }

    core::acts::SanctionRow row;
    row.careCondition = c.UslOk;
    row.reportNo = c.Repn;
    row.reportDate = c.DateEnd;
    row.caseId = c.IdIll;
    row.mcod = c.Mcod;
    row.insurer = c.SmoCode;
    row.sum = sanction.sum;
    // Rounded to cents and never below zero: -5 is stored as 0.
    row.penalty = std::max(roundToCents(sanction.penalty), 0.0);
    row.kind = sanction.kind;
    row.basis = sanction.basis;
    row.comment = sanction.comment.trimmed();
    row.source = sanction.source;
    row.caseCost = c.PaidSum;
    row.reasonGroup = sanction.reasonGroup;
    try {
        // From here on the acts database holds a row that the case's sums do not show yet, so
        // later errors must remove it.
        outcome.code = acts->addSanction(row);
    } catch (const std::exception& e) {
        return notAdded(reasonOf(e));
    }

    try {
        hold->step(SanctionStep::ActsWritten);
        // The added kind is passed as touched, and settle also corrects any other kind that has
        // acts rows.
        hold->settle(*acts, c, kindsOfCodes({sanction.kind}));
    } catch (const std::exception& e) {
        const QString why = reasonOf(e);
        // While the lock is held nobody else has counted the new row: taking
        // it back leaves both databases as they were. A lock already lost
        // (the attachment gone) is taken again for the removal.
        try {
            const bool lost = !hold->alive();
            if (lost) {
                // The dead hold goes first, so the new one never waits beside it.
                hold.reset();
                hold = std::make_unique<CaseHold>(main, c.IdIll, options);
            }
            // Removed before the sums are settled again, so that they are computed without this
            // row.
            const bool removed = acts->deleteFreeSanction(outcome.code);
            if (lost) {
                // While the lock was gone another user's change may have counted the row, so the
                // sums are set afresh.
                hold->settle(*acts, c, kindsOfCodes({sanction.kind}));
            } else {
                hold->release(); // the sums were never changed
            }
            if (!removed) {
                // Caught just below, where its text becomes the reason in the message that the row
                // could not be removed.
                throw std::runtime_error("запись уже включена в акт или удалена");
            }
            return failed(QStringLiteral("Сумма %1 случая %2 в основной базе не изменена (%3). "
                                         "Санкция не добавлена: её запись удалена из базы актов.")
                              .arg(column)
                              .arg(c.IdIll)
                              .arg(why));
        } catch (const std::exception& undo) {
            return failed(QStringLiteral("Сумма %1 случая %2 в основной базе не изменена (%3), а "
                                         "запись санкции %4 удалить из базы актов не удалось (%5). "
                                         "В базе актов у случая есть санкция, которой нет в его "
                                         "сумме %1; сумма будет исправлена при следующем изменении "
                                         "санкций случая.")
                              .arg(column)
                              .arg(c.IdIll)
                              .arg(why)
                              .arg(outcome.code)
                              .arg(reasonOf(undo)));
        }
    }
    outcome.status = AddOutcome::Status::Added;
    // The sum really stored, which may differ from the one asked for because of the cap.
    outcome.sum = sanction.sum;
    return outcome;
}

DeleteOutcome deleteSanctionOfCase(platform::fb::Database& main, core::acts::ActsDatabase& acts,
                                   const SanctionCase& c, int code, std::optional<int> moveTo,
                                   const SanctionWriteOptions& options) {
    DeleteOutcome outcome;
    const auto ended = [&outcome](DeleteOutcome::Status status, const QString& message = {}) {
        outcome.status = status;
        outcome.message = message;
        return outcome;
    };
    std::unique_ptr<CaseHold> hold;
    // The whole row is kept, since undoing the deletion has to record it again.
    core::acts::SanctionRow deleted;
    std::optional<core::acts::SanctionRow> target;
    try {
        hold = std::make_unique<CaseHold>(main, c.IdIll, options);
        if (!hold->columns().found) {
            return ended(DeleteOutcome::Status::Failed,
                         notFoundText(c.IdIll) + QStringLiteral(": санкция не удалена."));
        }
        // What the list showed may be stale: the rows are read again under the lock.
        bool found = false;
        // One pass finds both rows. A moveTo equal to `code` never becomes the target, and one
        // that is not among the case's rows leaves it empty.
        for (const auto& listed : acts.sanctionsOfCase({c.IdIll, {c.Repn, c.DateEnd}})) {
            if (listed.row.code == code) {
                deleted = listed.row;
                found = true;
            } else if (moveTo && listed.row.code == *moveTo) {
                target = listed.row;
            }
        }
        if (!found) {
            return ended(DeleteOutcome::Status::Gone);
        }
        hold->step(SanctionStep::CapComputed);
        // The row read under the lock carries its act mark.
        const auto statusOfMark = [](std::optional<int> actId) {
            if (!actId) {
                return DeleteOutcome::Status::Deleted;
            }
            return *actId == -1 ? DeleteOutcome::Status::NotAccepted : DeleteOutcome::Status::InAct;
        };
        if (deleted.actId) {
            return ended(statusOfMark(deleted.actId));
        }
        // The register's acceptance marks its rows without this lock.
        if (!acts.deleteFreeSanction(code)) {
            const core::acts::SanctionActMark mark = acts.actMarkOfSanction(code);
            const auto status = statusOfMark(mark.actId);
            return ended(!mark.found || status == DeleteOutcome::Status::Deleted
                             ? DeleteOutcome::Status::Gone
                             : status);
        }
    } catch (const CaseLocked& locked) {
        return ended(DeleteOutcome::Status::Failed,
                     locked.text() + QStringLiteral(" Санкция не удалена; повторите позже."));
    } catch (const std::exception& e) {
        return ended(DeleteOutcome::Status::Failed,
                     QStringLiteral("Санкция не удалена: %1").arg(reasonOf(e)));
    }

    // Tells the undo branch whether the target's sum was changed and must be put back.
    bool moved = false;
    try {
        if (moveTo) {
            // With 300 on the target and 200 on the deleted row, the target gets 500. A missing
            // target or a refused update only sets moveRefused; the deletion stands.
            moved = target && acts.setSanctionSum(*moveTo, roundToCents(target->sum + deleted.sum));
            outcome.moveRefused = !moved;
        }
        hold->step(SanctionStep::ActsWritten);
        const int targetKind = target ? target->kind : deleted.kind;
        // The deleted kind must be named as touched. If its only row of 200 is gone, the acts
        // database holds nothing for it, and settle would otherwise skip the column and leave 200
        // there.
        hold->settle(acts, c, kindsOfCodes({deleted.kind, targetKind}));
    } catch (const std::exception& e) {
        const QString why = reasonOf(e);
        const QString column = columnOf(deleted.kind);
        try {
            const bool lost = !hold->alive();
            if (lost) {
                hold.reset();
                hold = std::make_unique<CaseHold>(main, c.IdIll, options);
            }
            if (moved) {
                // Puts back the sum read under the lock, before anything was added to it.
                acts.setSanctionSum(*moveTo, target->sum);
            }
            core::acts::SanctionRow again = deleted;
            again.actId.reset();
            acts.addSanction(again);
            if (lost) {
                // The lock was lost in between, so the sums are set anew from the restored rows.
                hold->settle(acts, c,
                             kindsOfCodes({deleted.kind, target ? target->kind : deleted.kind}));
            } else {
                hold->release();
            }
            return ended(DeleteOutcome::Status::Failed,
                         QStringLiteral("Сумма %1 случая %2 в основной базе не изменена (%3). "
                                        "Санкция не удалена: её запись возвращена в базу актов.")
                             .arg(column)
                             .arg(c.IdIll)
                             .arg(why));
        } catch (const std::exception& undo) {
            return ended(DeleteOutcome::Status::Failed,
                         QStringLiteral("Санкция удалена из базы актов, но сумма %1 случая %2 в "
                                        "основной базе не изменена (%3), а вернуть запись в базу "
                                        "актов не удалось (%4). Сумма случая расходится с базой "
                                        "актов.")
                             .arg(column)
                             .arg(c.IdIll)
                             .arg(why)
                             .arg(reasonOf(undo)));
        }
    }
    return ended(DeleteOutcome::Status::Deleted);
}

void settleUnlistedKinds(platform::fb::Database& main, core::acts::ActsDatabase& acts,
                         const SanctionCase& c, core::SanctionKinds listed,
                         const SanctionWriteOptions& options) {
    // With all three kinds listed there is nothing to settle, so no lock is taken.
    if (listed.mek && listed.mee && listed.ekmp) {
        return;
    }
    CaseHold hold(main, c.IdIll, options);
    if (!hold.columns().found) {
        return;
    }
    // Inverts the list: with only mek listed, mee and ekmp are touched and are emptied if the acts
    // database has none. Exceptions go to the caller.
    hold.settle(acts, c, {!listed.mek, !listed.mee, !listed.ekmp});
}

} // namespace reg
