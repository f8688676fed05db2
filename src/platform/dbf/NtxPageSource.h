#pragma once

#include "platform/dbf/NtxFormat.h"

#include <QCache>
#include <QFile>
#include <QString>

namespace platform::dbf::ntx {

// The pages of one open index file, read on demand and kept in a small cache.
// Shared by an index and the cursors made from it, so a cursor stays usable
// while it lives.
class PageSource {
public:
    // Opens and checks the file; throws DbfError naming it.
    explicit PageSource(const QString& path);

    const QString& path() const { return path_; }
    const Header& header() const { return header_; }
    Page page(quint32 offset) const;

private:
    QString path_;
    mutable QFile file_;
    qint64 fileSize_ = 0;
    Header header_;
    mutable QCache<quint32, Page> cache_;
};

} // namespace platform::dbf::ntx
