/*
 * Holds the SQL of the acts database in two dialects, Firebird and SQL Server, one set of texts
 * for each. A set is filled first with the statements both dialects share and then with those that
 * differ in syntax or procedure calls. Placeholders of a statement bear the same names in both
 * sets, so the same values can be bound to either. Throughout, a positive ID_AKT means that the
 * sanction is in an act, while null, zero or a negative mark means that it is not.
 */
#include "core/acts/ActsStatements.h"

namespace core::acts {
namespace {

// The columns of SANK as every list of sanctions reads them.
#define ACTS_SANK_COLUMNS                                                                          \
    "s.S_CODE, s.USL_OK, s.ID_REPORT, s.DATE_REPORT, s.IDCASE, s.MCOD, s.SMO, s.S_SUM, "           \
    "s.S_PENALTY, s.S_TIP, s.S_OSN, s.S_COM, s.S_IST, s.SUMV, s.PARAM_GROUP, s.ID_AKT"

// The care conditions the reconciliation handles (13 belongs to old rows).
#define ACTS_HANDLED_CARE "(1, 11, 12, 22, 23, 24)"

// The statements both dialects take as written. They name the tables as
// SQL Server spells them; Firebird, without the schema, reads the same
// names case-blind.
void setShared(ActsStatements& s, const QString& schema) {
    // Swaps each "dbo." for the given prefix: with an empty schema "from dbo.sank s" becomes "from
    // sank s", and with "dbo." the text stays as it is. A shared statement therefore has to write
    // the prefix before every table name.
    const auto inSchema = [&schema](const char* text) {
        return QString::fromUtf8(text).replace(QStringLiteral("dbo."), schema);
    };
    s.actMarkOfSanction = inSchema("select s.ID_AKT from dbo.sank s where s.S_CODE = :code");
    // Stricter than the next statement: a row marked -1 is outside any act, yet it is not deleted,
    // because only a null mark counts as free here.
    s.deleteFreeSanction = inSchema("delete from dbo.sank where S_CODE = :code and ID_AKT is null");
    s.setSanctionSum = inSchema("update dbo.sank set S_SUM = :s_sum\n"
                                "where S_CODE = :code and (ID_AKT is null or ID_AKT <= 0)");
    // Gives one row per kind the case has sanctions of; a kind without any yields no row, not a
    // zero.
    s.sumsOfCase =
        inSchema("select s.S_TIP, sum(s.S_SUM) as TOTAL from dbo.sank s\n"
                 "where s.IDCASE = :idcase and s.DATE_REPORT = :dend and s.ID_REPORT = :repn\n"
                 "group by s.S_TIP");
    // Rows already marked -1 match again, so a register first refused and later accepted can have
    // its mark cleared. Rows with a positive act key are left alone.
    s.markFreeSanctions = inSchema(
        "update dbo.sank set ID_AKT = :mark\n"
        "where ID_REPORT = :repn and DATE_REPORT = :drep and (ID_AKT is null or ID_AKT <= 0)");
    // Null and 0 are both read as 0. A register whose free rows carry different marks comes back
    // once per mark: with some null and some -1 it gives two rows, -1 first.
    s.registersWithFreeSanctions =
        inSchema("select distinct s.ID_REPORT, s.DATE_REPORT, coalesce(s.ID_AKT, 0) as ID_AKT\n"
                 "from dbo.sank s\n"
                 "where s.USL_OK in " ACTS_HANDLED_CARE " and coalesce(s.ID_AKT, 0) <= 0\n"
                 "order by 1, 2, 3");
    s.fillUnknownSource = inSchema(
        "update dbo.sank set S_IST = :i where USL_OK in " ACTS_HANDLED_CARE " and S_IST = 0");
    // Source 2 with kind 3 selects the expertises to delete; those already in an act stay, since
    // their ID_AKT is positive.
    s.deleteRepeatedExpertises =
        inSchema("delete from dbo.sank\n"
                 "where DATE_REPORT = :drep and ID_REPORT = :repn and S_IST = 2 and S_TIP = 3\n"
                 "  and USL_OK in " ACTS_HANDLED_CARE " and (ID_AKT is null or ID_AKT <= 0)");
    // Has to run before rekeyExpertises, which finds the acts through the new case key written
    // here.
    s.rekeySanctions = inSchema("update dbo.sank set IDCASE = :id_ill, SMO = :tsmo\n"
                                "where USL_OK in " ACTS_HANDLED_CARE
                                " and ID_REPORT = :repn and IDCASE = :idcase");
    // The subquery looks for sanctions under the new key. Moving case 10 to 25, the sanctions
    // carry 25 by now, their acts are found through it, and the entries of those acts that still
    // say 10 become 25. Run first, it would miss the acts of the sanctions still under 10.
    s.rekeyExpertises =
        inSchema("update dbo.Expertises set ForeignId = :id_ill\n"
                 "where ForeignId = :idcase and ActId in (select s.ID_AKT from dbo.sank s\n"
                 "  where s.ID_REPORT = :repn and s.IDCASE = :id_ill and s.ID_AKT > 0)");
    // Takes null marks only, so the sanctions of a register marked -1 are not listed, although
    // registersWithFreeSanctions reports that register. S_CODE ends the sort to give the sanctions
    // of one case a fixed order.
    s.freeSanctionsSince = inSchema("select " ACTS_SANK_COLUMNS " from dbo.sank s\n"
                                    "where s.USL_OK in " ACTS_HANDLED_CARE
                                    " and s.ID_AKT is null and s.DATE_REPORT >= :md\n"
                                    "order by s.DATE_REPORT, s.ID_REPORT, s.IDCASE, s.S_CODE");
    s.sanctionsOfCaseKey =
        inSchema("select " ACTS_SANK_COLUMNS " from dbo.sank s\n"
                 "where s.USL_OK in " ACTS_HANDLED_CARE " and s.IDCASE = :idcase\n"
                 "order by s.S_TIP, s.S_CODE");
    // Only rows still at care condition 1 match, so once they are recoded to, say, 11, a second
    // run leaves them as they are.
    s.recodeCareCondition =
        inSchema("update dbo.sank set USL_OK = :usl_ok\n"
                 "where ID_REPORT = :repn and DATE_REPORT = :dend and USL_OK = 1");
    // Register numbers and case keys restart in every year's database: the
    // year of the register date tells whose case it is.
    s.setCaseCost = inSchema("update dbo.sank set SUMV = :sumv\n"
                             "where ID_REPORT = :repn and IDCASE = :idcase and SUMV is null\n"
                             "  and DATE_REPORT >= :ybeg and DATE_REPORT < :ynext");
    s.violationCodes = inSchema("select KOD, CODE from dbo.SANCTIONS order by KOD");
    // The inner join drops a sanction whose S_OSN has no entry in SANCTIONS, so each row returned
    // has a matching code entry.
    s.violationsInActs =
        inSchema("select distinct sk.S_CODE, sk.S_OSN, sn.CODE from dbo.sank sk\n"
                 "join dbo.SANCTIONS sn on sn.KOD = sk.S_OSN\n"
                 "where sk.IDCASE = :id_ill and sk.USL_OK = :usl_ok and sk.ID_AKT > 0\n"
                 "order by sk.S_CODE");
}

ActsStatements makeFirebird() {
    ActsStatements s;
    // The empty schema strips the "dbo." prefix from the shared statements.
    setShared(s, QString());
    // Left joins keep a sanction that has no act or no reason group; its ACTNUMBER or GROUP_NAME
    // is then null, as joining text to null gives null. Group 7 reads as "7 - " and its full name.
    // The cast has room for five characters, which limits group keys to 99999.
    s.sanctionsOfCase = QStringLiteral(
        "select " ACTS_SANK_COLUMNS ", a.ACTNUMBER,\n"
        "  cast(p.ID as varchar(5)) || ' - ' || p.FULLNAME as GROUP_NAME\n"
        "from SANK s\n"
        "left join ACTS a on a.ID = s.ID_AKT\n"
        "left join PARAMGROUPS p on p.ID = s.PARAM_GROUP\n"
        "where s.IDCASE = :idcase and s.DATE_REPORT = :dend and s.ID_REPORT = :repn\n"
        "order by s.S_CODE");
    // One row is enough, since the question is only whether such a sanction exists.
    s.hasSanctionOfKind =
        QStringLiteral("select first 1 s.S_CODE from SANK s\n"
                       "where s.IDCASE = :idcase and s.DATE_REPORT = :drep and s.USL_OK = :usl_ok\n"
                       "  and s.S_TIP = :s_tip");
    // The arguments go by position, so their order must follow the procedure's declaration; the
    // SQL Server text passes them by name.
    s.addSanction = QStringLiteral(
        "execute procedure SP_SET_SANK(:usl_ok, :id_report, :date_report, :idcase, :mcod, :smo,\n"
        "  :s_sum, :s_penalty, :s_tip, :s_osn, :s_com, :s_ist, :sumv, :param_group, :id_akt)");
    s.reasonGroups = QStringLiteral(
        "select p.ID, p.FULLNAME, cast(p.ID as varchar(5)) || ' - ' || p.FULLNAME as ID_NAME\n"
        "from PARAMGROUPS p order by p.ID");
    s.deleteRegisterSanctions =
        QStringLiteral("select IS_DONE from SP_DEL_SANK(:usl_ok, :id_report, :date_report)");
    // The care conditions are written out because this list also takes 13, which ACTS_HANDLED_CARE
    // leaves out. The sort by position means year, register, then case.
    s.casesWithoutCost = QStringLiteral(
        "select distinct s.IDCASE, extract(year from s.DATE_REPORT) as T_YEAR, s.ID_REPORT\n"
        "from SANK s\n"
        "where s.USL_OK in (1, 11, 12, 13, 22, 23, 24) and s.SUMV is null\n"
        "order by 2, 3, 1");
    // COUNT and YEAR cannot be column names in dialect 1.
    s.clearSelections =
        QStringLiteral("delete from SELECTIONS where SEL_YEAR = :year and USL_OK in (1, 2)");
    s.insertSelection = QStringLiteral(
        "insert into SELECTIONS (AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK, SEL_YEAR)\n"
        "values (:age, :cnt, :mocode, :sex, :smocode, :usl_ok, :year)");
    return s;
}

// Differs from the Firebird set where the dialects do: "+" joins text instead of "||", "top 1"
// stands for "first 1", and procedures are run with exec. The column aliases repeat the Firebird
// names, so that results can be read by the same names.
ActsStatements makeSqlServer() {
    ActsStatements s;
    setShared(s, QStringLiteral("dbo."));
    s.sanctionsOfCase = QStringLiteral(
        "select " ACTS_SANK_COLUMNS ", a.ActNumber as ACTNUMBER,\n"
        "  cast(p.ID as varchar(5)) + ' - ' + p.FullName as GROUP_NAME\n"
        "from dbo.sank s\n"
        "left join dbo.Acts a on a.Id = s.ID_AKT\n"
        "left join dbo.ParamGroups p on p.ID = s.PARAM_GROUP\n"
        "where s.IDCASE = :idcase and s.DATE_REPORT = :dend and s.ID_REPORT = :repn\n"
        "order by s.S_CODE");
    s.hasSanctionOfKind =
        QStringLiteral("select top 1 s.S_CODE from dbo.sank s\n"
                       "where s.IDCASE = :idcase and s.DATE_REPORT = :drep and s.USL_OK = :usl_ok\n"
                       "  and s.S_TIP = :s_tip");
    // The key comes back as an output parameter; a select hands it over.
    s.addSanction = QStringLiteral("set nocount on;\n"
                                   "declare @code int;\n"
                                   "exec dbo.sp_set_sank\n"
                                   "  @USL_OK = :usl_ok,\n"
                                   "  @ID_REPORT = :id_report,\n"
                                   "  @DATE_REPORT = :date_report,\n"
                                   "  @IDCASE = :idcase,\n"
                                   "  @MCOD = :mcod,\n"
                                   "  @SMO = :smo,\n"
                                   "  @S_SUM = :s_sum,\n"
                                   "  @S_PENALTY = :s_penalty,\n"
                                   "  @S_TIP = :s_tip,\n"
                                   "  @S_OSN = :s_osn,\n"
                                   "  @S_COM = :s_com,\n"
                                   "  @S_IST = :s_ist,\n"
                                   "  @SUMV = :sumv,\n"
                                   "  @PARAM_GROUP = :param_group,\n"
                                   "  @ID_AKT = :id_akt,\n"
                                   "  @S_CODE = @code output;\n"
                                   "select @code as S_CODE;");
    s.reasonGroups = QStringLiteral("select p.ID, p.FullName as FULLNAME,\n"
                                    "  cast(p.ID as varchar(5)) + ' - ' + p.FullName as ID_NAME\n"
                                    "from dbo.ParamGroups p order by p.ID");
    s.deleteRegisterSanctions =
        QStringLiteral("exec dbo.sp_del_sank @USL_OK = :usl_ok, @ID_REPORT = :id_report,\n"
                       "  @DATE_REPORT = :date_report");
    s.casesWithoutCost =
        QStringLiteral("select distinct s.IDCASE, year(s.DATE_REPORT) as T_YEAR, s.ID_REPORT\n"
                       "from dbo.sank s\n"
                       "where s.USL_OK in (1, 11, 12, 13, 22, 23, 24) and s.SUMV is null\n"
                       "order by 2, 3, 1");
    // Run in the catalogue Anketa.
    s.clearSelections =
        QStringLiteral("delete from dbo.Selections where [Year] = :year and Usl_ok in (1, 2)");
    // The brackets mark Count and Year as column names, as both are also names of T-SQL functions.
    s.insertSelection = QStringLiteral(
        "insert into dbo.Selections (Age, [Count], MOcode, Sex, SMOcode, Usl_ok, [Year])\n"
        "values (:age, :cnt, :mocode, :sex, :smocode, :usl_ok, :year)");
    return s;
}

#undef ACTS_SANK_COLUMNS
#undef ACTS_HANDLED_CARE

} // namespace

// Pairs each statement with its member name, so that a caller can go through the whole set and
// tell which text it holds. The list is kept by hand: a statement added to the struct appears here
// only when it is added below too.
QList<std::pair<QString, QString>> ActsStatements::all() const {
    return {
        {QStringLiteral("sanctionsOfCase"), sanctionsOfCase},
        {QStringLiteral("hasSanctionOfKind"), hasSanctionOfKind},
        {QStringLiteral("addSanction"), addSanction},
        {QStringLiteral("actMarkOfSanction"), actMarkOfSanction},
        {QStringLiteral("deleteFreeSanction"), deleteFreeSanction},
        {QStringLiteral("setSanctionSum"), setSanctionSum},
        {QStringLiteral("sumsOfCase"), sumsOfCase},
        {QStringLiteral("reasonGroups"), reasonGroups},
        {QStringLiteral("markFreeSanctions"), markFreeSanctions},
        {QStringLiteral("deleteRegisterSanctions"), deleteRegisterSanctions},
        {QStringLiteral("registersWithFreeSanctions"), registersWithFreeSanctions},
        {QStringLiteral("fillUnknownSource"), fillUnknownSource},
        {QStringLiteral("deleteRepeatedExpertises"), deleteRepeatedExpertises},
        {QStringLiteral("rekeySanctions"), rekeySanctions},
        {QStringLiteral("rekeyExpertises"), rekeyExpertises},
        {QStringLiteral("freeSanctionsSince"), freeSanctionsSince},
        {QStringLiteral("sanctionsOfCaseKey"), sanctionsOfCaseKey},
        {QStringLiteral("recodeCareCondition"), recodeCareCondition},
        {QStringLiteral("casesWithoutCost"), casesWithoutCost},
        {QStringLiteral("setCaseCost"), setCaseCost},
        {QStringLiteral("violationCodes"), violationCodes},
        {QStringLiteral("violationsInActs"), violationsInActs},
        {QStringLiteral("clearSelections"), clearSelections},
        {QStringLiteral("insertSelection"), insertSelection},
    };
}

// The set is built at the first call and then shared; C++ makes that initialisation happen once
// even when threads call together. The reference stays valid until the program's static objects
// are destroyed.
const ActsStatements& firebirdStatements() {
    static const ActsStatements statements = makeFirebird();
    return statements;
}

// Built separately from the Firebird set at its own first use, so a run that needs one back end
// does not build the other's texts.
const ActsStatements& sqlServerStatements() {
    static const ActsStatements statements = makeSqlServer();
    return statements;
}

} // namespace core::acts
