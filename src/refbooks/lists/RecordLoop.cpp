/*
 * Feeds a dBase file to a load record by record and remembers the place, so that a failure can be
 * reported with it. A load first gets its file from openLoadFile, then passes it to storeRecords,
 * whose single try block covers preparation, records and commit.
 */
#include "refbooks/lists/RecordLoop.h"

#include "refbooks/lists/ListLoads.h"

#include "platform/dbf/DbfError.h"
#include "platform/fb/Transaction.h"

#include <QFileInfo>

namespace refbooks {

std::unique_ptr<platform::dbf::DbfTable> openLoadFile(const QString& path,
                                                      platform::text::CodePage page,
                                                      const QString& failure,
                                                      const QStringList& fields) {
    try {
        auto source = std::make_unique<platform::dbf::DbfTable>(path, page);
        for (const QString& field : fields) {
            source->requireField(field);
        }
        return source;
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(failure, QString::fromUtf8(error.what()));
    }
}

QVariant RecordPlace::read(const QString& field) {
    // Named before the value is fetched, so a failure inside the read is already blamed on this
    // field.
    field_ = field;
    return source_.value(record_, field_);
}

int storeRecords(platform::fb::Transaction& transaction, const platform::dbf::DbfTable& source,
                 const QString& failure, const std::function<void()>& prepare,
                 const std::function<bool(RecordPlace&)>& store, const LoadProgress& progress) {
    RecordPlace at(source);
    int stored = 0;
    try {
        if (prepare) {
            prepare();
        }
        const int total = source.recordCount();
        // Records count from 1. With 5 records, of which 2 is marked deleted and 4 is declined by
        // the callback, progress gets 1, 3 and 5 of 5, and the result is 3.
        for (int record = 1; record <= total; ++record) {
            at.moveTo(record);
            if (source.isDeleted(record) || !store(at)) {
                continue;
            }
            ++stored;
            if (progress) {
                progress(record, total);
            }
        }
        // Inside the try block, so a failed commit also becomes a LoadError, placed at the last
        // record visited.
        transaction.commit();
    } catch (const std::exception& error) {
        // The caller's transaction rolls back as the failure leaves its scope.
        throwRecordFailure(failure, QFileInfo(source.path()).fileName(), at.record(), at.field(),
                           error);
    }
    return stored;
}

} // namespace refbooks
