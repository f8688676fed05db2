/*
 * Answers simple questions about a DbfTable by scanning it from the first record to the last,
 * without an index. The searches and distinctValues all go through recordsWhere, which is where
 * deleted records are dropped; sumOf instead takes a list of record numbers, usually the result of
 * such a search. Field names are resolved to an index once, before the scan, so an unknown field
 * throws even on an empty table.
 */
#include "platform/dbf/DbfQueries.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"

#include <algorithm>

namespace platform::dbf {
namespace {

QString withoutTrailingBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    text.truncate(end);
    return text;
}

// A wanted value that is invalid or null asks for blanks. Otherwise both sides are converted by
// the field's type, so an int 5 matches a stored qint64 5 or double 5.0.
bool equalValues(FieldType type, const QVariant& stored, const QVariant& wanted) {
    if (!wanted.isValid() || wanted.isNull()) {
        return !stored.isValid() || (type == FieldType::Character && stored.toString().isEmpty());
    }
    // Without this a blank number would match 0 and a blank logical false, because an invalid
    // QVariant converts to those.
    if (!stored.isValid()) {
        return false;
    }
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float:
        return stored.toDouble() == wanted.toDouble();
    case FieldType::Date:
        return stored.toDate() == wanted.toDate();
    case FieldType::Logical:
        return stored.toBool() == wanted.toBool();
    case FieldType::Character:
    case FieldType::Memo:
        break;
    }
    // Only the wanted text is trimmed, as the table already returns text without trailing blanks.
    return stored.toString() == withoutTrailingBlanks(wanted.toString());
}

bool isBlank(const QVariant& value) {
    return !value.isValid() ||
           (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

QList<int> recordsWhere(const DbfTable& table, const std::function<bool(int record)>& accept) {
    QList<int> found;
    const int count = table.recordCount();
    for (int record = 1; record <= count; ++record) {
        // The deletion test comes first, so `accept` is never called for a deleted record.
        if (!table.isDeleted(record) && accept(record)) {
            found.append(record);
        }
    }
    return found;
}

QList<int> recordsMatching(const DbfTable& table, const QString& field, const QVariant& value,
                           Match match) {
    const int index = table.requireField(field);
    const FieldType type = table.field(index).type;
    if (match == Match::StartsWith) {
        if (type != FieldType::Character && type != FieldType::Memo) {
            throw DbfError(
                table.path(),
                QStringLiteral("поле %1 не текстовое: поиск по началу значения невозможен")
                    .arg(table.field(index).name));
        }
        // The prefix is compared case-sensitively and keeps its trailing blanks: "AB " does not
        // match a stored "AB".
        const QString prefix = value.toString();
        return recordsWhere(table, [&](int record) {
            return table.value(record, index).toString().startsWith(prefix);
        });
    }
    return recordsWhere(
        table, [&](int record) { return equalValues(type, table.value(record, index), value); });
}

QVariantList distinctValues(const DbfTable& table, const QString& field) {
    const int index = table.requireField(field);
    QVariantList values;
    for (int record : recordsWhere(table, [](int) { return true; })) {
        values.append(table.value(record, index));
    }
    const auto less = [](const QVariant& a, const QVariant& b) {
        // Blanks are ranked by hand, equal to each other and below everything else, so they never
        // reach QVariant::compare, which gives no order for invalid values.
        if (isBlank(a) || isBlank(b)) {
            return isBlank(a) && !isBlank(b);
        }
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    };
    const auto same = [&](const QVariant& a, const QVariant& b) {
        return !less(a, b) && !less(b, a);
    };
    // std::unique drops only neighbours, so the sort must come first. Values 3, blank, 1, 3 become
    // blank, 1, 3, 3 and then blank, 1, 3.
    std::stable_sort(values.begin(), values.end(), less);
    values.erase(std::unique(values.begin(), values.end(), same), values.end());
    return values;
}

double sumOf(const DbfTable& table, const QString& field, const QList<int>& records) {
    const int index = table.requireField(field);
    double sum = 0.0;
    // The list is taken as it is: a deleted record in it is added too, and a number listed twice
    // counts twice.
    for (int record : records) {
        sum += table.value(record, index).toDouble();
    }
    return sum;
}

} // namespace platform::dbf
