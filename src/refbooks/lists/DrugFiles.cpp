#include "refbooks/lists/DrugFiles.h"

#include "refbooks/lists/ListLoads.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/fb/Transaction.h"

#include <QFileInfo>

#include <memory>

namespace refbooks {

namespace {

using platform::text::CodePage;

const QStringList kFields{"ID;N;10;0", "NAME_RUS;C;200;0", "NAME_LATIN;C;200;0", "INN_ID;N;10;0"};
const char* const kColumns[] = {"ID", "NAME_RUS", "NAME_LATIN", "INN_ID"};

QVariant number(const QVariant& stored) {
    return stored.isValid() && !stored.isNull() ? QVariant(stored.toLongLong()) : QVariant();
}

} // namespace

int loadDrugs(platform::fb::Database& database, const QString& file, const LoadProgress& progress) {
    const QString failure = QStringLiteral("Не удалось загрузить справочник лекарственных "
                                           "препаратов");
    std::unique_ptr<platform::dbf::DbfTable> source;
    try {
        source = std::make_unique<platform::dbf::DbfTable>(file, CodePage::Cp866);
        for (const char* column : kColumns) {
            source->requireField(QString::fromLatin1(column));
        }
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(failure, QString::fromUtf8(error.what()));
    }
    platform::fb::Query insert(
        database, QStringLiteral("insert into SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN, INN_ID)\r\n"
                                 "values (:ID, :NAME_RUS, :NAME_LATIN, :INN_ID)"));
    platform::fb::Transaction transaction(database);
    int loaded = 0;
    int record = 0;
    QString field;
    try {
        platform::fb::Query(database, QStringLiteral("delete from SPR_LEKAR_TRN"))
            .exec(&transaction);
        const int total = source->recordCount();
        for (record = 1; record <= total; ++record) {
            if (source->isDeleted(record)) {
                continue;
            }
            for (const char* column : kColumns) {
                field = QString::fromLatin1(column);
                const QVariant stored = source->value(record, field);
                const bool isNumber =
                    field == QLatin1String("ID") || field == QLatin1String("INN_ID");
                insert.setParam(field, isNumber ? number(stored) : QVariant(stored.toString()));
            }
            // A record without a key would pass the insert only to be lost
            // to every lookup by ID.
            field = QStringLiteral("ID");
            if (!source->value(record, field).isValid()) {
                throw platform::dbf::DbfError(QFileInfo(file).fileName(),
                                              QStringLiteral("пустой код препарата"));
            }
            field.clear();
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

int exportDrugs(platform::fb::Database& database, const QString& file) {
    const auto rows =
        platform::fb::Query(database, QStringLiteral("select ID, NAME_RUS, NAME_LATIN, INN_ID from "
                                                     "SPR_LEKAR_TRN order by ID"))
            .open();
    if (rows.rowCount() == 0) {
        return 0;
    }
    platform::dbf::DbfWriter writer(file, kFields, CodePage::Cp866);
    for (int row = 0; row < rows.rowCount(); ++row) {
        writer.appendRecord(QVariantList{rows.value(row, 0), rows.text(row, 1).trimmed(),
                                         rows.text(row, 2).trimmed(), rows.value(row, 3)});
    }
    writer.commit();
    return rows.rowCount();
}

} // namespace refbooks
