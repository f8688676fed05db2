/*
 * Builds dBase files in memory for tests, so that reading code is checked against bytes it did not
 * write itself. table() lays out the header and records using put16 and put32; writeFile and
 * readFile move the result to and from disk.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <stdexcept>

// Table files put together byte by byte from the dBase layout, independently
// of the code under test.
namespace dbfbytes {

struct RawField {
    const char* name;
    char type;
    int length;
    int decimals = 0;
};

// Low byte first: 0x0141 is stored as 41 01. Both positions must already exist in the array.
inline void put16(QByteArray& bytes, int at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(QByteArray& bytes, int at, quint32 value) {
    put16(bytes, at, static_cast<int>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<int>(value >> 16));
}

// Header, field descriptors, terminator, the records as given (each starting
// with its deletion mark) and the end-of-file mark.
inline QByteArray table(quint8 version, quint8 languageDriver, const QList<RawField>& fields,
                        const QList<QByteArray>& records) {
    // 32 bytes of header, 32 for each field and 1 for the terminator: two fields give 97.
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    // Starts at 1 for the deletion mark before the fields.
    int recordLength = 1;
    for (const RawField& field : fields) {
        recordLength += field.length;
    }
    QByteArray bytes(headerLength, '\0');
    bytes[0] = static_cast<char>(version);
    bytes[1] = 124; // 2024
    bytes[2] = 5;
    bytes[3] = 17;
    put32(bytes, 4, static_cast<quint32>(records.size()));
    put16(bytes, 8, headerLength);
    put16(bytes, 10, recordLength);
    bytes[29] = static_cast<char>(languageDriver);
    for (int i = 0; i < fields.size(); ++i) {
        const int at = 32 + 32 * i;
        const QByteArray name(fields[i].name);
        // Overwrites as many bytes as it inserts, so later offsets do not move. A name of at most
        // 10 characters keeps a zero before the type at offset 11.
        bytes.replace(at, name.size(), name);
        bytes[at + 11] = fields[i].type;
        bytes[at + 16] = static_cast<char>(fields[i].length);
        bytes[at + 17] = static_cast<char>(fields[i].decimals);
    }
    bytes[headerLength - 1] = 0x0D;
    for (const QByteArray& record : records) {
        // Lengths are not compared with recordLength; the caller must pass records that fit.
        bytes += record;
    }
    bytes += '\x1A';
    return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
    }
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace dbfbytes
