/*
 * Runs a caller's statement and checks the result's columns before any row is handed over, so that
 * a changed text fails at once.
 */
#include "core/data/ZrDBaseQueries.h"

#include "platform/fb/EngineError.h"

namespace core {

using platform::fb::ColumnType;
using platform::fb::EngineError;

FieldedQuery::FieldedQuery(platform::fb::Database& database, QStringList integerFields)
    : query_(database), fields_(std::move(integerFields)) {}

platform::fb::ResultTable FieldedQuery::open(platform::fb::Transaction* transaction) {
    platform::fb::ResultTable table = query_.open(transaction);
    for (const QString& field : fields_) {
        const int index = table.columnIndex(field);
        if (index < 0) {
            throw EngineError::ofOwn(QStringLiteral("Поле '%1' не найдено").arg(field));
        }
        // The column's type decides, not its values: a text column holding "5" is refused. The
        // first field that does not fit ends the check.
        if (table.column(index).type != ColumnType::Integer) {
            throw EngineError::ofOwn(
                QStringLiteral("Поле '%1' должно быть целым, запрос вернул другой тип").arg(field));
        }
    }
    return table;
}

QStringList RaloFields() {
    return {QStringLiteral("K_MTL"), QStringLiteral("K_KD"), QStringLiteral("PR")};
}

} // namespace core
