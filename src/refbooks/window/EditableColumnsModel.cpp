/*
 * Overrides flags() and setData() so that chosen columns of a book's grid can be edited and
 * written to the database. flags() decides per cell, and setData() asks it again before it writes.
 * A stored change goes on to a refresh of the book and then to the afterPost callback.
 */
#include "refbooks/window/EditableColumnsModel.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/ui/Dialogs.h"
#include "refbooks/window/BookTable.h"

namespace refbooks {

EditableColumnsModel::EditableColumnsModel(BookTable& book, QList<GridColumn> columns,
                                           platform::fb::Database& database, QString table,
                                           QString key, QSet<QString> editable, QObject* parent)
    : FieldColumnsModel(book, std::move(columns), parent), database_(database),
      table_(std::move(table)), key_(std::move(key)), editable_(std::move(editable)) {}

Qt::ItemFlags EditableColumnsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = FieldColumnsModel::flags(index);
    // The validity test must come before columns().at(), which needs a column in range.
    if (allowed_ && index.isValid() && editable_.contains(columns().at(index.column()).field)) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool EditableColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const QString field = columns().at(index.column()).field;
    const QVariant key = book().table().value(index.row(), key_);
    QVariant stored = value;
    // Blank text is stored as NULL, so clearing a cell empties the field instead of writing
    // spaces.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
        stored = QVariant();
    }
    // Field and table names come from the program, never from the user.
    platform::fb::Query update(
        database_,
        QStringLiteral("update %1 set %2 = :VALUE where %3 = :KEY").arg(table_, field, key_));
    update.setParam(QStringLiteral("VALUE"), stored);
    update.setParam(QStringLiteral("KEY"), key);
    try {
        update.exec();
    } catch (const platform::fb::EngineError& error) {
        platform::ui::error(QStringLiteral("Не удалось записать значение: ") + error.message());
        return false;
    }
    // Reached only when the update succeeded. The refresh comes before afterPost, so the callback
    // runs against the reread book.
    book().refresh(database_);
    if (afterPost) {
        afterPost();
    }
    return true;
}

} // namespace refbooks
