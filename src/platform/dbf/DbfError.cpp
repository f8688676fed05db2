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
    : std::runtime_error(composeText(file, problem)), file_(file), problem_(problem) {}

} // namespace platform::dbf
