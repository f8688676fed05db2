/*
 * Reads the fixed 32 bytes of a table file, then the 32-byte field descriptors behind them, and
 * returns both as a DbfHeader. The checks run in order, each relying on the ones before: the
 * version byte, the header length against the file, the fields, the record length against the sum
 * of the fields, and last the record area against the file size. The first one that fails throws a
 * DbfError with the path, so a returned header is consistent with the file's size.
 */
#include "platform/dbf/DbfHeader.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform::dbf {
namespace {

constexpr int kFileHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kHeaderTerminator = 0x0D;

// The quint8 casts keep bytes from 0x80 up from being sign-extended where char is signed. The low
// byte comes first: 0x2C 0x01 gives 0x012C, which is 300. The caller must make sure that at + 1 is
// inside the array.
quint16 le16(const QByteArray& bytes, int at) {
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1])
                                                                     << 8);
}

quint32 le32(const QByteArray& bytes, int at) {
    return static_cast<quint32>(le16(bytes, at)) | static_cast<quint32>(le16(bytes, at + 2)) << 16;
}

// dBase III/IV and the FoxPro flavours share the record format; dBase 7 (0x04)
// has wider field descriptors and is refused.
bool isKnownVersion(quint8 version) {
    // The low three bits are 3 for 0x03, 0x83 and 0x8B alike. 0x30, 0x31 and 0xF5 end in 0, 1 and
    // 5, so they are listed one by one; 0x04 matches nothing.
    return (version & 0x07) == 0x03 || version == 0x30 || version == 0x31 || version == 0xF5;
}

// Starts at 1 for the deletion mark in front of the fields: N(11) and C(50) make a record of 62
// bytes.
int recordLengthOf(const QList<DbfField>& fields) {
    int length = 1;
    for (const DbfField& field : fields) {
        length += field.length;
    }
    return length;
}

// Decodes one descriptor, which must be a full 32 bytes: the name in bytes 0-10, the type letter
// in 11, the length in 16 and the decimals in 17. `number` counts from 1 and serves the message
// for a field that has no name to quote.
DbfField readDescriptor(const QString& path, const QByteArray& descriptor, int number) {
    DbfField field;
    // The search covers the whole descriptor, so a zero byte found past the name area means that
    // the name fills all 11 bytes.
    const qsizetype nameEnd = descriptor.indexOf('\0');
    field.name = QString::fromLatin1(descriptor.first(nameEnd < 0 || nameEnd > 11 ? 11 : nameEnd))
                     .trimmed()
                     .toUpper();
    if (field.name.isEmpty()) {
        throw DbfError(path, QStringLiteral("у поля %1 нет имени").arg(number));
    }
    const char letter = descriptor[11];
    const auto type = fieldTypeFromLetter(letter);
    if (!type) {
        throw DbfError(path, QStringLiteral("поле %1 имеет неизвестный тип \"%2\" (0x%3)")
                                 .arg(field.name)
                                 .arg(QChar::fromLatin1(letter))
                                 .arg(static_cast<quint8>(letter), 2, 16, QLatin1Char('0')));
    }
    field.type = *type;
    field.length = static_cast<quint8>(descriptor[16]);
    field.decimals = static_cast<quint8>(descriptor[17]);
    if (field.length == 0) {
        throw DbfError(path, QStringLiteral("поле %1 имеет длину 0").arg(field.name));
    }
    // Byte 17 counts decimals only for numbers. For text it may be the high byte of a length,
    // which applyClipperLongText takes from the raw descriptors, so clearing it here loses
    // nothing.
    if (field.type != FieldType::Numeric && field.type != FieldType::Float) {
        field.decimals = 0;
    }
    return field;
}

// Clipper stores text fields longer than 255 with the high byte of the length
// in the decimals byte. Taken only when it alone makes the record add up.
void applyClipperLongText(QList<DbfField>& fields, const QByteArray& descriptors,
                          int recordLength) {
    // Works on a copy, so the fields stay as they were when the widened sum does not match either.
    // A text field with 44 in byte 16 and 1 in byte 17 becomes 44 + 256 = 300 long.
    QList<DbfField> widened = fields;
    for (int i = 0; i < widened.size(); ++i) {
        if (widened[i].type == FieldType::Character) {
            // The i-th field came from the i-th descriptor, because readDbfHeader appends them in
            // order without skipping any.
            widened[i].length += 256 * static_cast<quint8>(descriptors[i * kDescriptorSize + 17]);
        }
    }
    if (recordLengthOf(widened) == recordLength) {
        fields = widened;
    }
}

} // namespace

