/*
 * Carries the records of a dBase file into the database and makes a failure name its place.
 * Opening a file checks the fields it must have and its code page; the loop then calls back to
 * clear the book and to store each live record, and commits the caller's transaction itself.
 * Values read as a given kind are converted or refused with a mismatch, and what goes wrong inside
 * the loop leaves it as a LoadError. A file without live records first gets a trial clearing that
 * is rolled back, so the user can be asked.
 */
#include "refbooks/kit/RecordLoop.h"

#include "refbooks/kit/LoadError.h"
#include "refbooks/kit/LoadQuestions.h"

#include "platform/dbf/DbfError.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace refbooks {

namespace {

// The longest text a statement parameter takes, in bytes of the database's
// one-byte code page, so also in characters.
constexpr qsizetype kLongestText = 32765;

const char* expectedText(FieldKind kind) {
    switch (kind) {
    case FieldKind::Whole:
        return "целое число";
    case FieldKind::Number:
        return "число";
    case FieldKind::Date:
        return "дата";
    case FieldKind::Text:
        break;
    }
    return "текст";
}

// The field's value as the user would find it in the file.
QString shownValue(const QVariant& value) {
    // Naming the type beside the value shows why it was refused: the text 12a in a number field is
    // told as "текст «12a»".
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("текст «%1»").arg(value.toString());
    case QMetaType::QDate:
        return QStringLiteral("дата ") + value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool:
        return QStringLiteral("логическое значение ") +
               (value.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
    default:
        return QStringLiteral("число ") + value.toString();
    }
}

[[noreturn]] void mismatch(const QVariant& value, FieldKind kind) {
    throw FieldKindError(QStringLiteral("ожидается %1, а в поле %2")
                             .arg(QString::fromUtf8(expectedText(kind)), shownValue(value)));
}

bool isNumberType(const QVariant& value) {
    // Bool is not among these, so a logical field is a mismatch where a number is expected.
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

// A number written as text, with a point or a comma before the fraction.
std::optional<double> numberInText(const QString& text) {
    QString normal = text.trimmed();
    // " 12,5 " becomes 12.5, but "1,234.5" turns into "1.234.5" and is refused: separators of
    // thousands are not understood.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = normal.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

QDate dateInText(const QString& text) {
    // The first format that fits the whole text wins, and the day comes before the month:
    // 05/03/2024 is 5 March. When none fits, the invalid date returned makes the caller report a
    // mismatch.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "yyyyMMdd", "yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(format));
        if (date.isValid()) {
            return date;
        }
    }
    return {};
}

QVariant wholeValue(const QVariant& value) {
    // Integers never pass through a double, so large codes keep all their digits.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        return QVariant::fromValue<qint64>(value.toLongLong());
    }
    std::optional<double> number;
    if (value.typeId() == QMetaType::Double) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // Plain digits are read as an integer first for the same reason; only text such as "12,0"
        // goes on to the double below.
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return QVariant::fromValue<qint64>(whole);
        }
        number = numberInText(value.toString());
    }
    // A fraction would lose its part in a whole-number column.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > 9.0e15) {
        mismatch(value, FieldKind::Whole);
    }
    return QVariant::fromValue<qint64>(static_cast<qint64>(*number));
}

// The rows the transaction deleted and changed so far, as the engine counts
// them; none when the engine does not say.
std::optional<RowsTaken> rowsTakenBy(platform::fb::Transaction& transaction) {
    try {
        // Must run in the very transaction being measured, because CURRENT_TRANSACTION picks its
        // row. The columns follow the order of RowsTaken: deletions, then updates.
        const auto rows =
            platform::fb::Query(transaction.database(),
                                QStringLiteral("select s.MON$RECORD_DELETES, s.MON$RECORD_UPDATES "
                                               "from MON$TRANSACTIONS t join MON$RECORD_STATS s "
                                               "on s.MON$STAT_ID = t.MON$STAT_ID "
                                               "where t.MON$TRANSACTION_ID = CURRENT_TRANSACTION"))
                .open(&transaction);
        if (rows.rowCount() == 1) {
            return RowsTaken{rows.integer(0, 0), rows.integer(0, 1)};
        }
    } catch (const platform::fb::EngineError&) {
        // The question then speaks of the rows in general.
    }
    return std::nullopt;
}

} // namespace

void requireStorableText(const QVariant& value) {
    // A memo field holds any length; no text column or statement parameter
    // of the database takes more than this.
    if (value.typeId() == QMetaType::QString && value.toString().size() > kLongestText) {
        throw FieldKindError(QStringLiteral("текст длиной %1 знаков длиннее наибольшего, который "
                                            "принимает база (%2 знаков)")
                                 .arg(value.toString().size())
                                 .arg(kLongestText));
    }
}

