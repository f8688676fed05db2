#pragma once

#include "platform/fb/ResultTable.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace platform::acts {

// Values of a statement's :name parameters. A null QVariant of a type binds
// NULL of that type.
using Params = QList<std::pair<QString, QVariant>>;

// Runs statements on one open connection of a back end. Outside work() every
// statement commits on its own. Failures throw ActsError.
class ActsSession {
public:
    virtual ~ActsSession() = default;
    virtual fb::ResultTable select(const QString& sql, const Params& params) = 0;
    // Returns the rows changed.
    virtual qint64 execute(const QString& sql, const Params& params) = 0;
    // Runs the statements of the work as one transaction: committed when it
    // returns, rolled back when it throws.
    virtual void inTransaction(const std::function<void()>& work) = 0;
};

} // namespace platform::acts
