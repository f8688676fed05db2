/*
 * Gives the reference-book tests their input files and a plain way to look at tables. writeDbf
 * puts records into a dBase file, while count and everyColumn read a database back through Query,
 * one as a single number, the other as text lines by which two snapshots can be compared.
 */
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

QStringList everyColumn(platform::fb::Database& db, const QString& table) {
    const auto rows = platform::fb::Query(db, "select * from " + table + " order by ID").open();
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rows.columnCount(); ++column) {
            const QVariant value = rows.value(row, column);
            // 17 significant digits tell any two different doubles apart; with fewer, 0.1 + 0.2
            // and 0.3 could print alike. NULL gets its own word, so it differs from an empty
            // string.
            const QString text = rows.isNull(row, column) ? QStringLiteral("NULL")
                                 : value.typeId() == QMetaType::Double
                                     ? QString::number(value.toDouble(), 'g', 17)
                                     : value.toString();
            cells.append(rows.column(column).name + '=' + text);
        }
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines;
}

} // namespace refbookstest
