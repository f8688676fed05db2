#pragma once

#include "refbooks/kit/FieldColumnsModel.h"

#include <QSet>
#include <QVariantMap>

#include <functional>

namespace platform::fb {
class Database;
}

namespace refbooks {

// A grid over a book whose chosen columns the user edits in place. Each
// edited cell is written at once ("update <table> set <field> = :value
// where <key> = :key", only while the cell still holds what was read) and
// the book is refreshed; an engine failure, or another user's change or
// lock of the row, leaves the row as stored and is told by refused() for
// the window to show.
//
// A row the user adds waits after the fetched rows until it is posted
// (one insert of everything typed into it) or cancelled: its fields mostly
// make sense only together, so it is never written cell by cell.
class EditableColumnsModel : public FieldColumnsModel {
    Q_OBJECT
public:
    EditableColumnsModel(BookTable& book, QList<GridColumn> columns,
                         platform::fb::Database& database, QString table, QString key,
                         QSet<QString> editable, QObject* parent = nullptr);

    // Whether the user may edit at all (rights); on by default.
    void setEditingAllowed(bool allowed) { allowed_ = allowed; }
    bool editingAllowed() const { return allowed_; }
    // Fields a new row may be given, when they differ from the editable
    // ones (a code typed only when the row is made).
    void setInsertFields(QSet<QString> fields) { insertable_ = std::move(fields); }
    // Runs after every stored change.
    std::function<void()> afterPost;

    // The row being added, or -1.
    int newRow() const;
    bool isNew(int row) const;
    // A blank row at the end; the one already being added is reused.
    int appendRow();
    // Writes the row being added; true when there is none. A refused row
    // stays as typed, with the engine's message told by refused().
    bool postNewRow();
    void cancelNewRow();
    // Deletes a stored row by its key (a row being added just goes); the
    // window asks the user first. False when nothing was deleted.
    bool removeRow(int row);
    // What the window does with a row left half-made when it closes.
    void finishPending();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A change the engine did not store, with why; byOtherUser when another
    // user changed or holds the row (the grid then shows what is stored).
    void refused(const QString& text, bool byOtherUser);

private:
    void stored();

    platform::fb::Database& database_;
    QString table_;
    QString key_;
    QSet<QString> editable_;
    QSet<QString> insertable_;
    bool allowed_ = true;
    bool pending_ = false;
    QVariantMap typed_;
};

} // namespace refbooks
