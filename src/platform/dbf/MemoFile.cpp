/*
 * Reads memo texts from the .dbt file that belongs to a table. The constructor finds and opens the
 * file and takes the block size from its header; read() then turns a field's bytes into a block
 * number, and readBlockText() fetches the text there. All reads share the position of one open
 * file, so each starts with its own seek.
 */
#include "platform/dbf/MemoFile.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/FolderFile.h"
#include "platform/os/SystemError.h"

#include <QFileInfo>

namespace platform::dbf {
namespace {

constexpr qint64 kHeaderBlock = 512;
constexpr char kEndOfText = 0x1A;
// The length is given because the mark contains a zero byte, where a plain C string would end.
const QByteArray kDbase4BlockMark("\xFF\xFF\x08\x00", 4);
constexpr qint64 kLongestMemo = 16 * 1024 * 1024;

QString memoPathFor(const QString& tablePath) {
    const QFileInfo table(tablePath);
    const QString path =
        fileInFolder(table.path(), table.completeBaseName() + QStringLiteral(".dbt"));
    // fileInFolder() returns a path even when nothing matches, so the file itself has to be
    // checked.
    if (QFileInfo(path).isFile()) {
        return path;
    }
    throw DbfError(tablePath,
                   QStringLiteral("нет файла memo %1.dbt").arg(table.completeBaseName()));
}

// Lowest byte first: 08 01 00 00 gives 264.
quint32 le32(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    }
    return value;
}

} // namespace

MemoFile::MemoFile(const QString& tablePath, text::CodePage page)
    : path_(memoPathFor(tablePath)), file_(path_), page_(page) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw DbfError(
            path_,
            QStringLiteral("не удаётся открыть: %1").arg(os::systemErrorText(file_.errorString())));
    }
    const QByteArray header = file_.read(kHeaderBlock);
    // Only bytes 20 and 21 are used below, so a header shorter than a full block is still
    // accepted.
    if (header.size() < 24) {
        throw DbfError(path_, QStringLiteral("файл обрезан: заголовок файла memo неполон"));
    }
    // dBase IV keeps its block size at offset 20; dBase III leaves it 0.
    const int declared = static_cast<quint8>(header[20]) | static_cast<quint8>(header[21]) << 8;
    if (declared >= 64) {
        blockSize_ = declared;
    }
}

QString MemoFile::read(QByteArrayView stored) {
    const QByteArray digits = stored.toByteArray().trimmed();
    if (digits.isEmpty()) {
        return {};
    }
    bool ok = false;
    const qint64 block = digits.toLongLong(&ok);
    if (!ok || block < 0) {
        throw DbfError(
            path_,
            QStringLiteral("неверный номер блока memo \"%1\"").arg(QString::fromLatin1(digits)));
    }
    // Block 0 is the file header, so this number means "no memo".
    if (block == 0) {
        return {};
    }
    const QByteArray text = readBlockText(block);
    return text::decode(page_, text);
}

QByteArray MemoFile::readBlockText(qint64 block) {
    const qint64 at = block * blockSize_;
    if (at >= file_.size() || !file_.seek(at)) {
        throw DbfError(path_, QStringLiteral("блок memo %1 лежит за концом файла").arg(block));
    }
    const QByteArray head = file_.read(8);
    if (head.size() == 8 && head.startsWith(kDbase4BlockMark)) {
        // The stored length includes the 8-byte head: 20 means 12 bytes of text, and less than 8
        // is refused as damage.
        const qint64 length = static_cast<qint64>(le32(head, 4)) - 8;
        if (length < 0 || length > kLongestMemo || at + 8 + length > file_.size()) {
            throw DbfError(path_, QStringLiteral("блок memo %1 повреждён").arg(block));
        }
        return file_.read(length);
    }
    // Without the mark, the eight bytes just read are text already, so reading starts over from
    // the block.
    file_.seek(at);
    QByteArray text;
    // Ends at the first 0x1A, at the end of the file or once the size limit is reached.
    while (text.size() < kLongestMemo) {
        const QByteArray chunk = file_.read(kHeaderBlock);
        if (chunk.isEmpty()) {
            break;
        }
        const qsizetype end = chunk.indexOf(kEndOfText);
        if (end >= 0) {
            text += chunk.first(end);
            break;
        }
        text += chunk;
    }
    return text;
}

} // namespace platform::dbf
