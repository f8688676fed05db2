/*
 * Words the errors of failed loads and replaces a book of codes and names from a dBase file. The
 * message helpers build on each other: one names the file, record and field, one picks the cause
 * by the type of the exception, and a third joins the two for the LoadError that is thrown. The
 * book load opens its file first, then hands a delete step and an insert step to storeRecords,
 * which runs both in one transaction and commits.
 */
#include "refbooks/lists/ListLoads.h"

#include "refbooks/lists/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <memory>

namespace refbooks {

QString recordPlaceText(const QString& fileName, int record, const QString& field) {
    QString text = QStringLiteral("Файл %1, запись %2").arg(fileName).arg(record);
    if (!field.isEmpty()) {
        text += QStringLiteral(", поле ") + field;
    }
    return text;
}

QString failureReason(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error)) {
        return platform::fb::engineErrorText(*engine);
    }
    if (const auto* dbf = dynamic_cast<const platform::dbf::DbfError*>(&error)) {
        return dbf->reason();
    }
    // A LoadError that carries no detail still has its text to offer, so that is used instead.
    if (const auto* own = dynamic_cast<const LoadError*>(&error)) {
        return own->detail().isEmpty() ? own->text() : own->detail();
    }
    return QString::fromUtf8(error.what());
}

QString recordFailureText(const QString& fileName, int record, const QString& field,
                          const std::exception& error) {
    const auto* dbf = dynamic_cast<const platform::dbf::DbfError*>(&error);
    // A record number above 0 means the reader knows where it failed: if the load stood at record
    // 3 and the reader names 5, the message says 5. Otherwise the caller's own position is used.
    if (dbf != nullptr && dbf->record() > 0) {
        return recordPlaceText(fileName, static_cast<int>(dbf->record()), dbf->field()) +
               QStringLiteral(": ") + dbf->reason();
    }
    return recordPlaceText(fileName, record, field) + QStringLiteral(": ") + failureReason(error);
}

void throwRecordFailure(const QString& failure, const QString& fileName, int record,
                        const QString& field, const std::exception& error) {
    throw LoadError(failure, recordFailureText(fileName, record, field, error));
}

int loadCodeNameBook(platform::fb::Database& database, const QString& table, const QString& file,
                     bool oem, const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить справочник ") + table;
    // Opened before the transaction starts, so an unreadable file throws while the old rows are
    // still untouched.
    const auto source = openLoadFile(
        file, oem ? platform::text::CodePage::Cp866 : platform::text::CodePage::Win1251, failure);
    // The table is one of the program's own names, never the user's.
    platform::fb::Query insert(
        database,
        QStringLiteral("insert into %1\r\n(ID, NAME) values (:p_ID, :p_NAME)").arg(table));
    platform::fb::Transaction transaction(database);
    return storeRecords(
        transaction, *source, failure,
        [&] {
            // Runs in the same transaction as the inserts, so a record that fails later brings the
            // deleted rows back.
            platform::fb::Query(database, QStringLiteral("delete from ") + table)
                .exec(&transaction);
        },
        [&](RecordPlace& at) {
            const QVariant id = at.read("ID", FieldKind::Whole);
            const QString name = at.read("NAME", FieldKind::Text).toString();
            // Both values are read by now. Without this, a refusal of the insert by the engine
            // would be blamed on NAME, the last field read.
            at.clearField();
            insert.setParam(QStringLiteral("p_ID"), id);
            insert.setParam(QStringLiteral("p_NAME"), name);
            insert.exec(&transaction);
            return true;
        },
        progress);
}

} // namespace refbooks
