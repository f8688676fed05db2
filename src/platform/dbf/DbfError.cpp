/*
 * Builds the exception text as the file in the platform's path notation, a colon and the problem,
 * or the problem alone when no file is given.
 */
#include "platform/dbf/DbfError.h"

#include <QDir>

namespace platform::dbf {
namespace {

std::string composeText(const QString& file, const QString& problem) {
    if (file.isEmpty()) {
        return problem.toStdString();
    }
    return (QDir::toNativeSeparators(file) + QStringLiteral(": ") + problem).toStdString();
}

} // namespace

DbfError::DbfError(const QString& file, const QString& problem)
    : std::runtime_error(composeText(file, problem)), file_(file), problem_(problem),
      reason_(problem) {}

// The record and field become part of problem(), while reason_ is set again afterwards to keep the
// bare reason.
DbfError::DbfError(const QString& file, qint64 record, const QString& field, const QString& reason)
    : DbfError(file, QStringLiteral("запись %1, поле %2: %3").arg(record).arg(field, reason)) {
    record_ = record;
    field_ = field;
    reason_ = reason;
}

} // namespace platform::dbf
