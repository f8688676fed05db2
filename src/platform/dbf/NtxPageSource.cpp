/*
 * Opens an index file, parses its header once, and then serves pages by byte offset, going to disk
 * only when the cache has no parsed copy.
 */
#include "platform/dbf/NtxPageSource.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/SystemError.h"

#include <QFileInfo>

namespace platform::dbf::ntx {
namespace {

// Enough for the upper levels of any index and the leaves a search walks.
constexpr int kCachedPages = 512;

} // namespace

PageSource::PageSource(const QString& path) : path_(path), file_(path), cache_(kCachedPages) {
    if (!QFileInfo(path).isFile()) {
        throw DbfError(path, QStringLiteral("файл не найден"));
    }
    if (!file_.open(QIODevice::ReadOnly)) {
        throw DbfError(
            path,
            QStringLiteral("не удаётся открыть: %1").arg(os::systemErrorText(file_.errorString())));
    }
    // Measured once at opening; every page loaded later is built against this same size.
    fileSize_ = file_.size();
    header_ = parseHeader(file_.read(kPageSize), fileSize_, path);
}

Page PageSource::page(quint32 offset) const {
    if (const Page* cached = cache_.object(offset)) {
        return *cached;
    }
    QByteArray bytes;
    if (file_.seek(offset)) {
        bytes = file_.read(kPageSize);
    }
    auto* loaded = new Page(std::move(bytes), header_, fileSize_, offset, path_);
    // The copy must come before insert(): QCache takes ownership of the object and may delete it
    // at once or during a later insertion.
    const Page copy = *loaded;
    cache_.insert(offset, loaded);
    return copy;
}

} // namespace platform::dbf::ntx
