/*
 * Runs SQL statements with named parameters against Firebird and returns their rows as a
 * ResultTable. open() does the work within run(), which supplies a transaction when the caller
 * gives none: prepare() reuses or builds the statement, slotsFor() turns the values into typed
 * slots, a message layout is made or reused, the slots are written into it, and the rows are read
 * back through readRow(). The prepared statement and the input layout live on between calls in
 * Prepared. exec() calls open(), drops the rows and returns the affected count. SQL, macros and
 * parameters have to be set before either call.
 */
#include "platform/fb/Query.h"

#include "platform/fb/Database.h"
#include "platform/fb/FbApi.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "platform/text/CodePage.h"
#include "platform/text/VariantKind.h"

#include <ibase.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::fb {

using detail::guarded;
using detail::Status;

namespace {

// Counted in bytes after encoding: slotsFor refuses a longer value, which also keeps the two-byte
// length in writeSlot within range.
constexpr unsigned kMaxVarchar = 32765;
// A tick is a tenth of a millisecond, the unit of Firebird's time values: 86400 seconds times
// 10000.
constexpr qint64 kTicksPerDay = 864000000;

QByteArray win1251(const QString& text) {
    return text::encode(text::CodePage::Win1251, text);
}

QString decodeText(unsigned charset, const char* data, unsigned length) {
    if (charset == detail::kCharsetUtf8) {
        return QString::fromUtf8(data, length);
    }
    return text::decode(text::CodePage::Win1251, data, length);
}

// The texts already read in each column, by their bytes: a long result
// repeats its institutions, insurers and diagnoses row after row, and one
// shared string spares a decode, an allocation and a release per value. A
// column whose values hardly repeat (history numbers, policies) stops being
// looked up once that shows, and keeps only its last value for neighbouring
// rows.
class TextMemo {
public:
    explicit TextMemo(size_t columns) : columns_(columns) {}

    // Tries three sources in turn: the column's last value, the table of values seen, then a real
    // decode. The charset is not part of the key, so a column has to keep one charset for the life
    // of the memo.
    QString text(size_t column, unsigned charset, const char* data, unsigned length) {
        Column& c = columns_[column];
        const std::string_view raw(data, length);
        // A repeat of the row before returns here and counts neither as a read nor as a hit, so
        // the trial below judges only values that changed.
        if (c.hasLast && c.last == raw) {
            return c.lastText;
        }
        bool found = false;
        if (c.lookedUp) {
            const auto seen = c.seen.find(raw);
            if (seen != c.seen.end()) {
                c.lastText = seen->second;
                found = true;
                ++c.hits;
            }
        }
        if (!found) {
            c.lastText = decodeText(charset, data, length);
            // A full table is kept and still searched; new values are then decoded each time they
            // come.
            if (c.lookedUp && c.seen.size() < kMostKept) {
                c.seen.emplace(raw, c.lastText);
            }
        }
        // Judged once, at the 2000th read: with fewer than 500 hits, less than a quarter, the
        // table is given up and its memory freed. With 500 or more it stays, as reads has then
        // moved past 2000.
        if (c.lookedUp && ++c.reads == kTrialReads && c.hits * 4 < c.reads) {
            c.lookedUp = false;
            c.seen = {};
        }
        // Copies the bytes, since data points into the row buffer that the next fetch overwrites.
        c.last.assign(raw);
        c.hasLast = true;
        return c.lastText;
    }

private:
    static constexpr int kTrialReads = 2000;
    static constexpr size_t kMostKept = 100000;

    // is_transparent, here and in std::equal_to<>, lets find() take the string_view itself,
    // without building a std::string for every lookup.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Column {
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> seen;
        std::string last;
        QString lastText;
        bool hasLast = false;
        bool lookedUp = true;
        int reads = 0;
        int hits = 0;
    };
    std::vector<Column> columns_;
};

// Used for column scales: power10(2) is 100, and an exponent of zero or less gives 1.
qint64 power10(int exponent) {
    qint64 value = 1;
    while (exponent-- > 0) {
        value *= 10;
    }
    return value;
}

