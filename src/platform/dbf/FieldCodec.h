#pragma once

#include "platform/dbf/DbfField.h"
#include "platform/text/CodePage.h"

#include <QByteArrayView>
#include <QVariant>

#include <stdexcept>

namespace platform::dbf {

// A value that cannot be read from or written to its field. The table that
// catches it adds the file, the record and the field to the text.
class FieldValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the stored bytes of one field (not Memo, whose bytes only point into
// the memo file). Blank numbers, dates and logicals give an invalid QVariant;
// C gives the text without trailing blanks; N and F give qint64 when the field
// has no decimals and the text is a whole number, double otherwise; D gives
// QDate; L gives bool.
QVariant decodeField(const DbfField& field, QByteArrayView stored, text::CodePage page);

// Writes exactly field.length bytes to `out`. An invalid or null QVariant
// writes the field's blank. Text longer than the field is cut to it, as
// dBase does; a number that does not fit is an error, never a row of '*'.
// A QByteArray goes into a C field as the code-page bytes it already is.
void encodeField(const DbfField& field, const QVariant& value, text::CodePage page, char* out);

} // namespace platform::dbf
