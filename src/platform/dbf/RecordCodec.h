#pragma once

#include "platform/dbf/RecordLayout.h"
#include "platform/text/CodePage.h"

#include <QVariant>

namespace platform::dbf {

// Reads and writes field values inside whole record buffers, naming the
// file, record and field in every DbfError. Record numbers count from 1.
class RecordCodec {
public:
    RecordCodec(const RecordLayout& layout, text::CodePage page, QString file)
        : layout_(layout), page_(page), file_(std::move(file)) {}

    QVariant read(const char* record, int field, qint64 recordNumber) const;
    void write(QByteArray& record, int field, const QVariant& value, qint64 recordNumber) const;

    // A new record from values in field order; missing values are blank.
    QByteArray build(const QVariantList& values, qint64 recordNumber) const;
    // A new record from values by field name (ignoring case); unnamed fields are blank.
    QByteArray build(const QVariantMap& valuesByName, qint64 recordNumber) const;

    // The index of a field that must exist.
    int requireField(const QString& name) const;

private:
    const RecordLayout& layout_;
    text::CodePage page_;
    QString file_;
};

} // namespace platform::dbf