// How one parameter travels to the engine.
enum class ParamKind { Null, Text, Int64, Double, Timestamp, Time, Short, Boolean, Blob };

struct ParamSlot {
    ParamKind kind = ParamKind::Null;
    unsigned length = 0; // Text: bytes reserved in the message
    QByteArray bytes;    // Text and Blob payload
    qint64 integer = 0;  // Int64, Short, Boolean, Timestamp ticks, Time ticks
    double number = 0;
    bool isNull = false; // a NULL carried in the shape of a value
};

// How one output column is read from the message.
struct OutColumn {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    ColumnType columnType = ColumnType::Text;
};

ColumnType columnTypeOf(unsigned type, int subType, int scale, unsigned charset) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        // Text in the OCTETS character set is raw bytes and must not be decoded.
        return charset == detail::kCharsetOctets ? ColumnType::Bytes : ColumnType::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A negative scale counts decimal digits: NUMERIC(9,2) has scale -2 and holds 12.34 as
        // 1234, so it becomes Number.
        return scale < 0 ? ColumnType::Number : ColumnType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Number;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    case SQL_BLOB:
        return subType == 1 ? ColumnType::Text : ColumnType::Bytes;
    default:
        return ColumnType::Text;
    }
}

QString typeNameOf(const QVariant& value) {
    return QString::fromLatin1(value.metaType().name());
}

} // namespace

struct Query::Prepared {
    Firebird::IStatement* statement = nullptr;
    // Compared with the database's generation in prepare(); a different number means that this
    // statement may not be reused.
    quint64 generation = 0;
    QString text; // the expanded text it was prepared from
    QStringList byPlace;
    unsigned statementType = 0;
    Firebird::IMessageMetadata* inputMeta = nullptr;
    Firebird::IMessageMetadata* outputMeta = nullptr;
    QList<ColumnInfo> columns;
    std::vector<OutColumn> outColumns;
    unsigned outLength = 0;
    // Input message layout kept between executions with the same value shapes.
    QByteArray inputSignature;
    std::vector<ParamSlot> lastShape; // kind and length of each slot in inputMessage
    Firebird::IMessageMetadata* inputMessage = nullptr;
    std::vector<unsigned> inOffsets;
    std::vector<unsigned> inNullOffsets;
    unsigned inLength = 0;

    // The pointers start as null and are checked here, so this also releases a Prepared that
    // prepare() had filled only partly when an error came.
    ~Prepared() {
        for (Firebird::IMessageMetadata* meta : {inputMeta, outputMeta, inputMessage}) {
            if (meta) {
                meta->release();
            }
        }
        if (statement) {
            statement->release();
        }
    }
};

Query::Query(Database& database, QString sql) : database_(database), sql_(std::move(sql)) {}

Query::~Query() = default;

void Query::setSql(const QString& sql) {
    sql_ = sql;
    // Only the expanded text is dropped; prepare() compares texts, so a new text that expands to
    // the same result does not by itself cause a new prepare.
    expandedValid_ = false;
}

void Query::setMacro(const QString& name, const QString& value) {
    // Names are stored and looked up in upper case, which makes them case-insensitive for callers.
    macros_.insert(name.toUpper(), value);
    expandedValid_ = false;
}

QString Query::macro(const QString& name) const {
    return macros_.value(name.toUpper());
}

void Query::clearMacros() {
    macros_.clear();
    expandedValid_ = false;
}

QStringList Query::macroNames() const {
    return sqltext::macroNames(sql_);
}

QString Query::expandedSql() const {
    if (!expandedValid_) {
        expanded_ = sqltext::expandMacros(sql_, macros_);
        expandedValid_ = true;
    }
    return expanded_;
}

void Query::setParam(const QString& name, const QVariant& value) {
    // The upper-case key has to equal the name in byPlace, because slotsFor looks that up
    // unchanged.
    params_.insert(name.toUpper(), value);
}

QVariant Query::param(const QString& name) const {
    return params_.value(name.toUpper());
}

