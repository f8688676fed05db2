#include "core/startup/SchemaConversion.h"

#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/ProgramExit.h"
#include "core/startup/ConnectU.h"
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/ScriptRunner.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

// The procedure texts come from the database scripts themselves, built into
// the program, so that a converted database gets exactly what a new one has.
static void initSchemaResources() {
    Q_INIT_RESOURCE(SchemaConversion);
}

namespace core {

using platform::fb::Database;
using platform::fb::Query;
namespace sqltext = platform::fb::sqltext;
namespace ui = platform::ui;

namespace {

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
    static const QRegularExpression commit(QStringLiteral(R"(^COMMIT(\s+WORK)?\s*;?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return commit.match(statement.trimmed()).hasMatch();
}

bool exists(Database& database, const char* sql, const QString& name, const QString& value,
            const QString& name2 = {}, const QString& value2 = {}) {
    Query query(database, QString::fromLatin1(sql));
    query.setParam(name, value);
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
    for (const char* name : {"OTPUSK_VALID", "SP_PROVERKI", "SP_PROVERKI_B", "SP_KOL_MTL"}) {
        for (const QString& statement : statements) {
            const QRegularExpressionMatch found = create.match(statement);
            if (found.hasMatch() &&
                found.captured(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                QString altered = statement;
                altered.replace(found.capturedStart(), found.capturedLength(),
                                QStringLiteral("ALTER PROCEDURE ") + found.captured(1));
                result << altered;
            }
        }
    }
    if (result.size() != 4) {
        throw std::logic_error("the built-in register checks are incomplete");
    }
    return result;
}

QString ToFB2_1() {
    QStringList statements =
        sqltext::splitScript(QString::fromLatin1(upMTL), kTerminator).mid(0, 6);
    statements << CheckProcedureRedefinitions();
    statements << QStringLiteral("COMMIT") << QStringLiteral("ALTER TABLE MONTHS DROP CLOSE")
               << QStringLiteral("ALTER TABLE MTL DROP START") << QStringLiteral("COMMIT");
    return joinScript(statements);
}

QString DefineRoleCreation(Database& database) {
    static const QRegularExpression exceptionName(QStringLiteral(R"(\b(E_[A-Z_]+)\b)"));
    QStringList statements;
    for (const QString& statement : fileStatements(QStringLiteral("exceptions.sql"))) {
        const QRegularExpressionMatch name = exceptionName.match(statement);
        if (name.hasMatch() &&
            !exists(database, "select 1 from rdb$exceptions where rdb$exception_name = :name",
                    QStringLiteral("name"), name.captured(1))) {
            statements << statement;
        }
    }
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
    for (const QString& statement : sqltext::splitScript(script, kTerminator)) {
        if (isCommit(statement)) {
            if (!pending.isEmpty()) {
                runner.runStatements(pending);
            }
            pending.clear();
        } else {
            pending << statement;
        }
    }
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
    return found.rowCount() == 1 && found.integer(0, 0) == 2;
}

bool ConversionNeeded(Database& database, int workYear) {
    return workYear > 2006 &&
           !FieldExists(database, QStringLiteral("MTL"), QStringLiteral("STARTD"));
}

QString ConversionScript(int workYear) {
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

// ---- The data module's side: questions, the splash and the connections.

bool TZrDBase::AddFieldIfMissing(const QString& table, const QString& field,
                                 const QString& script) {
    if (FieldExists(MainSDB, table, field)) {
        return false;
    }
    RunSchemaScript(MainSDB, script);
    return true;
}

bool TZrDBase::AddReportsNSt(const QString& table, const QString& field) {
    if (FieldExists(MainSDB, table, field)) {
        return false;
    }
    // The columns go in through the second connection as the administrator,
    // whoever runs the program. A refusal leaves them out, and the user is
    // told: the invoice number cannot be kept without them.
    bool added = false;
    QString failure;
    try {
        if (!ConnectIBXAsAdministrator(MainSDB.params().path)) {
            failure = QStringLiteral("нет подключения с правами администратора");
        } else {
            if (table == QLatin1String("REPORTS") && field == QLatin1String("N_ST")) {
                Query(ibDB, QStringLiteral("ALTER TABLE REPORTS ADD N_ST VARCHAR(30) CHARACTER SET "
                                           "WIN1251 COLLATE WIN1251"))
                    .exec(&ibTr);
                Query(ibDB, QStringLiteral("ALTER TABLE REPORTS ADD D_ST DATE")).exec(&ibTr);
                added = true;
            }
            ibTr.commit();
        }
    } catch (const std::exception& error) {
        added = false;
        const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
        failure = engine != nullptr ? engine->message() : QString::fromUtf8(error.what());
        if (ibTr.isActive()) {
            try {
                ibTr.rollback();
            } catch (const std::exception&) {
                // The connection goes next anyway.
            }
        }
    }
    ibDB.detach();
    if (!failure.isEmpty()) {
        ui::error(QStringLiteral("Не удалось добавить в таблицу REPORTS поля N_ST и D_ST (номер и "
                                 "дата счёта): ") +
                      failure,
                  QStringLiteral("Ошибка"));
    }
    return added;
}

QStringList TZrDBase::UpgradeSchema() {
    QStringList applied;
    auto step = [&](const char* table, const char* field, const char* name, const char* script) {
        if (AddFieldIfMissing(QString::fromLatin1(table), QString::fromLatin1(field),
                              QString::fromLatin1(script))) {
            applied << QString::fromLatin1(name);
        }
    };
    using namespace schemascripts;
    if (WorkYear > 2008) {
        step("PARENTS", "DOC_S", "add_parents_fld", add_parents_fld);
    }
    step("STACION", "VOV", "add_vov", add_vov);
    step("STACION", "EXPERT", "add_expert", add_expert);
    step("STACION", "EKMP", "add_ekmp", add_ekmp);
    if (AddReportsNSt(QStringLiteral("REPORTS"), QStringLiteral("N_ST"))) {
        applied << QStringLiteral("AddReportsNSt");
    }
    step("MTL", "APPEND", "mtl_app", mtl_app);
    if (WorkYear > 2008) {
        step("PARENTS", "OBL", "parents_obl", parents_obl);
    }
    step("STACION", "WEEK_DAY", "week_day", week_day);
    step("MTL", "VR_FIO", "vr_fio", vr_fio);
    if (WorkYear <= 2011) {
        step("REPORTS", "N_ST_TF", "rep_up", rep_up);
    }
    if (WorkYear < 2012) {
        step("MTL", "ONECH_COST", "mtlONECH", mtlONECH);
    }
    step("MTL", "OCNCOSTSVMES", "mtl_svmes", mtl_svmes);
    step("MTL", "COSTINTENSIV", "mtl_intensiv", mtl_intensiv);
    // A table that is missing has none of its columns.
    step("STAGE_KSG", "STAGE", "stage_ksg", stage_ksg);
    step("KSG16_GROUP", "USLUG", "ksg16_group", ksg16_group);
    step("USL_COST", "USLUG", "usl_cost", usl_cost);
    return applied;
}

bool TZrDBase::ConvertSchema() {
    const ui::Button answer = ui::showMessage(
        ui::Message{ConversionQuestion(), QString::fromUtf8(ConversionTitle), ui::Icon::Information,
                    ui::Button::Yes | ui::Button::No, ui::Button::Yes});
    if (answer != ui::Button::Yes) {
        return false;
    }
    showStep(QStringLiteral("Конвертация схемы..."));
    QCoreApplication::processEvents();
    RunSchemaScript(MainSDB, ConversionScript(WorkYear));
    showStep(QStringLiteral("Подключение..."));
    QCoreApplication::processEvents();
    return true;
}

void TZrDBase::BringSchemaUpToDate() {
    const bool administrator = CurUser == QLatin1String("SYSDBA");
    if (administrator) {
        // So that every user can read the role memberships at login.
        Query(MainSDB, QStringLiteral("grant select on rdb$user_privileges to public")).exec();
    }
    if (ConversionNeeded(MainSDB, WorkYear) && !ConvertSchema()) {
        // Ends the run untouched, so that the database can be backed up first.
        throw ProgramExit(0);
    }
    if (administrator) {
        UpgradeSchema();
    }
    if (LoginMode && !ProcedureExists(MainSDB, QStringLiteral("DEFINE_ROLE"))) {
        RunSchemaScript(MainSDB, schemascripts::DefineRoleCreation(MainSDB));
    }
}

} // namespace core
