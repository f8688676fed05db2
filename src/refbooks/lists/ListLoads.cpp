#include "refbooks/lists/ListLoads.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <QFileInfo>

#include <memory>

namespace refbooks {

void throwRecordFailure(const QString& failure, const QString& fileName, int record,
                        const QString& field, const std::exception& error) {
    QString detail = QStringLiteral("Файл %1, запись %2").arg(fileName).arg(record);
    if (!field.isEmpty()) {
        detail += QStringLiteral(", поле ") + field;
    }
    const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
    const auto* dbf = dynamic_cast<const platform::dbf::DbfError*>(&error);
    const auto* own = dynamic_cast<const LoadError*>(&error);
    detail += QStringLiteral(": ") + (engine ? engine->message()
                                      : dbf  ? dbf->problem()
                                      : own  ? own->detail()
                                             : QString::fromUtf8(error.what()));
    throw LoadError(failure, detail);
}

int loadCodeNameBook(platform::fb::Database& database, const QString& table, const QString& file,
                     bool oem, const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить справочник ") + table;
    std::unique_ptr<platform::dbf::DbfTable> source;
    try {
        source = std::make_unique<platform::dbf::DbfTable>(
            file, oem ? platform::text::CodePage::Cp866 : platform::text::CodePage::Win1251);
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(failure, QString::fromUtf8(error.what()));
    }
    // The table is one of the program's own names, never the user's.
    platform::fb::Query insert(
        database,
        QStringLiteral("insert into %1\r\n(ID, NAME) values (:p_ID, :p_NAME)").arg(table));
    platform::fb::Transaction transaction(database);
    int loaded = 0;
    int record = 0;
    QString field;
    try {
        platform::fb::Query(database, QStringLiteral("delete from ") + table).exec(&transaction);
        const int total = source->recordCount();
        for (record = 1; record <= total; ++record) {
            if (source->isDeleted(record)) {
                continue;
            }
            field = QStringLiteral("ID");
            const QVariant id = source->value(record, field);
            field = QStringLiteral("NAME");
            const QString name = source->value(record, field).toString();
            field.clear();
            insert.setParam(QStringLiteral("p_ID"),
                            id.isValid() ? QVariant(id.toLongLong()) : QVariant());
            insert.setParam(QStringLiteral("p_NAME"), name);
            insert.exec(&transaction);
            ++loaded;
            if (progress) {
                progress(record, total);
            }
        }
        transaction.commit();
    } catch (const std::exception& error) {
        throwRecordFailure(failure, QFileInfo(file).fileName(), record, field, error);
    }
    return loaded;
}

} // namespace refbooks
