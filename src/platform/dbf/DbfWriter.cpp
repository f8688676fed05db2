/*
 * Builds a new table under a temporary name and moves it to its real path only on commit(). Field
 * definitions are checked before any file is created, then each appended record is encoded by the
 * codec and written straight to the temporary file. The `committed` flag decides the outcome:
 * while it is false, destroying the writer deletes the temporary file and leaves whatever stood at
 * the target path as it was.
 */
#include "platform/dbf/DbfWriter.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/LanguageDriver.h"
#include "platform/dbf/RecordCodec.h"
#include "platform/dbf/RecordLayout.h"
#include "platform/dbf/ShapeHandle.h"
#include "platform/os/SystemError.h"

#include <QFile>
#include <QRandomGenerator>

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform::dbf {
namespace {

constexpr int kMostFields = 255;
// The header stores the record length in 16 bits, so 65535 is the largest it can express.
constexpr int kLongestRecord = 65535;

QList<DbfField> checkedFields(const QString& path, QList<DbfField> fields) {
    // Normalised before the checks, because the name pattern accepts only upper case and
    // duplicates are found by plain comparison.
    for (DbfField& field : fields) {
        field.name = field.name.trimmed().toUpper();
    }
    if (fields.isEmpty()) {
        throw DbfError(path, QStringLiteral("в таблице должно быть хотя бы одно поле"));
    }
    if (fields.size() > kMostFields) {
        throw DbfError(path, QStringLiteral("полей %1, а допустимо не более %2")
                                 .arg(fields.size())
                                 .arg(kMostFields));
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Tested before fieldDefinitionProblem(), which accepts a memo field of length 10.
        if (fields.at(i).type == FieldType::Memo) {
            throw DbfError(
                path, QStringLiteral("поле %1: поля memo не записываются").arg(fields.at(i).name));
        }
        if (const QString problem = fieldDefinitionProblem(fields.at(i)); !problem.isEmpty()) {
            throw DbfError(path, problem);
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (fields.at(j).name == fields.at(i).name) {
                throw DbfError(path,
                               QStringLiteral("поле %1 указано дважды").arg(fields.at(i).name));
            }
        }
    }
    const RecordLayout layout(fields);
    if (layout.recordLength() > kLongestRecord) {
        throw DbfError(
            path,
            QStringLiteral("запись длиной %1 байт слишком длинна").arg(layout.recordLength()));
    }
    return fields;
}

// Appends to the full path, so the file lies in the target's directory and the final rename stays
// on one volume. The random part is padded to eight hex digits, as in "a.dbf.0012ab9f.tmp".
QString temporaryNameFor(const QString& path) {
    return QStringLiteral("%1.%2.tmp")
        .arg(path)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

std::filesystem::path fsPath(const QString& path) {
    // Passes the UTF-16 text on directly, so Cyrillic names do not depend on the narrow system
    // encoding.
    return std::filesystem::path(reinterpret_cast<const char16_t*>(path.utf16()),
                                 reinterpret_cast<const char16_t*>(path.utf16() + path.size()));
}

} // namespace

// The layout is initialised through checkedFields(), so a bad definition throws before the
// temporary file exists.
struct DbfWriter::State {
    State(const QString& target, const QList<DbfField>& fields, text::CodePage page)
        : path(target), temporary(temporaryNameFor(target)), layout(checkedFields(target, fields)),
          codec(layout, page, target) {
        try {
            shape.emplace(ShapeHandle::create(temporary, languageDriverFor(page), layout.fields()));
        } catch (const DbfError& error) {
            // A constructor that throws gets no destructor call, so ~State() would not remove a
            // half-made file.
            QFile::remove(temporary);
            // Names the target and takes only problem(), which leaves out the temporary file's
            // name.
            throw DbfError(path,
                           QStringLiteral("не удаётся создать таблицу: %1").arg(error.problem()));
        }
    }

    ~State() {
        if (!committed) {
            // Closed before the removal, since Windows does not normally delete a file that is
            // still open.
            shape.reset();
            QFile::remove(temporary);
        }
    }

    int append(const QByteArray& record) {
        if (committed) {
            throw DbfError(path, QStringLiteral("таблица уже записана"));
        }
        // The count doubles as the zero-based index of the next record, and the value returned is
        // its number from 1. If the write throws, the count stays as it was.
        shape->writeRecord(records, record.constData());
        return ++records;
    }

    QString path;
    QString temporary;
    RecordLayout layout;
    RecordCodec codec;
    std::optional<ShapeHandle> shape;
    int records = 0;
    bool committed = false;
};

DbfWriter::DbfWriter(const QString& path, const QList<DbfField>& fields, text::CodePage page)
    : state_(std::make_unique<State>(path, fields, page)) {}

DbfWriter::DbfWriter(const QString& path, const QStringList& fieldList, text::CodePage page)
    : DbfWriter(path, parseFieldList(fieldList, path), page) {}

DbfWriter::~DbfWriter() = default;

void DbfWriter::createEmpty(const QString& path, const QList<DbfField>& fields,
                            text::CodePage page) {
    // The writer lives only for this statement; if commit() throws, its destructor still removes
    // the temporary file.
    DbfWriter(path, fields, page).commit();
}

int DbfWriter::recordCount() const {
    return state_->records;
}

int DbfWriter::appendRecord(const QVariantList& values) {
    // The codec gets the number the record is about to have, which is one above the current count.
    return state_->append(state_->codec.build(values, state_->records + 1));
}

int DbfWriter::appendRecord(const QVariantMap& valuesByName) {
    return state_->append(state_->codec.build(valuesByName, state_->records + 1));
}

void DbfWriter::commit() {
    if (state_->committed) {
        return;
    }
    try {
        // Must come before the rename: closing reports writes that failed, so an incomplete table
        // never takes the target's place.
        state_->shape->close();
    } catch (const DbfError& error) {
        throw DbfError(state_->path,
                       QStringLiteral("не удаётся записать таблицу: %1").arg(error.problem()));
    }
    std::error_code failure;
    // Replaces an existing file at the target. The error_code form does not throw
    // filesystem_error, so the failure can be reported as a DbfError.
    std::filesystem::rename(fsPath(state_->temporary), fsPath(state_->path), failure);
    if (failure) {
        throw DbfError(state_->path, QStringLiteral("не удаётся поместить таблицу на место: %1")
                                         .arg(os::systemErrorText(failure.value())));
    }
    // Set last, so a failure in any step above leaves the temporary file to be removed by
    // ~State().
    state_->committed = true;
}

} // namespace platform::dbf