void Query::clearParams() {
    params_.clear();
}

QStringList Query::paramNames() const {
    QStringList names;
    for (const QString& name : sqltext::parseParameters(expandedSql()).byPlace) {
        // A parameter used in several places is listed once, at its first.
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

Query::Prepared& Query::prepare(Transaction& transaction) {
    const QString text = raw_ ? sql_ : expandedSql();
    // Reuse needs both the same generation and the same text. Changing only parameter values
    // therefore does not by itself cause a new prepare.
    if (prepared_ && prepared_->generation == database_.generation() && prepared_->text == text) {
        return *prepared_;
    }
    // The old statement goes first and the new one is built apart, so a failure below leaves
    // prepared_ empty and the next call starts afresh.
    prepared_.reset();
    auto fresh = std::make_unique<Prepared>();
    fresh->text = text;
    // In raw mode the text goes to the engine as it is, with no macros or named parameters.
    sqltext::ParsedParameters parsed =
        raw_ ? sqltext::ParsedParameters{text, {}} : sqltext::parseParameters(text);
    fresh->byPlace = std::move(parsed.byPlace);
    fresh->generation = database_.generation();
    Firebird::IAttachment* attachment = database_.handle();
    Firebird::ITransaction* tra = transaction.handle();
    guarded([&] {
        Status status;
        // Length 0 tells the engine that the text ends with a zero byte; the encoded temporary
        // lives until the call returns.
        fresh->statement =
            attachment->prepare(&status, tra, 0, win1251(parsed.sql).constData(), detail::kDialect,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        fresh->statementType = fresh->statement->getType(&status);
        fresh->inputMeta = fresh->statement->getInputMetadata(&status);
        fresh->outputMeta = fresh->statement->getOutputMetadata(&status);
        Firebird::IMessageMetadata* out = fresh->outputMeta;
        const unsigned count = out->getCount(&status);
        fresh->outLength = out->getMessageLength(&status);
        // columns and outColumns grow together, so the same index means the same column in both;
        // readRow relies on this.
        for (unsigned i = 0; i < count; ++i) {
            OutColumn oc;
            oc.type = out->getType(&status, i);
            oc.subType = out->getSubType(&status, i);
            oc.scale = out->getScale(&status, i);
            oc.charset = out->getCharSet(&status, i);
            oc.offset = out->getOffset(&status, i);
            oc.nullOffset = out->getNullOffset(&status, i);
            oc.columnType = columnTypeOf(oc.type, oc.subType, oc.scale, oc.charset);
            ColumnInfo info;
            info.name =
                text::decode(text::CodePage::Win1251, QByteArray(out->getAlias(&status, i)));
            info.field =
                text::decode(text::CodePage::Win1251, QByteArray(out->getField(&status, i)));
            info.relation =
                text::decode(text::CodePage::Win1251, QByteArray(out->getRelation(&status, i)));
            info.type = oc.columnType;
            info.scale = oc.scale < 0 ? -oc.scale : 0;
            info.length = int(out->getLength(&status, i));
            fresh->columns.append(info);
            fresh->outColumns.push_back(oc);
        }
    });
    prepared_ = std::move(fresh);
    return *prepared_;
}

namespace {

// Turns the bound values into bound, in the order of the "?" marks.
std::vector<ParamSlot> slotsFor(const QStringList& byPlace, const QHash<QString, QVariant>& params,
                                Firebird::IMessageMetadata* declared) {
    std::vector<ParamSlot> bound(byPlace.size());
    Status status;
    for (qsizetype i = 0; i < byPlace.size(); ++i) {
        const QString& name = byPlace.at(i);
        const auto found = params.constFind(name);
        // A parameter that was never set is an error, while one set to a null value is bound as
        // NULL below.
        if (found == params.constEnd()) {
            throw EngineError::ofOwn(QStringLiteral("No value for parameter '%1'").arg(name), -804);
        }
        const QVariant& value = found.value();
        ParamSlot& slot = bound[i];
        const unsigned declaredType = declared->getType(&status, unsigned(i));
        if (!value.isValid() || value.isNull()) {
            slot.kind = ParamKind::Null;
            continue;
        }
        // Tested before the value's own type, so that a number bound to a BLOB is stored as its
        // text: 15 becomes the two bytes "15".
        if (declaredType == SQL_BLOB) {
            slot.kind = ParamKind::Blob;
            slot.bytes = value.userType() == QMetaType::QByteArray ? value.toByteArray()
                                                                   : win1251(value.toString());
            continue;
        }
        if (text::isIntegerValue(value)) {
            slot.kind = ParamKind::Int64;
            slot.integer = value.toLongLong();
            continue;
        }
        switch (value.userType()) {
        case QMetaType::Bool:
            // Columns without a boolean type get 1 or 0 as a short integer.
            slot.kind = declaredType == SQL_BOOLEAN ? ParamKind::Boolean : ParamKind::Short;
            slot.integer = value.toBool() ? 1 : 0;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            slot.kind = ParamKind::Double;
            slot.number = value.toDouble();
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar: {
            slot.kind = ParamKind::Text;
            slot.bytes = value.userType() == QMetaType::QByteArray ? value.toByteArray()
                                                                   : win1251(value.toString());
            if (slot.bytes.size() > qsizetype(kMaxVarchar)) {
                throw EngineError::ofOwn(
                    QStringLiteral("Value of parameter '%1' is too long (%2 bytes)")
                        .arg(name)
                        .arg(slot.bytes.size()),
                    -303);
            }
            if (declaredType == SQL_TEXT || declaredType == SQL_VARYING) {
                // The engine measures a text against the length declared in our
                // message, not the value, so never declare more than the column has.
                slot.length = std::max(declared->getLength(&status, unsigned(i)),
                                       unsigned(slot.bytes.size()));
            } else {
                // Rounded up so that values of similar length share one message layout.
                slot.length = std::min(kMaxVarchar,
                                       std::max(32u, std::bit_ceil(unsigned(slot.bytes.size()))));
            }
            break;
        }
        case QMetaType::QDate:
            slot.kind = ParamKind::Timestamp;
            // A date travels as midnight of that day and the engine turns it into the declared
            // type.
            slot.integer = ResultTable::ticksOf(QDateTime(value.toDate(), QTime(0, 0)));
            break;
        case QMetaType::QDateTime:
            slot.kind = ParamKind::Timestamp;
            slot.integer = ResultTable::ticksOf(value.toDateTime());
            break;
        case QMetaType::QTime:
            slot.kind = ParamKind::Time;
            // Milliseconds to ticks: 01:00 is 3600000 ms and so 36000000 ticks.
            slot.integer = qint64(value.toTime().msecsSinceStartOfDay()) * 10;
            break;
        default:
            throw EngineError::ofOwn(QStringLiteral("Parameter '%1' has a value of type %2 that "
                                                    "cannot be passed to the database")
                                         .arg(name, typeNameOf(value)),
                                     -804);
        }
    }
    return bound;
}

// Each slot adds its kind and length and nothing of its value or isNull, so equal signatures mean
// that the same message layout fits.
QByteArray signatureOf(const std::vector<ParamSlot>& bound) {
    QByteArray signature;
    for (const ParamSlot& slot : bound) {
        signature.append(char(slot.kind));
        signature.append(reinterpret_cast<const char*>(&slot.length), sizeof slot.length);
    }
    return signature;
}

} // namespace

// The body has to read everything it needs, blobs included, before it returns, because the commit
// follows at once. If it throws, the commit is not reached.
template <typename Fn> auto Query::run(Transaction* transaction, Fn body) {
    if (transaction) {
        return body(*transaction);
    }
    // A statement of its own, committed at once.
    Transaction own(database_);
    auto result = body(own);
    own.commit();
    return result;
}

namespace {

struct InputMessage {
    std::vector<unsigned char> buffer;
    Firebird::IMessageMetadata* meta = nullptr; // owned by the Prepared cache
};

void writeSlot(Firebird::IAttachment* attachment, Firebird::ITransaction* tra, Status& status,
               const ParamSlot& slot, unsigned char* data) {
    switch (slot.kind) {
    case ParamKind::Null:
        break;
    case ParamKind::Text: {
        // This is the layout of SQL_VARYING: a two-byte length, then the bytes. The cast loses
        // nothing, as slotsFor refuses more than 32765 bytes.
        const auto length = static_cast<quint16>(slot.bytes.size());
        std::memcpy(data, &length, sizeof length);
        std::memcpy(data + sizeof length, slot.bytes.constData(), length);
        break;
    }
    case ParamKind::Int64:
        std::memcpy(data, &slot.integer, sizeof(qint64));
        break;
    case ParamKind::Short: {
        const auto value = static_cast<qint16>(slot.integer);
        std::memcpy(data, &value, sizeof value);
        break;
    }
    case ParamKind::Boolean:
        *data = slot.integer ? 1 : 0;
        break;
    case ParamKind::Double:
        std::memcpy(data, &slot.number, sizeof(double));
        break;
    case ParamKind::Timestamp: {
        ISC_TIMESTAMP ts;
        // Splits the ticks into whole days and the rest of the day: 1764000000 gives date 2 and
        // time 36000000, which is 01:00.
        ts.timestamp_date = static_cast<ISC_DATE>(slot.integer / kTicksPerDay);
        ts.timestamp_time = static_cast<ISC_TIME>(slot.integer % kTicksPerDay);
        std::memcpy(data, &ts, sizeof ts);
        break;
    }
    case ParamKind::Time: {
        const auto value = static_cast<ISC_TIME>(slot.integer);
        std::memcpy(data, &value, sizeof value);
        break;
    }
    case ParamKind::Blob: {
        // The engine fills id in when it creates the blob. The message carries only this id, and
        // it is copied once the content is written and the blob closed.
        ISC_QUAD id{};
        detail::Held<Firebird::IBlob> blob(
            attachment->createBlob(status.get(), tra, &id, 0, nullptr));
        constexpr qsizetype kChunk = 32768;
        // 70000 bytes go out as 32768, 32768 and 4464; an empty value writes no segment and still
        // gives a blob that is not NULL.
        for (qsizetype pos = 0; pos < slot.bytes.size(); pos += kChunk) {
            const auto part = std::min(kChunk, slot.bytes.size() - pos);
            blob->putSegment(status.get(), unsigned(part), slot.bytes.constData() + pos);
        }
        blob.close(status.get());
        std::memcpy(data, &id, sizeof id);
        break;
    }
    }
}

QByteArray readBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* tra, Status& status,
                    ISC_QUAD id) {
    QByteArray result;
    detail::Held<Firebird::IBlob> blob(attachment->openBlob(status.get(), tra, &id, 0, nullptr));
    char buffer[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(status.get(), sizeof buffer, buffer, &got);
        // RESULT_SEGMENT means that the buffer was filled before the segment ended, so its bytes
        // count and the next call brings the rest. Other codes, such as the end of the blob, stop
        // the loop; engine errors leave it as exceptions thrown through the status.
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT) {
            result.append(buffer, got);
        } else {
            break;
        }
    }
    blob.close(status.get());
    return result;
}

void readRow(const std::vector<OutColumn>& columns, const unsigned char* buffer,
             Firebird::IAttachment* attachment, Firebird::ITransaction* tra, Status& status,
             TextMemo& memo, ResultTable& table) {
    table.appendRow();
    for (int c = 0; c < int(columns.size()); ++c) {
        const OutColumn& col = columns[c];
        // The null flag is a separate short in the message; when it is set, the data bytes mean
        // nothing and are not looked at.
        if (*reinterpret_cast<const short*>(buffer + col.nullOffset)) {
            continue; // appendRow left it null
        }
        const unsigned char* data = buffer + col.offset;
        switch (col.type) {
        case SQL_TEXT: {
            // Fixed-width text: its trailing blanks are padding.
            const auto length = table.column(c).length;
            const char* chars = reinterpret_cast<const char*>(data);
            // The padding is cut only for text: "AB" in a CHAR(5) gives used = 2, while a Bytes
            // column keeps its full length, where a blank may be data.
            int used = length;
            while (used > 0 && chars[used - 1] == ' ') {
                --used;
            }
            if (col.columnType == ColumnType::Bytes) {
                table.setBytes(c, QByteArray(chars, length));
            } else {
                table.setText(c, memo.text(size_t(c), col.charset, chars, unsigned(used)));
            }
            break;
        }
        case SQL_VARYING: {
            // The length stands in front of the bytes; trailing blanks are kept here, since they
            // belong to the value.
            quint16 length;
            std::memcpy(&length, data, sizeof length);
            const char* chars = reinterpret_cast<const char*>(data + sizeof length);
            if (col.columnType == ColumnType::Bytes) {
                table.setBytes(c, QByteArray(chars, length));
            } else {
                table.setText(c, memo.text(size_t(c), col.charset, chars, length));
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 value = 0;
            if (col.type == SQL_SHORT) {
                value = *reinterpret_cast<const qint16*>(data);
            } else if (col.type == SQL_LONG) {
                value = *reinterpret_cast<const qint32*>(data);
            } else {
                std::memcpy(&value, data, sizeof value);
            }
            if (col.scale < 0) {
                // With scale -2 a stored 12345 becomes 12345 / 100 = 123.45.
                table.setNumber(c, double(value) / double(power10(-col.scale)));
            } else {
                table.setInteger(c, value);
            }
            break;
        }
        case SQL_FLOAT:
            table.setNumber(c, *reinterpret_cast<const float*>(data));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double value;
            std::memcpy(&value, data, sizeof value);
            table.setNumber(c, value);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            // The reverse of the split in writeSlot: date 2 and time 36000000 give 1764000000.
            table.setTicks(c, qint64(ts.timestamp_date) * kTicksPerDay + ts.timestamp_time);
            break;
        }
        case SQL_TYPE_DATE:
            table.setTicks(c, qint64(*reinterpret_cast<const ISC_DATE*>(data)) * kTicksPerDay);
            break;
        case SQL_TYPE_TIME:
            table.setTicks(c, qint64(*reinterpret_cast<const ISC_TIME*>(data)));
            break;
        case SQL_BOOLEAN:
            table.setInteger(c, *data ? 1 : 0);
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            // The message holds just the blob's id, so the content is fetched by calls of its own,
            // in the same transaction, before the next row is read. Blob texts go past the memo.
            const QByteArray bytes = readBlob(attachment, tra, status, id);
            if (col.columnType == ColumnType::Text) {
                table.setText(c,
                              decodeText(col.charset, bytes.constData(), unsigned(bytes.size())));
            } else {
                table.setBytes(c, bytes);
            }
            break;
        }
        default:
            break; // SQL_NULL and types this engine version does not send
        }
    }
}

} // namespace

