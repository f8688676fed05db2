#include "platform/dbf/NtxKeyWalker.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/NtxPageSource.h"

#include <algorithm>
#include <cstring>

namespace platform::dbf::ntx {
namespace {

// Deeper than any real index; reaching it means the pages form a loop.
constexpr size_t kDeepestTree = 64;

// Orders a key against a search prefix: 0 when the key begins with it.
int comparePrefix(QByteArrayView key, const QByteArray& prefix) {
    const qsizetype common = std::min(key.size(), prefix.size());
    const int order = std::memcmp(key.data(), prefix.constData(), static_cast<size_t>(common));
    if (order != 0) {
        return order;
    }
    return prefix.size() > key.size() ? -1 : 0;
}

} // namespace

KeyWalker::KeyWalker(std::shared_ptr<const PageSource> source, int recordLimit)
    : source_(std::move(source)), recordLimit_(recordLimit) {}

const QString& KeyWalker::path() const {
    return source_->path();
}

int KeyWalker::record() const {
    const Step& step = path_.back();
    const quint32 record = step.page.record(step.entry);
    if (record < 1 || record > static_cast<quint32>(recordLimit_)) {
        throw DbfError(source_->path(), QStringLiteral("ключ указывает на запись %1, а в "
                                                       "таблице записей: %2")
                                            .arg(record)
                                            .arg(recordLimit_));
    }
    return static_cast<int>(record);
}

QByteArray KeyWalker::key() const {
    const Step& step = path_.back();
    return step.page.key(step.entry).toByteArray();
}

void KeyWalker::toFirst() {
    path_.clear();
    descendLeftmost(source_->header().root);
    settleForward();
}

void KeyWalker::toLast() {
    path_.clear();
    descendRightmost(source_->header().root);
}

void KeyWalker::toNext() {
    Step& step = path_.back();
    ++step.entry;
    descendLeftmost(step.page.child(step.entry));
    settleForward();
}

void KeyWalker::toPrior() {
    Step& step = path_.back();
    const quint32 left = step.page.child(step.entry);
    if (left != 0) {
        descendRightmost(left);
    } else {
        --step.entry;
        settleBackward();
    }
}

void KeyWalker::seek(const QByteArray& prefix) {
    path_.clear();
    quint32 offset = source_->header().root;
    while (offset != 0) {
        push(offset, 0);
        Step& step = path_.back();
        // First key not below the prefix; keys within a page are in order.
        int low = 0;
        int high = step.page.count();
        while (low < high) {
            const int middle = (low + high) / 2;
            if (comparePrefix(step.page.key(middle), prefix) < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        step.entry = low;
        offset = step.page.child(low);
    }
    settleForward();
}

void KeyWalker::push(quint32 offset, int entry) {
    if (path_.size() >= kDeepestTree) {
        throw DbfError(source_->path(), QStringLiteral("индекс повреждён: страницы образуют цикл"));
    }
    path_.push_back(Step{source_->page(offset), entry});
}

void KeyWalker::descendLeftmost(quint32 offset) {
    while (offset != 0) {
        push(offset, 0);
        offset = path_.back().page.child(0);
    }
}

// Left through the right-most child of every page; the last key of the
// lowest page is current.
void KeyWalker::descendRightmost(quint32 offset) {
    while (offset != 0) {
        push(offset, 0);
        Step& step = path_.back();
        step.entry = step.page.count();
        offset = step.page.child(step.entry);
    }
    if (!path_.empty()) {
        --path_.back().entry;
    }
    settleBackward();
}

// Climbs out of pages whose keys are all behind; a page left through
// child c has key c next.
void KeyWalker::settleForward() {
    while (!path_.empty() && path_.back().entry >= path_.back().page.count()) {
        path_.pop_back();
    }
}

// Climbs out of pages whose keys are all ahead; a page left through
// child c has key c - 1 before.
void KeyWalker::settleBackward() {
    while (!path_.empty() && path_.back().entry < 0) {
        path_.pop_back();
        if (!path_.empty()) {
            --path_.back().entry;
        }
    }
}

} // namespace platform::dbf::ntx
