#pragma once

#include "platform/fb/ResultTable.h"
#include "platform/print/DataSource.h"

namespace platform::print {

// A query result as the data of a report. The table must outlive the report's
// output; it is read, never copied.
class TableSource final : public DataSource {
public:
    explicit TableSource(const fb::ResultTable& table) : table_(table) {}

    int rowCount() const override { return table_.rowCount(); }
    int fieldIndex(const QString& name) const override { return table_.columnIndex(name); }
    QVariant value(int row, int field) const override;
    // The table's own conversion, so a print reads a value as the grids do.
    QString text(int row, int field) const override { return table_.text(row, field); }

private:
    const fb::ResultTable& table_;
};

} // namespace platform::print