namespace {

bool isTextValue(const QVariant& value) {
    const int type = value.userType();
    return type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
}

// The one parameter whose value the failure is about, found from what the
// engine says of the value: its length for a text too long for its column,
// the text itself for a text that is no number or date. The engine names
// neither the column nor the parameter, and the user needs to know which
// value of the record to mend.
void blameParameter(EngineError& error, const QHash<QString, QVariant>& params) {
    std::function<bool(const QVariant&)> matches;
    if (error.has(isc_trunc_limits)) {
        // value(1) is the actual length. If the engine gave no usable number there, no parameter
        // is named.
        bool ok = false;
        const int actual = error.argumentsOf(isc_trunc_limits).value(1).toInt(&ok);
        if (!ok) {
            return;
        }
        // Compares the length in WIN1251 bytes, the form in which slotsFor sent the text, so
        // Cyrillic letters count one each.
        matches = [actual](const QVariant& value) {
            return isTextValue(value) && win1251(value.toString()).size() == actual;
        };
    } else if (error.has(isc_convert_error)) {
        const QString text = error.argumentsOf(isc_convert_error).value(0);
        matches = [text](const QVariant& value) {
            return isTextValue(value) && value.toString() == text;
        };
    } else {
        return;
    }
    QString found;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (matches(it.value())) {
            if (!found.isEmpty()) {
                return; // two candidates: better say nothing than name the wrong one
            }
            found = it.key();
        }
    }
    if (!found.isEmpty()) {
        error.setParameter(found, params.value(found).toString());
    }
}

} // namespace

