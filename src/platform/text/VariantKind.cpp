/*
 * Sorts QVariants by their stored type alone, so text made of digits is not a number here.
 */
#include "platform/text/VariantKind.h"

namespace platform::text {

bool isIntegerValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Builds on isIntegerValue, so a type added there counts here too; bool is in neither set.
bool isNumberValue(const QVariant& value) {
    const int type = value.metaType().id();
    return isIntegerValue(value) || type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace platform::text
