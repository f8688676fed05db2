#pragma once

#include "platform/dbf/DbfField.h"
#include "platform/text/CodePage.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform::dbf {

enum class OpenMode { ReadOnly, ReadWrite };

// An existing dBase table. Record numbers count from 1, as RECNO() and the
// index files count them. Text is converted with the code page the caller
// names, whatever mark the file carries, because the fund's files are not
// reliably marked. Nothing here hides deleted records; the plain reads in
// DbfQueries.h do.
//
// Values read: C as QString without trailing blanks; N and F as qint64 when
// the field has no decimals, else double; D as QDate; L as bool; M as
// QString from the memo file. Blank N, F, D and L give an invalid QVariant.
//
// Changes go to the file record by record; close() reports a
// write that failed. A failure part-way through a series of changes leaves
// the records written before it, as any dBase program would.
class DbfTable {
public:
    // Throws DbfError naming the file when it is missing, damaged or locked.
    DbfTable(const QString& path, text::CodePage page, OpenMode mode = OpenMode::ReadOnly);
    DbfTable(DbfTable&&) noexcept;
    DbfTable& operator=(DbfTable&&) noexcept;
    ~DbfTable();

    const QString& path() const;
    text::CodePage codePage() const;
    bool isWritable() const;
    quint8 version() const;
    quint8 languageDriver() const;
    QDate lastUpdate() const;

    const QList<DbfField>& fields() const;
    int fieldCount() const;
    const DbfField& field(int index) const;
    // -1 when the table has no such field; names are matched ignoring case.
    int fieldIndex(const QString& name) const;
    // Throws DbfError when the table has no such field.
    int requireField(const QString& name) const;

    int recordCount() const;
    bool isDeleted(int record) const;
    QVariant value(int record, int field) const;
    QVariant value(int record, const QString& field) const;
    QVariantList values(int record) const;
    // The field's bytes as stored, for callers that must see them unconverted.
    QByteArray storedBytes(int record, int field) const;
    // The whole record as stored, deletion mark first; valid until the next read.
    QByteArrayView recordData(int record) const;

    void setValue(int record, int field, const QVariant& value);
    void setValue(int record, const QString& field, const QVariant& value);
    void setDeleted(int record, bool deleted);
    // Returns the number of the new record.
    int appendRecord(const QVariantList& values = {});
    int appendRecord(const QVariantMap& valuesByName);

    // Closing twice is harmless; afterwards only path() and fields() answer.
    void close();

private:
    struct State;
    const char* recordBytes(int record) const;
    void requireWritable() const;
    void checkFieldIndex(int field) const;
    std::unique_ptr<State> state_;
};

} // namespace platform::dbf
