/*
 * Turns the failure of a load into words for the user. The place of the failure and its cause are
 * worked out separately, the cause by the type of the exception, then joined into the detail of a
 * LoadError whose text is the load's general message. The what() of that error carries the text
 * alone, without the detail.
 */
#include "refbooks/kit/LoadError.h"

#include "platform/dbf/DbfError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/RowEdit.h"

namespace refbooks {

LoadError::LoadError(QString text, QString detail)
    : std::runtime_error(text.toStdString()), text_(std::move(text)), detail_(std::move(detail)) {}

QString LoadError::fullText() const {
    return detail_.isEmpty() ? text_ : text_ + QLatin1Char('\n') + detail_;
}

QString recordPlaceText(const QString& fileName, int record, const QString& field) {
    QString text = QStringLiteral("Файл %1, запись %2").arg(fileName).arg(record);
    if (!field.isEmpty()) {
        text += QStringLiteral(", поле ") + field;
    }
    return text;
}

QString failureReason(const std::exception& error, platform::fb::Database* database) {
    if (const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error)) {
        // Naming the user who holds the rows takes a database, so without one a lock conflict is
        // explained like other engine errors.
        if (database != nullptr && platform::fb::isLockConflict(*engine)) {
            // The load waited a few seconds for them, not for ever.
            return QStringLiteral("строки справочника сейчас изменяет %1, и эти изменения ещё "
                                  "не сохранены; справочник не изменён, повторите загрузку позже")
                .arg(platform::fb::lockHolderText(*database, *engine));
        }
        return platform::fb::engineErrorText(*engine);
    }
    if (const auto* dbf = dynamic_cast<const platform::dbf::DbfError*>(&error)) {
        return dbf->reason();
    }
    if (const auto* own = dynamic_cast<const LoadError*>(&error)) {
        // The detail is the more exact part: an error with text A and detail B gives B, and A only
        // when B is empty.
        return own->detail().isEmpty() ? own->text() : own->detail();
    }
    return QString::fromUtf8(error.what());
}

QString recordFailureText(const QString& fileName, int record, const QString& field,
                          const std::exception& error, platform::fb::Database* database) {
    const auto* dbf = dynamic_cast<const platform::dbf::DbfError*>(&error);
    // A record number above zero means the reader knows the place itself. If the load stood at
    // record 5 and the error names 3, the message says 3, and the field is taken from the error
    // too.
    if (dbf != nullptr && dbf->record() > 0) {
        return recordPlaceText(fileName, static_cast<int>(dbf->record()), dbf->field()) +
               QStringLiteral(": ") + dbf->reason();
    }
    return recordPlaceText(fileName, record, field) + QStringLiteral(": ") +
           failureReason(error, database);
}

void throwRecordFailure(const QString& failure, const QString& fileName, int record,
                        const QString& field, const std::exception& error,
                        platform::fb::Database* database) {
    throw LoadError(failure, recordFailureText(fileName, record, field, error, database));
}

} // namespace refbooks
