#pragma once

#include <QString>
#include <QStringList>

namespace platform::fb {
class Database;
}

// Bringing a year's database made by an older acceptance program up to the
// shape the program expects. Every change is guarded by a look at the system
// tables, so a database that has everything is left untouched.
namespace core {

// The scripts of the data module: statements separated by a line holding
// only "@"; a COMMIT statement commits what ran before it.
namespace schemascripts {
inline constexpr const char* add_parents_fld = "ALTER TABLE PARENTS ADD DOC_S CHAR(10)\n@\n"
                                               "ALTER TABLE PARENTS ADD DOC_N CHAR(10)\n@\n"
                                               "ALTER TABLE PARENTS ADD ADR VARCHAR(250)\n@\n"
                                               "COMMIT\n@\n";
inline constexpr const char* add_vov = "ALTER TABLE STACION ADD VOV SMALLINT\n@\n";
inline constexpr const char* add_expert = "ALTER TABLE STACION ADD EXPERT CHAR(1)\n@\n";
inline constexpr const char* add_ekmp = "ALTER TABLE STACION ADD EKMP CHAR(1)\n@\n";
inline constexpr const char* mtl_app = "ALTER TABLE MTL ADD APPEND SMALLINT\n@\n"
                                       "ALTER TABLE MTL ADD APP_KD SMALLINT\n@\n"
                                       "ALTER TABLE MTL ADD VR_SPEC CHAR(9)\n@\n"
                                       "ALTER TABLE SPEZ ADD KOD2 CHAR(9)\n@\n";
inline constexpr const char* parents_obl = "ALTER TABLE PARENTS ADD OBL CHAR(4)\n@\n";
// The server's weekday: 0 is Sunday.
inline constexpr const char* week_day =
    "ALTER TABLE STACION ADD WEEK_DAY COMPUTED BY (EXTRACT(WEEKDAY FROM out_stac))\n@\n";
inline constexpr const char* vr_fio = "ALTER TABLE MTL ADD VR_FIO VARCHAR(20)\n@\n";
inline constexpr const char* rep_up = "ALTER TABLE REPORTS ADD n_st_ff VARCHAR(30)\n@\n"
                                      "ALTER TABLE REPORTS ADD n_st_tf VARCHAR(30)\n@\n";
inline constexpr const char* mtlONECH = "ALTER TABLE MTL ADD onech_cost NUMERIC(15,2)";
// What the analyses of the billed amounts and of the staged groups read.
inline constexpr const char* mtl_svmes = "ALTER TABLE MTL ADD OCNCOSTSVMES NUMERIC(15,2)\n@\n";
inline constexpr const char* mtl_intensiv = "ALTER TABLE MTL ADD COSTINTENSIV NUMERIC(15,2)\n@\n";
inline constexpr const char* stage_ksg =
    "CREATE TABLE STAGE_KSG (ID INTEGER NOT NULL, KSG INTEGER, USLUG VARCHAR(20), "
    "STAGE SMALLINT, DATEBEG DATE, DATEEND DATE, CONSTRAINT PK_STAGE_KSG PRIMARY KEY (ID))\n@\n";
inline constexpr const char* ksg16_group =
    "CREATE TABLE KSG16_GROUP (ID INTEGER NOT NULL, KSG_ID INTEGER, USLUG VARCHAR(20), "
    "DBEG DATE, DEND DATE, CONSTRAINT PK_KSG16_GROUP PRIMARY KEY (ID))\n@\n";
inline constexpr const char* usl_cost =
    "CREATE TABLE USL_COST (ID INTEGER NOT NULL, USLUG VARCHAR(20), TS SMALLINT, "
    "COST NUMERIC(15,2), DBEG DATE, DEND DATE, CONSTRAINT PK_USL_COST PRIMARY KEY (ID))\n@\n";
// Databases before 2010 keep the old columns beside the new ones.
inline constexpr const char* upMTL = "ALTER TABLE MONTHS ADD CLOSEM SMALLINT\n@\n"
                                     "COMMIT\n@\n"
                                     "UPDATE MONTHS SET CLOSEM = CLOSE\n@\n"
                                     "ALTER TABLE MTL ADD STARTD DATE\n@\n"
                                     "COMMIT\n@\n"
                                     "UPDATE MTL SET STARTD = START\n@\n"
                                     "COMMIT\n@\n";
// From 2010 the old columns go: the check procedures that read MTL.START
// are first rewritten to read MTL.STARTD.
QString ToFB2_1();
// Creates DEFINE_ROLE, and before it the exceptions it raises when the
// database lacks them.
QString DefineRoleCreation(platform::fb::Database& database);
// The four ALTER PROCEDURE statements of ToFB2_1, in their order.
QStringList CheckProcedureRedefinitions();
} // namespace schemascripts

// The look-ups at the system tables.
namespace startupsql {
inline constexpr const char* SP_EXISTS =
    "select * from rdb$procedures where UPPER(rdb$procedure_name)=UPPER(:sp_name)";
inline constexpr const char* Fld_exists =
    "select rdb$field_name from rdb$relation_fields"
    " where rdb$relation_name = UPPER(:table) and rdb$field_name = UPPER(:field)";
} // namespace startupsql

// Runs a script of the data module on the database: statements separated by
// "@", in one transaction rolled back whole on the first failure (which is
// passed on as platform::fb::ScriptError). A COMMIT statement commits the
// statements before it; those stay applied when a later one fails.
void RunSchemaScript(platform::fb::Database& database, const QString& script);

bool FieldExists(platform::fb::Database& database, const QString& table, const QString& field);
// Whether the database is a year's database (it holds the register tables),
// found from the system tables alone.
bool IsYearDatabase(platform::fb::Database& database);
bool ProcedureExists(platform::fb::Database& database, const QString& name);

// Years after 2006 whose MTL has no STARTD yet come from the older
// generation of the acceptance program.
bool ConversionNeeded(platform::fb::Database& database, int workYear);
// upMTL before 2010, ToFB2_1 from then on.
QString ConversionScript(int workYear);

// The question asked before the conversion.
QString ConversionQuestion();
inline constexpr const char* ConversionTitle = "Конвертация схемы";

} // namespace core
