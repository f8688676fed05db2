#pragma once

#include "platform/text/CodePage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::fb {
class Database;
}

namespace refbookstest {

// Writes a dBase file with the fields ("NAME;C;20;0") and records given.
void writeDbf(const QString& path, const QStringList& fields, const QList<QVariantList>& records,
              platform::text::CodePage page = platform::text::CodePage::Win1251);

// The number the query answers in its first row and column, e.g. a count.
qint64 count(platform::fb::Database& db, const QString& sql);

// Every column of every row of the table (ordered by ID) as text, doubles
// with all their digits, so that two states can be compared whole.
QStringList everyColumn(platform::fb::Database& db, const QString& table);

} // namespace refbookstest
