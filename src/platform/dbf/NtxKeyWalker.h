#pragma once

#include "platform/dbf/NtxFormat.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace platform::dbf::ntx {

class PageSource;

// Walks the keys of an NTX file both ways. Every page holds keys, and the
// child left of key e is child(e). The path keeps, for each page above the
// current one, the child it was left through; the page on top holds the
// current key at its entry. Throws DbfError naming the file when the pages
// are damaged.
class KeyWalker {
public:
    KeyWalker() = default;
    KeyWalker(std::shared_ptr<const PageSource> source, int recordLimit);

    bool valid() const { return !path_.empty(); }
    const QString& path() const;

    // The record of the current key; throws when it lies past recordLimit.
    int record() const;
    QByteArray key() const;

    void toFirst();
    void toLast();
    void toNext();
    void toPrior();
    // The first key that begins with `prefix` or sorts after it.
    void seek(const QByteArray& prefix);

private:
    struct Step {
        Page page;
        int entry = 0;
    };

    void push(quint32 offset, int entry);
    void descendLeftmost(quint32 offset);
    void descendRightmost(quint32 offset);
    void settleForward();
    void settleBackward();

    std::shared_ptr<const PageSource> source_;
    std::vector<Step> path_;
    int recordLimit_ = 0;
};

} // namespace platform::dbf::ntx
