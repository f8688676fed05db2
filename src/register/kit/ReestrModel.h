#pragma once

#include "platform/fb/ResultTable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

namespace reg {

// A timestamp at midnight as its date: the forms show dates without a time.
QVariant asDate(const QVariant& value);

// One grid column: a field of the result (or a calculated one) and its title.
struct GridColumn {
    QString field;
    QString title;
};

// The columns of a case's sheets as the sheet procedure returns them, shown
// under the register and under the patient search.
const QList<GridColumn>& SheetDetailColumns();

// The rows of a fetched result shown through a fixed list of columns, some
// of which are calculated by the owner. Qt::EditRole gives the raw value
// (numbers stay numbers for footers and filters), Qt::DisplayRole the text
// as the grid shows it: dates as dd.MM.yyyy, amounts with two decimals.
class ReestrFieldModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Gives the value of a field the result does not have (a calculated
    // one) for a row; an invalid QVariant when the field is unknown.
    using Calculated = std::function<QVariant(int row, const QString& field)>;

    explicit ReestrFieldModel(QList<GridColumn> columns, QObject* parent = nullptr);

    void setCalculated(Calculated calculated) { calculated_ = std::move(calculated); }
    // Fields whose numbers are shown as amounts (two decimals).
    void setMoneyFields(const QStringList& fields) { money_ = fields; }

    void setTable(platform::fb::ResultTable table);
    const platform::fb::ResultTable& table() const { return table_; }
    void clear() { setTable({}); }
    // Tells the views that every cell may have changed (calculated values).
    void refreshAll();

    int columnOf(const QString& field) const; // -1 when absent (ignores case)
    QString fieldOf(int column) const;
    void setTitle(int column, const QString& title);

    // A field of a row by name: a result column, else a calculated one.
    // Dialect-1 dates come as QDate.
    QVariant value(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString displayText(int row, int column) const;

    QList<GridColumn> columns_;
    QList<int> tableColumn_; // result column of each grid column, -1 for calculated
    platform::fb::ResultTable table_;
    Calculated calculated_;
    QStringList money_;
};

} // namespace reg