ResultTable Query::open(Transaction* transaction) {
    return run(transaction, [this](Transaction& tra) {
        Prepared& p = prepare(tra);
        std::vector<ParamSlot> bound = slotsFor(p.byPlace, params_, p.inputMeta);
        Firebird::IAttachment* attachment = database_.handle();
        Firebird::ITransaction* handle = tra.handle();
        // Firebird's exceptions from the calls in this block leave it as EngineError, the type
        // that exec() catches.
        return guarded([&] {
            Status status;
            // Input message: the engine converts our natural types to the declared ones.
            // A NULL travels in any layout (the engine ignores the data of a
            // null field), so it takes the shape the slot had last time rather
            // than forcing a new message layout on every switch to NULL.
            for (unsigned i = 0; i < bound.size() && i < p.lastShape.size(); ++i) {
                // Example: a slot sent last as Text with length 32 and now NULL stays Text with 32
                // and isNull set, so the signature is unchanged and no layout is built. After a
                // blob the slot keeps its kind Null.
                if (bound[i].kind == ParamKind::Null && p.lastShape[i].kind != ParamKind::Null &&
                    p.lastShape[i].kind != ParamKind::Blob) {
                    bound[i].length = p.lastShape[i].length;
                    bound[i].kind = p.lastShape[i].kind;
                    bound[i].isNull = true;
                }
            }
            const QByteArray signature = signatureOf(bound);
            // A new layout is needed on the first run and whenever a slot's kind or length differs
            // from the last one.
            if (!p.inputMessage || signature != p.inputSignature) {
                std::unique_ptr<Firebird::IMetadataBuilder,
                                detail::Releaser<Firebird::IMetadataBuilder>>
                    builder(p.inputMeta->getBuilder(&status));
                for (unsigned i = 0; i < bound.size(); ++i) {
                    const ParamSlot& slot = bound[i];
                    switch (slot.kind) {
                    case ParamKind::Null:
                    case ParamKind::Blob:
                        break; // keep the declared type
                    case ParamKind::Text:
                        // Strings were encoded by win1251(), so the message declares that
                        // character set and the engine converts to the column's own.
                        builder->setType(&status, i, SQL_VARYING);
                        builder->setLength(&status, i, slot.length);
                        builder->setCharSet(&status, i, detail::kCharsetWin1251);
                        builder->setSubType(&status, i, 0);
                        builder->setScale(&status, i, 0);
                        break;
                    case ParamKind::Int64:
                        builder->setType(&status, i, SQL_INT64);
                        builder->setLength(&status, i, sizeof(qint64));
                        builder->setScale(&status, i, 0);
                        builder->setSubType(&status, i, 0);
                        break;
                    case ParamKind::Short:
                        builder->setType(&status, i, SQL_SHORT);
                        builder->setLength(&status, i, sizeof(qint16));
                        builder->setScale(&status, i, 0);
                        builder->setSubType(&status, i, 0);
                        break;
                    case ParamKind::Boolean:
                        builder->setType(&status, i, SQL_BOOLEAN);
                        builder->setLength(&status, i, 1);
                        break;
                    case ParamKind::Double:
                        builder->setType(&status, i, SQL_DOUBLE);
                        builder->setLength(&status, i, sizeof(double));
                        builder->setScale(&status, i, 0);
                        builder->setSubType(&status, i, 0);
                        break;
                    case ParamKind::Timestamp:
                        builder->setType(&status, i, SQL_TIMESTAMP);
                        builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
                        builder->setScale(&status, i, 0);
                        builder->setSubType(&status, i, 0);
                        break;
                    case ParamKind::Time:
                        builder->setType(&status, i, SQL_TYPE_TIME);
                        builder->setLength(&status, i, sizeof(ISC_TIME));
                        builder->setScale(&status, i, 0);
                        builder->setSubType(&status, i, 0);
                        break;
                    }
                }
                // The new layout is in hand before the old one is released, so an error while
                // building leaves the old layout with its signature.
                Firebird::IMessageMetadata* message = builder->getMetadata(&status);
                builder.reset();
                if (p.inputMessage) {
                    p.inputMessage->release();
                }
                p.inputMessage = message;
                p.inputSignature = signature;
                p.lastShape = bound;
                p.inLength = message->getMessageLength(&status);
                p.inOffsets.assign(bound.size(), 0);
                p.inNullOffsets.assign(bound.size(), 0);
                for (unsigned i = 0; i < bound.size(); ++i) {
                    // Where each slot's data and null flag start is decided by the engine and can
                    // change with the layout, so the offsets are stored along with it.
                    p.inOffsets[i] = message->getOffset(&status, i);
                    p.inNullOffsets[i] = message->getNullOffset(&status, i);
                }
            }
            // At least one byte, so that data() points to real memory for a statement without
            // parameters.
            std::vector<unsigned char> input(std::max(p.inLength, 1u));
            for (unsigned i = 0; i < bound.size(); ++i) {
                const bool isNull = bound[i].kind == ParamKind::Null || bound[i].isNull;
                // Firebird marks NULL with -1. The flag is written for every slot, and the data of
                // a null slot stays zero from the vector.
                const short flag = isNull ? -1 : 0;
                std::memcpy(input.data() + p.inNullOffsets[i], &flag, sizeof flag);
                if (!isNull) {
                    writeSlot(attachment, handle, status, bound[i], input.data() + p.inOffsets[i]);
                }
            }

            ResultTable table(p.columns);
            std::vector<unsigned char> row(std::max(p.outLength, 1u));
            // Lives for one open(), so texts are shared among the rows of a single result.
            TextMemo memo(p.outColumns.size());
            // Only these two kinds are read through a cursor here. Others, such as EXECUTE
            // PROCEDURE or an INSERT with RETURNING, hand back their one row directly from
            // execute().
            const bool isSelect = p.statementType == isc_info_sql_stmt_select ||
                                  p.statementType == isc_info_sql_stmt_select_for_upd;
            if (isSelect) {
                detail::Held<Firebird::IResultSet> cursor(p.statement->openCursor(
                    &status, handle, p.inputMessage, input.data(), p.outputMeta, 0));
                // Each fetch writes over the same row buffer, so readRow has to copy out all it
                // needs before the next.
                while (cursor->fetchNext(&status, row.data()) == Firebird::IStatus::RESULT_OK) {
                    readRow(p.outColumns, row.data(), attachment, handle, status, memo, table);
                }
                cursor.close(&status);
            } else {
                const bool hasOutput = !p.outColumns.empty();
                p.statement->execute(&status, handle, p.inputMessage, input.data(),
                                     hasOutput ? p.outputMeta : nullptr,
                                     hasOutput ? row.data() : nullptr);
                if (hasOutput) {
                    readRow(p.outColumns, row.data(), attachment, handle, status, memo, table);
                }
            }
            // Set last, so after a failure affected_ still holds the count of an earlier run.
            affected_ = p.statement->getAffectedRecords(&status);
            return table;
        });
    });
}

qint64 Query::exec(Transaction* transaction) {
    try {
        // The rows are dropped; the count returned below was set by this very call, as a failure
        // would not get past here.
        open(transaction);
    } catch (EngineError& error) {
        // Statements that store values are the ones whose values get refused.
        blameParameter(error, params_);
        // Rethrows the caught object itself, so the parameter named by blameParameter reaches
        // valuePlace in the error text.
        throw;
    }
    return affected_;
}

} // namespace platform::fb
