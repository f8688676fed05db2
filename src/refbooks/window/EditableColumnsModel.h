#pragma once

#include "refbooks/window/FieldColumnsModel.h"

#include <QSet>

#include <functional>

namespace platform::fb {
class Database;
}

namespace refbooks {

// A grid over a book whose chosen columns the user edits in place. Each
// edited cell is written at once ("update <table> set <field> = :value
// where <key> = :key") and the book is refreshed; an engine failure leaves
// the row as stored and is shown as a message.
class EditableColumnsModel : public FieldColumnsModel {
    Q_OBJECT
public:
    EditableColumnsModel(BookTable& book, QList<GridColumn> columns,
                         platform::fb::Database& database, QString table, QString key,
                         QSet<QString> editable, QObject* parent = nullptr);

    // Whether the user may edit at all (rights); on by default.
    void setEditingAllowed(bool allowed) { allowed_ = allowed; }
    // Runs after every stored change.
    std::function<void()> afterPost;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    platform::fb::Database& database_;
    QString table_;
    QString key_;
    QSet<QString> editable_;
    bool allowed_ = true;
};

} // namespace refbooks
