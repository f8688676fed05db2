#include "platform/dbf/ShapeHandle.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/SystemError.h"

#include <QDate>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform::dbf {
namespace {

// Shapelib's hooks carry no context, so the state of the current call lives
// per thread: the path to open in place of the name shapelib derives (it
// insists on a ".dbf" or ".DBF" ending) and the first failure it reported,
// in Russian and UTF-8.
thread_local QString tRedirectPath;
thread_local std::string tFailure;

void noteFailure(const QString& message) {
    if (tFailure.empty()) {
        tFailure = message.toStdString();
    }
}

void noteSystemFailure(int code) {
    noteFailure(os::systemErrorText(code));
}

bool isCodePageFile(const char* name) {
    const size_t length = std::strlen(name);
    return length >= 4 && (std::strcmp(name + length - 4, ".cpg") == 0 ||
                           std::strcmp(name + length - 4, ".CPG") == 0);
}

SAFile openFile(const char* name, const char* access) {
    // The caller names the code page; a stray .cpg file beside the table
    // must not change how its text is read.
    if (isCodePageFile(name)) {
        return nullptr;
    }
    const QString path = tRedirectPath.isEmpty() ? QFile::decodeName(name) : tRedirectPath;
#ifdef _WIN32
    const QString mode = QString::fromLatin1(access);
    FILE* file = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                         reinterpret_cast<const wchar_t*>(mode.utf16()));
#else
    FILE* file = std::fopen(QFile::encodeName(path).constData(), access);
#endif
    if (file == nullptr) {
        noteSystemFailure(errno);
    }
    return reinterpret_cast<SAFile>(file);
}

// Shapelib positions the file before every record it reads or writes. When
// the position is already right, skipping that seek keeps stdio's buffer
// (a seek empties it and costs a system call), which makes walking or
// appending many records several times faster. C requires a seek or flush
// between reading and writing one stream, so the last operation on each
// stream is remembered and the positioning is made up for when the other
// kind follows. A stream whose position is not known is always seeked.
struct StreamState {
    enum class Operation { None, Read, Write } last = Operation::None;
    long position = -1; // -1: unknown
};

class StreamStates {
public:
    template <typename Action> auto with(FILE* stream, Action action) {
        const std::lock_guard lock(mutex_);
        return action(states_[stream]);
    }
    void forget(FILE* stream) {
        const std::lock_guard lock(mutex_);
        states_.erase(stream);
    }

private:
    std::mutex mutex_;
    std::unordered_map<FILE*, StreamState> states_;
};

StreamStates& streamStates() {
    static StreamStates states;
    return states;
}

using Operation = StreamState::Operation;

SAOffset writeFile(void* data, SAOffset size, SAOffset count, SAFile file) {
    FILE* stream = reinterpret_cast<FILE*>(file);
    const size_t written = streamStates().with(stream, [&](StreamState& state) {
        if (state.last == Operation::Read) {
            std::fseek(stream, 0, SEEK_CUR);
        }
        const size_t done = std::fwrite(data, size, count, stream);
        state.last = Operation::Write;
        state.position = done == count && state.position >= 0
                             ? state.position + static_cast<long>(size * count)
                             : -1;
        return done;
    });
    if (written != count) {
        noteSystemFailure(errno);
    }
    return written;
}

SAOffset readFile(void* data, SAOffset size, SAOffset count, SAFile file) {
    FILE* stream = reinterpret_cast<FILE*>(file);
    return streamStates().with(stream, [&](StreamState& state) {
        if (state.last == Operation::Write) {
            std::fflush(stream);
        }
        const size_t done = std::fread(data, size, count, stream);
        state.last = Operation::Read;
        state.position = done == count && state.position >= 0
                             ? state.position + static_cast<long>(size * count)
                             : -1;
        return done;
    });
}

SAOffset seekFile(SAFile file, SAOffset offset, int whence) {
    FILE* stream = reinterpret_cast<FILE*>(file);
    return streamStates().with(stream, [&](StreamState& state) -> SAOffset {
        const long target = static_cast<long>(offset);
        if (whence == SEEK_SET && state.position == target && state.last != Operation::None) {
            return 0;
        }
        const int result = std::fseek(stream, target, whence);
        state.last = Operation::None;
        state.position = result == 0 && whence == SEEK_SET ? target : -1;
        return static_cast<SAOffset>(result);
    });
}

int flushFile(SAFile file) {
    const int result = std::fflush(reinterpret_cast<FILE*>(file));
    if (result != 0) {
        noteSystemFailure(errno);
    }
    return result;
}

int closeFile(SAFile file) {
    streamStates().forget(reinterpret_cast<FILE*>(file));
    const int result = std::fclose(reinterpret_cast<FILE*>(file));
    if (result != 0) {
        noteSystemFailure(errno);
    }
    return result;
}

// Shapelib only ever removes the .cpg file beside a table it creates; we
// write none and leave other people's files alone.
int removeNothing(const char*) {
    return 0;
}

// Shapelib's own reports, which come after the system's reason when there
// is one, so only the ones that stand alone need Russian words.
void recordError(const char* message) {
    const QByteArray text(message);
    if (text.startsWith("fread(")) {
        noteFailure(QStringLiteral("файл прочитан не полностью: он обрезан или повреждён"));
    } else if (text.startsWith("fseek(")) {
        noteFailure(QStringLiteral("не удаётся перейти к нужному месту файла: он обрезан или "
                                   "повреждён"));
    } else if (text.startsWith("Cannot add field")) {
        noteFailure(QStringLiteral("превышена наибольшая длина заголовка или записи"));
    } else if (text.startsWith("Failure writing DBF record")) {
        noteFailure(QStringLiteral("запись на диск не удалась"));
    } else {
        noteFailure(QString::fromUtf8(text));
    }
}

