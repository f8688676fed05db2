/*
 * Tests the schema work done at the start on real databases: upgrades that add columns and tables
 * according to the working year, and the conversion of an older schema that the user must approve
 * first. Each older database is made by dropping parts of a complete one. A test then calls
 * UpgradeSchema on an attached data module or runs all of ZrDBaseCreate, and reads the schema and
 * data back. The working year and user travel through the global run state, which SetUp resets,
 * and the fixture's own connection is detached before the data module attaches to the same file.
 */
#include "core/startup/SchemaConversion.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/startup/ConnectU.h"
#include "core/startup/ProgramExit.h"
#include "core/startup/SelectYearU.h"
#include "core/startup/StartupDialogs.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/FreshDatabase.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace core;
using platform::fb::Query;
namespace ui = platform::ui;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Returns the first column of the first row. No rows give an invalid QVariant, which toInt() reads
// as 0 and toString() as an empty string.
QVariant scalar(platform::fb::Database& db, const QString& sql) {
    const auto table = Query(db, sql).open();
    return table.rowCount() ? table.value(0, 0) : QVariant();
}

// The register checks with their headers kept and an empty body: they no
// longer read any column of MTL, so columns can be dropped under them.
QString stubbedCheckProcedures() {
    // Keeps each statement up to the line holding only AS, so name and parameters survive and
    // callers still fit, then adds an empty body. A redefinition must therefore have its AS on a
    // line of its own.
    QString script;
    for (const QString& statement : schemascripts::CheckProcedureRedefinitions()) {
        script += statement.left(statement.indexOf(QStringLiteral("\nAS\n"))) +
                  QStringLiteral("\nAS\nBEGIN\nEND;\n");
    }
    // The script runs with ^ as terminator, so each closing "END;" becomes "END^". The last line
    // restores the semicolon, which lets callers append ordinary statements such as
    // kDropUpgradedColumns.
    return QStringLiteral("set term ^ ;\n") + QString(script).replace(";\n", "^\n") +
           QStringLiteral("set term ; ^\n");
}

// The columns the field upgrades add, with whatever reads them out of the way.
const char* const kDropUpgradedColumns =
    "drop procedure CHECK_PARENTS;"
    "drop procedure SVOD_ONECH; drop procedure SVOD_ONECH2; drop procedure VOV_ANALIZ;"
    "alter table PARENTS drop DOC_S, drop DOC_N, drop ADR, drop OBL;"
    "alter table STACION drop VOV, drop EXPERT, drop EKMP, drop WEEK_DAY;"
    "alter table REPORTS drop N_ST, drop D_ST, drop N_ST_FF, drop N_ST_TF;"
    "alter table MTL drop APPEND, drop APP_KD, drop VR_SPEC, drop VR_FIO, drop ONECH_COST;"
    "alter table SPEZ drop KOD2;";

// The start's dialogs with the conversion question answered by the test,
// which reads what was asked.
struct ConversionAnswers : StartupDialogs {
    // Refuses unless a test says otherwise, so no conversion runs by accident.
    bool approve = false;
    QStringList questions;
    QStringList titles;

    // Records the question before answering. The lists grow over several starts of one test until
    // the test clears them, so their size counts the questions asked since then.
    bool approveConversion(const QString& question, const QString& title) override {
        questions << question;
        titles << title;
        return approve;
    }
};

class SchemaConversionTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::TempDir folder;
    NoHooks hooks;
    ui::ScriptedResponder dialogs;
    // Must stay below dialogs, which it is initialised with.
    ui::ScopedResponder scope{dialogs};
    ConversionAnswers startup;

    void SetUp() override { ResetRunState(); }

    // A data module attached to the year database as the administrator.
    std::unique_ptr<TZrDBase> attached(int workYear) {
        year.db().detach();
        // UpgradeSchema takes no arguments; year and user reach it through the run state, so they
        // are set before the module is used.
        runState().setWorkYear(static_cast<quint16>(workYear));
        runState().setUser(QStringLiteral("SYSDBA"));
        auto zr = std::make_unique<TZrDBase>(hooks, folder.path());
        platform::fb::ConnectParams params;
        params.path = year.path();
        zr->MainSDB().attach(params);
        return zr;
    }

    // The whole start on the year database; in login mode `user` is typed
    // into the dialog. Returns the exit code, or -1 when the start went through.
    int start(TZrDBase& zr, int workYear, bool loginMode, const QString& user = {}) {
        year.db().detach();
        // Rewritten on every call, as one test may start the same database with different working
        // years.
        QFile ini(folder.file("trellant.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Params]\r\n[DataBases]\r\nY=year\r\n[Y]\r\nMainSDB=%1\r\nYear=%2"
                                 "\r\n")
                      .arg(year.path())
                      .arg(workYear)
                      .toUtf8());
        // Flushes the settings to disk before ZrDBaseCreate reads them.
        ini.close();
        zr.setLoginModeProbe([loginMode] { return loginMode; });
        ui::ScopedModalHandler modal([&](QDialog& dialog) {
            // The cast is unchecked, so TSelectYearForm must be the only modal dialog run under
            // this handler. Conversion questions do not pass here; ConversionAnswers takes them.
            auto& form = static_cast<TSelectYearForm&>(dialog);
            form.edUserName->setText(user);
            form.ButtonOpen->click();
            return form.result();
        });
        // Only ProgramExit becomes a return value. Other exceptions leave start(), which the
        // failed conversion test needs to see its ScriptError.
        try {
            zr.ZrDBaseCreate(startup);
            return -1;
        } catch (const ProgramExit& exit) {
            return exit.code();
        }
    }

    // Looks through a connection of its own, so it sees committed changes only and works after the
    // data module is gone.
    bool hasField(const char* table, const char* field) {
        platform::fb::Database db;
        db.attach(platform::fb::ConnectParams{year.path(), "SYSDBA", {}, {}});
        return FieldExists(db, table, field);
    }
};

} // namespace

TEST(SchemaScriptTest, CommitStatementKeepsWhatRanBeforeIt) {
    testsupport::FreshDatabase fresh;
    try {
        // A line holding @ separates the statements. The COMMIT ends the first transaction, so the
        // failure of the last insert can undo the insert of 1 but no longer the table.
        RunSchemaScript(fresh.db(), "create table t (a integer)\n@\nCOMMIT;\n@\n"
                                    "insert into t values (1)\n@\n"
                                    "insert into nowhere values (2)\n@\n");
        FAIL() << "a failing statement was not reported";
    } catch (const platform::fb::ScriptError& error) {
        // The error must name the statement that failed, without its separator.
        EXPECT_EQ(error.statement(), "insert into nowhere values (2)");
    }
    // The table came before the COMMIT; the insert went back with the failure.
    EXPECT_EQ(scalar(fresh.db(), "select count(*) from t").toInt(), 0);
}

TEST_F(SchemaConversionTest, FieldUpgradesFollowTheWorkingYear) {
    // The upgrades expected for every year below, in the order they are applied. The lists are
    // compared whole, so the order counts as well as the names.
    const QStringList always{"add_vov", "add_expert", "add_ekmp", "AddReportsNSt",
                             "mtl_app", "week_day",   "vr_fio"};
    // The years sit on both sides of two limits: the PARENTS upgrades start with 2009, and rep_up
    // and mtlONECH end with 2011. From 2009 on, add_parents_fld comes first and parents_obl falls
    // between mtl_app, the fifth common entry, and week_day.
    struct Case {
        int year;
        QStringList applied;
    } cases[] = {
        {2008, always + QStringList{"rep_up", "mtlONECH"}},
        {2009, QStringList{"add_parents_fld"} + always.mid(0, 5) + QStringList{"parents_obl"} +
                   always.mid(5) + QStringList{"rep_up", "mtlONECH"}},
        {2011, QStringList{"add_parents_fld"} + always.mid(0, 5) + QStringList{"parents_obl"} +
                   always.mid(5) + QStringList{"rep_up", "mtlONECH"}},
        {2012, QStringList{"add_parents_fld"} + always.mid(0, 5) + QStringList{"parents_obl"} +
                   always.mid(5)},
    };
    for (const Case& c : cases) {
        // Each year needs a database of its own, because the upgrades of one case would leave
        // nothing to do for the next.
        testsupport::YearDatabase older;
        // The check procedures are stubbed first: the engine refuses to drop a column that a
        // procedure still reads.
        older.run(stubbedCheckProcedures() + kDropUpgradedColumns);
        older.db().detach();
        runState().setWorkYear(static_cast<quint16>(c.year));
        runState().setUser(QStringLiteral("SYSDBA"));
        TZrDBase zr(hooks, folder.path());
        zr.MainSDB().attach(platform::fb::ConnectParams{older.path(), "SYSDBA", {}, {}});
        EXPECT_EQ(zr.UpgradeSchema(), c.applied) << c.year;
        EXPECT_EQ(FieldExists(zr.MainSDB(), "PARENTS", "DOC_S"), c.year > 2008) << c.year;
        EXPECT_EQ(FieldExists(zr.MainSDB(), "MTL", "ONECH_COST"), c.year < 2012) << c.year;
        EXPECT_FALSE(zr.ibDB().isAttached());
        // A second start finds everything in place.
        EXPECT_EQ(zr.UpgradeSchema(), QStringList()) << c.year;
    }
}

