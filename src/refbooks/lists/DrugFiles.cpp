/*
 * Moves the drug book between the SPR_LEKAR_TRN table and a dBase file, in both directions with
 * the same four columns and code page 866. Loading hands storeRecords two callbacks that share one
 * transaction: the first empties the table, the second reads one record field by field and inserts
 * it. Export fetches the rows first and starts on the file only if there are some. Neither
 * function catches errors, so they reach the caller.
 */
#include "refbooks/lists/DrugFiles.h"

#include "refbooks/kit/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/TableSet.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "platform/os/FileSet.h"

#include <QFileInfo>

#include <memory>

namespace refbooks {

namespace {

using platform::text::CodePage;

// Each entry is name;type;width;decimals. appendRecord below fills a record by position, so this
// order has to match both the select list and the value list in exportDrugs.
const QStringList kFields{"ID;N;10;0", "NAME_RUS;C;200;0", "NAME_LATIN;C;200;0", "INN_ID;N;10;0"};
const char* const kColumns[] = {"ID", "NAME_RUS", "NAME_LATIN", "INN_ID"};

} // namespace

int loadDrugs(platform::fb::Database& database, const QString& file, const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить справочник лекарственных "
                                           "препаратов");
    QStringList fields;
    for (const char* column : kColumns) {
        fields.append(QString::fromLatin1(column));
    }
    const auto source = openLoadFile(file, CodePage::Cp866, failure, fields);
    // One statement serves every record; only its parameters change from one to the next.
    platform::fb::Query insert(
        database, QStringLiteral("insert into SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN, INN_ID)\r\n"
                                 "values (:ID, :NAME_RUS, :NAME_LATIN, :INN_ID)"));
    platform::fb::Transaction transaction(database, platform::fb::editTransactionOptions());
    return storeRecords(
        transaction, *source, failure,
        [&] {
            // Runs in the same transaction as the inserts, so a rollback brings the old rows back
            // too.
            platform::fb::Query(database, QStringLiteral("delete from SPR_LEKAR_TRN"))
                .exec(&transaction);
        },
        [&](RecordPlace& at) {
            for (const char* column : kColumns) {
                const bool isNumber = qstrcmp(column, "ID") == 0 || qstrcmp(column, "INN_ID") == 0;
                insert.setParam(QString::fromLatin1(column),
                                at.read(column, isNumber ? FieldKind::Whole : FieldKind::Text));
            }
            // A record without a key would pass the insert only to be lost
            // to every lookup by ID.
            if (!at.read("ID", FieldKind::Whole).isValid()) {
                throw platform::dbf::DbfError(QFileInfo(file).fileName(),
                                              QStringLiteral("пустой код препарата"));
            }
            // The last field read was ID; clearing it keeps a failed insert from being reported
            // against that field.
            at.clearField();
            insert.exec(&transaction);
            return true;
        },
        progress);
}

int exportDrugs(platform::fb::Database& database, const QString& file) {
    const auto rows =
        platform::fb::Query(database, QStringLiteral("select ID, NAME_RUS, NAME_LATIN, INN_ID from "
                                                     "SPR_LEKAR_TRN order by ID"))
            .open();
    if (rows.rowCount() == 0) {
        return 0;
    }
    const QFileInfo target(file);
    platform::dbf::replaceTables(target.absolutePath(), [&](platform::os::FileSet& set) {
        platform::dbf::DbfWriter writer(set.stagingPath(target.fileName()), kFields,
                                        CodePage::Cp866);
        for (int row = 0; row < rows.rowCount(); ++row) {
            writer.appendRecord(QVariantList{rows.value(row, 0), rows.text(row, 1).trimmed(),
                                             rows.text(row, 2).trimmed(), rows.value(row, 3)});
        }
        // Has to follow the last appendRecord and stay inside the callback, while the new file is
        // still under its staging path.
        writer.commit();
    });
    return rows.rowCount();
}

} // namespace refbooks
