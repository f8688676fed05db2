/*
 * Reads a workbook's zip archive whole into memory and writes a new one through libzip, turning
 * failures of the library into SheetError with a Russian reason. Reading is one pass over the
 * entries. Writing is deferred: add and addStream only register sources, and the bytes are pulled
 * from them while commit closes the archive, so buffers and Stream objects have to live until
 * then. The archive is built at a staging path and committed to its place last; a Writer destroyed
 * earlier discards it.
 */
#include "platform/sheet/Package.h"

#include "platform/os/FileSet.h"
#include "platform/os/SystemError.h"
#include "platform/sheet/SheetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace platform::sheet::package {
namespace {

QString zipErrorText(zip_error_t* error) {
    return zipFailureText(zip_error_code_zip(error), zip_error_code_system(error));
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The state behind one streamed entry. Its address is given to libzip as userdata, so it lives on
// the heap and must not move or die before the archive is closed or discarded.
struct Stream {
    std::function<Producer()> make;
    Producer produce;
    std::string buffer;
    size_t offset = 0;
    bool finished = false;
    zip_error_t error;
    // A zip_error_t carries only codes, so the text of a producer's exception is kept here for
    // commit to report.
    QString failure;
};

// Answers libzip's requests for a streamed entry, called while the archive is being closed. A
// negative result reports failure, and the library then asks for the details with
// ZIP_SOURCE_ERROR.
zip_int64_t streamCallback(void* userdata, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
    auto* stream = static_cast<Stream*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Opening starts the part over with a fresh producer and an empty buffer, so that a second
        // reading yields the whole part and not its remainder.
        stream->produce = stream->make();
        stream->buffer.clear();
        stream->offset = 0;
        stream->finished = false;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t written = 0;
        auto* target = static_cast<char*>(data);
        try {
            // Fills the request from as many pieces as it takes and keeps what is left for the
            // next call. A single final piece of 10 bytes read 4 at a time gives 4, 4 and 2, then
            // 0, which tells the library the part has ended.
            while (written < length) {
                if (stream->offset == stream->buffer.size()) {
                    if (stream->finished) {
                        break;
                    }
                    stream->buffer.clear();
                    stream->offset = 0;
                    // The last piece may come together with false: `finished` is looked at only
                    // once the buffer is used up, so its bytes are still written. An empty piece
                    // with true just asks again.
                    stream->finished = !stream->produce(stream->buffer);
                    continue;
                }
                const size_t take =
                    std::min<size_t>(length - written, stream->buffer.size() - stream->offset);
                std::memcpy(target + written, stream->buffer.data() + stream->offset, take);
                stream->offset += take;
                written += take;
            }
        } catch (const SheetError& e) {
            // Exceptions stop here, since they must not unwind through the C library that made the
            // call.
            stream->failure = e.message();
            zip_error_set(&stream->error, ZIP_ER_INTERNAL, 0);
            return -1;
        } catch (const std::bad_alloc&) {
            stream->failure = QStringLiteral("недостаточно памяти");
            zip_error_set(&stream->error, ZIP_ER_MEMORY, 0);
            return -1;
        } catch (const std::exception& e) {
            stream->failure = QString::fromUtf8(e.what());
            zip_error_set(&stream->error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
        return static_cast<zip_int64_t>(written);
    }
    case ZIP_SOURCE_CLOSE:
        stream->produce = nullptr;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // No size is reported, as it is unknown until the producer has run.
        stat->mtime = std::time(nullptr);
        stat->valid |= ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&stream->error, data, length);
    case ZIP_SOURCE_FREE:
        // Nothing to release: the Stream belongs to Writer::State, not to the archive.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&stream->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

QString zipFailureText(int zipCode, int systemCode) {
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, zipCode, systemCode);
    // The library knows which of its codes come with a system error. ZIP_ER_READ with a nonzero
    // errno gives the system's text; with 0 it falls through to the table below.
    const bool fromSystem = zip_error_system_type(&error) == ZIP_ET_SYS && systemCode != 0;
    zip_error_fini(&error);
    if (fromSystem) {
        return os::systemErrorText(systemCode);
    }
    switch (zipCode) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("файл не является книгой Excel (.xlsx)");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("файл повреждён");
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("файл сжат или зашифрован способом, который программа не читает");
    case ZIP_ER_NOENT:
        return QStringLiteral("файл не найден");
    case ZIP_ER_EXISTS:
        return QStringLiteral("файл уже существует");
    case ZIP_ER_MEMORY:
        return QStringLiteral("недостаточно памяти");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("ошибка чтения с диска");
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
        return QStringLiteral("ошибка записи на диск");
    default:
        return QStringLiteral("ошибка архива zip (код %1)").arg(zipCode);
    }
}

// Both failures inside the loop discard the archive before throwing, and take the reason first,
// because the error belongs to the handle being released. If a name occurs twice, the later entry
// replaces the earlier one.
QMap<QString, QByteArray> readAll(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        // The library keeps the system's code only in errno here.
        const int systemCode = errno;
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason =
            zipFailureText(code, zip_error_system_type(&error) == ZIP_ET_SYS ? systemCode : 0);
        zip_error_fini(&error);
        throw SheetError(reason);
    }
    QMap<QString, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            continue;
        }
        const QString name = QString::fromUtf8(stat.name);
        // Folder entries have no content to return.
        if (name.endsWith(u'/')) {
            continue;
        }
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        if (!file) {
            const QString reason = zipErrorText(zip_get_error(archive));
            zip_discard(archive);
            throw SheetError(QStringLiteral("%1 (часть %2)").arg(reason, name));
        }
        QByteArray bytes;
        bytes.resize(static_cast<qsizetype>(stat.size));
        // The entry is read in one call for its full recorded size, so a shorter count is a
        // failure too.
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        const QString reason = read != static_cast<zip_int64_t>(stat.size)
                                   ? zipErrorText(zip_file_get_error(file))
                                   : QString();
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size)) {
            zip_discard(archive);
            throw SheetError(QStringLiteral("%1 (часть %2)").arg(reason, name));
        }
        entries.insert(name, bytes);
    }
    zip_discard(archive);
    return entries;
}

