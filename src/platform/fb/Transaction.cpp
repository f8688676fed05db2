/*
 * Wraps one engine transaction that begins on the first call of start() or handle(), not on
 * construction. A null transaction_ means that none is open, and commit and rollback then do
 * nothing. The database's generation number, noted at each start, lets handle() notice that the
 * attachment has been replaced since and begin anew. Work not committed by the time the object is
 * destroyed is rolled back.
 */
#include "platform/fb/Transaction.h"

#include "platform/fb/Database.h"
#include "platform/fb/FbApi.h"

#include <memory>

namespace platform::fb {

using detail::guarded;
using detail::Status;

Transaction::Transaction(Database& database, TransactionOptions options)
    : database_(database), options_(options) {}

Transaction::~Transaction() {
    if (!transaction_) {
        return;
    }
    // An exception must not leave a destructor, so a failed rollback ends here.
    try {
        rollback();
    } catch (const EngineError&) {
        // The attachment is gone; the server rolls the work back itself.
    }
}

void Transaction::start() {
    if (transaction_) {
        return;
    }
    Firebird::IAttachment* attachment = database_.handle();
    guarded([&] {
        Status status;
        Firebird::IXpbBuilder* tpb =
            detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0);
        // Disposes of the builder on every way out, including a throw while the tags are being
        // added.
        std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder*)> holder(
            tpb, [](Firebird::IXpbBuilder* b) { b->dispose(); });
        if (options_.isolation == TransactionOptions::Isolation::Snapshot) {
            tpb->insertTag(&status, isc_tpb_concurrency);
        } else {
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status,
                           options_.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        }
        tpb->insertTag(&status, options_.wait ? isc_tpb_wait : isc_tpb_nowait);
        // A timeout has meaning only for a waiting transaction; with 0 no limit is sent and the
        // wait is unbounded.
        if (options_.wait && options_.lockTimeoutSeconds > 0) {
            tpb->insertInt(&status, isc_tpb_lock_timeout, options_.lockTimeoutSeconds);
        }
        tpb->insertTag(&status, options_.readOnly ? isc_tpb_read : isc_tpb_write);
        transaction_ = attachment->startTransaction(&status, tpb->getBufferLength(&status),
                                                    tpb->getBuffer(&status));
    });
    // Reached only after a successful start, so the number belongs to the transaction just opened.
    generation_ = database_.generation();
}

Firebird::ITransaction* Transaction::handle() {
    if (transaction_ && generation_ != database_.generation()) {
        // The attachment was closed under us: the old transaction died with it.
        transaction_->release();
        transaction_ = nullptr;
    }
    start();
    return transaction_;
}

void Transaction::commit() {
    if (!transaction_) {
        return;
    }
    guarded([&] {
        Status status;
        transaction_->commit(&status); // releases the object on success
    });
    // Cleared only after success: when the commit throws, the pointer stays set and the caller can
    // still roll back.
    transaction_ = nullptr;
}

void Transaction::rollback() {
    if (!transaction_) {
        return;
    }
    // Cleared before the call, so after a failure neither a second rollback nor the destructor
    // touches this object again.
    Firebird::ITransaction* transaction = std::exchange(transaction_, nullptr);
    try {
        Status status;
        transaction->rollback(&status);
    } catch (const Firebird::FbException& e) {
        // A failed rollback leaves the reference with us, so it is given up here.
        transaction->release();
        throw EngineError::fromStatus(e.getStatus());
    }
}

} // namespace platform::fb
