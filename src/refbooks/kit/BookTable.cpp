/*
 * Runs a shared list's statement with values bound by name, opening the list or refreshing it as
 * its state requires.
 */
#include "refbooks/kit/BookTable.h"

#include "platform/fb/Query.h"

namespace refbooks {

BookTable::BookTable(QString name, QString sql, QObject* parent)
    : core::SharedList(std::move(name), std::move(sql), parent) {}

void BookTable::refreshOrOpen(platform::fb::Database& database) {
    if (isOpen()) {
        refresh(database);
    } else {
        open(database);
    }
}

platform::fb::ResultTable BookTable::fetch(platform::fb::Database& database) {
    platform::fb::Query query(database, effectiveSql());
    // Only the parameters the statement names: a condition switched off
    // leaves its values behind.
    const QStringList named = query.paramNames();
    // Stored keys are matched without regard to case, which a plain hash lookup cannot do; a name
    // with no stored value is left unset.
    for (const QString& name : named) {
        for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                query.setParam(name, it.value());
            }
        }
    }
    return query.open();
}

} // namespace refbooks
