#pragma once

#include "refbooks/standards/StandardsLoad.h"

#include "platform/dbf/DbfTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform::fb {
class Transaction;
}

namespace refbooks {

// Opens the file of a load and checks every field the load reads, so that
// a wrong file is refused before the book loses a row. A file that cannot
// be read is a LoadError with `failure` as its text.
std::unique_ptr<platform::dbf::DbfTable> openLoadFile(const QString& path,
                                                      platform::text::CodePage page,
                                                      const QString& failure,
                                                      const QStringList& fields = {});

// Where a load stands in its file, so that a failure can name the record
// and the field it met.
class RecordPlace {
public:
    explicit RecordPlace(const platform::dbf::DbfTable& source) : source_(source) {}

    int record() const { return record_; }
    const QString& field() const { return field_; }

    // Reads a field of the current record. The field stays named until
    // clearField(), so that a value refused after reading is blamed on it.
    QVariant read(const QString& field);
    QVariant read(const char* field) { return read(QString::fromLatin1(field)); }
    void clearField() { field_.clear(); }

    // Starts on another record, with no field named yet.
    void moveTo(int record) {
        record_ = record;
        field_.clear();
    }

private:
    const platform::dbf::DbfTable& source_;
    int record_ = 0;
    QString field_;
};

// One pass of a book load in `transaction`: `prepare` (the deletion of the
// old rows, say), then `store` for every record of `source` not marked
// deleted, then the commit. `store` returns whether it stored its record;
// only stored records are counted and step `progress`. Any failure rolls
// the whole load back and is thrown as a LoadError with `failure` as its
// text and the file, record and field as its detail. Returns the count.
int storeRecords(platform::fb::Transaction& transaction, const platform::dbf::DbfTable& source,
                 const QString& failure, const std::function<void()>& prepare,
                 const std::function<bool(RecordPlace&)>& store, const LoadProgress& progress);

} // namespace refbooks
