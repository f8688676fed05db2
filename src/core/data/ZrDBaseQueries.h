#pragma once

// The data module's statements that the analyses and report forms run by
// name: the texts, and the query whose callers rely on fixed fields.

#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"

#include <QStringList>

namespace core {

namespace modulesql {

// A selection mark only rises: the repeated-stay analysis writes 20 or 21
// and the deaths list 40, and neither may undo a higher mark of the other.
inline constexpr const char* qUp1 =
    "update stacion s set s.vasexp=:exp where s.id_ill=:id_ill and coalesce(s.vasexp,0)<:exp";

// Population in thousands of one institution (p_LPU) or of a group
// (p_LPU_GRPS); the caller passes -1 for the one it does not want.
// Each population column may be empty on its own; one empty column must not
// drop the institution from the sum.
inline constexpr const char* GetPlsCountSQL = "select SUM(coalesce(PPLWORK, 0) + coalesce(PPLALL, "
                                              "0) + coalesce(PPLNWORK, 0)) CNT from lpu\r\n"
                                              "where id = :p_LPU or LPU_GRPS = :p_LPU_GRPS";

// Patients treated more than once for the same diagnosis in the period. The
// repeated-stay form inserts " s.polis," after the first "group by" and the
// first "order by", so each must occur once. TIP_STAC 5 stands for every
// day-care kind; oncology, obstetrics and Z3x stays recur by nature.
inline constexpr const char* rep_gosp =
    "select S.FAMILY, S.NAME, S.FATHER, S.DR, M.STAC_DIAG, N.NAIM,\r\n"
    "count(distinct S.ID_ILL) CNT\r\n"
    "from STACION S\r\n"
    "join MTL M on M.ID_ILL = S.ID_ILL\r\n"
    "join REPORTS R on R.REPN = S.REPN\r\n"
    "join NOZOLOG N on N.CODE = M.STAC_DIAG\r\n"
    "where R.DATE_BEG between :pDB and :pDE\r\n"
    "and R.OPLAT = 1 and M.OPLAT = 1 and " SQL_ACCEPTED_REGISTER(
        "R.") "\r\n"
              "and (R.TIP_STAC = :TIP_STAC or (R.TIP_STAC <> 1 and 5 = :TIP_STAC))\r\n"
              "and M.STAC_DIAG not like 'C%' and M.STAC_DIAG not like 'O%' and M.STAC_DIAG not "
              "like 'Z3%'\r\n"
              "and (:EXPF = 0 or (S.SUM_MEK is null and S.SUM_MEE is null and S.SUM_EKMP is "
              "null\r\n"
              "     and coalesce(S.VASEXP, 0) <= 21))\r\n"
              "group by S.FAMILY, S.NAME, S.FATHER, S.DR, M.STAC_DIAG, N.NAIM\r\n"
              "having count(distinct S.ID_ILL) > 1\r\n"
              "order by S.FAMILY, S.NAME, S.FATHER, S.DR";

// The stays behind one rep_gosp row, in time order, so that the gap
// between consecutive stays can be measured.
inline constexpr const char* rg_det =
    "select L.ID, L.NAME, S.ID_ILL, S.POLIS, S.SERIA, S.NUMBER, M.STARTD, M.FINISH,\r\n"
    "M.OCNCOST, S.NOMIB, M.PR_OMS, P.NAME PROF_NAME, E.EXPERT_TEXT\r\n"
    "from STACION S\r\n"
    "join MTL M on M.ID_ILL = S.ID_ILL\r\n"
    "join REPORTS R on R.REPN = S.REPN\r\n"
    "join LPU L on L.ID = R.LPU\r\n"
    "join PROFIL P on P.TIP_PROF = M.PR_OMS\r\n"
    "left join EXPERT_LOCKUP E on E.ID = S.EXPERT\r\n"
    "where R.DATE_BEG between :PDB and :PDE\r\n"
    "and R.OPLAT = 1 and M.OPLAT = 1 and " SQL_ACCEPTED_REGISTER(
        "R.") "\r\n"
              "and (R.TIP_STAC = :TIP_STAC or (R.TIP_STAC <> 1 and 5 = :TIP_STAC))\r\n"
              "and (:EXPF = 0 or (S.SUM_MEK is null and S.SUM_MEE is null and S.SUM_EKMP is "
              "null\r\n"
              "     and coalesce(S.VASEXP, 0) <= 21))\r\n"
              "and S.FAMILY = :FAMILY and S.NAME = :NAME and S.FATHER = :FATHER and S.DR = :DR\r\n"
              "and M.STAC_DIAG = :STAC_DIAG\r\n"
              "order by M.FINISH";

// Cases ended by death. The closing sheet (m) carries the profile and the
// payment source; the case's cost (OCN) is summed over all its sheets (ma),
// which is why every other column is grouped. The deaths form inserts
// " s.polis," after the first "group by" and "order by" (lower case, once
// each). Its vmtl macro is an optional "and ..." condition on the closing
// sheet: "and m.vidmtl=0" from 2008 on, empty before; its inog macro the
// origin condition of the registers, empty for both origins.
inline constexpr const char* qSmert =
    "select s.id_ill, s.nomib, s.seria, s.number, s.family, s.name, s.father, s.dr,\r\n"
    "s.out_stac, s.raion, r.lpu id, m.oplat, r.date_end, s.punct, s.strit, s.house, s.courp,\r\n"
    "s.flat, l.name lpu_name, st.name stname, s.stac_diags, s.in_stac, s.polis, s.idcase,\r\n"
    "r.tip_stac, r.repn, r.oplat oplat_1, lm.mcod, s.vozrast, e.expert_text,\r\n"
    "p.name profil_name, sum(ma.ocncost) ocn\r\n"
    "from stacion s\r\n"
    "join reports r on r.repn=s.repn\r\n"
    "join mtl m on m.id_ill=s.id_ill and m.finish=s.out_stac\r\n"
    "  and m.nom_mtl=(select max(m2.nom_mtl) from mtl m2\r\n"
    "                 where m2.id_ill=s.id_ill and m2.oplat=m.oplat)\r\n"
    "join mtl ma on ma.id_ill=s.id_ill\r\n"
    // A case of an institution the book lacks is listed without its name.
    "left join lpu l on l.id=r.lpu\r\n"
    "left join stacionar st on st.id=r.tip_stac\r\n"
    "left join lpu_mcod lm on lm.lpu_id=r.lpu\r\n"
    "left join expert_lockup e on e.id=s.expert\r\n"
    "left join profil p on p.tip_prof=m.pr_oms\r\n"
    "where (s.sres_lechen=6 or s.sishod_lece=9)\r\n"
    "and " SQL_ACCEPTED_REGISTER(
        "r.") " and m.oplat=r.oplat %inog\r\n"
              "and r.date_beg>=:p_b and r.date_end<=:p_e and r.oplat=:p_v_o\r\n"
              "%vmtl\r\n"
              "and (0=:expf or (s.sum_mek is null and s.sum_mee is null and s.sum_ekmp is null\r\n"
              "     and coalesce(s.vasexp,0)<=40))\r\n"
              "group by s.id_ill, s.nomib, s.seria, s.number, s.family, s.name, s.father, s.dr,\r\n"
              "s.out_stac, s.raion, r.lpu, m.oplat, r.date_end, s.punct, s.strit, s.house, "
              "s.courp,\r\n"
              "s.flat, l.name, st.name, s.stac_diags, s.in_stac, s.polis, s.idcase,\r\n"
              "r.tip_stac, r.repn, r.oplat, lm.mcod, s.vozrast, e.expert_text, p.name\r\n"
              "order by r.lpu, s.family, s.name, s.father, s.dr";
// Neutral until the deaths form sets the condition for its year.
inline constexpr const char* qSmertVmtlDefault = "and 0=0";

// Every sheet of every case of one institution's accepted local registers
// in the period; a case without sheets still gives one row.
inline constexpr const char* qAdrReg =
    "select s.seria, s.number, s.family, s.name, s.father, s.dr, s.kdmtl, s.raion, l.id,\r\n"
    "m.oplat, m.pr_oms, p.tip_prof, p.name pname, r.date_end, s.punct, s.strit, s.house,\r\n"
    "s.courp, s.flat, l.fname, st.name stname, s.stac_diags, s.vozrast\r\n"
    "from stacion s\r\n"
    "left join mtl m on m.id_ill=s.id_ill\r\n"
    "left join profil p on p.tip_prof=m.pr_oms\r\n"
    "left join reports r on r.repn=s.repn\r\n"
    "left join lpu l on l.id=r.lpu\r\n"
    "left join stacionar st on st.id=r.tip_stac\r\n"
    "where r.lpu=:lpu and " SQL_LOCAL_ORIGIN("r.inogor") " and " SQL_ACCEPTED_REGISTER(
        "r.") "\r\n"
              "and r.date_beg>=:p_b and r.date_end<=:p_e\r\n"
              "order by s.family, s.name, s.father, s.dr";

// Empties the chosen selection marks over every accepted register not paid
// from the budget. The clearing dialog passes 0 for an unticked mark, so
// marks 0 go as well whenever a box is left unticked.
inline constexpr const char* RxQClearMet =
    "update stacion s set s.vasexp=null where s.repn in (select r.repn from reports r "
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat<>2 and s.vasexp in (:v1,:v2,:v3,:v4))";

// Keeps one institution in the book. Nothing refers to LPU by a foreign
// key, so registers and plans of the removed ones stay as they are.
inline constexpr const char* delLpu = "delete from lpu\r\n"
                                      " where id<>:id";

} // namespace modulesql

// A query whose callers read fixed integer fields whatever text they give
// it: a text that no longer returns one of them fails when opened instead of
// reading zeros.
class FieldedQuery {
public:
    FieldedQuery(platform::fb::Database& database, QStringList integerFields);

    platform::fb::Query& query() { return query_; }
    void setSql(const QString& sql) { query_.setSql(sql); }
    void setParam(const QString& name, const QVariant& value) { query_.setParam(name, value); }
    // Throws EngineError when a field is missing or not an integer.
    platform::fb::ResultTable open(platform::fb::Transaction* transaction = nullptr);
    const QStringList& fields() const { return fields_; }

private:
    platform::fb::Query query_;
    QStringList fields_;
};

// The district plan-fulfilment form's pair: sheets (K_MTL) and bed-days
// (K_KD) per profile (PR).
QStringList RaloFields();

} // namespace core
