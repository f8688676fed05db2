/*
 * Decides whether a database needs its schema converted, builds the scripts for it and runs them.
 * Scripts come from constants and from SQL files built in as resources; the assembled ones are
 * joined with "@" after each statement. RunSchemaScript splits at the same mark and turns a COMMIT
 * into the end of a transaction. The builders return text and change nothing themselves, though
 * DefineRoleCreation queries the database to leave out exceptions it already has.
 */
#include "core/startup/SchemaConversion.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ScriptRunner.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"

#include <QFile>
#include <QRegularExpression>

// The procedure texts come from the database scripts themselves, built into
// the program, so that a converted database gets exactly what a new one has.
static void initSchemaResources() {
    // The macro declares the resource's init function where it is used, so it has to stand outside
    // the namespace.
    Q_INIT_RESOURCE(SchemaConversion);
}

namespace core {

using platform::fb::Database;
using platform::fb::Query;
namespace sqltext = platform::fb::sqltext;

namespace {

// Procedure bodies contain semicolons of their own, so statements are parted by a different mark.
const QString kTerminator = QStringLiteral("@");

QString resourceText(const QString& name) {
    initSchemaResources();
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::logic_error("missing built-in script " + name.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

// The statements of a database script file.
QStringList fileStatements(const QString& name) {
    return sqltext::splitScript(resourceText(name));
}

QString joinScript(const QStringList& statements) {
    QString script;
    for (const QString& statement : statements) {
        script += statement + QStringLiteral("\n@\n");
    }
    return script;
}

bool isCommit(const QString& statement) {
    // The anchors demand a whole statement: "commit work;" matches, a procedure that merely
    // mentions COMMIT does not.
    static const QRegularExpression commit(QStringLiteral(R"(^COMMIT(\s+WORK)?\s*;?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return commit.match(statement.trimmed()).hasMatch();
}

bool exists(Database& database, const char* sql, const QString& name, const QString& value,
            const QString& name2 = {}, const QString& value2 = {}) {
    Query query(database, QString::fromLatin1(sql));
    query.setParam(name, value);
    // An empty second name means that the query has one parameter.
    if (!name2.isEmpty()) {
        query.setParam(name2, value2);
    }
    return query.open().rowCount() > 0;
}

} // namespace

namespace schemascripts {

QStringList CheckProcedureRedefinitions() {
    const QStringList statements = fileStatements(QStringLiteral("check_registers.sql"));
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+PROCEDURE\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
    QStringList result;
    // The outer loop over the names fixes the order of the result, whatever the order in the file.
    // Whole names are compared, so SP_PROVERKI does not pick up SP_PROVERKI_B.
    for (const char* name : {"OTPUSK_VALID", "SP_PROVERKI", "SP_PROVERKI_B", "SP_KOL_MTL"}) {
        for (const QString& statement : statements) {
            const QRegularExpressionMatch found = create.match(statement);
            if (found.hasMatch() &&
                found.captured(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                QString altered = statement;
                // Only the matched head is replaced: "CREATE PROCEDURE SP_KOL_MTL" becomes "ALTER
                // PROCEDURE SP_KOL_MTL", and parameters and body stay as they are in the file.
                altered.replace(found.capturedStart(), found.capturedLength(),
                                QStringLiteral("ALTER PROCEDURE ") + found.captured(1));
                result << altered;
            }
        }
    }
    // Catches a name that is absent as well as one defined twice, before an incomplete script can
    // reach a database.
    if (result.size() != 4) {
        throw std::logic_error("the built-in register checks are incomplete");
    }
    return result;
}

QString ToFB2_1() {
    // Takes just the first six statements of the older script; the rest is replaced by what is
    // added here.
    QStringList statements =
        sqltext::splitScript(QString::fromLatin1(upMTL), kTerminator).mid(0, 6);
    statements << CheckProcedureRedefinitions();
    // Firebird refuses to drop a column that a procedure depends on, so the new procedure bodies
    // are committed before the columns go.
    statements << QStringLiteral("COMMIT") << QStringLiteral("ALTER TABLE MONTHS DROP CLOSE")
               << QStringLiteral("ALTER TABLE MTL DROP START") << QStringLiteral("COMMIT");
    return joinScript(statements);
}

QString DefineRoleCreation(Database& database) {
    static const QRegularExpression exceptionName(QStringLiteral(R"(\b(E_[A-Z_]+)\b)"));
    QStringList statements;
    for (const QString& statement : fileStatements(QStringLiteral("exceptions.sql"))) {
        // The pattern takes upper-case names only, which is how Firebird stores unquoted names, so
        // the captured name can be compared directly with the system table. A statement without
        // such a name is left out.
        const QRegularExpressionMatch name = exceptionName.match(statement);
        if (name.hasMatch() &&
            !exists(database, "select 1 from rdb$exceptions where rdb$exception_name = :name",
                    QStringLiteral("name"), name.captured(1))) {
            statements << statement;
        }
    }
    // New exceptions are committed first, so that the role statements after them can refer to
    // them.
    if (!statements.isEmpty()) {
        statements << QStringLiteral("COMMIT");
    }
    statements << fileStatements(QStringLiteral("define_role.sql"));
    return joinScript(statements);
}

} // namespace schemascripts

void RunSchemaScript(Database& database, const QString& script) {
    platform::fb::ScriptRunner runner(database, kTerminator);
    // The engine is never sent a COMMIT of its own: the statements up to it
    // run as one transaction, and the next ones in a new one.
    QStringList pending;
    // Statements A, B, COMMIT, C make two runs, A with B and then C alone.
    for (const QString& statement : sqltext::splitScript(script, kTerminator)) {
        if (isCommit(statement)) {
            // A COMMIT at the start, or two in a row, would otherwise start a run with no
            // statements.
            if (!pending.isEmpty()) {
                runner.runStatements(pending);
            }
            pending.clear();
        } else {
            pending << statement;
        }
    }
    // Statements after the last COMMIT, or a script without one, still have to run.
    if (!pending.isEmpty()) {
        runner.runStatements(pending);
    }
}

bool FieldExists(Database& database, const QString& table, const QString& field) {
    return exists(database, startupsql::Fld_exists, QStringLiteral("table"), table,
                  QStringLiteral("field"), field);
}

bool ProcedureExists(Database& database, const QString& name) {
    return exists(database, startupsql::SP_EXISTS, QStringLiteral("sp_name"), name);
}

bool IsYearDatabase(Database& database) {
    // The register of cases and the list of its reports make a year's
    // database; the acts database and others have neither.
    const auto found =
        Query(database, QStringLiteral("select count(*) from rdb$relations where "
                                       "rdb$relation_name in ('STACION', 'REPORTS')"))
            .open();
    // Relation names are unique, so a count of 2 means that both tables are there; one alone is
    // not enough.
    return found.rowCount() == 1 && found.integer(0, 0) == 2;
}

bool ConversionNeeded(Database& database, int workYear) {
    // The year is tested first, so for 2006 and earlier the database is not queried. From 2007 on,
    // the missing STARTD field marks a database not yet converted.
    return workYear > 2006 &&
           !FieldExists(database, QStringLiteral("MTL"), QStringLiteral("STARTD"));
}

QString ConversionScript(int workYear) {
    // A 2009 database gets the whole of upMTL; from 2010 on its first six statements are followed
    // by the redefined checks and the dropped columns.
    return workYear < 2010 ? QString::fromLatin1(schemascripts::upMTL) : schemascripts::ToFB2_1();
}

QString ConversionQuestion() {
    const QString lines = QStringLiteral("\n\r");
    return QStringLiteral("Перед запуском необходимо произвести конвертацию схемы базы "
                          "данных.Данная процедура может занять длительное время.") +
           lines +
           QStringLiteral("Перед продолжением настоятельно рекомендуется сделать резервную "
                          "копию базы. Для запуска конвертации нажмите \"Да\"") +
           lines + QStringLiteral("Для того чтобы создать резервную копию нажмите \"Нет\"");
}

} // namespace core
