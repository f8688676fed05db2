/*
 * Runs SQL with "?" parameters over one ODBC connection and turns the results into a ResultTable.
 * connect() builds an environment handle and then a connection handle, and disconnect() takes them
 * down in reverse. select() and execute() each allocate their own statement handle, pass it to
 * run(), which binds the values and executes the text, and then go through the remaining results
 * with nextResult(). Both need an open connection. ODBC keeps only pointers to the parameter
 * values, so their buffers live in a vector owned by the caller of run(). Errors are built from
 * the driver's diagnostic records while the handle that holds them still exists.
 */
#include "platform/acts/OdbcConnection.h"

#include "platform/text/VariantKind.h"

#include "platform/acts/ActsError.h"

#include <QDateTime>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace platform::acts {
namespace {

// wide() copies code units and fromWide() reinterprets them without any conversion, which works
// only while both types are two bytes wide.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC speaks UTF-16");

using fb::ColumnInfo;
using fb::ColumnType;
using fb::ResultTable;

// Gives a writable, zero-terminated copy: the ODBC calls take a non-const pointer and, with
// SQL_NTS, find the end by the terminator. The extra element keeps even an empty text terminated.
std::vector<SQLWCHAR> wide(const QString& text) {
    std::vector<SQLWCHAR> out(text.size() + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), out.begin());
    return out;
}

// The length counts UTF-16 code units, not bytes.
QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The driver's diagnostic records, one line each: "[state] message".
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList lines;
    // Diagnostic records are numbered from 1. The loop ends at the first number that yields none,
    // so a handle without records gives the fallback text below.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        // For a message that did not fit, the driver reports the full length rather than the
        // copied one. A message of 1500 units is cut to 1023, the last element of the buffer being
        // the terminator.
        length = std::min<SQLSMALLINT>(length, SQLSMALLINT(std::size(message) - 1));
        lines.append(QStringLiteral("[%1] %2").arg(fromWide(state, 5), fromWide(message, length)));
    }
    return lines.isEmpty() ? QStringLiteral("the ODBC driver gave no reason") : lines.join('\n');
}

// Must be called before another ODBC call on the same statement, since each call clears the
// records of the one before.
ActsError statementError(SQLHSTMT statement) {
    return ActsError(ActsError::Kind::Statement, diagnostics(SQL_HANDLE_STMT, statement));
}

// A statement handle freed with its scope.
class StatementHandle {
public:
    explicit StatementHandle(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_))) {
            // No statement handle exists at this point, so the reason is recorded on the
            // connection it was to be allocated from.
            const QString reason = diagnostics(SQL_HANDLE_DBC, connection);
            throw ActsError(ActsError::Kind::Statement, reason);
        }
    }
    ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    // A copy would free the same handle twice.
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return handle_; }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// One parameter's value, kept alive until the statement has run.
struct BoundValue {
    QByteArray data;
    // The length of the data in bytes, or SQL_NULL_DATA. The driver reads it through a pointer
    // when the statement executes, so it must stay in place as long as the data.
    SQLLEN indicator = 0;
};

SQL_TIMESTAMP_STRUCT timestampOf(const QDateTime& value) {
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(value.date().year());
    ts.month = SQLUSMALLINT(value.date().month());
    ts.day = SQLUSMALLINT(value.date().day());
    ts.hour = SQLUSMALLINT(value.time().hour());
    ts.minute = SQLUSMALLINT(value.time().minute());
    ts.second = SQLUSMALLINT(value.time().second());
    // 250 ms become 250000000.
    ts.fraction = SQLUINTEGER(value.time().msec()) * 1000000u; // nanoseconds
    return ts;
}

