#pragma once

#include "platform/fb/ResultTableModel.h"

#include <QStringList>

namespace platform::fb {
class Database;
}

namespace refbooks {

// The tables and views of the main database, by name, as the engine lists
// them (system tables left out).
QStringList databaseTableNames(platform::fb::Database& database);

// Whether a name can stand in a statement as it is: the dialect the fund's
// databases use has no quoted identifiers, so any other name is refused
// rather than spliced.
bool isPlainTableName(const QString& name);

// One table of the main database in a grid. Cells are edited in place and
// each change is written at once by the row's primary key; a table without
// one, or a user without the right, only reads.
class TableEditModel : public platform::fb::ResultTableModel {
    Q_OBJECT
public:
    explicit TableEditModel(platform::fb::Database& database, QObject* parent = nullptr);

    // Throws EngineError; a name that is no plain identifier throws too.
    void openTable(const QString& name);
    void reopen();
    void close();
    bool isOpen() const { return !name_.isEmpty(); }
    const QString& tableName() const { return name_; }
    const QStringList& keyFields() const { return keys_; }

    void setEditingAllowed(bool allowed) { allowed_ = allowed; }
    bool editingAllowed() const { return allowed_; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A change the engine did not store, with why; byOtherUser when another
    // user changed or holds the row (the grid then shows what is stored).
    void refused(const QString& text, bool byOtherUser);

private:
    platform::fb::Database& database_;
    QString name_;
    QStringList keys_;
    bool allowed_ = false;
};

} // namespace refbooks