SAHooks makeHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = openFile;
    hooks.FWrite = writeFile;
    hooks.FRead = readFile;
    hooks.FSeek = seekFile;
    hooks.FFlush = flushFile;
    hooks.FClose = closeFile;
    hooks.Remove = removeNothing;
    hooks.Error = recordError;
    return hooks;
}

SAHooks* hooks() {
    static SAHooks instance = makeHooks();
    return &instance;
}

// Points shapelib's file opening at `path` for the lifetime of the guard.
class RedirectGuard {
public:
    explicit RedirectGuard(const QString& path) { tRedirectPath = path; }
    ~RedirectGuard() { tRedirectPath.clear(); }
    RedirectGuard(const RedirectGuard&) = delete;
    RedirectGuard& operator=(const RedirectGuard&) = delete;
};

QString takeFailure() {
    QString failure = QString::fromStdString(tFailure).trimmed();
    tFailure.clear();
    return failure;
}

} // namespace

ShapeHandle ShapeHandle::open(const QString& path, bool writable) {
    const RedirectGuard redirect(path);
    tFailure.clear();
    DBFHandle handle =
        DBFOpenLL(QFile::encodeName(path).constData(), writable ? "rb+" : "rb", hooks());
    const QString failure = takeFailure();
    if (handle == nullptr) {
        throw DbfError(path,
                       QStringLiteral("не удаётся открыть%1%2")
                           .arg(writable ? QStringLiteral(" для записи") : QString(),
                                failure.isEmpty() ? QString() : QStringLiteral(": ") + failure));
    }
    return ShapeHandle(handle, path);
}

ShapeHandle ShapeHandle::create(const QString& path, quint8 languageDriver,
                                const QList<DbfField>& fields) {
    const RedirectGuard redirect(path);
    tFailure.clear();
    const QByteArray codePage = "LDID/" + QByteArray::number(languageDriver);
    DBFHandle handle =
        DBFCreateLL(QFile::encodeName(path).constData(), codePage.constData(), hooks());
    if (handle == nullptr) {
        const QString failure = takeFailure();
        throw DbfError(path,
                       QStringLiteral("не удаётся создать%1")
                           .arg(failure.isEmpty() ? QString() : QStringLiteral(": ") + failure));
    }
    ShapeHandle created(handle, path);
    // Written once at close instead of after every appended record, which
    // would make each append seek back over it.
    DBFSetWriteEndOfFileChar(handle, 0);
    for (const DbfField& field : fields) {
        if (DBFAddNativeFieldType(handle, field.name.toLatin1().constData(),
                                  fieldTypeLetter(field.type), field.length, field.decimals) < 0) {
            created.throwIfFailed(
                QStringLiteral("не удаётся добавить поле %1").arg(describeField(field)));
            throw DbfError(path,
                           QStringLiteral("не удаётся добавить поле %1").arg(describeField(field)));
        }
    }
    created.stampToday();
    return created;
}

ShapeHandle::ShapeHandle(ShapeHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

ShapeHandle& ShapeHandle::operator=(ShapeHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            DBFClose(handle_);
            tFailure.clear();
        }
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

ShapeHandle::~ShapeHandle() {
    if (handle_ != nullptr) {
        DBFClose(handle_);
        tFailure.clear();
    }
}

int ShapeHandle::recordCount() const {
    return DBFGetRecordCount(handle_);
}

const char* ShapeHandle::readRecord(int index) const {
    tFailure.clear();
    const char* record = DBFReadTuple(handle_, index);
    if (record == nullptr) {
        throwIfFailed(QStringLiteral("не удаётся прочитать запись %1").arg(index + 1));
        throw DbfError(path_, QStringLiteral("не удаётся прочитать запись %1").arg(index + 1));
    }
    return record;
}

void ShapeHandle::writeRecord(int index, const char* record) {
    tFailure.clear();
    // Shapelib only reads through this pointer; its prototype lacks the const.
    const int ok = DBFWriteTuple(handle_, index, const_cast<char*>(record));
    throwIfFailed(QStringLiteral("не удаётся записать запись %1").arg(index + 1));
    if (!ok) {
        throw DbfError(path_, QStringLiteral("не удаётся записать запись %1").arg(index + 1));
    }
}

void ShapeHandle::setDeleted(int index, bool deleted) {
    tFailure.clear();
    const int ok = DBFMarkRecordDeleted(handle_, index, deleted ? 1 : 0);
    throwIfFailed(QStringLiteral("не удаётся пометить запись %1").arg(index + 1));
    if (!ok) {
        throw DbfError(path_, QStringLiteral("не удаётся пометить запись %1").arg(index + 1));
    }
}

void ShapeHandle::stampToday() {
    const QDate today = QDate::currentDate();
    DBFSetLastModifiedDate(handle_, today.year() - 1900, today.month(), today.day());
}

void ShapeHandle::close() {
    if (handle_ == nullptr) {
        return;
    }
    tFailure.clear();
    DBFSetWriteEndOfFileChar(handle_, 1);
    DBFClose(std::exchange(handle_, nullptr));
    throwIfFailed(QStringLiteral("не удаётся завершить запись"));
}

void ShapeHandle::throwIfFailed(const QString& action) const {
    if (const QString failure = takeFailure(); !failure.isEmpty()) {
        throw DbfError(path_, action + QStringLiteral(": ") + failure);
    }
}

} // namespace platform::dbf
