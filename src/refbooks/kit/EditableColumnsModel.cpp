/*
 * Lets a grid edit a book's rows and add one new row. A change to a stored cell goes to the
 * database at once as a single-field update, while the cells of the new row gather in typed_ until
 * postNewRow() inserts them together. The new row exists only while pending_ is set and sits right
 * after the book's last row, so its number equals book().rowCount(). After a successful write
 * stored() reloads the book; an engine refusal is emitted as a signal instead.
 */
#include "refbooks/kit/EditableColumnsModel.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "refbooks/kit/BookTable.h"

#include <QDate>
#include <QStringList>

namespace refbooks {

namespace {

// What a cell editor hands over, as the engine should get it: an empty cell
// is null and a typed day a date (a text date would depend on the engine's
// reading of it).
QVariant typedValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) {
        return value;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    // 05.03.2024 becomes a date; 31.02.2024 is no valid day and goes on as text, for the engine to
    // accept or refuse.
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? QVariant(date) : QVariant(text);
}

} // namespace

// insertable_ is copied from editable_, so editable_ has to be declared, and thus initialised,
// before it.
EditableColumnsModel::EditableColumnsModel(BookTable& book, QList<GridColumn> columns,
                                           platform::fb::Database& database, QString table,
                                           QString key, QSet<QString> editable, QObject* parent)
    : FieldColumnsModel(book, std::move(columns), parent), database_(database),
      table_(std::move(table)), key_(std::move(key)), editable_(std::move(editable)),
      insertable_(editable_) {}

int EditableColumnsModel::newRow() const {
    return pending_ ? book().rowCount() : -1;
}

bool EditableColumnsModel::isNew(int row) const {
    return pending_ && row == book().rowCount();
}

int EditableColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : book().rowCount() + (pending_ ? 1 : 0);
}

QVariant EditableColumnsModel::data(const QModelIndex& index, int role) const {
    if (!isNew(index.row())) {
        return FieldColumnsModel::data(index, role);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    // The book has no row at this index, so the value comes from typed_; a column not typed yet
    // yields an empty one. Dates are displayed in the form typedValue() reads.
    const QVariant value = typed_.value(columns().at(index.column()).field);
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDate) {
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value;
}

Qt::ItemFlags EditableColumnsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = FieldColumnsModel::flags(index);
    if (!allowed_ || !index.isValid()) {
        return result;
    }
    const QString& field = columns().at(index.column()).field;
    if (isNew(index.row()) ? insertable_.contains(field) : editable_.contains(field)) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool EditableColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const QString field = columns().at(index.column()).field;
    if (isNew(index.row())) {
        typed_.insert(field, typedValue(value));
        emit dataChanged(index, index);
        return true;
    }
    // Field and table names come from the program, never from the user. The
    // cell is written only while it still holds what this grid shows.
    const platform::fb::RowEdit edit{table_,
                                     {{key_, book().table().value(index.row(), key_)}},
                                     {{field, typedValue(value)}},
                                     {{field, book().table().value(index.row(), field)}}};
    try {
        platform::fb::writeRowEdit(database_, edit);
    } catch (const platform::fb::EditConflict& conflict) {
        // Reloads before the signal, so the grid already holds the other value when the refusal is
        // reported.
        stored(); // what is stored now is shown
        emit refused(conflict.text(), true);
        return false;
    } catch (const platform::fb::EngineError& error) {
        emit refused(QStringLiteral("Не удалось записать значение: ") +
                         platform::fb::engineErrorText(error),
                     false);
        return false;
    }
    stored();
    return true;
}

int EditableColumnsModel::appendRow() {
    if (!allowed_) {
        return -1;
    }
    if (!pending_) {
        // rowCount() depends on pending_, so the flag changes between the begin and end calls;
        // with 5 stored rows the new one gets number 5.
        const int row = book().rowCount();
        beginInsertRows({}, row, row);
        pending_ = true;
        typed_.clear();
        endInsertRows();
    }
    return newRow();
}

bool EditableColumnsModel::postNewRow() {
    if (!pending_) {
        return true;
    }
    QStringList fields;
    QStringList params;
    // Empty cells are left out of the statement, so the engine applies the column's default. Both
    // lists grow in step, giving for example "insert into TERR (TERR_NAME) values (:TERR_NAME)".
    for (auto it = typed_.cbegin(); it != typed_.cend(); ++it) {
        if (!it.value().isNull()) {
            fields.append(it.key());
            params.append(QLatin1Char(':') + it.key());
        }
    }
    if (fields.isEmpty()) {
        // Nothing typed: an empty row is no row.
        cancelNewRow();
        return true;
    }
    platform::fb::Query insert(database_, QStringLiteral("insert into %1 (%2) values (%3)")
                                              .arg(table_, fields.join(QStringLiteral(", ")),
                                                   params.join(QStringLiteral(", "))));
    for (const QString& field : fields) {
        insert.setParam(field, typed_.value(field));
    }
    try {
        insert.exec();
    } catch (const platform::fb::EngineError& error) {
        emit refused(QStringLiteral("Не удалось добавить запись: ") +
                         platform::fb::engineErrorText(error),
                     false);
        // The row stays pending with what was typed, so it can be corrected and posted again.
        return false;
    }
    // The temporary row goes before the reload: its number is the book's row count, which the
    // refresh may change, and the views must hear of the removal at the old number.
    cancelNewRow();
    stored();
    return true;
}

void EditableColumnsModel::cancelNewRow() {
    if (!pending_) {
        return;
    }
    // Taken while pending_ is still set; afterwards newRow() gives -1.
    const int row = newRow();
    beginRemoveRows({}, row, row);
    pending_ = false;
    typed_.clear();
    endRemoveRows();
}

bool EditableColumnsModel::removeRow(int row) {
    if (!allowed_ || row < 0 || row >= rowCount()) {
        return false;
    }
    // The new row passes the range check because rowCount() includes it, but it was never stored,
    // so no statement is run.
    if (isNew(row)) {
        cancelNewRow();
        return true;
    }
    platform::fb::Query erase(database_,
                              QStringLiteral("delete from %1 where %2 = :KEY").arg(table_, key_));
    erase.setParam(QStringLiteral("KEY"), book().table().value(row, key_));
    try {
        erase.exec();
    } catch (const platform::fb::EngineError& error) {
        emit refused(QStringLiteral("Не удалось удалить запись: ") +
                         platform::fb::engineErrorText(error),
                     false);
        return false;
    }
    stored();
    return true;
}

void EditableColumnsModel::finishPending() {
    // Typed work is kept when it can be; a row the engine refuses is dropped
    // after its message, since the window that showed it is going away.
    if (!postNewRow()) {
        cancelNewRow();
    }
}

// Runs after each successful write and also after a conflict, so afterPost, when set, is called in
// both cases, with the book already reloaded.
void EditableColumnsModel::stored() {
    book().refresh(database_);
    if (afterPost) {
        afterPost();
    }
}

} // namespace refbooks
