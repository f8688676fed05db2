/*
 * Shows one database table in a grid and writes each edited cell back at once. Opening a table
 * reads its primary key columns and then its rows; the key decides in flags() whether cells can be
 * edited, and in setData() which row a change goes to. After a successful write or a conflict with
 * another user the whole table is read again. The table name goes into the statements as text, so
 * openTable() checks it before any query is built.
 */
#include "refbooks/lists/TableEditModel.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"

#include <QRegularExpression>

namespace refbooks {

using platform::fb::Query;

QStringList databaseTableNames(platform::fb::Database& database) {
    // The engine pads these names with blanks, hence the trim. A system flag of NULL is taken as
    // 0, which keeps such a table in the list.
    const auto rows = Query(database, QStringLiteral("select trim(r.rdb$relation_name) from "
                                                     "rdb$relations r where "
                                                     "coalesce(r.rdb$system_flag, 0) = 0 order "
                                                     "by 1"))
                          .open();
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row) {
        names.append(rows.text(row, 0));
    }
    return names;
}

bool isPlainTableName(const QString& name) {
    // One capital letter and up to 30 more characters, 31 in all. VETERAN passes; veteran in small
    // letters, a name with a space inside or one that starts with a digit does not.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    return plain.match(name).hasMatch();
}

TableEditModel::TableEditModel(platform::fb::Database& database, QObject* parent)
    : ResultTableModel(parent), database_(database) {}

void TableEditModel::openTable(const QString& name) {
    if (!isPlainTableName(name)) {
        throw platform::fb::EngineError::ofOwn(QStringLiteral("Недопустимое имя таблицы: ") + name);
    }
    // Gives the primary key columns in their order within the key. A view or a table without a
    // primary key gives no rows, which leaves it read-only.
    Query keys(database_, QStringLiteral("select trim(s.rdb$field_name) from "
                                         "rdb$relation_constraints c join rdb$index_segments s "
                                         "on s.rdb$index_name = c.rdb$index_name where "
                                         "c.rdb$relation_name = :NAME and c.rdb$constraint_type "
                                         "= 'PRIMARY KEY' order by s.rdb$field_position"));
    keys.setParam(QStringLiteral("NAME"), name);
    const auto keyRows = keys.open();
    QStringList keyFields;
    for (int row = 0; row < keyRows.rowCount(); ++row) {
        keyFields.append(keyRows.text(row, 0));
    }
    setTable(Query(database_, QStringLiteral("select * from ") + name).open());
    // Set only after both queries have succeeded: if one throws, the name and key still belong to
    // the rows on display.
    name_ = name;
    keys_ = keyFields;
}

void TableEditModel::reopen() {
    if (isOpen()) {
        setTable(Query(database_, QStringLiteral("select * from ") + name_).open());
    }
}

void TableEditModel::close() {
    // An empty name is what isOpen() tests, so reopen() does nothing after this.
    name_.clear();
    keys_.clear();
    setTable(platform::fb::ResultTable());
}

Qt::ItemFlags TableEditModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = ResultTableModel::flags(index);
    // The user's right, a primary key and a real cell are all needed; without a key no single row
    // could be addressed.
    if (allowed_ && !keys_.isEmpty() && index.isValid()) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool TableEditModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Asks flags() again, because setData() can be called by code that never looked at them.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const auto& rows = table();
    QVariant stored = value;
    // Blank text is stored as NULL. Other text goes on as typed, with its outer spaces.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
        stored = QVariant();
    }
    // The column names come from the engine's own description of the table.
    const QString column = rows.column(index.column()).name;
    platform::fb::RowEdit edit{
        name_, {}, {{column, stored}}, {{column, rows.value(index.row(), index.column())}}};
    // The key values come from the row as it was read, so a change to a key column still finds its
    // row by the old value. A key of two columns adds two entries.
    for (const QString& key : keys_) {
        edit.key.insert(key, rows.value(index.row(), key));
    }
    try {
        platform::fb::writeRowEdit(database_, edit);
        reopen();
    } catch (const platform::fb::EditConflict& conflict) {
        reopen(); // what is stored now is shown
        emit refused(conflict.text(), true);
        return false;
    } catch (const platform::fb::EngineError& error) {
        emit refused(QStringLiteral("Не удалось записать значение: ") +
                         platform::fb::engineErrorText(error),
                     false);
        return false;
    }
    return true;
}

} // namespace refbooks