// Copies the raw memory of the value, so T must be a plain type laid out as the matching SQL_C
// type expects.
template <typename T> QByteArray bytesOf(const T& value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// Chooses a C type and an SQL type by the variant's type, copies the value into `bound` and hands
// the driver pointers into it. Neither `bound` nor its data may move or change until the statement
// has executed. A null of a known type keeps that type and differs only in the indicator; an
// invalid variant is sent as a null text. A type outside the branches throws before anything is
// bound.
void bindParameter(SQLHSTMT statement, SQLUSMALLINT number, const QVariant& value,
                   BoundValue& bound) {
    const int type = value.metaType().id();
    const bool isNull = !value.isValid() || value.isNull();
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    if (type == QMetaType::Bool) {
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        bound.data = bytesOf<unsigned char>(value.toBool() ? 1 : 0);
    } else if (text::isIntegerValue(value)) {
        const qint64 v = value.toLongLong();
        // Values in the 32-bit range go as INTEGER and wider ones as BIGINT: 2147483647 still
        // takes the first branch, 3000000000 the second.
        if (v >= std::numeric_limits<SQLINTEGER>::min() &&
            v <= std::numeric_limits<SQLINTEGER>::max()) {
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            bound.data = bytesOf(SQLINTEGER(v));
        } else {
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            bound.data = bytesOf(SQLBIGINT(v));
        }
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        bound.data = bytesOf(value.toDouble());
    } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // "yyyy-mm-dd hh:mm:ss.fff" is 23 characters long, 3 of them after the point.
        columnSize = 23;
        digits = 3;
        // A plain date is sent as midnight of that day.
        const QDateTime moment =
            type == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        bound.data = bytesOf(isNull ? SQL_TIMESTAMP_STRUCT{} : timestampOf(moment));
    } else if (type == QMetaType::QString || isNull) {
        const QString text = value.toString();
        // The size is in characters and is kept at 1 or more, because an empty or null text would
        // otherwise declare a column of size 0.
        columnSize = SQLULEN(std::max<qsizetype>(1, text.size()));
        // An nvarchar(n) of SQL Server holds at most 4000 units, so longer text is declared as the
        // long type.
        if (text.size() > 4000) {
            sqlType = SQL_WLONGVARCHAR;
        }
        bound.data = QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                text.size() * qsizetype(sizeof(char16_t)));
        // The terminator is stored but not counted in the indicator. "abc" takes 8 bytes here,
        // while the indicator below says 6 and columnSize is 3.
        bound.data.append(2, '\0');
    } else {
        throw ActsError(ActsError::Kind::Statement,
                        QStringLiteral("Значение параметра %1 (тип %2) нельзя передать "
                                       "базе данных")
                            .arg(number)
                            .arg(QString::fromLatin1(value.metaType().name())));
    }
    bound.indicator = isNull                 ? SQL_NULL_DATA
                      : cType == SQL_C_WCHAR ? SQLLEN(bound.data.size() - 2)
                                             : SQLLEN(bound.data.size());
    const SQLRETURN rc =
        SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                         bound.data.data(), SQLLEN(bound.data.size()), &bound.indicator);
    if (!SQL_SUCCEEDED(rc)) {
        throw statementError(statement);
    }
}

// Sorts SQL types into the kinds that readCell() can fetch. A DECIMAL or NUMERIC without decimals
// counts as an integer, so DECIMAL(10,0) is read as a 64-bit integer and DECIMAL(10,2) as a
// double. Types not listed are fetched as text, which leaves the conversion to the driver.
ColumnType columnTypeOf(SQLSMALLINT sqlType, SQLSMALLINT digits) {
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return ColumnType::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return digits > 0 ? ColumnType::Number : ColumnType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ColumnType::Number;
    case SQL_DATE: // also SQL_DATETIME
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnType::Bytes;
    default:
        return ColumnType::Text;
    }
}

// Reads a long value in chunks: the driver says how much is left, or that it cannot tell.
template <typename Unit>
std::optional<QByteArray> readChunks(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType) {
    QByteArray value;
    char buffer[4096];
    // For wide text the driver ends each chunk with a terminator, so 4094 of the 4096 bytes carry
    // data; binary chunks use all of them.
    const SQLLEN room = SQLLEN(sizeof buffer) - (cType == SQL_C_WCHAR ? SQLLEN(sizeof(Unit)) : 0);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, cType, buffer, SQLLEN(sizeof buffer), &indicator);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw statementError(statement);
        }
        if (indicator == SQL_NULL_DATA) {
            return std::nullopt;
        }
        // The indicator tells what was left before this call, in bytes. A text of 10000 bytes
        // reports 10000, 5906 and 1812: two chunks of 4094 are taken, then 1812, and the loop
        // ends. When the driver cannot tell the total, a full chunk is taken and the loop goes on.
        const bool truncated = indicator == SQL_NO_TOTAL || indicator > room;
        value.append(buffer, truncated ? room : indicator);
        if (!truncated) {
            break;
        }
    }
    return value;
}

