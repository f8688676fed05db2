/*
 * Translates between the raw bytes of an NTX file and the Header, Page and Entry structures. When
 * reading, parseHeader checks the sizes and the root first, and the Page constructor then relies
 * on that header to check each page's count, offsets and child references. The Page accessors do
 * no checks of their own and depend on the constructor having passed. When writing, headerFor
 * fixes the page layout for a key length, and serializePage and serializeHeader lay out bytes that
 * follow it.
 */
#include "platform/dbf/NtxFormat.h"

#include "platform/dbf/DbfError.h"

#include <cstring>

namespace platform::dbf::ntx {
namespace {

// The expression field runs from 22 up to the unique flag at 278, 256 bytes in all: 255 characters
// and a closing zero.
constexpr int kExpressionAt = 22;
constexpr int kUniqueAt = 278;
constexpr int kDescendingAt = 280;
constexpr int kEntryHeaderSize = 8; // child page, record number

quint16 le16(const char* at) {
    // Plain char may be signed, so each byte is made unsigned first. Otherwise a low byte of 0xFF
    // would spread its sign over the high byte, and FF 01 would not read as 511.
    return static_cast<quint16>(static_cast<quint8>(at[0]) | static_cast<quint8>(at[1]) << 8);
}

quint32 le32(const char* at) {
    return static_cast<quint32>(le16(at)) | static_cast<quint32>(le16(at + 2)) << 16;
}

void put16(char* at, quint16 value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

void put32(char* at, quint32 value) {
    put16(at, static_cast<quint16>(value & 0xFFFF));
    put16(at + 2, static_cast<quint16>(value >> 16));
}

// The count, then one offset per entry including the one past the last key.
int entriesStart(int maxItems) {
    // The table is sized for a full page whatever the count, so the first item sits at the same
    // place in each page written: at 2 + 2 * 51 = 104 for 50 keys.
    return 2 + 2 * (maxItems + 1);
}

bool isPageOffset(quint32 offset, qint64 fileSize) {
    // In a file of 3072 bytes, 1024 and 2048 pass and 3072 does not. Offset 0 fails as well, so
    // where 0 means "no child" the caller has to test for it first.
    return offset >= kPageSize && offset % kPageSize == 0 && offset + kPageSize <= fileSize;
}

} // namespace

// The root stays 0 here and must be set once the pages are written. For 10-byte keys an item takes
// 18 bytes and the capacity is 1022 / 20 - 1 = 50.
Header headerFor(const QByteArray& expression, int keySize, bool unique) {
    Header header;
    header.keySize = static_cast<quint16>(keySize);
    header.itemSize = static_cast<quint16>(keySize + kEntryHeaderSize);
    // Each entry costs its item and a 2-byte offset; one entry more than the
    // key count carries the rightmost child. Clipper keeps the count even.
    int maxItems = (kPageSize - 2) / (header.itemSize + 2) - 1;
    // A 20-byte key gives 1022 / 30 - 1 = 33, which becomes 32 with a half page of 16.
    if (maxItems % 2 != 0) {
        --maxItems;
    }
    header.maxItems = static_cast<quint16>(maxItems);
    header.halfPage = static_cast<quint16>(maxItems / 2);
    header.expression = expression;
    header.unique = unique;
    return header;
}

Header parseHeader(QByteArrayView bytes, qint64 fileSize, const QString& file) {
    if (bytes.size() < kPageSize) {
        throw DbfError(file,
                       QStringLiteral("файл обрезан: заголовок индекса неполон (в файле %1 байт)")
                           .arg(bytes.size()));
    }
    const char* data = bytes.data();
    Header header;
    header.signature = le16(data);
    header.version = le16(data + 2);
    header.root = le32(data + 4);
    header.nextFree = le32(data + 8);
    header.itemSize = le16(data + 12);
    header.keySize = le16(data + 14);
    header.keyDecimals = le16(data + 16);
    header.maxItems = le16(data + 18);
    header.halfPage = le16(data + 20);
    const char* expression = data + kExpressionAt;
    // Reads at most 256 bytes, so an expression without a closing zero comes out one character too
    // long and is turned down by the length check below.
    header.expression = QByteArray(expression, qstrnlen(expression, kLongestExpression + 1));
    header.unique = data[kUniqueAt] != 0;
    header.descending = data[kDescendingAt] != 0;

    const auto fail = [&](const QString& why) { return DbfError(file, why); };
    // The lowest bit is ignored, so signatures 6 and 7 both pass.
    if ((header.signature & ~0x0001) != 0x0006) {
        throw fail(QStringLiteral("файл не является индексом Clipper (сигнатура 0x%1)")
                       .arg(header.signature, 4, 16, QLatin1Char('0')));
    }
    // The reader takes keys up to 256 bytes, more than the 250 allowed when building. The exact
    // item size matters because keys are read at a fixed 8 bytes into each item.
    if (header.keySize < 1 || header.keySize > 256 || header.itemSize != header.keySize + 8) {
        throw fail(QStringLiteral("неверная длина ключа %1 (длина элемента %2)")
                       .arg(header.keySize)
                       .arg(header.itemSize));
    }
    // The offset table and one item more than the capacity must fit in a page. With 18-byte items,
    // a capacity of 50 needs 104 + 918 = 1022 bytes and passes, while 51 needs 106 + 936 = 1042
    // and fails.
    if (header.maxItems < 2 ||
        entriesStart(header.maxItems) + (header.maxItems + 1) * header.itemSize > kPageSize) {
        throw fail(QStringLiteral("неверная ёмкость страницы %1").arg(header.maxItems));
    }
    if (header.expression.isEmpty() || header.expression.size() > kLongestExpression) {
        throw fail(QStringLiteral("нет выражения ключа"));
    }
    if (!isPageOffset(header.root, fileSize)) {
        throw fail(QStringLiteral(
                       "корневая страница по смещению %1 лежит за пределами файла длиной %2 байт")
                       .arg(header.root)
                       .arg(fileSize));
    }
    // Searches assume ascending keys, so a descending index would give wrong answers instead of an
    // error.
    if (header.descending) {
        throw fail(QStringLiteral("индексы по убыванию не поддерживаются"));
    }
    return header;
}

QByteArray serializeHeader(const Header& header) {
    QByteArray bytes(kPageSize, '\0');
    char* data = bytes.data();
    put16(data, header.signature);
    put16(data + 2, header.version);
    put32(data + 4, header.root);
    put32(data + 8, header.nextFree);
    put16(data + 12, header.itemSize);
    put16(data + 14, header.keySize);
    put16(data + 16, header.keyDecimals);
    put16(data + 18, header.maxItems);
    put16(data + 20, header.halfPage);
    // The buffer is zeroed beforehand and at most 255 bytes are copied, so byte 277 stays zero and
    // ends the expression.
    std::memcpy(data + kExpressionAt, header.expression.constData(),
                std::min<size_t>(header.expression.size(), kLongestExpression));
    data[kUniqueAt] = header.unique ? 1 : 0;
    data[kDescendingAt] = header.descending ? 1 : 0;
    return bytes;
}

Page::Page(QByteArray bytes, const Header& header, qint64 fileSize, quint32 offset,
           const QString& file)
    : bytes_(std::move(bytes)), keySize_(header.keySize) {
    const auto damaged = [&](const QString& why) {
        return DbfError(
            file, QStringLiteral("повреждена страница по смещению %1: %2").arg(offset).arg(why));
    };
    if (bytes_.size() != kPageSize) {
        throw damaged(QStringLiteral("файл кончается внутри неё"));
    }
    // The count is checked before the loop because it decides how many offsets are read.
    count_ = le16(bytes_.constData());
    if (count_ > header.maxItems) {
        throw damaged(
            QStringLiteral("ключей %1, а помещается не более %2").arg(count_).arg(header.maxItems));
    }
    for (int i = 0; i <= count_; ++i) {
        const int at = le16(bytes_.constData() + 2 + 2 * i);
        // The slot after the last key holds only the 4-byte right child, so a whole item is not
        // required there.
        const int needed = i < count_ ? header.itemSize : 4;
        if (at < 2 || at + needed > kPageSize) {
            throw damaged(QStringLiteral("элемент %1 лежит за пределами страницы").arg(i));
        }
        // A child of 0 is valid and marks a leaf position. Record numbers are not checked here,
        // since the page does not know the table's size; KeyWalker::record does that.
        const quint32 below = le32(bytes_.constData() + at);
        if (below != 0 && !isPageOffset(below, fileSize)) {
            throw damaged(QStringLiteral("элемент %1 указывает за пределы файла").arg(i));
        }
    }
}

const char* Page::entry(int index) const {
    // Items are reached through the offset table, so key order follows the table and not the
    // items' places in the page.
    return bytes_.constData() + le16(bytes_.constData() + 2 + 2 * index);
}

quint32 Page::child(int entryIndex) const {
    return le32(entry(entryIndex));
}

// Only for entries below count: the last slot was checked for its child reference alone.
quint32 Page::record(int entryIndex) const {
    return le32(entry(entryIndex) + 4);
}

// The view points into the page's own bytes, so it must not be kept longer than the page.
QByteArrayView Page::key(int entryIndex) const {
    return QByteArrayView(entry(entryIndex) + kEntryHeaderSize, keySize_);
}

QByteArray serializePage(const Header& header, const std::vector<Entry>& entries,
                         quint32 rightChild) {
    QByteArray bytes(kPageSize, '\0');
    char* data = bytes.data();
    const int start = entriesStart(header.maxItems);
    put16(data, static_cast<quint16>(entries.size()));
    // All offsets are filled in, unused slots too. With 10-byte keys they run 104, 122 and so on
    // up to 1004.
    for (int i = 0; i <= header.maxItems; ++i) {
        put16(data + 2 + 2 * i, static_cast<quint16>(start + i * header.itemSize));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        char* item = data + start + static_cast<int>(i) * header.itemSize;
        put32(item, entries[i].child);
        put32(item + 4, entries[i].record);
        std::memcpy(item + kEntryHeaderSize, entries[i].key, header.keySize);
    }
    // The right child takes the child field of the slot after the last key, which is slot 0 when
    // there are no entries.
    put32(data + start + static_cast<int>(entries.size()) * header.itemSize, rightChild);
    return bytes;
}

} // namespace platform::dbf::ntx