QVariant fileValueAs(const QVariant& value, FieldKind kind) {
    const bool blank =
        !value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    // Text is settled before the blank test: a missing value becomes an empty string and a text of
    // spaces is kept as it is. For the other kinds both give an invalid QVariant, meaning no value
    // rather than a mismatch.
    if (kind == FieldKind::Text) {
        if (!value.isValid() || value.isNull()) {
            return QString();
        }
        requireStorableText(value);
        switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        default:
            return value.toString();
        }
    }
    if (blank) {
        return {};
    }
    switch (kind) {
    case FieldKind::Whole:
        return wholeValue(value);
    case FieldKind::Number: {
        if (isNumberType(value)) {
            return value.toDouble();
        }
        // A logical value or a date yields no number here and so ends in the mismatch.
        const std::optional<double> number =
            value.typeId() == QMetaType::QString ? numberInText(value.toString()) : std::nullopt;
        if (!number) {
            mismatch(value, kind);
        }
        return *number;
    }
    case FieldKind::Date: {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                           : value.typeId() == QMetaType::QString
                               ? dateInText(value.toString().trimmed())
                               : QDate();
        if (!date.isValid()) {
            mismatch(value, kind);
        }
        return date;
    }
    case FieldKind::Text:
        break;
    }
    return value;
}

std::unique_ptr<platform::dbf::DbfTable> openLoadFile(const QString& path,
                                                      platform::text::CodePage page,
                                                      const QString& failure,
                                                      const QStringList& fields) {
    try {
        auto source = std::make_unique<platform::dbf::DbfTable>(path, page);
        for (const QString& field : fields) {
            // Missing fields are found before the code-page question, so the user is not asked
            // about a file that would be refused anyway.
            source->requireField(field);
        }
        confirmCodePage(*source, failure);
        return source;
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(failure, QString::fromUtf8(error.what()));
    }
}

// Gives the 1-based numbers of the records not marked deleted: of four records with the second
// deleted, 1, 3 and 4.
std::vector<int> liveRecords(const platform::dbf::DbfTable& source) {
    std::vector<int> records;
    for (int record = 1; record <= source.recordCount(); ++record) {
        if (!source.isDeleted(record)) {
            records.push_back(record);
        }
    }
    return records;
}

QVariant readField(const platform::dbf::DbfTable& source, int record, const QString& field,
                   FieldKind kind, const QString& failure) {
    try {
        // The conversion sits inside the try as well, so a value of the wrong kind is reported
        // with its record and field just like a failed read.
        return fileValueAs(source.value(record, field), kind);
    } catch (const std::exception& error) {
        throwRecordFailure(failure, QFileInfo(source.path()).fileName(), record, field, error);
    }
}

QVariant RecordPlace::read(const QString& field) {
    // Noted before the read, so a failure of the read or of the length check names this field.
    field_ = field;
    QVariant value = source_.value(record_, field_);
    requireStorableText(value);
    return value;
}

// Returns how many records were stored, leaving out deleted ones and those for which store
// returned false. With five records, the second deleted and the fourth declined, it returns 3 and
// progress hears 1, 3 and 5 of 5.
int storeRecords(platform::fb::Transaction& transaction, const platform::dbf::DbfTable& source,
                 const QString& failure, const std::function<void()>& prepare,
                 const std::function<bool(RecordPlace&)>& store, const LoadProgress& progress) {
    // Only a load that clears the book first can leave it empty, so without prepare an empty file
    // raises no question.
    if (prepare && liveRecords(source).empty()) {
        // What the load would take away is found by doing it and undoing
        // it: the question can then say how many rows go, and is put with
        // no transaction open, so nobody waits on the book while the user
        // thinks.
        std::optional<RowsTaken> taken;
        try {
            prepare();
            // The counts belong to this transaction, so they are read before the rollback.
            taken = rowsTakenBy(transaction);
            transaction.rollback();
        } catch (const std::exception& error) {
            transaction.rollback();
            throwRecordFailure(failure, QFileInfo(source.path()).fileName(), 0, {}, error,
                               &transaction.database());
        }
        // Stands outside both try blocks, so a no reaches the caller as worded, without a record
        // place added. After a yes, prepare runs again below.
        confirmEmptyFile(source, failure, taken);
    }
    RecordPlace at(source);
    int stored = 0;
    try {
        if (prepare) {
            prepare();
        }
        const int total = source.recordCount();
        for (int record = 1; record <= total; ++record) {
            // The place is moved before anything is tried on the record, so a failure in store
            // names this one.
            at.moveTo(record);
            if (source.isDeleted(record) || !store(at)) {
                continue;
            }
            ++stored;
            if (progress) {
                progress(record, total);
            }
        }
        // The clearing and all the inserts become visible together. The commit is inside the try,
        // so its refusal is reported as a LoadError too.
        transaction.commit();
    } catch (const std::exception& error) {
        // The caller's transaction rolls back as the failure leaves its scope.
        throwRecordFailure(failure, QFileInfo(source.path()).fileName(), at.record(), at.field(),
                           error, &transaction.database());
    }
    return stored;
}

} // namespace refbooks
