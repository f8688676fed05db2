#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <functional>

namespace refbooks {

class BookTable;

// A column of an editable grid: a field of the book's rows. `show` gives
// what the grid displays instead (a lookup's name, a calculated value; the
// latter are not editable).
struct EditColumn {
    QString field;
    QString caption;
    bool editable = true;
    std::function<QVariant(const QVariantMap& row)> show;
};

// The rows of a book as a grid edits them: typed values wait beside the
// fetched rows until the owner posts them (and reopens the book) or cancels
// them; rows added by the user come after the fetched ones until posted.
class EditableBookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EditableBookModel(BookTable& book, QList<EditColumn> columns, QObject* parent = nullptr);

    BookTable& book() const { return book_; }
    const QList<EditColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const;

    // The row as the grid shows it: fetched values with the typed ones over them.
    QVariantMap rowValues(int row) const;
    // Only what was typed into the row.
    QVariantMap edits(int row) const { return edits_.value(row); }
    // The row as fetched, without what was typed (empty for a new row).
    QVariantMap fetchedValues(int row) const;
    bool isModified(int row) const { return edits_.contains(row); }
    bool isNew(int row) const { return row >= fetchedRows(); }
    int fetchedRows() const;
    // A blank row at the end; returns its number.
    int appendRow();
    // Drops what was typed into the row (a new row goes).
    void cancel(int row);
    // A new row is being dropped: views move their current row meanwhile,
    // which is no move of the user's.
    bool isRemoving() const { return removing_; }
    void setValue(int row, const QString& field, const QVariant& value);
    void setCaption(int column, const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // A row took its first typed value since it was fetched or posted.
    void editStarted(int row);

private:
    void reset();
    // The book stores the field as a whole number.
    bool isWholeField(const QString& field) const;

    BookTable& book_;
    QList<EditColumn> columns_;
    QHash<int, QVariantMap> edits_;
    int added_ = 0;
    bool removing_ = false;
};

} // namespace refbooks
