#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The Clipper NTX index file: a 1,024-byte header followed by 1,024-byte
// pages of a B-tree in which every page, inner or leaf, holds keys. Numbers
// are little-endian; page references are byte offsets in the file.
namespace platform::dbf::ntx {

constexpr int kPageSize = 1024;
constexpr int kLongestKey = 250;
constexpr int kLongestExpression = 255;

struct Header {
    quint16 signature = 6;
    quint16 version = 1;
    quint32 root = 0;
    quint32 nextFree = 0;
    quint16 itemSize = 0; // key size + 8
    quint16 keySize = 0;
    quint16 keyDecimals = 0;
    quint16 maxItems = 0;
    quint16 halfPage = 0;
    QByteArray expression;
    bool unique = false;
    bool descending = false;
};

// A header for keys of `keySize` bytes with the page capacity Clipper uses.
Header headerFor(const QByteArray& expression, int keySize, bool unique);

// Checks a header against the size of its file; throws DbfError naming `file`.
Header parseHeader(QByteArrayView bytes, qint64 fileSize, const QString& file);
QByteArray serializeHeader(const Header& header);

// One page read from the file, checked against the header so that no count or
// offset in it can lead outside the page or the file.
class Page {
public:
    Page() = default;
    Page(QByteArray bytes, const Header& header, qint64 fileSize, quint32 offset,
         const QString& file);

    int count() const { return count_; }
    // Entries 0..count-1 carry keys; child(count) is the page right of the last key.
    quint32 child(int entry) const;
    quint32 record(int entry) const;
    QByteArrayView key(int entry) const;

private:
    const char* entry(int index) const;

    QByteArray bytes_;
    int count_ = 0;
    int keySize_ = 0;
};

struct Entry {
    quint32 child = 0;
    quint32 record = 0;
    const char* key = nullptr; // header.keySize bytes
};

// A page holding `entries` with `rightChild` after the last one.
QByteArray serializePage(const Header& header, const std::vector<Entry>& entries,
                         quint32 rightChild);

} // namespace platform::dbf::ntx
