#pragma once

#include <QVariant>

// What kind of value a QVariant carries, for the layers that store values
// in types of their own (database messages, dBase fields, worksheet cells).
namespace platform::text {

// Any of Qt's integer types, chars included.
bool isIntegerValue(const QVariant& value);
// An integer or a floating-point value.
bool isNumberValue(const QVariant& value);

} // namespace platform::text