TEST_F(SchemaConversionTest, UpgradedColumnsHoldTheirData) {
    year.run(stubbedCheckProcedures() + kDropUpgradedColumns);
    // In 2011 both year-bound groups apply, so the PARENTS columns and ONECH_COST all exist for
    // the inserts below.
    auto zr = attached(2011);
    zr->UpgradeSchema();
    platform::fb::Database& db = zr->MainSDB();
    Query(db, "insert into REPORTS (REPN, N_ST, D_ST, N_ST_TF, N_ST_FF) values (1, 'Счёт №5', "
              "'15.01.2011', 'ТФ-1', 'ФФ-1')")
        .exec();
    // 09.01.2011 was a Sunday.
    Query(db, "insert into STACION (ID_ILL, REPN, OUT_STAC, VOV, EXPERT, EKMP) values (10, 1, "
              "'09.01.2011', 1, '6', '2')")
        .exec();
    Query insertParent(db, "insert into PARENTS (ID, ID_ILL, DOC_S, DOC_N, ADR, OBL) values (1, "
                           "10, '12 34', '567890', :adr, '1137')");
    // 250 Cyrillic letters take 500 bytes in UTF-8, so this tells a column of 250 characters from
    // one of 250 bytes.
    insertParent.setParam("adr", QString(250, QChar(u'Ж')));
    insertParent.exec();
    Query(db, "insert into MTL (ID, ID_ILL, APPEND, APP_KD, VR_SPEC, VR_FIO, ONECH_COST) values "
              "(1, 10, 1, 3, '27', 'Иванов И.И.', 12.5)")
        .exec();

    EXPECT_EQ(scalar(db, "select N_ST from REPORTS").toString(), "Счёт №5");
    // The insert gave no WEEK_DAY; the expected 0 is Firebird's weekday number for a Sunday.
    EXPECT_EQ(scalar(db, "select WEEK_DAY from STACION").toInt(), 0);
    EXPECT_EQ(scalar(db, "select char_length(ADR) from PARENTS").toInt(), 250);
    EXPECT_EQ(scalar(db, "select VR_FIO from MTL").toString(), "Иванов И.И.");
    EXPECT_DOUBLE_EQ(scalar(db, "select ONECH_COST from MTL").toDouble(), 12.5);
    // Lower case on purpose: the lookup must find names that the database stores in upper case.
    EXPECT_TRUE(FieldExists(db, "spez", "kod2"));
}

TEST_F(SchemaConversionTest, AnalysisColumnsAndTablesComeBack) {
    year.run("drop procedure GET_MOTHER;"
             "alter table MTL drop OCNCOSTSVMES, drop COSTINTENSIV;"
             "drop table STAGE_KSG; drop table KSG16_GROUP; drop table USL_COST;");
    auto zr = attached(2016);
    // Only the five dropped items are reported. The columns from the earlier upgrades are still
    // there, so those steps do not show up.
    EXPECT_EQ(zr->UpgradeSchema(),
              (QStringList{"mtl_svmes", "mtl_intensiv", "stage_ksg", "ksg16_group", "usl_cost"}));
    platform::fb::Database& db = zr->MainSDB();
    Query(db, "insert into USL_COST (ID, USLUG, TS, COST) values (1, 'A18.05.002', 5, 1500.5)")
        .exec();
    EXPECT_DOUBLE_EQ(scalar(db, "select COST from USL_COST").toDouble(), 1500.5);
    EXPECT_TRUE(FieldExists(db, "MTL", "COSTINTENSIV"));
    EXPECT_TRUE(FieldExists(db, "KSG16_GROUP", "DEND"));
    EXPECT_TRUE(FieldExists(db, "STAGE_KSG", "DATEBEG"));
    EXPECT_EQ(zr->UpgradeSchema(), QStringList());
}