bool DbfHeader::hasMemo() const {
    return std::any_of(fields.cbegin(), fields.cend(),
                       [](const DbfField& f) { return f.type == FieldType::Memo; });
}

DbfHeader readDbfHeader(const QString& path) {
    QFile file(path);
    // Also turns away a directory, which exists but is not a table.
    if (!QFileInfo(path).isFile()) {
        throw DbfError(path, QStringLiteral("файл не найден"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw DbfError(
            path,
            QStringLiteral("не удаётся открыть: %1").arg(os::systemErrorText(file.errorString())));
    }
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kFileHeaderSize);
    if (head.size() < kFileHeaderSize) {
        throw DbfError(path,
                       QStringLiteral("файл обрезан: заголовок таблицы неполон (в файле %1 байт)")
                           .arg(fileSize));
    }
    DbfHeader header;
    header.version = static_cast<quint8>(head[0]);
    if (!isKnownVersion(header.version)) {
        throw DbfError(path, QStringLiteral("файл не является таблицей dBase (байт версии 0x%1)")
                                 .arg(header.version, 2, 16, QLatin1Char('0')));
    }
    // The year byte counts from 1900, so 124 means 2024. A month or day that makes no date leaves
    // an invalid QDate and is not treated as an error.
    header.lastUpdate = QDate(1900 + static_cast<quint8>(head[1]), static_cast<quint8>(head[2]),
                              static_cast<quint8>(head[3]));
    header.recordCount = le32(head, 4);
    header.headerLength = le16(head, 8);
    header.recordLength = le16(head, 10);
    header.languageDriver = static_cast<quint8>(head[29]);

    // Room for one descriptor is the minimum, 64 bytes. This also keeps the size of the read below
    // positive.
    if (header.headerLength < kFileHeaderSize + kDescriptorSize) {
        throw DbfError(path, QStringLiteral("заголовок длиной %1 байт не вмещает ни одного поля")
                                 .arg(header.headerLength));
    }
    if (header.headerLength > fileSize) {
        throw DbfError(path,
                       QStringLiteral("файл обрезан: заголовок таблицы неполон (%1 байт из %2)")
                           .arg(fileSize)
                           .arg(header.headerLength));
    }
    const QByteArray descriptors = file.read(header.headerLength - kFileHeaderSize);
    qsizetype at = 0;
    // Stops at the terminator or when less than a whole descriptor is left. The size test must
    // come first, since it guards the index. A header of 97 bytes leaves 65 here: two descriptors,
    // then the terminator at 64.
    for (; at + kDescriptorSize <= descriptors.size() && descriptors[at] != kHeaderTerminator;
         at += kDescriptorSize) {
        header.fields.append(readDescriptor(path, descriptors.sliced(at, kDescriptorSize),
                                            static_cast<int>(header.fields.size()) + 1));
    }
    if (header.fields.isEmpty()) {
        throw DbfError(path, QStringLiteral("в таблице нет полей"));
    }
    if (recordLengthOf(header.fields) != header.recordLength) {
        applyClipperLongText(header.fields, descriptors, header.recordLength);
    }
    // Compared again because the widening may have changed the fields. Past this point
    // recordLength is at least 2, as there is a field and none has length 0, so the division below
    // cannot be by zero.
    if (const int expected = recordLengthOf(header.fields); expected != header.recordLength) {
        throw DbfError(path, QStringLiteral("длина записи %1 не совпадает с суммой длин полей "
                                            "%2")
                                 .arg(header.recordLength)
                                 .arg(expected));
    }
    // Computed in 64 bits, since a 32-bit count times the record length can exceed an int. With a
    // header of 97, records of 30 and a count of 10, 397 bytes are needed; a file of 390 holds
    // only 293 / 30 = 9. A longer file passes, so an end-of-file mark does no harm.
    const qint64 needed =
        header.headerLength + header.recordCount * static_cast<qint64>(header.recordLength);
    if (fileSize < needed) {
        throw DbfError(path, QStringLiteral("файл обрезан: по заголовку записей %1 (по %2 "
                                            "байт), а в файле помещается только %3")
                                 .arg(header.recordCount)
                                 .arg(header.recordLength)
                                 .arg((fileSize - header.headerLength) / header.recordLength));
    }
    return header;
}

} // namespace platform::dbf
