#pragma once

#include <QString>

#include <stdexcept>

namespace platform::dbf {

// Any failure of a dBase table or index file: missing or damaged file, a value
// that does not fit its field, a write that did not reach the disk. The text
// always starts with the file's name, because callers show it as it is.
class DbfError : public std::runtime_error {
public:
    DbfError(const QString& file, const QString& problem);

    const QString& file() const { return file_; }
    const QString& problem() const { return problem_; }

private:
    QString file_;
    QString problem_;
};

} // namespace platform::dbf