TEST_F(SchemaConversionTest, InvoiceNumberUpgradeReportsARefusal) {
    // N_ST is missing but D_ST is there: the second ALTER fails, and the
    // first one goes back with it.
    year.run("alter table REPORTS drop N_ST");
    auto zr = attached(2015);
    QString failure;
    // The refusal comes back as false plus a text, not as an exception, so the caller decides how
    // to show it.
    EXPECT_FALSE(zr->AddReportsNSt("REPORTS", "N_ST", failure));
    EXPECT_FALSE(FieldExists(zr->MainSDB(), "REPORTS", "N_ST"));
    EXPECT_FALSE(zr->ibDB().isAttached());
    EXPECT_TRUE(failure.startsWith("Не удалось добавить в таблицу REPORTS поля N_ST"))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains("D_ST")) << "the engine's reason is told";
    EXPECT_TRUE(dialogs.messages().isEmpty()) << "the data module shows nothing itself";
    // N_ST is still missing, yet the call neither throws nor lists the upgrade as applied.
    EXPECT_EQ(zr->UpgradeSchema(), QStringList());
}

TEST_F(SchemaConversionTest, NewDatabaseNeedsNothing) {
    auto zr = attached(2011);
    // The year is past 2006, up to which an old schema raises no question, so the "no" must come
    // from the columns being present.
    EXPECT_FALSE(ConversionNeeded(zr->MainSDB(), 2011));
    EXPECT_EQ(zr->UpgradeSchema(), QStringList());
}

TEST_F(SchemaConversionTest, RedefinedChecksReadTheNewStartColumn) {
    // Empties the check procedures first, so the figures read below can only come from the
    // redefinitions run afterwards.
    year.run(stubbedCheckProcedures());
    year.run("insert into REPORTS (REPN) values (1);"
             "insert into STACION (ID_ILL, REPN, IN_STAC, OUT_STAC) values (10, 1, '01.02.2010', "
             "'20.02.2010');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, STARTD, FINISH) values (1, 10, 1, 1, "
             "'01.02.2010', '05.02.2010');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, STARTD, FINISH) values (2, 10, 1, 3, "
             "'05.02.2010', '12.02.2010');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, STARTD, FINISH) values (3, 10, 1, 4, "
             "'12.02.2010', '20.02.2010');");
    auto zr = attached(2010);
    // Joined with the @ line that RunSchemaScript splits on.
    RunSchemaScript(zr->MainSDB(),
                    schemascripts::CheckProcedureRedefinitions().join(QStringLiteral("\n@\n")));
    const auto kol = Query(zr->MainSDB(), "select * from SP_KOL_MTL(1, 10)").open();
    // The rows are numbered 1, 3, 4 while their dates join up (05.02 to 05.02, 12.02 to 12.02), so
    // KOL is 3 and OSH37 is the only one of the three flags expected to be set.
    ASSERT_EQ(kol.rowCount(), 1);
    EXPECT_EQ(kol.value(0, "KOL").toInt(), 3);
    EXPECT_EQ(kol.text(0, "OSH37"), "1"); // sheets 1, 3, 4
    EXPECT_EQ(kol.text(0, "OSH38"), "0");
    EXPECT_EQ(kol.text(0, "OSH36"), "0");
}

TEST_F(SchemaConversionTest, StartAsksBeforeConvertingAnOlderDatabase) {
    // CLOSEM and STARTD stand for the conversion, VOV for the upgrades, so the checks below can
    // tell which of the two has run.
    year.run(stubbedCheckProcedures() +
             "alter table MTL drop STARTD; alter table MONTHS drop CLOSEM; "
             "drop procedure VOV_ANALIZ; alter table STACION drop VOV;");
    const QString expected =
        "Перед запуском необходимо произвести конвертацию схемы базы данных.Данная процедура "
        "может занять длительное время.\n\rПеред продолжением настоятельно рекомендуется сделать "
        "резервную копию базы. Для запуска конвертации нажмите \"Да\"\n\rДля того чтобы создать "
        "резервную копию нажмите \"Нет\"";

    {
        TZrDBase zr(hooks, folder.path());
        startup.approve = false;
        // A refusal ends the program with code 0: it is the user's choice, not an error.
        EXPECT_EQ(start(zr, 2008, false), 0);
        EXPECT_EQ(startup.questions, QStringList{expected});
        EXPECT_EQ(startup.titles, QStringList{"Конвертация схемы"});
        EXPECT_TRUE(dialogs.messages().isEmpty()) << "the data module shows nothing itself";
    }
    // Refused: neither the conversion nor any upgrade touched the database.
    EXPECT_FALSE(hasField("MONTHS", "CLOSEM"));
    EXPECT_FALSE(hasField("STACION", "VOV"));

    // Up to 2006 the old shape is the expected one: no question, upgrades run.
    startup.questions.clear();
    {
        TZrDBase zr(hooks, folder.path());
        EXPECT_EQ(start(zr, 2006, false), -1);
        EXPECT_TRUE(startup.questions.isEmpty());
    }
    // VOV is back while STARTD stays missing, so the upgrades do not depend on a conversion having
    // been done.
    EXPECT_TRUE(hasField("STACION", "VOV"));
    EXPECT_FALSE(hasField("MTL", "STARTD"));
}

