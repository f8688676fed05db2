/*
 * Gives a null table field to the report as an invalid QVariant.
 */
#include "platform/print/TableSource.h"

namespace platform::print {

QVariant TableSource::value(int row, int field) const {
    return table_.isNull(row, field) ? QVariant() : table_.value(row, field);
}

} // namespace platform::print