// Fetches one column of the current row into the table's newest row. `number` counts from 1 as in
// ODBC, the table's columns from 0. The indicator has to be looked at before the value, because a
// null leaves the value variable as it was.
void readCell(SQLHSTMT statement, SQLUSMALLINT number, ColumnType type, ResultTable& table) {
    const int column = number - 1;
    SQLLEN indicator = 0;
    auto check = [&](SQLRETURN rc) {
        if (!SQL_SUCCEEDED(rc)) {
            throw statementError(statement);
        }
    };
    switch (type) {
    case ColumnType::Integer: {
        SQLBIGINT value = 0;
        // The buffer length may be 0, since it is ignored for types of fixed size.
        check(SQLGetData(statement, number, SQL_C_SBIGINT, &value, 0, &indicator));
        indicator == SQL_NULL_DATA ? table.setNull(column) : table.setInteger(column, value);
        break;
    }
    case ColumnType::Number: {
        double value = 0;
        check(SQLGetData(statement, number, SQL_C_DOUBLE, &value, 0, &indicator));
        indicator == SQL_NULL_DATA ? table.setNull(column) : table.setNumber(column, value);
        break;
    }
    case ColumnType::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(statement, number, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA) {
            table.setNull(column);
        } else {
            // The fraction is in nanoseconds, so 123000000 gives 123 ms; anything finer is
            // dropped.
            const QDateTime moment(
                QDate(ts.year, ts.month, ts.day),
                QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)));
            table.setTicks(column, ResultTable::ticksOf(moment));
        }
        break;
    }
    case ColumnType::Bytes: {
        const std::optional<QByteArray> value = readChunks<char>(statement, number, SQL_C_BINARY);
        value ? table.setBytes(column, *value) : table.setNull(column);
        break;
    }
    default: {
        const std::optional<QByteArray> value =
            readChunks<SQLWCHAR>(statement, number, SQL_C_WCHAR);
        if (value) {
            table.setText(column,
                          QString::fromUtf16(reinterpret_cast<const char16_t*>(value->constData()),
                                             value->size() / 2));
        } else {
            table.setNull(column);
        }
        break;
    }
    }
}

// Describes the columns first, because their types decide how readCell() fetches each cell, and
// then reads rows until the driver has no more. A result without rows gives a table that has
// columns only.
ResultTable readResult(SQLHSTMT statement, SQLSMALLINT count) {
    QList<ColumnInfo> columns;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(statement, c, name, SQLSMALLINT(std::size(name)),
                                           &nameLength, &sqlType, &size, &digits, &nullable))) {
            throw statementError(statement);
        }
        ColumnInfo info;
        // The reported length can exceed the buffer, so it is limited to the 255 units that fit
        // beside the terminator.
        info.name = fromWide(name, std::min<SQLSMALLINT>(nameLength, 255));
        info.type = columnTypeOf(sqlType, digits);
        info.scale = info.type == ColumnType::Number ? digits : 0;
        info.length = info.type == ColumnType::Text ? int(size) : 0;
        columns.append(info);
    }
    ResultTable table(columns);
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw statementError(statement);
        }
        // The cell setters take only a column, so the row has to exist before its cells are read.
        table.appendRow();
        // Columns are read from left to right and once each, the order every ODBC driver supports
        // for SQLGetData.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
            readCell(statement, c, columns.at(c - 1).type, table);
        }
    }
    return table;
}

// Binds the values and runs the text; the statement stands at its first result.
SQLRETURN run(SQLHSTMT statement, const QString& sql, const QList<QVariant>& values,
              std::vector<BoundValue>& bound) {
    // Sized once before the first bind: growing the vector later would move elements whose
    // addresses the driver already holds.
    bound.resize(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        bindParameter(statement, SQLUSMALLINT(i + 1), values.at(i), bound[i]);
    }
    std::vector<SQLWCHAR> text = wide(sql);
    const SQLRETURN rc = SQLExecDirectW(statement, text.data(), SQL_NTS);
    // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that matched no rows. It is not an
    // error, and it is returned so that the callers do not ask for columns or a row count.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
        throw statementError(statement);
    }
    return rc;
}

// Goes on to the next result; false after the last. A batch reports a
// failure of a later statement here.
bool nextResult(SQLHSTMT statement) {
    const SQLRETURN rc = SQLMoreResults(statement);
    if (rc == SQL_NO_DATA) {
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) {
        throw statementError(statement);
    }
    return true;
}

} // namespace

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection() {
    disconnect();
}

