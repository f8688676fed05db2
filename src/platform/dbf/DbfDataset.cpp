/*
 * Walks a table file as a cursor that passes over deleted records, either by record number or
 * through the pages of an NTX index. open() builds a complete State (table, indexes, chosen order,
 * first position) and installs it only at the end, so its presence is what marks the dataset as
 * open. The moves go through edge() and step() of that State, which try a new position and keep it
 * only when it holds a live record. Reading a field uses just the current record number, whichever
 * order is active.
 */
#include "platform/dbf/DbfDataset.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/FolderFile.h"
#include "platform/dbf/NtxIndex.h"
#include "platform/dbf/NtxKeyWalker.h"
#include "platform/dbf/NtxPageSource.h"

#include <cstring>
#include <optional>
#include <vector>

namespace platform::dbf {

using ntx::KeyWalker;

struct DbfDataset::State {
    DbfTable table;
    // Members are destroyed in reverse order, so the indexes go before the table they use.
    std::vector<NtxIndex> indexes; // after the table, which they refer to
    // The pages of the active index; null for record order.
    std::shared_ptr<const ntx::PageSource> order;
    int keyLength = 0;
    // Points into `indexes`, which therefore must not grow once this is set.
    const NtxIndex* active = nullptr;

    // Meaningful only with an active index. It must stand on the same record as `record`, which
    // take() ensures by setting both.
    KeyWalker walker; // the current key, in index order
    int record = 0;   // the current record; 0 when there is none
    bool eof = true;
    bool bof = true;

    explicit State(DbfTable opened) : table(std::move(opened)) {}

    // The next live record from `from` (exclusive) in record order; 0 when none.
    int liveRecord(int from, int direction) const {
        const int count = table.recordCount();
        for (int r = from + direction; r >= 1 && r <= count; r += direction) {
            if (!table.isDeleted(r)) {
                return r;
            }
        }
        return 0;
    }

    // Moves the given walker on in the same direction until it stands on a live record; false when
    // the keys run out. Callers pass a working copy, so a failed search leaves the current
    // position alone.
    bool skipDeleted(KeyWalker& walk, int direction) const {
        while (walk.valid() && table.isDeleted(walk.record())) {
            direction > 0 ? walk.toNext() : walk.toPrior();
        }
        return walk.valid();
    }

    // Always true, so that it can end a condition.
    bool take(const KeyWalker& walk) {
        walker = walk;
        record = walk.record();
        return true;
    }

    // To the first (direction 1) or last (-1) live record.
    bool toEdge(int direction) {
        if (!order) {
            const int found = liveRecord(direction > 0 ? 0 : table.recordCount() + 1, direction);
            record = found != 0 ? found : record;
            return found != 0;
        }
        KeyWalker walk(order, table.recordCount());
        direction > 0 ? walk.toFirst() : walk.toLast();
        return skipDeleted(walk, direction) && take(walk);
    }

    // One live record on; false (and no move) at the end.
    bool step(int direction) {
        if (record == 0) {
            return false;
        }
        if (!order) {
            const int found = liveRecord(record, direction);
            record = found != 0 ? found : record;
            return found != 0;
        }
        KeyWalker walk = walker;
        direction > 0 ? walk.toNext() : walk.toPrior();
        return skipDeleted(walk, direction) && take(walk);
    }

