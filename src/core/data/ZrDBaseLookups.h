#pragma once

#include "platform/fb/ResultTable.h"
#include "platform/fb/ResultTableModel.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace platform::fb {
class Database;
}

namespace core {

// A list the windows share: the rows of one statement on the main database,
// fetched whole, with its data source (the model grids and lookup combos
// bind to) and a current row that the windows move. An optional filter is a
// condition on the list's columns, applied by the database when the list is
// (re)opened with filtering on.
class SharedList : public QObject {
    Q_OBJECT
public:
    SharedList(QString name, QString sql, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    const QString& sql() const { return sql_; }
    // Takes effect at the next open.
    void setSql(const QString& sql) { sql_ = sql; }

    void setFilter(const QString& condition) { filter_ = condition; }
    const QString& filter() const { return filter_; }
    void setFiltered(bool on) { filtered_ = on; }
    bool filtered() const { return filtered_; }
    // The text the next open runs.
    QString effectiveSql() const;

    // Throws platform::fb::EngineError; a failed open leaves the list closed.
    void open(platform::fb::Database& database);
    void close();
    bool isOpen() const { return open_; }
    // Reopens with the same statement and keeps the current row on the same key
    // value of the first column when it is still there.
    void refresh(platform::fb::Database& database);

    const platform::fb::ResultTable& table() const { return model_.table(); }
    platform::fb::ResultTableModel* dataSource() { return &model_; }
    int rowCount() const { return table().rowCount(); }
    bool isEmpty() const { return rowCount() == 0; }

    // -1 when the list is empty or closed.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // Moves to the first row whose column equals the value; false (and no
    // move) when there is none.
    bool locate(const QString& column, const QVariant& value);
    // The current row's value; an invalid QVariant when there is no row.
    QVariant value(const QString& column) const;
    // The value of `resultColumn` in the first row whose `keyColumn` equals
    // key, without moving (a lookup field); invalid when there is none.
    QVariant lookup(const QString& keyColumn, const QVariant& key,
                    const QString& resultColumn) const;

signals:
    // The current row changed (also on open and close).
    void scrolled();

protected:
    // Reads the rows of an open; lists with calculated columns add them here.
    virtual platform::fb::ResultTable fetch(platform::fb::Database& database);
    int findRow(const QString& column, const QVariant& value) const;

private:
    QString sql_;
    QString filter_;
    bool filtered_ = false;
    bool open_ = false;
    int current_ = -1;
    platform::fb::ResultTableModel model_;
};

// Puts a list back, when it goes, on the row whose key (first column) was
// current when it was made. A window that lets the user walk a shared list
// for its own choice (a report form's institution) moves the list under the
// other windows; they keep what they showed before it opened.
class KeepCurrentRow {
public:
    explicit KeepCurrentRow(SharedList& list);
    ~KeepCurrentRow();
    KeepCurrentRow(const KeepCurrentRow&) = delete;
    KeepCurrentRow& operator=(const KeepCurrentRow&) = delete;

private:
    SharedList& list_;
    QString column_;
    QVariant key_;
};

// Whether a relation has a column (exact upper-case names).
bool FieldEx(platform::fb::Database& database, const QString& relation, const QString& field);

} // namespace core