struct Writer::State {
    QString path;
    // The book is written inside a staging folder beside its place, so a
    // program that dies while writing leaves nothing the next save into
    // that folder does not remove.
    std::unique_ptr<os::FileSet> set;
    QString scratch;
    // Null until opened and again after a successful close; the destructor relies on this.
    zip_t* archive = nullptr;
    std::vector<std::unique_ptr<Stream>> streams;
    // Growth of the vector moves the QByteArray objects but not their heap data, so pointers
    // already given to the archive stay valid.
    std::vector<QByteArray> buffers;
};

Writer::Writer(const QString& path) : state_(std::make_unique<State>()) {
    // Set before anything can go wrong, because fail() names the file from it.
    state_->path = path;
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) {
        const QString folder = shown(info.absolutePath());
        fail(QFileInfo::exists(info.absolutePath())
                 ? QStringLiteral("\"%1\" не папка, а файл").arg(folder)
                 : QStringLiteral("папка \"%1\" не существует").arg(folder));
    }
    try {
        state_->set = std::make_unique<os::FileSet>(info.absolutePath());
    } catch (const os::FileSetError& error) {
        fail(error.reason());
    }
    state_->scratch = state_->set->stagingPath(info.fileName());
    int code = 0;
    // ZIP_EXCL makes an existing scratch file an error instead of adding to it.
    state_->archive =
        zip_open(QFile::encodeName(state_->scratch).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!state_->archive) {
        const int systemCode = errno;
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason =
            zipFailureText(code, zip_error_system_type(&error) == ZIP_ET_SYS ? systemCode : 0);
        zip_error_fini(&error);
        fail(reason);
    }
}

void Writer::fail(const QString& reason) const {
    throw SheetError(
        QStringLiteral("Не удалось записать книгу \"%1\": %2").arg(shown(state_->path), reason));
}

// Discarding frees the sources without writing. It happens in the body, while the streams and
// buffers they point to still exist.
Writer::~Writer() {
    if (state_->archive) {
        zip_discard(state_->archive);
    }
}

void Writer::add(const QString& name, const QByteArray& bytes) {
    state_->buffers.push_back(bytes); // the archive reads it only when written
    const QByteArray& kept = state_->buffers.back();
    // The final 0 leaves ownership of the bytes with `buffers`.
    zip_source_t* source = zip_source_buffer(state_->archive, kept.constData(),
                                             static_cast<zip_uint64_t>(kept.size()), 0);
    if (!source ||
        zip_file_add(state_->archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        if (source) {
            // The archive takes over a source only when adding succeeds; otherwise it must be
            // freed here.
            zip_source_free(source);
        }
        fail(QStringLiteral("%1 (часть %2)")
                 .arg(zipErrorText(zip_get_error(state_->archive)), name));
    }
}

void Writer::addStream(const QString& name, std::function<Producer()> make, int level) {
    auto stream = std::make_unique<Stream>();
    stream->make = std::move(make);
    zip_error_init(&stream->error);
    zip_source_t* source = zip_source_function(state_->archive, streamCallback, stream.get());
    const zip_int64_t index =
        source ? zip_file_add(state_->archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)
               : -1;
    if (index < 0) {
        if (source) {
            zip_source_free(source);
        }
        fail(QStringLiteral("%1 (часть %2)")
                 .arg(zipErrorText(zip_get_error(state_->archive)), name));
    }
    zip_set_file_compression(state_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(level));
    // Moving the unique_ptr leaves the Stream at the address the callback was given.
    state_->streams.push_back(std::move(stream));
}

// All registered parts are produced and compressed inside zip_close, so errors of a producer
// surface here and not in addStream.
void Writer::commit() {
    if (zip_close(state_->archive) != 0) {
        QString reason = zipErrorText(zip_get_error(state_->archive));
        for (const auto& stream : state_->streams) {
            if (!stream->failure.isEmpty()) {
                // The producer's own message says more than the library's general code, so it
                // takes precedence.
                reason = stream->failure;
            }
        }
        fail(reason);
    }
    // zip_close has freed the archive. The pointer is cleared before the staged file is committed,
    // since a throw there would otherwise let the destructor discard it a second time.
    state_->archive = nullptr;
    try {
        state_->set->commit();
    } catch (const os::FileSetError& error) {
        fail(error.reason());
    }
}

} // namespace platform::sheet::package
