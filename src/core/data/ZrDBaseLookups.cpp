/*
 * Holds the rows of one statement in memory together with a current row that several windows
 * follow. Opening, closing and refreshing replace the rows and then emit scrolled, which tells
 * listeners to read the current values again. Searches run over the fetched rows without going to
 * the database. The SQL text and the filter are only read at the next fetch, so changing them
 * leaves the shown rows alone.
 */
#include "core/data/ZrDBaseLookups.h"

#include "core/data/LpuSql.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"

namespace core {

using platform::fb::Query;
using platform::fb::ResultTable;

SharedList::SharedList(QString name, QString sql, QObject* parent)
    : QObject(parent), sql_(std::move(sql)) {
    setObjectName(name);
}

// With sql "select * from COMPANY order by ID" and filter "ID = 5", the result is that select in
// brackets followed by "where ID = 5". A blank filter counts as none, even with filtering on.
QString SharedList::effectiveSql() const {
    if (!filtered_ || filter_.trimmed().isEmpty()) {
        return sql_;
    }
    // A derived table keeps the list's own statement whole (joins, group-by)
    // and lets the condition name its result columns.
    return QStringLiteral("select * from (\r\n") + sql_ + QStringLiteral("\r\n) where ") + filter_;
}

ResultTable SharedList::fetch(platform::fb::Database& database) {
    return Query(database, effectiveSql()).open();
}

// Closing first means that a fetch that throws leaves no old rows behind. Listeners of an open
// list therefore get scrolled twice, first with no current row.
void SharedList::open(platform::fb::Database& database) {
    close();
    model_.setTable(fetch(database));
    open_ = true;
    current_ = table().rowCount() > 0 ? 0 : -1;
    emit scrolled();
}

void SharedList::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    model_.setTable(ResultTable());
    current_ = -1;
    emit scrolled();
}

// Does not close first: if the fetch throws, the old rows and the current row stay.
void SharedList::refresh(platform::fb::Database& database) {
    // The key has to be taken before setTable() replaces the rows it comes from.
    const QVariant key =
        current_ >= 0 && table().columnCount() > 0 ? table().value(current_, 0) : QVariant();
    model_.setTable(fetch(database));
    open_ = true;
    int row = key.isValid() ? findRow(table().column(0).name, key) : -1;
    if (row < 0) {
        row = table().rowCount() > 0 ? 0 : -1;
    }
    current_ = row;
    emit scrolled();
}

// Ignores rows out of range; with 3 rows it takes 0 to 2, and -1 only when the list is empty.
void SharedList::setCurrentRow(int row) {
    if (row < -1 || row >= rowCount()) {
        return;
    }
    if (row == -1 && rowCount() > 0) {
        return;
    }
    if (row != current_) {
        current_ = row;
        emit scrolled();
    }
}

int SharedList::findRow(const QString& column, const QVariant& value) const {
    const int index = table().columnIndex(column);
    if (index < 0) {
        return -1;
    }
    for (int row = 0; row < table().rowCount(); ++row) {
        const QVariant cell = table().value(row, index);
        // The comparison of trimmed text lets a padded "12 " match "12", and the number 7 match
        // the text "7".
        if (cell == value || (cell.isValid() && value.isValid() &&
                              cell.toString().trimmed() == value.toString().trimmed())) {
            return row;
        }
    }
    return -1;
}

bool SharedList::locate(const QString& column, const QVariant& value) {
    const int row = findRow(column, value);
    if (row < 0) {
        return false;
    }
    setCurrentRow(row);
    return true;
}

QVariant SharedList::value(const QString& column) const {
    if (current_ < 0) {
        return {};
    }
    return table().value(current_, column);
}

QVariant SharedList::lookup(const QString& keyColumn, const QVariant& key,
                            const QString& resultColumn) const {
    const int row = findRow(keyColumn, key);
    return row < 0 ? QVariant() : table().value(row, resultColumn);
}

KeepCurrentRow::KeepCurrentRow(SharedList& list) : list_(list) {
    if (list.currentRow() >= 0 && list.table().columnCount() > 0) {
        column_ = list.table().column(0).name;
        key_ = list.value(column_);
    }
}

// Searches by key because a reopen may have moved the row. If the key is gone, the list stays
// where it is. The list must outlive this object.
KeepCurrentRow::~KeepCurrentRow() {
    if (key_.isValid()) {
        list_.locate(column_, key_);
    }
}

bool FieldEx(platform::fb::Database& database, const QString& relation, const QString& field) {
    Query query(database, QString::fromLatin1(FieldExSql));
    query.setParam(QStringLiteral("RELATION_NAME"), relation);
    query.setParam(QStringLiteral("FIELD_NAME"), field);
    return query.open().rowCount() > 0;
}

} // namespace core
