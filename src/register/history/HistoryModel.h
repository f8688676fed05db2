#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace core {
class ReportList;
class SharedList;
} // namespace core

namespace reg {

// One column of the history grid: a field of the report list and its title.
struct HistoryColumn {
    QString field;
    QString title;
};

// The grid of the report history over the data module's full report list.
// The row being edited shows its edited values; the status columns show the
// names of their statuses and are edited by choosing a status (Qt::EditRole
// carries the status code).
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The status name lists give OMS, ECON and EXP their names.
    HistoryModel(core::ReportList& list, core::SharedList& seeOms, core::SharedList& seeEcon,
                 core::SharedList& seeExp, QObject* parent = nullptr);

    static const QList<HistoryColumn>& Columns();
    int columnOf(const QString& field) const; // -1 when absent
    QString fieldOf(int column) const;
    // The stored column a grid column edits: SEE1, SEE2, SEE3 for the
    // status names; empty for a column the grid does not edit.
    static QString EditedColumn(const QString& field);

    // Whether a row may be changed in the grid (the owner's rule).
    void setRowEditable(std::function<bool(int row)> editable) { editable_ = std::move(editable); }

    // A field of a row as the grid shows it, the edit included: stored
    // values, lookups and calculated values of the list.
    QVariant value(int row, const QString& field) const;
    // Tells the views that a row changed (after an edit outside the grid).
    void rowChanged(int row);
    // The status list of a status column; nullptr for other columns.
    core::SharedList* statusList(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QString displayText(int row, int column) const;

    core::ReportList& list_;
    core::SharedList& seeOms_;
    core::SharedList& seeEcon_;
    core::SharedList& seeExp_;
    std::function<bool(int)> editable_;
};

} // namespace reg
