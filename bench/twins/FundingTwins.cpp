// Twins of the funding summaries (30-39, 41) and the plan workbooks (53, 55-57, 78-80). The death
// search (54) has none: its persons come from the insured-persons register's dBase files, which no
// statement reads.
#include "twins/WorkbookTwins.h"

#include "core/data/RegionalInsurers.h"

namespace bench {

namespace {

// Gives the date as a quoted ISO literal, so 5 March 2024 becomes '2024-03-05' with its
// apostrophes. Statements must not put quotes of their own around it.
QString day(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// The accepted registers of obligatory insurance begun in the period, with
// their sheets paid by it.
QString acceptedOms(const TwinScope& s) {
    // Both ends of the period count, since between includes its bounds. The text relies on the
    // aliases r for reports and m for mtl, and its closing blank matters: callers append "and ..."
    // or "group by" straight after it.
    return QStringLiteral("r.see1 = 1 and r.see2 = 1 and r.oplat = 1 and m.oplat = 1 "
                          "and r.date_beg between %1 and %2 ")
        .arg(day(s.periodStart), day(s.periodEnd));
}

// Statements that return only r.lpu leave the institution's name to this list, which spares them a
// join to lpu and one more grouping column.
const QString kInstitutionNames = QStringLiteral("select id, name from lpu");

// ---- modernisation, single channel, order 146, services -------------------

QStringList modernSummary(const TwinScope& s) {
    // Rows by institution, columns by care type and insurer; children's
    // figures beside everyone's.
    return {
        kInstitutionNames,
        QStringLiteral("select r.lpu, r.tip_stac, s.polis, count(*), "
                       "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) "
                       "> coalesce(s.in_stac, s.out_stac))), 1, 0)), sum(m.kdoms), "
                       "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) "
                       "> coalesce(s.in_stac, s.out_stac))), m.kdoms, 0)), sum(m.mod_ffoms_cost), "
                       "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) "
                       "> coalesce(s.in_stac, s.out_stac))), m.mod_ffoms_cost, 0)), "
                       "sum(m.mod_zizad_cost), "
                       "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) "
                       "> coalesce(s.in_stac, s.out_stac))), m.mod_zizad_cost, 0)) "
                       "from reports r join mtl m on m.repn = r.repn "
                       "join stacion s on s.id_ill = m.id_ill where ") +
            acceptedOms(s) +
            QStringLiteral("and (m.mod_ffoms_cost > 0 or m.mod_zizad_cost > 0) "
                           "group by 1, 2, 3")};
}

// A group counts only when its validity covers the whole period. With January 2024 as the scope,
// datefrom must be 2024-01-01 or earlier and dateto 2024-01-31 or later, or null; a group that
// starts on 15 January brings no rows. The final arg call fills only the last literal, because the
// member call binds before the plus signs.
QStringList modernGroups(const TwinScope& s) {
    // The sheet's pairs of groups are sums of the groups' own rows.
    return {kInstitutionNames,
            QStringLiteral("select r.lpu, f.mgroup, count(*), sum(m.kdoms), "
                           "sum(m.mod_ffoms_cost), sum(m.mod_zizad_cost) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "join fmes f on f.kod = m.kod_mes where r.tip_stac = 1 and ") +
                acceptedOms(s) +
                QStringLiteral("and (m.mod_ffoms_cost > 0 or m.mod_zizad_cost > 0) "
                               "and f.datefrom <= %1 and (f.dateto >= %2 or f.dateto is null) "
                               "and f.mgroup between 1 and 43 group by 1, 2")
                    .arg(day(s.periodStart), day(s.periodEnd))};
}

// Reads one institution and returns a row per month and care type. The key is the month's number
// without its year, so registers of the same month in two years would fall into one row.
QStringList modernVolumes(const TwinScope& s) {
    // The child test trusts s.vozrast when it is filled and otherwise compares the 18th birthday
    // with the admission, or with the discharge if there is no admission date. Someone born on
    // 2006-03-10 is a child when admitted on 2024-03-09 and an adult a day later. With no usable
    // dates the comparison is unknown, and iif takes the adult branch.
    return {QStringLiteral("select extract(month from r.date_beg), r.tip_stac, sum(m.kdoms), "
                           "sum(m.mod_ffoms_cost), sum(m.mod_zizad_cost), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), m.kdoms, 0)), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), m.mod_ffoms_cost, 0)), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), m.mod_zizad_cost, 0)) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "join stacion s on s.id_ill = m.id_ill where r.lpu = %1 and ")
                .arg(s.lpuId) +
            acceptedOms(s) +
            QStringLiteral("and (m.mod_ffoms_cost > 0 or m.mod_zizad_cost > 0) group by 1, 2")};
}

// Unlike modernVolumes, this statement has no condition on the modernisation amounts, so sheets
// without such money still add to the counts, bed-days and costs. The left join keeps sheets whose
// profile is not in profil, with a null name.
QStringList modernProfiles(const TwinScope& s) {
    const QString money[] = {QStringLiteral("m.mod_ffoms_cost"), QStringLiteral("m.mod_zizad_cost"),
                             QStringLiteral("m.mod_train_cost")};
    // Collects nine columns, three per money field, which follow the seven fixed ones in the
    // select. Whoever reads the rows by position depends on the order of the money array.
    QString columns;
    for (const QString& field : money) {
        // Every %1 in the text is replaced by the same field. The three columns are the total, the
        // adults and the children; the adult column is the exact reverse of the child test, so a
        // patient of unknown age lands there and the two parts add up to the total.
        columns +=
            QStringLiteral(", sum(%1), sum(iif((s.vozrast < 18 or (s.vozrast is null and "
                           "dateadd(18 year to s.dr) > coalesce(s.in_stac, s.out_stac))), 0, %1)), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), %1, 0))")
                .arg(field);
    }
    // The round-the-clock care of the run's institution by bed profile.
    return {QStringLiteral("select m.profile, max(p.name), count(*), sum(m.kdoms), sum(m.mod_kd), "
                           "sum(m.ocncost), sum(m.cost_trp)") +
            columns +
            QStringLiteral(" from reports r join mtl m on m.repn = r.repn "
                           "join stacion s on s.id_ill = m.id_ill "
                           "left join profil p on p.tip_prof = m.profile "
                           "where r.lpu = %1 and r.tip_stac = 1 and ")
                .arg(s.lpuId) +
            acceptedOms(s) + QStringLiteral("group by 1")};
}

// Covers only local registers (inogor is '0') of institutions marked with in_trainig, and only
// sheets with a positive mod_train_cost.
QStringList modernRetraining(const TwinScope& s) {
    // The register conditions are written out here. Putting acceptedOms in their place would
    // narrow the rows, since it also demands m.oplat = 1, which this statement does not.
    return {QStringLiteral("select l.id, l.name, s.polis, sum(m.kdoms), sum(m.mod_train_cost), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), m.kdoms, 0)), "
                           "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
                           "s.dr) > coalesce(s.in_stac, s.out_stac))), m.mod_train_cost, 0)) "
                           "from reports r join lpu l on l.id = r.lpu "
                           "join mtl m on m.repn = r.repn join stacion s on s.id_ill = m.id_ill "
                           "where l.in_trainig = 1 and r.inogor = '0' and m.mod_train_cost > 0 "
                           "and r.see1 = 1 and r.see2 = 1 and r.oplat = 1 "
                           "and r.date_beg between %1 and %2 group by 1, 2, 3")
                .arg(day(s.periodStart), day(s.periodEnd))};
}

// A local patient is kept only if the insurer is in the list, while a patient from elsewhere is
// kept whatever the insurer. The code list goes directly inside in (...), so it has to be a
// non-empty, comma-separated list of SQL values.
QStringList modernSummary2(const TwinScope& s) {
    // Columns by the regional insurer of local patients or "other region",
    // adults and children apart (a patient of unknown age is an adult).
    const QString insurers = core::insurerCodeList();
    // A register with a null inogor is treated alike in both places: iif sends it to 'other', and
    // "is distinct from" counts null as different from '0'. A plain <> would give unknown for it
    // and could drop its rows.
    return {kInstitutionNames,
            QStringLiteral(
                "select r.lpu, r.tip_stac, "
                "iif(r.inogor = '0', s.polis, 'other'), iif((s.vozrast < 18 or (s.vozrast is null "
                "and dateadd(18 year to s.dr) > coalesce(s.in_stac, s.out_stac))), 1, 0), "
                "sum(m.kdoms), sum(m.mod_ffoms_cost), sum(m.mod_zizad_cost) "
                "from reports r join mtl m on m.repn = r.repn "
                "join stacion s on s.id_ill = m.id_ill where ") +
                acceptedOms(s) +
                QStringLiteral(
                    "and (m.mod_ffoms_cost > 0 or m.mod_zizad_cost > 0) "
                    "and (r.inogor is distinct from '0' or s.polis in (%1)) group by 1, 2, 3, 4")
                    .arg(insurers)};
}

// Origin 0 means a local register, and 1 takes the rest, including a null inogor. The name is
// wrapped in max so that it need not be a grouping key, which is why the group list skips position
// 2.
QStringList singleChannel(const TwinScope& s) {
    // Both sheets: round-the-clock care and each day-care kind, by the
    // patients' origin.
    return {QStringLiteral("select r.lpu, max(l.name), r.tip_stac, iif(r.inogor = '0', 0, 1), "
                           "sum(m.kdoms), sum(m.cost_trp), sum(m.onech_cost) "
                           "from reports r join lpu l on l.id = r.lpu "
                           "join mtl m on m.repn = r.repn where ") +
            acceptedOms(s) + QStringLiteral("group by 1, 3, 4")};
}

// The order-146 figures of January (the report's month and the year to it):
// a case lies in one register, so its counts add over every key.
QString order146(bool byInstitution) {
    // The optional institution column comes first and moves the others one place to the right, so
    // the positions in the group by at the end must change with it.
    const QString lpu = byInstitution ? QStringLiteral("r.lpu, ") : QString();
    // The joins give one row per sheet, so the sums add sheet values while the case is counted
    // distinctly: a case with three sheets adds three kdoms values but counts once. Care types 2
    // and 3 share column 2, and type 4 becomes 3.
    return QStringLiteral("select ") + lpu +
           QStringLiteral(
               "iif(r.inogor = '0', 0, 1), s.polis, "
               "case when r.tip_stac = 1 then 1 when r.tip_stac in (2, 3) then 2 "
               "when r.tip_stac = 4 then 3 end, "
               "sum(m.kdoms), count(distinct s.id_ill), sum(m.ocncost) "
               "from reports r join lpu l on l.id = r.lpu join stacion s on s.repn = r.repn "
               "join mtl m on m.id_ill = s.id_ill "
               "where r.see1 = 1 and r.see2 = 1 and r.oplat = 1 and m.oplat = 1 "
               "and extract(month from r.date_beg) <= 1 group by ") +
           (byInstitution ? QStringLiteral("1, 2, 3, 4") : QStringLiteral("1, 2, 3"));
}

// The scope parameter is unnamed because order146 uses neither the period nor the institution; it
// stays in the signature so that the function can be registered like the other twins.
QStringList order146Form(const TwinScope&) {
    return {order146(false)};
}

QStringList order146Summary(const TwinScope&) {
    return {kInstitutionNames, order146(true)};
}

// Returns one row per service record, in a fixed order: u.id settles ties within the same sheet.
// The extra service argument means it cannot be registered directly, so addFundingTwins wraps it
// in lambdas that supply the code.
QStringList serviceList(const TwinScope& s, const char* service) {
    // A sheet is found by case and sheet number together. The register must lie wholly within the
    // period, so one that begins in it but ends later is left out, whereas acceptedOms would take
    // it. The service code goes between apostrophes as it stands and therefore must not contain
    // one.
    return {QStringLiteral("select s.family, s.name, s.father, s.dr, u.kolvo, m.ocncost "
                           "from reports r join mtlusl u on u.repn = r.repn "
                           "join mtl m on m.id_ill = u.id_ill and m.nom_mtl = u.nom_mtl "
                           "join stacion s on s.id_ill = m.id_ill "
                           "where r.lpu = %1 and r.see1 = 1 and r.see2 = 1 "
                           "and r.date_beg >= %2 and r.date_end <= %3 "
                           "and m.vidmtl = 1 and m.oplat = 1 and u.uslug = '%4' "
                           "order by r.date_beg, s.id_ill, m.nom_mtl, u.id")
                .arg(s.lpuId)
                .arg(day(s.periodStart), day(s.periodEnd), QString::fromLatin1(service))};
}

// ---- plan workbooks -------------------------------------------------------
// The bench runs them on every payment source, every care type and both
// origins, every reserve-fund case, without the cases MEK took back.

QStringList ksgPlan(const TwinScope& s) {
    // The plan twins that use the year take it from workYear, not from the period of the scope, so
    // a change of period alone does not alter their rows.
    const QString from = day(QDate(s.workYear, 1, 1));
    const QString to = day(QDate(s.workYear, 12, 31));
    // The order is group names, institutions, the combinations of group, institution and profile,
    // then the figures. The name list takes groups valid throughout the year, while the
    // combinations have no date limit. In the figures, iif gives null for a sheet without positive
    // cost and count ignores nulls, so such a sheet still adds its bed-days but not to the last
    // column.
    return {
        QStringLiteral(
            "select distinct ksg_id, name from ksg2016 "
            "where ts in (1, 5) and dbeg <= %1 and (dend >= %2 or dend is null) order by 1")
            .arg(from, to),
        QStringLiteral("select distinct r.lpu, l.name from reports r join lpu l on l.id = r.lpu "
                       "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 7) "
                       "and r.date_beg >= %1 and r.date_end <= %2")
            .arg(from, to),
        QStringLiteral("select distinct m.ksg_id, r.lpu, k.profil from reports r "
                       "join mtl m on m.repn = r.repn join lst_koiki k on k.oms = m.pr_oms "
                       "where r.see1 = 1 and r.see2 = 1 and m.ksg_id is not null "
                       "and r.tip_stac in (1, 2, 3, 4)"),
        // Rows by group, institution, age and cost level.
        QStringLiteral(
            "select m.ksg_id, r.lpu, iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year "
            "to s.dr) > coalesce(s.in_stac, s.out_stac))), 1, 0), m.ur_cost, "
            "sum(m.kdoms), sum(m.ocncost), "
            "count(distinct iif(m.ocncost > 0, m.id, null)) "
            "from reports r join stacion s on s.repn = r.repn "
            "join mtl m on m.id_ill = s.id_ill "
            "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 7) "
            "and m.oplat = r.oplat and r.date_beg >= %1 and r.date_end <= %2 "
            "and m.ksg_id is not null and m.ur_cost in (1, 3, 4, 5) "
            "and s.sum_mek is null group by 1, 2, 3, 4")
            .arg(from, to)};
}

// The flag is 1 only for the first insurer's patients. A pol_obl other than '1137' gives 0 at
// once; a null pol_obl makes that comparison unknown, so the insurer code decides. Cases with
// dopfond set are dropped unless the register's source is 7.
QStringList dopTariff(const TwinScope&) {
    // The first regional insurer's local patients against everyone else.
    return {QStringLiteral("select r.lpu, max(l.name), "
                           "iif(s.pol_obl <> '1137', 0, iif(s.polis = '%1', 1, 0)), "
                           "count(distinct s.id_ill), sum(m.dopcost) "
                           "from reports r join lpu l on l.id = r.lpu "
                           "join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
                           "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) "
                           "and m.oplat = r.oplat and m.ocncost > 0 and m.dopcost > 0 "
                           "and s.sum_mek is null "
                           "and (coalesce(s.dopfond, 0) = 0 or r.oplat = 7) group by 1, 3")
                .arg(core::insurerCodeText(core::RegionalInsurer::First))};
}

// The address book is consulted only when the case has no g_s of its own, and it is first grouped
// to one row per address so that it cannot multiply sheets. The second column turns g_s 1 into 1
// and 2 into 0, with 1 assumed when both sources are empty. Operations are likewise reduced to one
// row per sheet: stages 2 and 1 give 1. Costs are rounded to hundredths per sheet before they are
// added, so rounding only the total could give another figure.
QStringList formF62(const TwinScope&) {
    // Every key is the case's own (its address, its register), so one
    // grouping serves both appendices. A sheet's stage is its lowest staged
    // operation's; the settlement type the case's or else its address's.
    return {QStringLiteral("select id, okato, o_terr, name, z from terr_f62 order by id, okato"),
            QStringLiteral(
                "select s.pol_obl, 2 - coalesce(s.g_s, a.g_s, 1), iif(r.tip_stac = 1, 1, 0), "
                "m.oplat, count(distinct s.id_ill), "
                "count(distinct iif(coalesce(st.stage, 1) = 1, s.id_ill, null)), sum(m.kdoms), "
                "sum(round(m.ocncost * 100) / 100) "
                "from reports r join stacion s on s.repn = r.repn "
                "join mtl m on m.id_ill = s.id_ill "
                "left join (select o.id_ill, o.nom_mtl, min(k.stage) as stage from operat o "
                "join stage_ksg k on k.uslug = o.uslug and k.datebeg <= o.date_oper "
                "and (k.dateend >= o.date_oper or k.dateend is null) group by 1, 2) st "
                "on st.id_ill = m.id_ill and st.nom_mtl = m.nom_mtl "
                "left join (select c_reg, c_rayon, c_gorod, c_punkt, max(g_s) as g_s from kladr "
                "where aktual = 0 group by 1, 2, 3, 4) a on s.g_s is null "
                "and a.c_reg = s.kl_reg and a.c_rayon = s.kl_ray and a.c_gorod = s.kl_g "
                "and a.c_punkt = s.kl_punkt "
                "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) and m.oplat = r.oplat "
                "and s.sum_mek is null group by 1, 2, 3, 4")};
}

// The register's start must fall between 1 January and 1 December of the work year: a register
// that begins on 1 December counts, one that begins on the 2nd does not.
QStringList paidServices(const TwinScope& s) {
    // The price book is tested with exists and not joined, because several matching price rows
    // would otherwise add the same o.cost several times. A price with ts 5 serves every day-care
    // kind: tip_stac 3 accepts ts 3 or 5, while tip_stac 1 accepts only 1. The price must be valid
    // on the discharge day, so a case without one yields nothing.
    return {
        QStringLiteral("select r.lpu, max(l.name), o.uslug, count(distinct o.id), sum(o.cost) "
                       "from reports r join lpu l on l.id = r.lpu "
                       "join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
                       "join operat o on o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
                       "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) "
                       "and m.oplat = r.oplat and s.sum_mek is null and r.tip_stac in (1, 2, 3, 4) "
                       "and r.date_beg between %1 and %2 "
                       "and exists (select 1 from usl_cost c where c.uslug = o.uslug "
                       "and (c.ts = r.tip_stac or (c.ts = 5 and r.tip_stac <> 1)) "
                       "and c.dbeg <= s.out_stac and (c.dend >= s.out_stac or c.dend is null)) "
                       "group by 1, 3")
            .arg(day(QDate(s.workYear, 1, 1)), day(QDate(s.workYear, 12, 1)))};
}

QStringList planSummary(const TwinScope&) {
    // Each part is replaced by 0 when null before it is added. In SQL 5 + null + 3 is null, and
    // sum would then skip the whole row and lose the 8 that is known.
    const QString planned = QStringLiteral(
        "sum(coalesce(p2.sy_m, 0) + coalesce(p2.gy_m, 0) + coalesce(p2.ry_m, 0) + "
        "coalesce(p2.ky_m, 0)), "
        "sum(coalesce(p2.pgr_m, 0) + coalesce(p2.pgs_m, 0) + coalesce(p2.pgg_m, 0) + "
        "coalesce(p2.pgk_m, 0)), "
        "sum(coalesce(p2.sum_r, 0) + coalesce(p2.sum_s, 0) + coalesce(p2.sum_g, 0) + "
        "coalesce(p2.sum_k, 0))");
    // The plan and the fact rows share their keys, the institution and a 1 or 0 for
    // round-the-clock care, so they can be matched. Plans with a null ts are excluded because iif
    // would put them under 0. The cost and its one-channel part come as separate columns, so the
    // subtraction is left to the reader of the rows.
    return {QStringLiteral("select id, name from lpu"),
            QStringLiteral("select p.lpu, iif(p.ts = 1, 1, 0), ") + planned +
                QStringLiteral(" from planindex p join plan2month p2 on p2.plan_idx = p.id "
                               "where p.oplat in (1, 6, 7) and p.ts is not null "
                               "and p2.n_month between 1 and 12 group by 1, 2"),
            // Paid money less the one-channel part; round-the-clock cases
            // of high-tech care apart.
            QStringLiteral(
                "select r.lpu, iif(r.tip_stac = 1, 1, 0), sum(m.kdoms), count(distinct s.id_ill), "
                "sum(m.ocncost), sum(m.onech_cost), "
                "count(distinct iif(m.oplat = 6 and coalesce(m.vidmtl, 0) = 0, s.id_ill, null)) "
                "from reports r join stacion s on s.repn = r.repn "
                "join mtl m on m.id_ill = s.id_ill "
                "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) and m.oplat = r.oplat "
                "and s.sum_mek is null group by 1, 2")};
}

// The first statement drives from sort_lpu_tpgg, so its institutions appear even without a plan.
// That is why the conditions on planindex stand in the join: moved to a where, they would remove
// the rows without a match. For those rows both iif calls yield 0.
QStringList territorialProgramme(const TwinScope&) {
    // The monthly plan is added up per plan_idx before the join, so each plan meets one row and
    // not twelve. In the second statement operat is joined to stacion again as so, because the
    // inner query needs the discharge date to pick the valid group and cannot see the outer s.
    return {
        QStringLiteral("select t.row_no, t.lpu_name, t.lpu, sum(iif(p.ts = 1, q.planned, 0)), "
                       "sum(iif(p.ts <> 1, q.planned, 0)) from sort_lpu_tpgg t "
                       "left join planindex p on p.lpu = t.lpu and p.oplat in (1, 6, 7) "
                       "and p.ts in (1, 2, 3, 4) "
                       "left join (select plan_idx, sum(coalesce(pgr_m, 0) + coalesce(pgs_m, 0) "
                       "+ coalesce(pgg_m, 0) + coalesce(pgk_m, 0)) as planned from plan2month "
                       "where n_month between 1 and 12 group by 1) q on q.plan_idx = p.id "
                       "group by 1, 2, 3"),
        // Day-care cases through their sheets that start at stage 1 (or
        // have no staged operation of a group valid on discharge).
        QStringLiteral(
            "select r.lpu, count(distinct iif(r.tip_stac = 1, s.id_ill, null)), "
            "count(distinct iif(r.tip_stac <> 1 and coalesce(st.stage, 1) = 1, s.id_ill, null)) "
            "from reports r join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
            "left join (select o.id_ill, o.nom_mtl, min(k.stage) as stage "
            "from operat o "
            "join stage_ksg k on k.uslug = o.uslug "
            "join ksg16_group g on g.ksg_id = k.ksg and g.uslug = k.uslug "
            "join stacion so on so.id_ill = o.id_ill "
            "where g.dbeg <= so.out_stac and (g.dend >= so.out_stac or g.dend is null) "
            "group by 1, 2) st on st.id_ill = m.id_ill and st.nom_mtl = m.nom_mtl "
            "where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) and m.oplat = r.oplat "
            "and s.sum_mek is null group by 1")};
}

QStringList vmpSummary(const TwinScope& s) {
    // Uses only the aliases r and s, so the same text fits the institution list, which does not
    // join mtl. It ends in a blank because "group by" may follow.
    const QString cases =
        QStringLiteral("r.see1 = 1 and r.see2 = 1 and r.oplat = 6 and r.tip_stac = 1 "
                       "and r.date_beg >= %1 and r.date_end <= %2 and s.sum_mek is null ")
            .arg(day(QDate(s.workYear, 1, 1)), day(QDate(s.workYear, 12, 31)));
    // A middle piece: it expects "select ... , " before it and ends in "and ", so the cases text
    // must come directly after it. A method in vmp applies if it is valid on the day of discharge,
    // and a null date leaves that end open.
    const QString groups = QStringLiteral(
        "count(distinct s.id_ill), sum(m.kdoms), sum(m.ocncost) "
        "from reports r join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
        "join vmp v on v.met_kod = m.vmp_met and (v.datefrom <= s.out_stac or v.datefrom is null) "
        "and (v.dateto >= s.out_stac or v.dateto is null) where m.oplat = 6 and ");
    // The last two statements differ only in the institution key. A case with two sheets in one
    // group counts once there, but a case whose sheets belong to two groups counts in both, so
    // adding the groups can exceed the number of cases.
    return {QStringLiteral("select distinct r.lpu, l.name from reports r "
                           "join lpu l on l.id = r.lpu join stacion s on s.repn = r.repn where ") +
                cases,
            QStringLiteral("select v.grp, ") + groups + cases + QStringLiteral("group by 1"),
            QStringLiteral("select v.grp, r.lpu, ") + groups + cases +
                QStringLiteral("group by 1, 2")};
}

} // namespace

// The key is the workbook's number as text. Only functions are stored here; the statements are
// built when a twin is called with a scope, so dates and institution are read at that moment.
void addFundingTwins(WorkbookTwins& twins) {
    twins.emplace(QStringLiteral("30"), modernSummary);
    twins.emplace(QStringLiteral("31"), modernGroups);
    twins.emplace(QStringLiteral("32"), modernVolumes);
    twins.emplace(QStringLiteral("33"), modernProfiles);
    twins.emplace(QStringLiteral("34"), modernRetraining);
    twins.emplace(QStringLiteral("35"), modernSummary2);
    twins.emplace(QStringLiteral("36"), singleChannel);
    twins.emplace(QStringLiteral("37"), order146Form);
    twins.emplace(QStringLiteral("38"), order146Summary);
    twins.emplace(QStringLiteral("39"),
                  [](const TwinScope& s) { return serviceList(s, "A1626093"); });
    // The asterisk is compared with = like an ordinary code, so it selects the service records
    // whose code is literally "*" and not all services.
    twins.emplace(QStringLiteral("41"), [](const TwinScope& s) { return serviceList(s, "*"); });
    twins.emplace(QStringLiteral("53"), ksgPlan);
    twins.emplace(QStringLiteral("55"), dopTariff);
    twins.emplace(QStringLiteral("56"), formF62);
    twins.emplace(QStringLiteral("57"), paidServices);
    twins.emplace(QStringLiteral("78"), planSummary);
    twins.emplace(QStringLiteral("79"), territorialProgramme);
    twins.emplace(QStringLiteral("80"), vmpSummary);
}

} // namespace bench
