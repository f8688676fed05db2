#pragma once

#include "platform/fb/ResultTable.h"

#include <QAbstractTableModel>
#include <QHash>

#include <memory>

namespace platform::fb {

// Shows a fetched result in a grid: one row per record, one column per field,
// the owner's titles (or the field names) as headers. Read-only.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);

    void setTable(ResultTable table);
    // Column titles by field name (any case); a field without one shows its
    // name. They hold for every table set after.
    void setTitles(const QHash<QString, QString>& titles);
    bool hasTitle(int column) const;
    const ResultTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    ResultTable table_;
    QHash<QString, QString> titles_; // by upper-case field name
};

} // namespace platform::fb
