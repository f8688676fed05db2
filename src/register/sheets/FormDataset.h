#pragma once

#include "platform/fb/ResultTable.h"
#include "platform/print/DataSource.h"

#include <QStringList>
#include <QVariant>

#include <vector>

namespace reg {

// The rows of a query as a form reads them: duplicate column names of a
// "select a.*, b.*" are numbered as the data-aware fields name them (NAME,
// NAME_1, NAME_2, ...), calculated fields sit beside the columns, one row is
// current. Prints read it as a data source.
class FormDataset final : public platform::print::DataSource {
public:
    explicit FormDataset(QStringList calculatedFields = {});

    // Opens on a fetched result, on its first row.
    void setTable(platform::fb::ResultTable table);
    void close();
    bool isOpen() const { return open_; }
    const platform::fb::ResultTable& table() const { return table_; }
    int count() const { return open_ ? table_.rowCount() : 0; }

    void setCalculated(int row, const QString& field, const QVariant& value);
    int current() const { return current_; }
    void setCurrent(int row);
    void first() { setCurrent(0); }
    // False (and no move) at the edge.
    bool next();
    bool prior();

    // Fields of the current row; a null value is an invalid QVariant.
    QVariant field(const QString& name) const;
    QString text(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool isNull(const QString& name) const { return !field(name).isValid(); }

    int rowCount() const override { return count(); }
    int fieldIndex(const QString& name) const override;
    QVariant value(int row, int field) const override;
    QString text(int row, int field) const override;

private:
    platform::fb::ResultTable table_;
    QStringList calculatedFields_;
    std::vector<QVariantList> calculated_;
    bool open_ = false;
    int current_ = -1;
};

// The current row of a dataset as a one-row source: single-record prints
// follow the row their form shows.
class CurrentRowSource final : public platform::print::DataSource {
public:
    explicit CurrentRowSource(const FormDataset& dataset) : dataset_(dataset) {}
    int rowCount() const override { return dataset_.current() >= 0 ? 1 : 0; }
    int fieldIndex(const QString& name) const override { return dataset_.fieldIndex(name); }
    QVariant value(int, int field) const override {
        return dataset_.value(dataset_.current(), field);
    }
    QString text(int, int field) const override { return dataset_.text(dataset_.current(), field); }

private:
    const FormDataset& dataset_;
};

} // namespace reg
