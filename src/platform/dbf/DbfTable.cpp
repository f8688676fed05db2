/*
 * Gives access to the records of one table by number. The header is read and checked first; the
 * layout built from its fields says where each field lies in a record, the codec converts between
 * bytes and values, and the ShapeHandle does the record input and output. Reads fetch a whole
 * record and decode one field from it, and changes write a whole record back. Callers count
 * records from 1 and the handle from 0, so the conversion is done here at each call to it.
 */
#include "platform/dbf/DbfTable.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfHeader.h"
#include "platform/dbf/MemoFile.h"
#include "platform/dbf/RecordCodec.h"
#include "platform/dbf/RecordLayout.h"
#include "platform/dbf/ShapeHandle.h"

#include <optional>

namespace platform::dbf {

// Members are initialised in the order they are declared, and that order matters: readDbfHeader
// must accept the file before the handle opens it, and the layout and codec need the header's
// fields.
struct DbfTable::State {
    State(const QString& path, text::CodePage page, OpenMode mode)
        : path(path), page(page), writable(mode == OpenMode::ReadWrite),
          header(readDbfHeader(path)), layout(header.fields), codec(layout, page, path),
          shape(ShapeHandle::open(path, writable)) {
        // Opened only for a table with an M field, so `memo` is set exactly when value() can need
        // it.
        if (header.hasMemo()) {
            memo.emplace(path, page);
        }
        // Done as soon as the table is opened for writing, even if no change follows.
        if (writable) {
            shape.stampToday();
        }
    }

    QString path;
    text::CodePage page;
    bool writable;
    DbfHeader header;
    RecordLayout layout;
    RecordCodec codec;
    ShapeHandle shape;
    std::optional<MemoFile> memo;
};

DbfTable::DbfTable(const QString& path, text::CodePage page, OpenMode mode)
    : state_(std::make_unique<State>(path, page, mode)) {}

// Defaulted here because unique_ptr needs the complete State to destroy it. A moved-from table has
// no state and may only be assigned to or destroyed.
DbfTable::DbfTable(DbfTable&&) noexcept = default;
DbfTable& DbfTable::operator=(DbfTable&&) noexcept = default;
DbfTable::~DbfTable() = default;

const QString& DbfTable::path() const {
    return state_->path;
}
text::CodePage DbfTable::codePage() const {
    return state_->page;
}
bool DbfTable::isWritable() const {
    return state_->writable;
}
quint8 DbfTable::version() const {
    return state_->header.version;
}
quint8 DbfTable::languageDriver() const {
    return state_->header.languageDriver;
}
QDate DbfTable::lastUpdate() const {
    // The header was read before the stamp at opening, so this is the date found on disk.
    return state_->header.lastUpdate;
}

const QList<DbfField>& DbfTable::fields() const {
    return state_->layout.fields();
}
int DbfTable::fieldCount() const {
    return state_->layout.fieldCount();
}
const DbfField& DbfTable::field(int index) const {
    return state_->layout.field(index);
}
int DbfTable::fieldIndex(const QString& name) const {
    return state_->layout.indexOf(name);
}
int DbfTable::requireField(const QString& name) const {
    return state_->codec.requireField(name);
}

int DbfTable::recordCount() const {
    // Asks the handle, not the header, whose count is fixed at opening and would miss appended
    // records.
    return state_->shape.isOpen() ? state_->shape.recordCount() : 0;
}

// The common gate to record data: checks that the table is open and the number in range. The
// pointer is good only until the next read, so callers that need the bytes longer copy them.
const char* DbfTable::recordBytes(int record) const {
    if (!state_->shape.isOpen()) {
        throw DbfError(state_->path, QStringLiteral("таблица закрыта"));
    }
    if (record < 1 || record > recordCount()) {
        throw DbfError(
            state_->path,
            QStringLiteral("нет записи %1 (в таблице записей: %2)").arg(record).arg(recordCount()));
    }
    return state_->shape.readRecord(record - 1);
}

QByteArrayView DbfTable::recordData(int record) const {
    return QByteArrayView(recordBytes(record), state_->layout.recordLength());
}

bool DbfTable::isDeleted(int record) const {
    return recordBytes(record)[0] == '*';
}

void DbfTable::checkFieldIndex(int field) const {
    if (field < 0 || field >= fieldCount()) {
        throw DbfError(state_->path, QStringLiteral("нет поля с номером %1").arg(field));
    }
}

QVariant DbfTable::value(int record, int field) const {
    checkFieldIndex(field);
    const char* bytes = recordBytes(record);
    const RecordLayout& layout = state_->layout;
    if (layout.field(field).type == FieldType::Memo) {
        // `memo` is also empty after close(), but recordBytes() has thrown by then.
        return state_->memo->read(
            QByteArrayView(bytes + layout.offset(field), layout.field(field).length));
    }
    return state_->codec.read(bytes, field, record);
}

QVariant DbfTable::value(int record, const QString& field) const {
    return value(record, requireField(field));
}

QVariantList DbfTable::values(int record) const {
    QVariantList result;
    result.reserve(fieldCount());
    // Each field fetches the record anew through value(), so one unreadable value makes the whole
    // call throw.
    for (int i = 0; i < fieldCount(); ++i) {
        result.append(value(record, i));
    }
    return result;
}

QByteArray DbfTable::storedBytes(int record, int field) const {
    checkFieldIndex(field);
    const char* bytes = recordBytes(record);
    // A deep copy, unlike recordData(), so it survives later reads.
    return QByteArray(bytes + state_->layout.offset(field), state_->layout.field(field).length);
}

void DbfTable::requireWritable() const {
    if (!state_->writable) {
        throw DbfError(state_->path, QStringLiteral("таблица открыта только для чтения"));
    }
}

void DbfTable::setValue(int record, int field, const QVariant& value) {
    requireWritable();
    checkFieldIndex(field);
    // Takes a copy of the whole record, so the other fields and the deletion mark go back
    // unchanged. If codec.write() throws, nothing has been written.
    QByteArray bytes(recordBytes(record), state_->layout.recordLength());
    if (state_->layout.field(field).type == FieldType::Memo) {
        throw DbfError(state_->path, QStringLiteral("поля memo здесь только читаются"));
    }
    state_->codec.write(bytes, field, value, record);
    state_->shape.writeRecord(record - 1, bytes.constData());
}

void DbfTable::setValue(int record, const QString& field, const QVariant& value) {
    setValue(record, requireField(field), value);
}

void DbfTable::setDeleted(int record, bool deleted) {
    requireWritable();
    // Called only for its checks: a closed table or a wrong number throws before the handle is
    // touched.
    recordBytes(record);
    state_->shape.setDeleted(record - 1, deleted);
}

int DbfTable::appendRecord(const QVariantList& values) {
    requireWritable();
    // With 10 records the new one is number 11, written at index 10, just past the last. The
    // record is built in full before the write, so a value the codec rejects adds nothing.
    const int number = recordCount() + 1;
    state_->shape.writeRecord(number - 1, state_->codec.build(values, number).constData());
    return number;
}

int DbfTable::appendRecord(const QVariantMap& valuesByName) {
    requireWritable();
    const int number = recordCount() + 1;
    state_->shape.writeRecord(number - 1, state_->codec.build(valuesByName, number).constData());
    return number;
}

void DbfTable::close() {
    // Released first, so the memo file is let go even if closing the table throws.
    state_->memo.reset();
    state_->shape.close();
}

} // namespace platform::dbf
