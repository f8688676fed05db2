#pragma once

#include "platform/dbf/DbfTable.h"
#include "platform/text/CodePage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform::dbf {

// A table file in a folder read as a cursor, the way the windows walk the
// register files: in record order, or in the key order of one of its NTX
// index files. Deleted records are skipped in both orders.
//
// The folder, the exclusive flag, the index files and the index name are
// settings that take effect at the next open(); open() on an open dataset
// does nothing. Not exclusive means read-only; exclusive opens the file for
// writing, which creating an index needs.
//
// Moves behave like a database cursor: after open() or first() the first
// record is current; next() past the last record keeps the last one current
// and sets eof(), prior() before the first keeps the first and sets bof().
// An empty dataset has eof() and bof() both set and no current record.
class DbfDataset {
public:
    explicit DbfDataset(QString fileName, text::CodePage page = text::CodePage::Cp866);
    DbfDataset(const DbfDataset&) = delete;
    DbfDataset& operator=(const DbfDataset&) = delete;
    ~DbfDataset();

    const QString& fileName() const { return fileName_; }
    text::CodePage codePage() const { return page_; }

    const QString& folder() const { return folder_; }
    void setFolder(const QString& folder) { folder_ = folder; }
    // The file the next open() reads: fileName() in folder(), matched ignoring case.
    QString path() const;

    bool exclusive() const { return exclusive_; }
    void setExclusive(bool on) { exclusive_ = on; }

    // Index file names in folder(); all are opened (and so checked against
    // the table), and the one whose tag is indexName() orders the walk.
    const QStringList& indexFiles() const { return indexFiles_; }
    void setIndexFiles(const QStringList& files) { indexFiles_ = files; }
    // A tag is the index file's base name, compared ignoring case. Empty:
    // record order.
    const QString& indexName() const { return indexName_; }
    void setIndexName(const QString& name) { indexName_ = name; }

    // Throws DbfError when the folder is not set, when the table or an index
    // file is missing or damaged, or when no index file has the tag
    // indexName(). A failed open leaves the dataset closed.
    void open();
    // Closing a closed dataset is harmless.
    void close();
    bool isOpen() const;

    // Writes the index file `indexFile` in folder() over every record on the
    // key expression, replacing a file of that name. The dataset must be open
    // exclusively; throws DbfError otherwise or when the expression cannot be
    // indexed. The new file orders nothing until it is among indexFiles() at
    // an open.
    void createIndex(const QString& indexFile, const QString& expression, bool unique = false);

    // Throw DbfError when the dataset is closed.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    // 0 when there is no current record.
    int recordNumber() const;
    // Records of the file, deleted ones included; 0 when closed.
    int recordCount() const;

    // Positions on the first live record whose whole key in the active index
    // equals `key` padded with blanks; text is converted with the dataset's
    // code page and used as given (neither trimmed nor upper-cased). On a
    // miss the position does not change. Throws DbfError when closed or when
    // no index is active.
    bool findKey(const QString& key);

    // The current record's field by name (ignoring case); an invalid QVariant
    // when there is no current record. Throws DbfError when closed or when
    // the table has no such field.
    QVariant value(const QString& field) const;
    // value() as text; empty for a blank value or no current record.
    QString text(const QString& field) const;

    // The open table; throws DbfError when closed.
    const DbfTable& table() const;

private:
    struct State;
    State& state() const;

    QString fileName_;
    text::CodePage page_;
    QString folder_;
    bool exclusive_ = false;
    QStringList indexFiles_;
    QString indexName_;
    std::unique_ptr<State> state_;
};

} // namespace platform::dbf
