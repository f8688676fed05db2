// The data module's side of the schema conversion: when to ask, the steps
// on the splash and the administrator's connection. The conversion itself
// knows nothing of the data module, and the question is the start's to ask.
#include "core/data/ZrDBaseU.h"

#include "core/data/RunState.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SchemaConversion.h"
#include "core/startup/StartupPrompts.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <QCoreApplication>

namespace core {

using platform::fb::Query;

bool TZrDBase::AddFieldIfMissing(const QString& table, const QString& field,
                                 const QString& script) {
    if (FieldExists(MainSDB(), table, field)) {
        return false;
    }
    RunSchemaScript(MainSDB(), script);
    return true;
}

bool TZrDBase::AddReportsNSt(const QString& table, const QString& field, QString& failure) {
    failure.clear();
    if (FieldExists(MainSDB(), table, field)) {
        return false;
    }
    // The columns go in through the second connection as the administrator,
    // whoever runs the program. A refusal leaves them out, and the user is
    // told: the invoice number cannot be kept without them.
    bool added = false;
    QString reason;
    try {
        if (!ConnectIBXAsAdministrator(MainSDB().params().path)) {
            reason = QStringLiteral("нет подключения с правами администратора");
        } else {
            if (table == QLatin1String("REPORTS") && field == QLatin1String("N_ST")) {
                Query(ibDB(),
                      QStringLiteral("ALTER TABLE REPORTS ADD N_ST VARCHAR(30) CHARACTER SET "
                                     "WIN1251 COLLATE WIN1251"))
                    .exec(&ibTr());
                Query(ibDB(), QStringLiteral("ALTER TABLE REPORTS ADD D_ST DATE")).exec(&ibTr());
                added = true;
            }
            ibTr().commit();
        }
    } catch (const std::exception& error) {
        added = false;
        const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
        reason = engine != nullptr ? platform::fb::engineErrorText(*engine)
                                   : QString::fromUtf8(error.what());
        if (ibTr().isActive()) {
            try {
                ibTr().rollback();
            } catch (const std::exception&) {
                // The connection goes next anyway.
            }
        }
    }
    ibDB().detach();
    if (!reason.isEmpty()) {
        failure = QStringLiteral("Не удалось добавить в таблицу REPORTS поля N_ST и D_ST (номер и "
                                 "дата счёта): ") +
                  reason;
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
    if (runState().workYear() > 2008) {
        step("PARENTS", "DOC_S", "add_parents_fld", add_parents_fld);
    }
    step("STACION", "VOV", "add_vov", add_vov);
    step("STACION", "EXPERT", "add_expert", add_expert);
    step("STACION", "EKMP", "add_ekmp", add_ekmp);
    QString invoiceFailure;
    if (AddReportsNSt(QStringLiteral("REPORTS"), QStringLiteral("N_ST"), invoiceFailure)) {
        applied << QStringLiteral("AddReportsNSt");
    }
    if (!invoiceFailure.isEmpty()) {
        // Told through the start's prompts like its other errors; the start goes on.
        failure(invoiceFailure, QStringLiteral("Ошибка"));
    }
    step("MTL", "APPEND", "mtl_app", mtl_app);
    if (runState().workYear() > 2008) {
        step("PARENTS", "OBL", "parents_obl", parents_obl);
    }
    step("STACION", "WEEK_DAY", "week_day", week_day);
    step("MTL", "VR_FIO", "vr_fio", vr_fio);
    if (runState().workYear() <= 2011) {
        step("REPORTS", "N_ST_TF", "rep_up", rep_up);
    }
    if (runState().workYear() < 2012) {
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
    // Without anyone to ask, nothing is converted.
    if (!prompts_ ||
        !prompts_->approveConversion(ConversionQuestion(), QString::fromUtf8(ConversionTitle))) {
        return false;
    }
    showStep(QStringLiteral("Конвертация схемы..."));
    QCoreApplication::processEvents();
    RunSchemaScript(MainSDB(), ConversionScript(runState().workYear()));
    showStep(QStringLiteral("Подключение..."));
    QCoreApplication::processEvents();
    return true;
}

void TZrDBase::BringSchemaUpToDate() {
    const bool administrator = runState().user() == QLatin1String("SYSDBA");
    if (administrator) {
        // So that every user can read the role memberships at login.
        Query(MainSDB(), QStringLiteral("grant select on rdb$user_privileges to public")).exec();
    }
    if (ConversionNeeded(MainSDB(), runState().workYear()) && !ConvertSchema()) {
        // Ends the run untouched, so that the database can be backed up first.
        throw ProgramExit(0);
    }
    if (administrator) {
        UpgradeSchema();
    }
    if (runState().loginMode() && !ProcedureExists(MainSDB(), QStringLiteral("DEFINE_ROLE"))) {
        RunSchemaScript(MainSDB(), schemascripts::DefineRoleCreation(MainSDB()));
    }
}

} // namespace core