void OdbcConnection::connect(const QString& connectionString, int loginTimeoutSeconds,
                             const QString& description) {
    disconnect();
    // Does not return. The reason is composed by the caller before disconnect() runs here, as
    // freeing a handle discards its diagnostics.
    auto fail = [&](const QString& reason) {
        disconnect();
        throw ActsError(
            ActsError::Kind::Connection,
            QStringLiteral("Нет подключения к базе актов %1: %2").arg(description, reason));
    };
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        fail(QStringLiteral("the ODBC driver manager cannot be started"));
    }
    // Each handle goes into its member as soon as it exists, so that disconnect() can free it when
    // a later step fails.
    env_ = env;
    // ODBC requires the version to be set before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        fail(diagnostics(SQL_HANDLE_ENV, env));
    }
    dbc_ = dbc;
    // Takes effect only when set before connecting. Zero or less leaves the driver's own default
    // in force.
    if (loginTimeoutSeconds > 0) {
        SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), 0);
    }
    std::vector<SQLWCHAR> text = wide(connectionString);
    // With SQL_DRIVER_NOPROMPT the driver fails when the string lacks something instead of opening
    // a dialog.
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        fail(diagnostics(SQL_HANDLE_DBC, dbc));
    }
    connected_ = true;
}

// Undoes whatever part of connect() was reached, in the order ODBC demands: end the session, free
// the connection, then free its environment. Cleared members make a repeated call do nothing.
void OdbcConnection::disconnect() {
    if (connected_) {
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        connected_ = false;
    }
    if (dbc_) {
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
        env_ = nullptr;
    }
}

fb::ResultTable OdbcConnection::select(const QString& sql, const QList<QVariant>& values) {
    StatementHandle statement(static_cast<SQLHDBC>(dbc_));
    std::vector<BoundValue> bound;
    SQLRETURN rc = run(statement.get(), sql, values, bound);
    std::optional<ResultTable> first;
    bool more = true;
    // The loop runs on after the first result set has been read, since an error in a later
    // statement of a batch shows up only in nextResult(). Results without columns, such as the row
    // count of an UPDATE ahead of a SELECT, are passed over.
    while (more) {
        SQLSMALLINT columns = 0;
        if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLNumResultCols(statement.get(), &columns)) &&
            columns > 0 && !first) {
            first = readResult(statement.get(), columns);
        }
        more = nextResult(statement.get());
        // `rc` described the first result only; a SQL_NO_DATA left in it would hide a SELECT that
        // follows.
        rc = SQL_SUCCESS;
    }
    // A query that finds no rows still has columns and returns an empty table. This is reached
    // only when no statement gave a result set.
    if (!first) {
        throw ActsError(ActsError::Kind::Statement, QStringLiteral("Запрос не вернул данных"));
    }
    return *first;
}

// Returns the count of the first result: a batch that changes 3 rows and then 5 gives 3.
qint64 OdbcConnection::execute(const QString& sql, const QList<QVariant>& values) {
    StatementHandle statement(static_cast<SQLHDBC>(dbc_));
    std::vector<BoundValue> bound;
    const SQLRETURN rc = run(statement.get(), sql, values, bound);
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(statement.get(), &rows))) {
        throw statementError(statement.get());
    }
    // Goes through the rest of the batch so that a failure in a later statement is thrown.
    while (nextResult(statement.get())) {
    }
    // The driver reports -1 when it does not know the count; that becomes 0.
    return std::max<SQLLEN>(rows, 0);
}

// While this is off, statements collect in a transaction until commit() or rollback() ends it.
void OdbcConnection::setAutoCommit(bool on) {
    const SQLRETURN rc = SQLSetConnectAttrW(
        static_cast<SQLHDBC>(dbc_), SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
        SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) {
        throw ActsError(ActsError::Kind::Statement,
                        diagnostics(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_)));
    }
}

void OdbcConnection::commit() {
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_COMMIT))) {
        throw ActsError(ActsError::Kind::Statement,
                        diagnostics(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_)));
    }
}

// Does not throw, so it can be called while another error is being handled.
void OdbcConnection::rollback() {
    SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_ROLLBACK);
}

} // namespace platform::acts
