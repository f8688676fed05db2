#pragma once

#include "core/data/ZrDBaseLookups.h"

#include <QHash>
#include <QVariant>

namespace refbooks {

// A book's rows with a condition that may name :parameters, so that dates
// and other values typed by the user reach the engine as bound values and
// never as part of the statement's text.
class BookTable : public core::SharedList {
    Q_OBJECT
public:
    BookTable(QString name, QString sql, QObject* parent = nullptr);

    void setParam(const QString& name, const QVariant& value) { params_.insert(name, value); }
    void clearParams() { params_.clear(); }
    QVariant param(const QString& name) const { return params_.value(name); }

    // Opens when closed, refreshes when open (the current row stays on its key).
    void refreshOrOpen(platform::fb::Database& database);
    // Moves to the first row for which `matches` is true; false (and no move)
    // when there is none.
    template <typename Pred> bool locateIf(Pred matches) {
        for (int row = 0; row < rowCount(); ++row) {
            if (matches(row)) {
                setCurrentRow(row);
                return true;
            }
        }
        return false;
    }

protected:
    platform::fb::ResultTable fetch(platform::fb::Database& database) override;

private:
    QHash<QString, QVariant> params_;
};

} // namespace refbooks
