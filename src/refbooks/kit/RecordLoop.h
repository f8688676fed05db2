#pragma once

#include "refbooks/kit/LoadError.h"

#include "platform/dbf/DbfTable.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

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

// What a book's column takes from a file field. The fund's files do not
// always declare the type the column needs (a code kept in a text field),
// so a text field is accepted when its text is what the column takes.
enum class FieldKind { Text, Whole, Number, Date };

// A field value that is not what its column takes. The text (Russian)
// says what was expected and what the field holds; the caller adds the
// file, the record and the field.
class FieldKindError : public std::runtime_error {
public:
    explicit FieldKindError(const QString& problem) : std::runtime_error(problem.toStdString()) {}
    QString problem() const { return QString::fromStdString(what()); }
};

// A value read from a file as a column of `kind` stores it: null for a
// blank field, qint64 for Whole, double for Number, QDate for Date and
// QString for Text. Throws FieldKindError for anything else (a text that
// is not a number, a fraction for a whole number, a text that is not a
// date), so that no file value turns into 0 or 30.12.1899 unnoticed.
QVariant fileValueAs(const QVariant& value, FieldKind kind);

// Throws FieldKindError for a text longer than the database takes in any
// column (a memo field's), so the user learns the record and field rather
// than the engine's complaint about a parameter.
void requireStorableText(const QVariant& value);

// The numbers of the records not marked deleted, for loads that read their
// whole file before they change a row.
std::vector<int> liveRecords(const platform::dbf::DbfTable& source);

// For loads that walk their file themselves: reads a field of a record as
// its column takes it. A value that is not, or a field the file cannot
// give, is a LoadError with `failure` as its text and the file, record and
// field as its detail.
QVariant readField(const platform::dbf::DbfTable& source, int record, const QString& field,
                   FieldKind kind, const QString& failure);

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
    // Reads a field as its column takes it (see fileValueAs).
    QVariant read(const QString& field, FieldKind kind) { return fileValueAs(read(field), kind); }
    QVariant read(const char* field, FieldKind kind) {
        return read(QString::fromLatin1(field), kind);
    }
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
