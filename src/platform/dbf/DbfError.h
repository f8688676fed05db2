#pragma once

#include <QString>

#include <stdexcept>

namespace platform::dbf {

// Any failure of a dBase table or index file: missing or damaged file, a value
// that does not fit its field, a write that did not reach the disk. The text
// always starts with the file's name, because callers show it as it is.
// A value that cannot be read or written also names its record and field,
// so that a caller that names them itself can show only the reason.
class DbfError : public std::runtime_error {
public:
    DbfError(const QString& file, const QString& problem);
    // problem(): "запись 3, поле HOLIDAY: " + reason.
    DbfError(const QString& file, qint64 record, const QString& field, const QString& reason);

    const QString& file() const { return file_; }
    // Everything after the file's name.
    const QString& problem() const { return problem_; }
    // 0 and empty when the failure is not about one value.
    qint64 record() const { return record_; }
    const QString& field() const { return field_; }
    // The problem without the record and field.
    const QString& reason() const { return reason_; }

private:
    QString file_;
    QString problem_;
    qint64 record_ = 0;
    QString field_;
    QString reason_;
};

} // namespace platform::dbf
