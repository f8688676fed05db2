/*
 * Computes field offsets and the record length in one pass, and indexes names in upper case for
 * lookup.
 */
#include "platform/dbf/RecordLayout.h"

namespace platform::dbf {

RecordLayout::RecordLayout(QList<DbfField> fields) : fields_(std::move(fields)) {
    for (int i = 0; i < fields_.size(); ++i) {
        // The length starts at 1 for the deletion mark, so fields of 10 and 5 bytes get offsets 1
        // and 11, total 16.
        offsets_.append(recordLength_);
        recordLength_ += fields_.at(i).length;
        byName_.insert(fields_.at(i).name.toUpper(), i);
    }
}

int RecordLayout::indexOf(const QString& name) const {
    return byName_.value(name.trimmed().toUpper(), -1);
}

QByteArray RecordLayout::blankRecord() const {
    QByteArray record(recordLength_, ' ');
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).type == FieldType::Logical) {
            record[offsets_.at(i)] = '?';
        }
    }
    return record;
}

} // namespace platform::dbf
