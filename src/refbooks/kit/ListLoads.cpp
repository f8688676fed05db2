/*
 * Replaces the rows of a code-and-name table with the records of a dBase file. The file is opened,
 * and any question about its code page settled, before the transaction object is made. The record
 * loop then runs the deletion and one insert per live record in that transaction, commits it and
 * returns the number inserted.
 */
#include "refbooks/kit/ListLoads.h"

#include "refbooks/kit/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"

#include <memory>

namespace refbooks {

int loadCodeNameBook(platform::fb::Database& database, const QString& table, const QString& file,
                     bool oem, const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить справочник ") + table;
    const auto source = openLoadFile(
        file, oem ? platform::text::CodePage::Cp866 : platform::text::CodePage::Win1251, failure);
    // The table is one of the program's own names, never the user's.
    platform::fb::Query insert(
        database,
        QStringLiteral("insert into %1\r\n(ID, NAME) values (:p_ID, :p_NAME)").arg(table));
    platform::fb::Transaction transaction(database, platform::fb::editTransactionOptions());
    return storeRecords(
        transaction, *source, failure,
        [&] {
            // May run twice: for a file without live records the loop first tries it and rolls it
            // back to count the rows.
            platform::fb::Query(database, QStringLiteral("delete from ") + table)
                .exec(&transaction);
        },
        [&](RecordPlace& at) {
            const QVariant id = at.read("ID", FieldKind::Whole);
            const QString name = at.read("NAME", FieldKind::Text).toString();
            // Both fields are read by now, so a failure of the insert is not blamed on NAME.
            at.clearField();
            insert.setParam(QStringLiteral("p_ID"), id);
            insert.setParam(QStringLiteral("p_NAME"), name);
            insert.exec(&transaction);
            return true;
        },
        progress);
}

} // namespace refbooks
