#pragma once

#include "platform/text/CodePage.h"

#include <QFile>
#include <QString>

namespace platform::dbf {

// The .dbt file that holds the text of a table's memo fields. Both dBase III
// memos (text ended by 0x1A in 512-byte blocks) and dBase IV memos (a block
// header with the length, block size from the file header) are read.
class MemoFile {
public:
    // Looks for "<table base>.dbt" or ".DBT" beside the table; throws DbfError
    // naming the table when there is none.
    MemoFile(const QString& tablePath, text::CodePage page);

    const QString& path() const { return path_; }
    // The memo a field points to; the stored bytes are the field's 10 bytes.
    QString read(QByteArrayView stored);

private:
    QByteArray readBlockText(qint64 block);

    QString path_;
    QFile file_;
    text::CodePage page_;
    qint64 blockSize_ = 512;
};

} // namespace platform::dbf
