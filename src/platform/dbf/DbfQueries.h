#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::dbf {

class DbfTable;

// The few reads the program makes over dBase files, as plain scans. Like any
// dBase driver, they skip records marked deleted.

enum class Match {
    Equal,      // texts equal ignoring trailing blanks; numbers, dates, logicals equal by value
    StartsWith, // text fields only: the text begins with the value
};

// Numbers of the live records for which `accept` holds, in record order.
QList<int> recordsWhere(const DbfTable& table, const std::function<bool(int record)>& accept);

// Numbers of the live records whose field matches `value`; an invalid QVariant
// matches blank numbers, dates and logicals and empty texts.
QList<int> recordsMatching(const DbfTable& table, const QString& field, const QVariant& value,
                           Match match = Match::Equal);

// The different values of a field over the live records, in ascending order,
// blank values first.
QVariantList distinctValues(const DbfTable& table, const QString& field);

// Sum of a numeric field over the given records; blanks count as 0.
double sumOf(const DbfTable& table, const QString& field, const QList<int>& records);

} // namespace platform::dbf
