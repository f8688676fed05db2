// Building a whole index at once: the keys of every record are sorted, then
// the B-tree is written level by level from the leaves up, so each page is
// written once and the root comes last.
#include "platform/dbf/NtxIndex.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/KeyExpression.h"
#include "platform/dbf/NtxFormat.h"
#include "platform/os/SystemError.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace platform::dbf {
namespace {

using ntx::Entry;

// Used in a fixed order: construct, writeTree once, then finish with the root it returned. If
// anything throws before finish commits, QSaveFile drops its temporary file and whatever stood at
// the path stays as it was.
class TreeWriter {
public:
    TreeWriter(const QString& path, const ntx::Header& header) : file_(path), header_(header) {
        if (!file_.open(QIODevice::WriteOnly)) {
            throw DbfError(path, QStringLiteral("не удаётся создать: %1")
                                     .arg(os::systemErrorText(file_.errorString())));
        }
        // Reserving a full page here puts the first tree page at offset 1024, so offset 0 is left
        // free to mean "no child".
        write(QByteArray(ntx::kPageSize, '\0')); // the header, filled in at the end
    }

    // Writes the tree over `level` (keys in order, each with the page of the
    // smaller keys) and returns the root's offset.
    quint32 writeTree(std::vector<Entry> level, quint32 lastChild) {
        // With no keys the loop is skipped and a single page with a count of 0 is written, so even
        // an empty index has a root. The key pointers in the level are not copied until a page is
        // serialized, so their buffer must outlive this call.
        const size_t capacity = header_.maxItems;
        while (level.size() > capacity) {
            // The fewest pages that hold the level, one key between each two
            // going up a level, the rest shared out evenly.
            const size_t pages = (level.size() + 1 + capacity) / (capacity + 1);
            // With a capacity of 4, 10 keys need (10 + 1 + 4) / 5 = 3 pages. Two keys go up as
            // separators and 8 stay, shared out as 3, 3 and 2.
            const size_t kept = level.size() - (pages - 1);
            std::vector<Entry> upper;
            upper.reserve(pages - 1);
            size_t at = 0;
            for (size_t page = 0; page < pages; ++page) {
                const size_t count = kept / pages + (page < kept % pages ? 1 : 0);
                const std::vector<Entry> entries(level.begin() + at, level.begin() + at + count);
                at += count;
                if (page + 1 < pages) {
                    // The separator's own child covers the keys between the last entry of this
                    // page and the separator, so it becomes this page's rightmost child. In the
                    // level above, the separator points to the page just written instead.
                    const Entry separator = level[at++];
                    upper.push_back(Entry{writePage(entries, separator.child), separator.record,
                                          separator.key});
                } else {
                    // The last page has no separator after it, so it takes the level's rightmost
                    // child. Its own offset then becomes the rightmost child of the level above,
                    // ready for the next round.
                    lastChild = writePage(entries, lastChild);
                }
            }
            level = std::move(upper);
        }
        // What is left fits in one page, which is the root.
        return writePage(level, lastChild);
    }

    // The root is known only after the last page is written, so the header is rewritten over the
    // blank first page. Nothing appears under the real path until commit succeeds.
    void finish(quint32 root) {
        header_.root = root;
        if (!file_.seek(0)) {
            throw DbfError(file_.fileName(), os::systemErrorText(file_.errorString()));
        }
        write(ntx::serializeHeader(header_));
        if (!file_.commit()) {
            throw DbfError(file_.fileName(), QStringLiteral("не удаётся записать: %1")
                                                 .arg(os::systemErrorText(file_.errorString())));
        }
    }

private:
    quint32 writePage(const std::vector<Entry>& entries, quint32 rightChild) {
        // The offset must be taken before the write, which moves the position to the end of the
        // page.
        const auto offset = static_cast<quint32>(file_.pos());
        write(ntx::serializePage(header_, entries, rightChild));
        return offset;
    }

    void write(const QByteArray& bytes) {
        if (file_.write(bytes) != bytes.size()) {
            throw DbfError(file_.fileName(), QStringLiteral("не удаётся записать: %1")
                                                 .arg(os::systemErrorText(file_.errorString())));
        }
    }

    QSaveFile file_;
    ntx::Header header_;
};

// Runs before any file is created, so an unusable expression costs nothing on disk. Failures of
// the expression itself are rethrown as DbfError naming the index.
KeyExpression compile(const DbfTable& table, const QString& path, const QString& expression) {
    // toLatin1 replaces characters it cannot hold, so a text that does not survive the round trip
    // would be stored in the header as a different expression.
    if (expression.size() > ntx::kLongestExpression ||
        QString::fromLatin1(expression.toLatin1()) != expression) {
        throw DbfError(path, QStringLiteral("выражение ключа должно быть не длиннее %1 латинских "
                                            "символов")
                                 .arg(ntx::kLongestExpression));
    }
    try {
        KeyExpression compiled(expression, table.fields(), table.codePage());
        if (compiled.keyLength() > ntx::kLongestKey) {
            throw DbfError(
                path, QStringLiteral("\"%1\" даёт ключи длиной %2 байт, а помещается не более %3")
                          .arg(expression)
                          .arg(compiled.keyLength())
                          .arg(ntx::kLongestKey));
        }
        return compiled;
    } catch (const KeyExpressionError& error) {
        throw DbfError(path, QStringLiteral("нельзя построить индекс по \"%1\": %2")
                                 .arg(expression, QString::fromUtf8(error.what())));
    }
}

} // namespace

void NtxIndex::create(const DbfTable& table, const QString& path, const QString& expression,
                      bool unique) {
    const KeyExpression key = compile(table, path, expression);
    const int keyLength = key.keyLength();
    const int count = table.recordCount();

    // One flat buffer holds all keys: with 10-byte keys, record 3 occupies bytes 20 to 29. The
    // buffer starts uninitialized, so evaluate has to fill the full key length for each record.
    QByteArray keys(static_cast<qsizetype>(count) * keyLength, Qt::Uninitialized);
    for (int record = 1; record <= count; ++record) {
        key.evaluate(table.recordData(record).data(),
                     keys.data() + static_cast<qsizetype>(record - 1) * keyLength);
    }
    const char* keyBytes = keys.constData();
    const auto keyOf = [&](quint32 index) {
        return keyBytes + static_cast<qsizetype>(index) * keyLength;
    };

    // Only these zero-based indexes are sorted, and the keys stay where they are. Index i stands
    // for record i + 1.
    std::vector<quint32> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0U);
    // The stable sort keeps equal keys in record order. The unique step below relies on it:
    // std::unique keeps the first of each run, which is then the lowest record number.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        return std::memcmp(keyOf(a), keyOf(b), keyLength) < 0;
    });
    if (unique) {
        order.erase(std::unique(order.begin(), order.end(),
                                [&](quint32 a, quint32 b) {
                                    return std::memcmp(keyOf(a), keyOf(b), keyLength) == 0;
                                }),
                    order.end());
    }

    std::vector<Entry> leaves;
    leaves.reserve(order.size());
    for (quint32 index : order) {
        // Leaf entries have no child. Their key pointers lead into the keys buffer, which must not
        // be resized or freed until the tree is written.
        leaves.push_back(Entry{0, index + 1, keyOf(index)});
    }
    const ntx::Header header = ntx::headerFor(expression.toLatin1(), keyLength, unique);
    TreeWriter writer(path, header);
    writer.finish(writer.writeTree(std::move(leaves), 0));
}

} // namespace platform::dbf