    // When no live record exists, the record is cleared and both flags are set. Otherwise only the
    // flag of the side moved to is set: after first() that is bof, even if the table has a single
    // record.
    void edge(int direction) {
        if (!toEdge(direction)) {
            record = 0;
            eof = bof = true;
            return;
        }
        bof = direction > 0;
        eof = direction < 0;
    }
};

DbfDataset::DbfDataset(QString fileName, text::CodePage page)
    : fileName_(std::move(fileName)), page_(page) {}

DbfDataset::~DbfDataset() = default;

QString DbfDataset::path() const {
    return fileInFolder(folder_, fileName_);
}

bool DbfDataset::isOpen() const {
    return state_ != nullptr;
}

DbfDataset::State& DbfDataset::state() const {
    if (!state_) {
        throw DbfError(folder_.isEmpty() ? fileName_ : path(), QStringLiteral("таблица закрыта"));
    }
    return *state_;
}

void DbfDataset::open() {
    // Settings changed since the last open stay without effect until close() has been called.
    if (state_) {
        return;
    }
    if (folder_.isEmpty()) {
        // An empty folder would read the program's working folder.
        throw DbfError(fileName_, QStringLiteral("не указана папка таблицы"));
    }
    // Built aside: an exception in any step below destroys this object and leaves state_ empty.
    // The State is on the heap, so the table keeps its address when ownership passes to state_ and
    // the indexes' references stay valid.
    auto opened = std::make_unique<State>(
        DbfTable(path(), page_, exclusive_ ? OpenMode::ReadWrite : OpenMode::ReadOnly));
    // Room for all indexes is made at once, so adding one does not move those already built.
    opened->indexes.reserve(static_cast<size_t>(indexFiles_.size()));
    for (const QString& file : indexFiles_) {
        opened->indexes.emplace_back(opened->table, fileInFolder(folder_, file));
    }
    if (!indexName_.isEmpty()) {
        for (const NtxIndex& index : opened->indexes) {
            if (index.tagName().compare(indexName_, Qt::CaseInsensitive) == 0) {
                opened->active = &index;
                break;
            }
        }
        if (!opened->active) {
            throw DbfError(path(),
                           QStringLiteral("среди индексных файлов \"%2\" нет индекса "
                                          "\"%1\"")
                               .arg(indexName_, indexFiles_.join(QStringLiteral("\", \""))));
        }
        opened->order = std::make_shared<ntx::PageSource>(opened->active->path());
        opened->keyLength = opened->active->keyLength();
    }
    opened->edge(1);
    state_ = std::move(opened);
}

void DbfDataset::close() {
    if (state_) {
        state_->table.close();
    }
    state_.reset();
}

void DbfDataset::createIndex(const QString& indexFile, const QString& expression, bool unique) {
    State& open = state();
    // exclusive_ is a setting that may have changed since open(), while isWritable() tells how the
    // file was really opened; both must agree.
    if (!exclusive_ || !open.table.isWritable()) {
        throw DbfError(path(), QStringLiteral("индекс создаётся только для таблицы, открытой "
                                              "монопольно"));
    }
    NtxIndex::create(open.table, fileInFolder(folder_, indexFile), expression, unique);
}

void DbfDataset::first() {
    state().edge(1);
}

void DbfDataset::last() {
    state().edge(-1);
}

void DbfDataset::next() {
    State& open = state();
    if (open.step(1)) {
        open.bof = open.eof = false;
    } else {
        // Only the flag changes. With records 1 to 3 and 3 current, next() keeps 3 and sets eof;
        // prior() then goes to 2 and clears both flags.
        open.eof = true;
    }
}

void DbfDataset::prior() {
    State& open = state();
    if (open.step(-1)) {
        open.bof = open.eof = false;
    } else {
        open.bof = true;
    }
}

bool DbfDataset::eof() const {
    // A closed dataset counts as being at its end, so a loop that runs until eof() stops at once
    // instead of throwing.
    return !state_ || state_->eof;
}

bool DbfDataset::bof() const {
    return !state_ || state_->bof;
}

int DbfDataset::recordNumber() const {
    return state_ ? state_->record : 0;
}

int DbfDataset::recordCount() const {
    return state_ ? state_->table.recordCount() : 0;
}

// The key is compared as bytes in the table's code page, cut or padded to exactly the index's key
// length. With a length of 6, "AB" is searched as "AB" and four blanks, while "ABCDEFG" is refused
// without a search.
bool DbfDataset::findKey(const QString& key) {
    State& open = state();
    if (!open.order) {
        throw DbfError(path(), QStringLiteral("ключ ищется только по индексу"));
    }
    QByteArray wanted = text::encode(page_, key);
    if (wanted.size() > open.keyLength) {
        // Blanks beyond the key are padding; anything else cannot match.
        for (qsizetype i = open.keyLength; i < wanted.size(); ++i) {
            if (wanted[i] != ' ') {
                return false;
            }
        }
        wanted.truncate(open.keyLength);
    }
    wanted.append(QByteArray(open.keyLength - wanted.size(), ' '));

    KeyWalker walk(open.order, open.table.recordCount());
    // Several records may share a key, so the walk goes through the equal keys until one belongs
    // to a live record. It uses its own walker, which leaves the position unchanged on a miss.
    for (walk.seek(wanted); walk.valid() && walk.key() == wanted; walk.toNext()) {
        if (!open.table.isDeleted(walk.record())) {
            open.take(walk);
            open.bof = open.eof = false;
            return true;
        }
    }
    return false;
}

QVariant DbfDataset::value(const QString& field) const {
    const State& open = state();
    // The field is looked up before the record is checked, so an unknown name throws even when the
    // dataset is empty.
    const int index = open.table.requireField(field);
    if (open.record == 0) {
        return {};
    }
    return open.table.value(open.record, index);
}

QString DbfDataset::text(const QString& field) const {
    return value(field).toString();
}

const DbfTable& DbfDataset::table() const {
    return state().table;
}

} // namespace platform::dbf
