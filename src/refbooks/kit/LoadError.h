#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace platform::fb {
class Database;
}

// How every load of a book reports its progress and its failure, so that
// the user learns which file, record and field stopped it.
namespace refbooks {

// A load refused or failed; `text` is the message for the user, `detail`
// says which file, record and field or what the engine answered.
class LoadError : public std::runtime_error {
public:
    LoadError(QString text, QString detail = {});
    const QString& text() const { return text_; }
    const QString& detail() const { return detail_; }
    // The text with the detail on a line of its own.
    QString fullText() const;

private:
    QString text_;
    QString detail_;
};

// (done, total) after each record.
using LoadProgress = std::function<void(int done, int total)>;

// Where a load met a record it could not take: "Файл reestrsv.dbf, запись
// 2", with ", поле BIRTHDAY" when the field is known.
QString recordPlaceText(const QString& fileName, int record, const QString& field = {});

// The cause of a failure in the user's words, without the file, record or
// field a caller names itself: the engine's failure explained, the dBase
// reader's reason, a load's own detail. Given the load's database, rows that
// another user's open edit holds name that user.
QString failureReason(const std::exception& error, platform::fb::Database* database = nullptr);

// "Файл holiday.dbf, запись 3, поле HOLIDAY: " + the reason; the record and
// field a dBase reading failure names win over the ones passed, which only
// say where the load stood.
QString recordFailureText(const QString& fileName, int record, const QString& field,
                          const std::exception& error, platform::fb::Database* database = nullptr);

// Turns the failure of one record of a load into the load's error: the
// file, the record, the field when it is known, and the cause as the engine
// or the file reader put it, so the user can find the record to mend.
[[noreturn]] void throwRecordFailure(const QString& failure, const QString& fileName, int record,
                                     const QString& field, const std::exception& error,
                                     platform::fb::Database* database = nullptr);

} // namespace refbooks
