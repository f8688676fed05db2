#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace refbooks {

class BookTable;

struct GridColumn {
    QString field;
    QString caption;
};

// A grid's columns over a book's rows, by field name, so that a column can
// be pointed at another field of the same rows (the payment switches show
// the budget costs in the same places).
class FieldColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FieldColumnsModel(BookTable& book, QList<GridColumn> columns, QObject* parent = nullptr);

    const QList<GridColumn>& columns() const { return columns_; }
    void setField(int column, const QString& field);
    // The model row of the book's current row.
    BookTable& book() const { return book_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    BookTable& book_;
    QList<GridColumn> columns_;
};

} // namespace refbooks
