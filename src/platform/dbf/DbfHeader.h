#pragma once

#include "platform/dbf/DbfField.h"

#include <QDate>
#include <QList>
#include <QString>

namespace platform::dbf {

// The fixed part of a table file as found on disk.
struct DbfHeader {
    quint8 version = 0;        // 0x03 plain dBase III/IV, 0x83 / 0x8B with a dBase III / IV memo
    quint8 languageDriver = 0; // code-page mark: 38 for CP866, 201 for CP1251, 0 when unset
    QDate lastUpdate;
    qint64 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    QList<DbfField> fields;

    bool hasMemo() const;
};

// Reads the header of `path` and checks it against the file before any
// number in it is trusted: a missing or unreadable file, a file shorter than
// its header or its record area, an unknown field type and a record length
// that disagrees with the fields each throw DbfError naming the file.
DbfHeader readDbfHeader(const QString& path);

} // namespace platform::dbf
