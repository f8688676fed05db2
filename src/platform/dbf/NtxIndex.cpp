/*
 * Opens an NTX index against its table and answers key lookups. The constructor opens the page
 * source and checks the stored key expression against the table's fields. Text searches are
 * encoded to bytes and passed to the matching byte-key method, and these position a KeyWalker
 * wrapped in an NtxCursor. Exact and prefix searches are both built on seekKey and differ in how
 * they prepare the value and test the key they land on. Cursors share ownership of the page source
 * with the index.
 */
#include "platform/dbf/NtxIndex.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/KeyExpression.h"
#include "platform/dbf/NtxPageSource.h"

#include <QFileInfo>

#include <cstring>

namespace platform::dbf {
namespace {

// A search value longer than the key can only match when the excess is blank.
std::optional<QByteArray> fittedToKey(const QByteArray& value, int keyLength) {
    // Shorter values are returned unpadded, because a prefix search must not gain blanks; findKey
    // adds them itself.
    if (value.size() <= keyLength) {
        return value;
    }
    // With 5-byte keys, "ABCDE" followed by two blanks is cut to "ABCDE", while "ABCDEF" can match
    // no key and gives nullopt.
    for (qsizetype i = keyLength; i < value.size(); ++i) {
        if (value[i] != ' ') {
            return std::nullopt;
        }
    }
    return value.first(keyLength);
}

// Returns null when the expression is of an unsupported kind but its fields exist. The index can
// still be searched then, as searching compares stored bytes, and only keyOf has no answer.
std::unique_ptr<KeyExpression> checkedExpression(const DbfTable& table,
                                                 const ntx::PageSource& source) {
    const QString text = QString::fromLatin1(source.header().expression);
    const QString tableName = QFileInfo(table.path()).fileName();
    try {
        auto expression = std::make_unique<KeyExpression>(text, table.fields(), table.codePage());
        // A different length shows that the index does not belong to this table's layout, even
        // though the expression itself could be compiled.
        if (expression->keyLength() != source.header().keySize) {
            throw DbfError(source.path(),
                           QStringLiteral("в индексе ключи длиной %1 байт, а \"%2\" по таблице "
                                          "%4 даёт ключи длиной %3 байт")
                               .arg(source.header().keySize)
                               .arg(text)
                               .arg(expression->keyLength())
                               .arg(tableName));
        }
        return expression;
    } catch (const KeyExpressionError& error) {
        // Only the Unsupported kind falls through to the field check below; other errors mean the
        // expression does not suit this table.
        if (error.kind() != KeyExpressionError::Kind::Unsupported) {
            throw DbfError(source.path(),
                           QStringLiteral("ключ \"%1\" не подходит к %2: %3")
                               .arg(text, tableName, QString::fromUtf8(error.what())));
        }
    }
    // Not evaluated here, yet every name it uses as a field must exist.
    for (const QString& name : KeyExpression::namesUsedAsFields(text)) {
        if (table.fieldIndex(name) < 0) {
            throw DbfError(source.path(), QStringLiteral("ключ \"%1\" не подходит к %2: в "
                                                         "таблице нет поля %3")
                                              .arg(text, tableName, name));
        }
    }
    return nullptr;
}

} // namespace

// --- NtxCursor ---

int NtxCursor::recordNumber() const {
    // The walker reads the top of its path without checking it, so the end has to be ruled out
    // first.
    if (atEnd()) {
        throw DbfError(walker_.path(),
                       QStringLiteral("нет текущего ключа: обход индекса закончен"));
    }
    return walker_.record();
}

QByteArray NtxCursor::key() const {
    return atEnd() ? QByteArray() : walker_.key();
}

void NtxCursor::next() {
    // Stepping at the end does nothing, so a finished cursor stays finished.
    if (!atEnd()) {
        walker_.toNext();
    }
}

// --- NtxIndex ---

NtxIndex::NtxIndex(const DbfTable& table, const QString& path)
    : source_(std::make_shared<ntx::PageSource>(path)), table_(&table), page_(table.codePage()),
      recordLimit_(table.recordCount()) {
    // Needs source_ already open, as the expression and key length come from its header. The
    // record limit was taken from the table at opening, so records added afterwards count as
    // outside it.
    expression_ = checkedExpression(table, *source_);
}

// These are defaulted here and not in the header, where KeyExpression is only declared: unique_ptr
// needs the complete type to destroy it.
NtxIndex::NtxIndex(NtxIndex&&) noexcept = default;
NtxIndex& NtxIndex::operator=(NtxIndex&&) noexcept = default;
NtxIndex::~NtxIndex() = default;

const QString& NtxIndex::path() const {
    return source_->path();
}
QString NtxIndex::tagName() const {
    // Only the last suffix is dropped, so "a.b.ntx" gives "a.b".
    return QFileInfo(source_->path()).completeBaseName();
}
QString NtxIndex::expression() const {
    return QString::fromLatin1(source_->header().expression);
}
int NtxIndex::keyLength() const {
    return source_->header().keySize;
}
bool NtxIndex::isUnique() const {
    return source_->header().unique;
}

std::optional<QByteArray> NtxIndex::keyOf(int record) const {
    if (!expression_) {
        return std::nullopt;
    }
    // Computed from the table's present data, not read from the index, so it can differ from the
    // stored key if the record has changed since the index was built.
    return expression_->evaluate(table_->recordData(record).data());
}

QByteArray NtxIndex::encodeKey(const QString& text) const {
    return text::encode(page_, text);
}

NtxCursor NtxIndex::first() const {
    ntx::KeyWalker walker(source_, recordLimit_);
    // In an empty index the walker climbs out of the root at once, and the cursor starts at its
    // end.
    walker.toFirst();
    return NtxCursor(std::move(walker));
}

NtxCursor NtxIndex::seek(const QString& prefix) const {
    return seekKey(encodeKey(prefix));
}

// The prefix is used exactly as given, neither cut nor padded: "ABC" stops at "ABCDE", and an
// empty prefix stops at the first key. A key shorter than the prefix sorts before it when it
// equals the prefix's start.
NtxCursor NtxIndex::seekKey(const QByteArray& prefix) const {
    ntx::KeyWalker walker(source_, recordLimit_);
    walker.seek(prefix);
    return NtxCursor(std::move(walker));
}

std::optional<int> NtxIndex::find(const QString& key) const {
    return findKey(encodeKey(key));
}

std::optional<int> NtxIndex::findKey(const QByteArray& key) const {
    const std::optional<QByteArray> fitted = fittedToKey(key, keyLength());
    if (!fitted) {
        return std::nullopt;
    }
    // With 5-byte keys "AB" becomes "AB" and three blanks, so it does not match a key such as
    // "ABC" and two blanks.
    const QByteArray padded = *fitted + QByteArray(keyLength() - fitted->size(), ' ');
    const NtxCursor cursor = seekKey(padded);
    // The seek stops at the first key not below the padded value, which may be a larger one, so
    // equality still has to be tested.
    if (cursor.atEnd() || cursor.key() != padded) {
        return std::nullopt;
    }
    return cursor.recordNumber();
}

QList<int> NtxIndex::findAll(const QString& prefix) const {
    return findAllKeys(encodeKey(prefix));
}

QList<int> NtxIndex::findAllKeys(const QByteArray& prefix) const {
    QList<int> records;
    const std::optional<QByteArray> fitted = fittedToKey(prefix, keyLength());
    if (!fitted) {
        return records;
    }
    // Keys are in byte order, so those sharing the prefix lie side by side and the first mismatch
    // ends the walk. Blanks within the key length count as part of the prefix, and an empty prefix
    // lists the whole index.
    for (NtxCursor cursor = seekKey(*fitted); !cursor.atEnd() && cursor.key().startsWith(*fitted);
         cursor.next()) {
        records.append(cursor.recordNumber());
    }
    return records;
}

} // namespace platform::dbf
