#pragma once

#include "platform/dbf/DbfField.h"

#include <QList>
#include <QString>

#include <shapefil.h>

namespace platform::dbf {

// One table file held open through shapelib, which does the record input and
// output and the header bookkeeping (record count, update date, end-of-file
// mark). Shapelib reports failures through a hook instead of return values
// in several places; this class turns every one of them into DbfError.
// Record indexes here count from 0, as shapelib's do.
class ShapeHandle {
public:
    // Opens an existing table whose header was checked already.
    static ShapeHandle open(const QString& path, bool writable);
    // Creates `path` (replacing any file of that name) with the given fields.
    static ShapeHandle create(const QString& path, quint8 languageDriver,
                              const QList<DbfField>& fields);

    ShapeHandle(ShapeHandle&& other) noexcept;
    ShapeHandle& operator=(ShapeHandle&& other) noexcept;
    ShapeHandle(const ShapeHandle&) = delete;
    ShapeHandle& operator=(const ShapeHandle&) = delete;
    ~ShapeHandle(); // closes quietly; call close() to learn about a failed write

    bool isOpen() const { return handle_ != nullptr; }
    int recordCount() const;
    // The whole record, deletion mark first; valid until the next call.
    const char* readRecord(int index) const;
    // Writes a whole record; index == recordCount() appends one.
    void writeRecord(int index, const char* record);
    void setDeleted(int index, bool deleted);
    // Marks the header with today's date as the date of the last update.
    void stampToday();
    void close();

private:
    ShapeHandle(DBFHandle handle, QString path) : handle_(handle), path_(std::move(path)) {}
    void throwIfFailed(const QString& action) const;

    DBFHandle handle_ = nullptr;
    QString path_;
};

} // namespace platform::dbf
