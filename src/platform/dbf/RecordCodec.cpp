/*
 * Turns field values into bytes inside a record buffer and back, taking positions from the layout
 * and conversion from the field codec. Both build() overloads start from a blank record and pass
 * each value through write(), so a conversion error gains the file, record and field there.
 */
#include "platform/dbf/RecordCodec.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/FieldCodec.h"

namespace platform::dbf {

QVariant RecordCodec::read(const char* record, int field, qint64 recordNumber) const {
    const DbfField& definition = layout_.field(field);
    try {
        // The view points straight into the caller's buffer, which must hold the whole record,
        // deletion mark included.
        return decodeField(
            definition, QByteArrayView(record + layout_.offset(field), definition.length), page_);
    } catch (const FieldValueError& error) {
        throw DbfError(file_, recordNumber, definition.name, QString::fromUtf8(error.what()));
    }
}

void RecordCodec::write(QByteArray& record, int field, const QVariant& value,
                        qint64 recordNumber) const {
    const DbfField& definition = layout_.field(field);
    try {
        encodeField(definition, value, page_, record.data() + layout_.offset(field));
    } catch (const FieldValueError& error) {
        throw DbfError(file_, recordNumber, describeField(definition),
                       QString::fromUtf8(error.what()));
    }
}

QByteArray RecordCodec::build(const QVariantList& values, qint64 recordNumber) const {
    // Only a surplus is refused: with 5 fields, 3 values fill fields 0 to 2 and leave 3 and 4
    // blank, while 6 values throw.
    if (values.size() > layout_.fieldCount()) {
        throw DbfError(file_, QStringLiteral("в записи %1 значений %2, а полей %3")
                                  .arg(recordNumber)
                                  .arg(values.size())
                                  .arg(layout_.fieldCount()));
    }
    QByteArray record = layout_.blankRecord();
    for (int i = 0; i < values.size(); ++i) {
        write(record, i, values.at(i), recordNumber);
    }
    return record;
}

QByteArray RecordCodec::build(const QVariantMap& valuesByName, qint64 recordNumber) const {
    QByteArray record = layout_.blankRecord();
    for (auto it = valuesByName.cbegin(); it != valuesByName.cend(); ++it) {
        // Keys differing only in case reach the same field, and the later one in map order
        // overwrites the earlier.
        write(record, requireField(it.key()), it.value(), recordNumber);
    }
    return record;
}

int RecordCodec::requireField(const QString& name) const {
    const int index = layout_.indexOf(name);
    if (index < 0) {
        throw DbfError(file_, QStringLiteral("нет поля %1").arg(name));
    }
    return index;
}

} // namespace platform::dbf
