#pragma once

#include "platform/dbf/NtxFormat.h"
#include "platform/dbf/NtxKeyWalker.h"
#include "platform/text/CodePage.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::dbf {

class DbfTable;
class KeyExpression;

namespace ntx {
class PageSource;
}

// A position in an index, walking its keys in ascending byte order.
class NtxCursor {
public:
    bool atEnd() const { return !walker_.valid(); }
    // The record of the current key; throws DbfError when the index points
    // past the end of its table.
    int recordNumber() const;
    QByteArray key() const;
    void next();

private:
    friend class NtxIndex;
    explicit NtxCursor(ntx::KeyWalker walker) : walker_(std::move(walker)) {}

    ntx::KeyWalker walker_;
};

// A Clipper NTX index over a table, which must outlive it. Keys are compared
// byte by byte; text arguments are converted with the table's code page and
// never trimmed. The index is not kept up to date when its table changes;
// build it anew.
class NtxIndex {
public:
    // Opens an existing index of `table`. Throws DbfError naming the index when
    // it is missing or damaged, or when its key expression names a field the
    // table lacks or, when understood, makes keys of another length.
    NtxIndex(const DbfTable& table, const QString& path);
    NtxIndex(NtxIndex&&) noexcept;
    NtxIndex& operator=(NtxIndex&&) noexcept;
    ~NtxIndex();

    // Writes a new index of every record of `table` (deleted ones too, as
    // Clipper does) on `expression`; equal keys keep record order, and with
    // `unique` only the first record of each key is kept. The file is written
    // under a temporary name and moved into place when complete.
    static void create(const DbfTable& table, const QString& path, const QString& expression,
                       bool unique = false);

    const QString& path() const;
    // The index name Clipper programs select it by: the file's base name.
    QString tagName() const;
    QString expression() const;
    int keyLength() const;
    bool isUnique() const;

    // The key of a record, when this layer understands the expression.
    std::optional<QByteArray> keyOf(int record) const;
    // Text as key bytes in the table's code page, not padded.
    QByteArray encodeKey(const QString& text) const;

    NtxCursor first() const;
    // Soft seek: the first key that is not less than `prefix` when compared
    // over the prefix's length; at the end when there is none.
    NtxCursor seek(const QString& prefix) const;
    NtxCursor seekKey(const QByteArray& prefix) const;
    // The first record whose whole key equals `key` padded with blanks.
    std::optional<int> find(const QString& key) const;
    std::optional<int> findKey(const QByteArray& key) const;
    // Every record whose key starts with `prefix`, in key order.
    QList<int> findAll(const QString& prefix) const;
    QList<int> findAllKeys(const QByteArray& prefix) const;

private:
    std::shared_ptr<const ntx::PageSource> source_;
    std::unique_ptr<KeyExpression> expression_;
    const DbfTable* table_ = nullptr;
    text::CodePage page_;
    int recordLimit_ = 0;
};

} // namespace platform::dbf
