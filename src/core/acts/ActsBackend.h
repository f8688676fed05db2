#pragma once

#include "core/acts/ActsDatabase.h"

#include <QString>

#include <memory>

namespace core::acts {

// The acts database AKTConStr names, not yet open; null when it is empty
// (the installation has no acts database). The string chooses the back
// end: an ODBC connection string SQL Server, a database path Firebird.
std::unique_ptr<ActsDatabase> createActsDatabase(const QString& aktConStr);

} // namespace core::acts
