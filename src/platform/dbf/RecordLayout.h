#pragma once

#include "platform/dbf/DbfField.h"

#include <QHash>
#include <QList>

namespace platform::dbf {

// Where each field sits in a record: byte 0 is the deletion mark ('*' for a
// deleted record, blank otherwise) and the fields follow in file order.
class RecordLayout {
public:
    RecordLayout() = default;
    explicit RecordLayout(QList<DbfField> fields);

    const QList<DbfField>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const DbfField& field(int index) const { return fields_.at(index); }
    int offset(int index) const { return offsets_.at(index); }
    int recordLength() const { return recordLength_; }

    // Field names are matched ignoring case; -1 when there is no such field.
    int indexOf(const QString& name) const;

    // A record with every field blank and no deletion mark.
    QByteArray blankRecord() const;

private:
    QList<DbfField> fields_;
    QList<int> offsets_;
    QHash<QString, int> byName_;
    int recordLength_ = 1;
};

} // namespace platform::dbf
