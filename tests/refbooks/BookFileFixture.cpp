#include "refbooks/BookFileFixture.h"

#include "platform/dbf/DbfWriter.h"
#include "platform/fb/Query.h"

namespace refbookstest {

void writeDbf(const QString& path, const QStringList& fields, const QList<QVariantList>& records,
              platform::text::CodePage page) {
    platform::dbf::DbfWriter file(path, fields, page);
    for (const QVariantList& record : records) {
        file.appendRecord(record);
    }
    file.commit();
}

qint64 count(platform::fb::Database& db, const QString& sql) {
    return platform::fb::Query(db, sql).open().integer(0, 0);
}

} // namespace refbookstest