TEST_F(SchemaConversionTest, FailedConversionKeepsWhatWasCommitted) {
    // MONTHS has neither CLOSEM nor the CLOSE it is copied from: the copy
    // fails after the new column was committed.
    year.run(stubbedCheckProcedures() +
             "alter table MTL drop STARTD; alter table MONTHS drop CLOSEM;");
    // The second round starts from what the first one left: CLOSEM committed, its data not copied,
    // STARTD still missing.
    for (int workYear : {2008, 2010}) {
        TZrDBase zr(hooks, folder.path());
        startup.approve = true;
        // The script error has to come through start() as it is, not turned into an exit code.
        EXPECT_THROW(start(zr, workYear, false), platform::fb::ScriptError) << workYear;
        ASSERT_TRUE(startup.splash());
        EXPECT_EQ(startup.splash()->Label1->text(), "Конвертация схемы...");
        EXPECT_TRUE(hasField("MONTHS", "CLOSEM"));
        EXPECT_FALSE(hasField("MTL", "STARTD"));
        // The list is not cleared between the rounds, so it holds 1 question after 2008 and 2
        // after 2010. Being asked again shows that the half-converted database still counts as
        // old.
        EXPECT_EQ(startup.questions.size(), workYear == 2008 ? 1 : 2);
    }
}

TEST_F(SchemaConversionTest, LoginUserIsAskedButNeverUpgrades) {
    // The role is granted to IVANOV because in login mode a user without one is turned away before
    // any schema work could be observed.
    year.run(stubbedCheckProcedures() +
             "alter table MTL drop STARTD; drop procedure VOV_ANALIZ; alter table STACION drop VOV;"
             "create role R_EXPERT; grant R_EXPERT to IVANOV;");
    {
        TZrDBase zr(hooks, folder.path());
        EXPECT_EQ(start(zr, 2005, true, "ivanov"), -1);
        EXPECT_EQ(runState().user(), "IVANOV");
    }
    // The administrator's start for 2006 in the test above added VOV to a similar schema; a login
    // user's start must leave it out.
    EXPECT_FALSE(hasField("STACION", "VOV"));
    EXPECT_TRUE(startup.questions.isEmpty());

    startup.approve = false;
    TZrDBase zr(hooks, folder.path());
    // From 2007 on the old schema does raise the question, for a login user too, and a refusal
    // ends the start with code 0.
    EXPECT_EQ(start(zr, 2008, true, "ivanov"), 0);
    EXPECT_EQ(startup.questions.size(), 1);
}

TEST_F(SchemaConversionTest, LoginModeCreatesTheRoleProcedure) {
    year.run("drop procedure DEFINE_ROLE; drop exception E_NO_RIGHTS; create role R_EXPERT;");
    {
        TZrDBase zr(hooks, folder.path());
        // This start must succeed although the test grants SYSDBA no role.
        EXPECT_EQ(start(zr, 2024, true, "SYSDBA"), -1);
        EXPECT_TRUE(ProcedureExists(zr.MainSDB(), "define_role"));
        // Both names are passed in lower case; the grant must end up under PETROV and R_EXPERT.
        Query(zr.MainSDB(), "execute procedure DEFINE_ROLE('petrov', 'r_expert')").exec();
        // In Firebird's privilege table 'M' marks membership of a role, with the role in
        // rdb$relation_name. The trim removes the padding of that fixed-width column.
        EXPECT_EQ(scalar(zr.MainSDB(), "select trim(rdb$relation_name) from rdb$user_privileges "
                                       "where rdb$user = 'PETROV' and rdb$privilege = 'M'")
                      .toString(),
                  "R_EXPERT");
    }
    // Outside login mode nobody needs it.
    year.db().reattach();
    // The login start above created the procedure again, so it is dropped once more; otherwise the
    // last check would find that copy.
    year.run("drop procedure DEFINE_ROLE;");
    TZrDBase zr(hooks, folder.path());
    EXPECT_EQ(start(zr, 2024, false), -1);
    EXPECT_FALSE(ProcedureExists(zr.MainSDB(), "DEFINE_ROLE"));
}
