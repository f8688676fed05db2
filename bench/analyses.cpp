// Runs ЭКОН2, ЭКОН 3/4/5, ЭКОН6, ОМС1 to ОМС6, ЭКСП1 and ЭКСП2 for the whole
// year and every institution ("Вся область") of a region-scale year, with
// and without the workbook, and through isql-fb its plain-SQL twin: grouped
// SQL that computes the same figures, written apart from the program's
// queries; prints per analysis both times, wall and CPU, and their ratio.
// Goal: within 1.5 times the twin, and none longer than 10 s with the
// workbook. Then ЭКОН1 (both eras), ЭКОН 7, 8, 11, 14, 15, ЭКСП3 and ЭКСП6
// against the same goals and their twins (ЭКСП6 also its query alone
// against the sweep).
//
//   bench_analyses [--database FILE] [--scale test|demo|region] [--templates DIR]
//                  [--repeat N] [--sheets DIR] [--books DIR] [--only NAME,...]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty templates; --sheets names
// the built workbook templates (default: the build's templates folder);
// --books keeps the finished workbooks in a folder, with the twin of each
// analysis that writes its book itself as NAME.sql; --only runs only the
// analyses named as their rows show them (ЭКСП3, ОМС2, ...). Each side of
// a comparison is timed --repeat times (3 by default) and its fastest run
// counts.
#include "analysis/exp/OverlappingStays.h"
#include "checks/BookRuns.h"
#include "platform/fb/Database.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/GuardedApplication.h"
#include "support/BenchYear.h"
#include "support/Timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using bench::kGoalRatio;
using bench::kGoalSeconds;

using namespace analysis;

// The plain-SQL twins: the figures of an analysis computed in as few grouped
// statements as they allow, written apart from the program's own queries
// (so that what those cost shows against what the engine needs).

QString dateLiteral(const QDate& date) {
    return "'" + date.toString("dd.MM.yyyy") + "'";
}

// The sheets of the period's accepted registers, as both expertise tables
// count them (their payment source on the register and, split, on the
// sheet).
// The period's accepted registers of the run's kind of care, sources and
// origin; `period` places them in it by their days (%1 the first day of the
// period, %2 the last).
QString acceptedRegisters(const PassOptions& options, const char* period) {
    QString where =
        QString(" where r.see1 = 1 and r.see2 = 1 and r.tip_stac = %1 and ").arg(options.careType) +
        QString::fromLatin1(period).arg(dateLiteral(options.periodStart()),
                                        dateLiteral(options.periodEnd())) +
        " and r.oplat in " + PaymentList(options.payments);
    if (options.origin != Origin::Both) {
        where += options.origin == Origin::Local ? " and r.inogor = '0'"
                                                 : " and r.inogor is distinct from '0'";
    }
    return where;
}

QString periodSheets(const PassOptions& options) {
    QString where = acceptedRegisters(options, "r.date_beg >= %1 and r.date_end <= %2");
    if (options.mtlPaySplit != 0) {
        where += " and m.oplat in " + PaymentList(options.payments);
    }
    return where;
}

// ЭКСП1 (by profile, ordinary sheets) or ЭКСП2 (per institution): one
// statement for the counts of the sheets, one for the bands of the
// standard's stay.
QString ExpertiseTwin(const PassOptions& options, bool byProfile) {
    const QString keys = byProfile ? "r.lpu, m.pr_oms" : "r.lpu";
    const QString from = " from reports r left join mtl m on m.repn = r.repn";
    const QString where = periodSheets(options) + (byProfile ? " and m.vidmtl = 0" : "");
    QStringList counts{
        "count(*)", "sum(m.kd)", "sum(iif(m.kod_mes is not null and m.kod_mes <> '', 1, 0))",
        "sum(iif(r.date_beg >= '01.08.2004', m.intensiv, 0))", "sum(iif(m.intensiv = 0, 1, 0))"};
    // Accompanying diagnoses: none, one, two, three.
    counts << "sum(iif(m.accomp1 is null and m.accomp2 is null and m.accomp3 is null, 1, 0))"
           << "sum(iif(m.accomp1 is not null and m.accomp2 is null and m.accomp3 is null, 1, 0))"
           << "sum(iif(m.accomp1 is not null and m.accomp2 is not null and m.accomp3 is null, 1, "
              "0))"
           << "sum(iif(m.accomp1 is not null and m.accomp2 is not null and m.accomp3 is not "
              "null, 1, 0))";
    const struct {
        const char* field;
        int lowest, highest;
    } coded[] = {{"m.kuracia", 1, 3},    {"m.interrupt", 0, 1}, {"m.res_lechen", 1, 6},
                 {"m.ishod_lece", 1, 7}, {"m.stan_obsl", 1, 4}, {"m.stan_lecen", 1, 4},
                 {"m.kash_mes", 1, 2},   {"m.extren", 0, 1}};
    for (const auto& c : coded) {
        for (int v = c.lowest; v <= c.highest; ++v) {
            counts << QString("sum(iif(%1 = %2, 1, 0))").arg(c.field).arg(v);
        }
    }
    const QString mesDate = dateLiteral(options.periodEnd());
    const QString bands =
        "sum(iif(m.kd < s.srok * 0.9, 1, 0)), "
        "sum(iif(m.kd >= s.srok * 0.9 and m.kd < s.srok, 1, 0)), sum(iif(m.kd = s.srok, 1, 0)), "
        "sum(iif(m.kd > s.srok and m.kd <= s.srok * 1.5, 1, 0)), "
        "sum(iif(m.kd > s.srok * 1.5, 1, 0))";
    return "select " + keys + ", " + counts.join(", ") + from + where + " group by " + keys +
           ";\nselect " + keys + ", " + bands + from + " join mes s on s.kod = m.kod_mes and " +
           "s.datefrom <= " + mesDate + " and (s.dateto >= " + mesDate + " or s.dateto is null)" +
           where + " group by " + keys + ";\n";
}

// ЭКСП6: the stays of the period, a case's sheets summed, in the order of
// the persons; the names of institutions, kinds of care and the regional
// insurers and the cases with a dialysis service read as their own lists.
QString OverlapTwin(const PassOptions& options) {
    QString where = QString(" where r.see1 = 1 and r.see2 = 1 and r.date_beg >= %1"
                            " and r.date_end <= %2 and r.oplat = %3")
                        .arg(dateLiteral(options.periodStart()), dateLiteral(options.periodEnd()))
                        .arg(options.payments.isEmpty() ? 1 : options.payments.front());
    if (options.origin != Origin::Both) {
        where += options.origin == Origin::Local ? " and r.inogor = '0'"
                                                 : " and r.inogor is distinct from '0'";
    }
    return "select s.id_ill, s.nomib, s.family, s.name, s.father, s.seria, s.number, s.dr, "
           "s.in_stac, s.out_stac, s.stac_diags, s.pol_obl, s.polis, r.lpu, r.tip_stac, "
           "k.kd, k.intensiv, k.cost "
           "from (select m.id_ill, sum(m.kd) kd, sum(m.intensiv) intensiv, sum(m.ocncost) cost "
           "from reports r join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill" +
           where +
           " group by m.id_ill) k join stacion s on s.id_ill = k.id_ill "
           "join reports r on r.repn = s.repn "
           "order by s.family, s.name, s.father, s.dr, s.in_stac, s.out_stac;\n"
           "select id, name from lpu;\nselect id, name from stacionar;\n"
           "select o.id_ill from operat o join usl_cost u on u.uslug = o.uslug;\n"
           "select first 1 comp_name from company where comp_code = '2778';\n"
           "select first 1 comp_name from company where comp_code = '2779';\n";
}

// ЭКСП3: per institution, one statement for its sheets and how many
// concomitant diseases each carries, one for what the doctor did about
// each disease (its three slots unrolled).
QString DoctorActionsTwin(const PassOptions& options) {
    const int payment = options.payments.isEmpty() ? 1 : options.payments.front();
    QString where = QString(" where r.see1 = 1 and r.see2 = 1 and r.tip_stac = %1"
                            " and r.date_beg >= %2 and r.date_end <= %3 and r.oplat = %4")
                        .arg(options.careType)
                        .arg(dateLiteral(options.periodStart()), dateLiteral(options.periodEnd()))
                        .arg(payment);
    if (options.mtlPaySplit != 0) {
        where += QString(" and m.oplat = %1").arg(payment);
    }
    const QString from = " from reports r join mtl m on m.repn = r.repn";
    auto filled = [](int slot) {
        return QString("trim(coalesce(m.accomp%1, '')) <> ''").arg(slot);
    };
    QString sheets = "select lpu, count(*), sum(n), sum(iif(n = 1, 1, 0)), "
                     "sum(iif(n = 2, 1, 0)), sum(iif(n = 3, 1, 0)) from (select r.lpu, ";
    QStringList present;
    for (int slot = 1; slot <= 3; ++slot) {
        present << QString("iif(%1, 1, 0)").arg(filled(slot));
    }
    sheets += present.join(" + ") + " n" + from + where + ") group by lpu;\n";
    QString actions = "select lpu, sum(iif(code between 0 and 7, bin_and(code, 1), 0)), "
                      "sum(iif(code between 0 and 7 and bin_and(code, 2) <> 0, 1, 0)), "
                      "sum(iif(code between 0 and 7 and bin_and(code, 4) <> 0, 1, 0))";
    for (int code : {1, 2, 4, 3, 5, 6, 7}) {
        actions += QString(", sum(iif(code = %1, 1, 0))").arg(code);
    }
    actions += ", sum(iif(code between 1 and 7, 0, 1)) from (";
    QStringList diseases;
    for (int slot = 1; slot <= 3; ++slot) {
        diseases << QString("select r.lpu, coalesce(m.accomp_l%1, 0) code").arg(slot) + from +
                        where + " and " + filled(slot);
    }
    actions += diseases.join(" union all ") + ") group by lpu;\n";
    return sheets + actions;
}

// ЭКОН1 (round-the-clock care, the ОМС source; ЭКОН11 the day care kinds
// together, `dayCare`): the plan of each
// institution's profiles (its monthly figures summed, its beds once per
// plan line) and what was paid, by profile and care level: hospitalised
// cases (counted once, on their first sheet of the source, and not at a
// later stage of a staged group), bed-days, money.
QString PlanExecutionTwin(const PassOptions& options, bool dayCare) {
    const QString kind = dayCare ? "<> 1" : "= 1";
    const QString planWhere = QString(" where pl.oplat = 1 and pl.ts %1 and coalesce(pl.nsz, 0) = 0"
                                      " and p2.n_month between %2 and %3")
                                  .arg(kind)
                                  .arg(options.fromMonth)
                                  .arg(options.toMonth);
    const QString plan =
        "select pl.lpu, pl.profile, sum(p2.ry_m), sum(p2.sy_m), sum(p2.gy_m), sum(p2.ky_m), "
        "sum(p2.pgr_m), sum(p2.pgs_m), sum(p2.pgg_m), sum(p2.pgk_m), sum(p2.sum_r), "
        "sum(p2.sum_s), sum(p2.sum_g), sum(p2.sum_k) from plan2month p2 "
        "join planindex pl on pl.id = p2.plan_idx" +
        planWhere + " group by pl.lpu, pl.profile;\n";
    const QString beds = "select lpu, profile, sum(yearmidbed) from (select distinct pl.lpu, "
                         "pl.profile, pl.oplat, pl.ts, pl.yearmidbed from planindex pl "
                         "join plan2month p2 on p2.plan_idx = pl.id" +
                         planWhere + ") group by lpu, profile;\n";
    const QString accepted =
        QString("r%1.see1 = 1 and r%1.see2 = 1 and r%1.date_beg >= %2 and "
                "r%1.date_end <= %3")
            .arg("%1", dateLiteral(options.periodStart()), dateLiteral(options.periodEnd()));
    const QString first = "not exists (select 1 from mtl m2 join reports r2 on r2.repn = m2.repn "
                          "where m2.id_ill = m.id_ill and m2.oplat = m.oplat and "
                          "r2.oplat = m2.oplat and m2.nom_mtl < m.nom_mtl and " +
                          accepted.arg("2") + ")";
    const QString laterStage =
        "exists (select 1 from operat o join stage_ksg sk on sk.uslug = o.uslug "
        "join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = sk.uslug "
        "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
        "and (g.dbeg is null or g.dbeg <= s.out_stac) and (g.dend is null or g.dend >= "
        "s.out_stac)) and not exists (select 1 from operat o join stage_ksg sk on sk.uslug = "
        "o.uslug join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = sk.uslug "
        "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl and sk.stage <= 1 "
        "and (g.dbeg is null or g.dbeg <= s.out_stac) and (g.dend is null or g.dend >= "
        "s.out_stac))";
    const QString level =
        "iif(coalesce(m.ur_cost, 0) > 0, decode(m.ur_cost, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 0), "
        "decode(l.urov, 'Р', 2, 'С', 3, 'Г', 4, 'К', 5, 0))";
    const QString fact =
        "select r.lpu, m.pr_oms, " + level + ", count(distinct iif(" + first + " and not (" +
        laterStage +
        "), m.id_ill, null)), sum(m.kd), sum(m.kdoms), sum(m.onech_cost), "
        "sum(coalesce(m.ocncost, 0) - coalesce(m.mod_ffoms_cost, 0) - "
        "coalesce(m.mod_zizad_cost, 0) - coalesce(m.mod_train_cost, 0) - "
        "coalesce(m.onech_cost, 0)), sum(m.intensiv) "
        "from reports r join stacion s on s.repn = r.repn "
        "join mtl m on m.id_ill = s.id_ill and m.repn = r.repn join lpu l on l.id = r.lpu "
        "where " +
        accepted.arg("") + " and r.oplat = 1 and m.oplat = 1 and r.tip_stac " + kind +
        " and coalesce(s.dopfond, 0) = 0 "
        "and coalesce(s.pr_nov, 0) = 0 group by 1, 2, 3;\n";
    return plan + beds + fact;
}

// ОМС2, ОМС6: the sheets and bed-days of each institution's profiles (by
// payment source, to meet the plan of that source), and the plan's beds,
// occupancy and stay of each profile.
QString StructureTwin(const PassOptions& options, bool byInstitution) {
    QString where = acceptedRegisters(options, "r.date_beg >= %1 and r.date_end <= %2") +
                    " and m.pr_oms is not null";
    if (byInstitution || options.mtlPaySplit != 0) {
        where += " and m.oplat in " + PaymentList(options.payments);
    }
    return "select r.lpu, m.pr_oms, m.oplat, count(*), sum(m.kdoms) from reports r "
           "join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill" +
           where +
           " group by 1, 2, 3;\n"
           "select lpu, profile, oplat, max(yearmidbed), max(yearworkbed), max(longtimeill) "
           "from planindex where (nsz is null or nsz = 0) and ts = " +
           QString::number(options.careType) + " group by 1, 2, 3;\n";
}

// ОМС3 to ОМС5: each institution's sheets and bed-days by profile and
// month, and the plan of its profiles (beds, occupancy, stay).
QString MonthlyTwin(const PassOptions& options) {
    const QString where = periodSheets(options);
    return "select r.lpu, m.pr_oms, extract(month from r.date_beg), count(*), sum(m.kd) "
           "from reports r join mtl m on m.repn = r.repn" +
           where +
           " group by 1, 2, 3;\n"
           "select lpu, profile, max(yearworkbed), max(longtimeill), max(yearmidbed) "
           "from planindex where (nsz is null or nsz = 0) and ts = " +
           QString::number(options.careType) +
           " and oplat = " + QString::number(options.payments.value(0, 1)) + " group by 1, 2;\n";
}

// The sheets of the accepted registers whose month the extra payments
// read (its first day from the period's first month to its last), every
// kind of care and source; `join` goes before the conditions.
QString extraPaymentSheets(const PassOptions& options, const QString& join = {}) {
    return " from reports r join stacion s on s.repn = r.repn "
           "join mtl m on m.id_ill = s.id_ill and m.repn = r.repn join lpu l on l.id = r.lpu" +
           join + " where r.see1 = 1 and r.see2 = 1 and r.date_beg between " +
           dateLiteral(options.periodStart()) + " and " +
           dateLiteral(QDate(options.workYear, options.toMonth, 1));
}

// ЭКОН14: per institution and profile the paid bed-days of the stays with
// a parent by care level (the sheet's cost level, else the institution's)
// and their price: the bed-days at the day price of the parent's stay
// valid on the discharge day, the latest such price for the kind of care.
QString ParentStayTwin(const PassOptions& options) {
    const QString day = "coalesce(s.out_stac, r.date_end)";
    const QString price = "u.uslug = 'PARENT' and (u.ts = r.tip_stac or (u.ts = 5 and "
                          "r.tip_stac <> 1)) and (u.dbeg is null or u.dbeg <= " +
                          day + ") and (u.dend is null or u.dend >= " + day + ")";
    QString later = price;
    later.replace("u.", "u2.");
    const QString level = "decode(coalesce(m.ur_cost, 0), 1, 'Р', 3, 'Г', 4, 'К', 0, l.urov)";
    QStringList sums;
    for (const char* letter : {"Р", "Г", "К"}) {
        const QString at = QString("%1 = '%2'").arg(level, QString::fromUtf8(letter));
        sums << QString("sum(iif(%1, coalesce(m.kdoms, 0), null))").arg(at)
             << QString("sum(iif(%1, coalesce(m.kdoms, 0) * coalesce(u.cost, 0), null))").arg(at);
    }
    const QString join = " left join usl_cost u on " + price +
                         " and not exists (select 1 from usl_cost u2 where " + later +
                         " and (u2.dbeg > u.dbeg or (u.dbeg is null and u2.dbeg is not null)))";
    return "select r.lpu, coalesce(m.pr_oms, 0), " + sums.join(", ") +
           extraPaymentSheets(options, join) +
           " and exists (select 1 from parents pa where pa.id_ill = s.id_ill) and " + level +
           " in ('Р', 'Г', 'К') group by 1, 2;\n";
}

// ЭКОН15: per institution and profile the paid bed-days and the amount of
// the war veterans' check-ups.
QString VeteranTwin(const PassOptions& options) {
    return "select r.lpu, coalesce(m.pr_oms, 0), sum(coalesce(m.kdoms, 0)), "
           "sum(coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0))" +
           extraPaymentSheets(options) + " and s.vov = 1 group by 1, 2;\n";
}

// The registers the bill tables read: the period's accepted registers of
// the run's kind of care, origin and sources.
QString billRegisters(const PassOptions& options) {
    return acceptedRegisters(options, "r.date_beg >= %1 and r.date_end <= %2");
}

// ЭКОН7: per institution and month the billed amounts: the total with the
// extra amounts, within and beyond the standard, the main disease, the
// three accompanying ones, intensive care, and the main disease of the
// sheets without a standard and of the unfinished cases.
QString BillStructureTwin(const PassOptions& options) {
    return "select r.lpu, extract(month from r.date_beg), count(*), "
           "sum(coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0)), sum(m.ocncostpomes), "
           "sum(m.ocncostsvmes), sum(m.ocncost), sum(m.cop1cost), sum(m.cop2cost), "
           "sum(m.cop3cost), sum(m.costintensiv), "
           "sum(iif(m.kod_mes is null or m.kod_mes in ('', '0'), m.ocncost, null)), "
           "sum(iif(m.interrupt = 0, m.ocncost, null)) "
           "from reports r left join mtl m on m.repn = r.repn" +
           billRegisters(options) + " group by 1, 2;\n";
}

// ЭКОН8 (ОМС outside the reserve fund, by profile): per institution and
// profile the cost net of the modernisation amounts, the paid bed-days and
// the cases, a case counted on its sheets at the first stage of their
// staged group (or with none); every sheet of the case of the register's
// source counts, whatever register carries it.
QString CostPerCaseTwin(const PassOptions& options) {
    return "select r.lpu, m.pr_oms, cast(sum(coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0) - "
           "coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) - "
           "coalesce(m.mod_train_cost, 0)) as numeric(15, 2)), sum(m.kdoms), "
           "count(iif(coalesce(st.stage, 1) = 1, m.id_ill, null)) "
           "from reports r join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
           "left join (select o.id_ill, o.nom_mtl, sk.ksg, min(sk.stage) stage from operat o "
           "join stage_ksg sk on sk.uslug = o.uslug and sk.datebeg <= o.date_oper and "
           "(sk.dateend is null or sk.dateend >= o.date_oper) group by 1, 2, 3) st "
           "on st.id_ill = m.id_ill and st.nom_mtl = m.nom_mtl and st.ksg = m.ksg_id" +
           billRegisters(options) +
           " and m.oplat = r.oplat and (coalesce(s.dopfond, 0) = 0 or r.oplat not in (1, 6))"
           " group by 1, 2;\n";
}

// ЭКОН1 before 2010: per institution with a level of care, by profile and
// care level (the sheet's cost level, else the institution's), the claimed,
// paid and intensive-care bed-days of the ОМС sheets of the period's
// registers, and the yearly plan of each profile by level with its beds.
QString BedDayPlanTwin(const PassOptions& options) {
    QString where = QString(" where r.see1 = 1 and r.see2 = 1 and r.tip_stac = %1"
                            " and r.date_beg between %2 and %3 and r.oplat = 1 and m.oplat = 1"
                            " and l.urov in ('Р', 'Г', 'К')")
                        .arg(options.careType)
                        .arg(dateLiteral(options.periodStart()), dateLiteral(options.periodEnd()));
    if (options.origin != Origin::Both) {
        where += options.origin == Origin::Local ? " and r.inogor = '0'"
                                                 : " and r.inogor is distinct from '0'";
    }
    return "select r.lpu, coalesce(m.pr_oms, 0), decode(coalesce(m.ur_cost, 0), 1, 3, 3, 4, "
           "4, 5, 0, decode(l.urov, 'Р', 3, 'Г', 4, 'К', 5)) lev, sum(coalesce(m.kd, 0)), "
           "sum(coalesce(m.kdoms, 0)), sum(coalesce(m.intensiv, 0)) "
           "from reports r join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn" +
           where +
           " and coalesce(m.ur_cost, 0) in (0, 1, 3, 4) group by 1, 2, 3;\n"
           "select lpu, profile, ry, gy, ky, yearmidbed from planindex where ts = " +
           QString::number(options.careType) + " and oplat = 1 and coalesce(nsz, 0) = 0;\n";
}

// The registers the per-institution tables read: the period's accepted
// registers whose first day lies in it, of the run's kind of care, origin
// and sources, and their sheets of those sources.
QString monthRegisters(const PassOptions& options) {
    return acceptedRegisters(options, "r.date_beg between %1 and %2");
}

// The care level of a sheet as a code 3 (Р), 4 (Г), 5 (К): its cost's
// level, else its institution's (l); null for the others.
const char* const kSheetLevel = "decode(coalesce(m.ur_cost, 0), 0, decode(l.urov, 'Р', 3, "
                                "'Г', 4, 'К', 5), 1, 3, 3, 4, 4, 5)";

// ЭКОН2: per institution and profile the sheets and their bed-days.
QString ProfileBedDaysTwin(const PassOptions& options) {
    return "select r.lpu, m.pr_oms, count(*), sum(m.kd) from reports r "
           "join mtl m on m.repn = r.repn" +
           monthRegisters(options) + " and m.oplat in " + PaymentList(options.payments) +
           " group by 1, 2;\n";
}

// ЭКОН 3, 4, 5: per institution and month the paid bed-days and the billed
// amount (a register without sheets still shows its month), and the
// yearly financial plan or bed-day plan of the institution.
QString MonthlyCostTwin(const PassOptions& options) {
    QString sql = "select r.lpu, extract(month from r.date_beg), sum(m.kdoms), "
                  "sum(coalesce(m.ocncost, 0) + coalesce(m.dopcost, 0)) from reports r "
                  "left join mtl m on m.repn = r.repn and m.oplat in " +
                  PaymentList(options.payments) + monthRegisters(options) + " group by 1, 2;\n";
    if (options.typeCalc == 1) {
        sql += "select lpu, sum(coalesce(stfin1, 0) + coalesce(stfin2, 0) + coalesce(stfin3, 0) "
               "+ coalesce(stfin4, 0) + coalesce(stfin5, 0)) from pistac where ts = " +
               QString::number(options.careType) + " group by 1;\n";
    } else if (options.typeCalc == 2) {
        sql += "select lpu, sum(coalesce(ry, 0) + coalesce(gy, 0) + coalesce(ky, 0)) "
               "from planindex where ts = " +
               QString::number(options.careType) + " and oplat in " +
               PaymentList(options.payments) + " group by 1;\n";
    }
    return sql;
}

// ЭКОН6: per institution with a level of care, month and level the paid
// bed-days and the amounts of the main and the accompanying diseases.
QString LevelCostTwin(const PassOptions& options) {
    return QString("select r.lpu, extract(month from r.date_beg), %1, sum(coalesce(m.kdoms, 0)), "
                   "sum(coalesce(m.ocncost, 0)), sum(coalesce(m.dopcost, 0)) from reports r "
                   "join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn")
               .arg(kSheetLevel) +
           monthRegisters(options) + " and m.oplat in " + PaymentList(options.payments) +
           " and l.urov in ('Р', 'Г', 'К') and coalesce(m.ur_cost, 0) in (0, 1, 3, 4)"
           " group by 1, 2, 3;\n";
}

// ОМС1: per institution with a level of care, profile, level and month the
// paid bed-days of the sheets of the first source, and the yearly plan of
// each profile by level.
QString LevelPlanTwin(const PassOptions& options) {
    const int payment = options.payments.value(0, 1);
    QString where = QString(" where r.see1 = 1 and r.see2 = 1 and r.tip_stac = %1"
                            " and r.date_beg >= %2 and r.date_end <= %3 and r.oplat = %4"
                            " and m.oplat = %4")
                        .arg(options.careType)
                        .arg(dateLiteral(options.periodStart()), dateLiteral(options.periodEnd()))
                        .arg(payment);
    if (options.origin != Origin::Both) {
        where += options.origin == Origin::Local ? " and r.inogor = '0'"
                                                 : " and r.inogor is distinct from '0'";
    }
    return QString("select r.lpu, m.pr_oms, %1, extract(month from r.date_beg), "
                   "sum(coalesce(m.kdoms, 0)) from reports r join lpu l on l.id = r.lpu "
                   "join mtl m on m.repn = r.repn")
               .arg(kSheetLevel) +
           where +
           " and l.urov in ('Р', 'Г', 'К') and coalesce(m.ur_cost, 0) in (0, 1, 3, 4)"
           " group by 1, 2, 3, 4;\n"
           "select lpu, profile, sum(ry), sum(gy), sum(ky) from planindex where ts = " +
           QString::number(options.careType) + " and oplat in " + PaymentList(options.payments) +
           " group by 1, 2;\n";
}

// The plain-SQL twin of a grid analysis, by its kind.
QString GridTwin(const PassOptions& options, int kind) {
    switch (kind) {
    case 2:
        return ProfileBedDaysTwin(options);
    case 3:
        return MonthlyCostTwin(options);
    case 6:
        return LevelCostTwin(options);
    case 11:
        return LevelPlanTwin(options);
    case 12:
    case 13:
        return StructureTwin(options, kind == 13);
    case 14:
        return MonthlyTwin(options);
    case 15:
    case 16:
        return ExpertiseTwin(options, kind == 15);
    default:
        return {};
    }
}

// --only: the analyses to run, by the name their row shows; empty runs
// them all.
QStringList gOnly;
int gRepeat = 3; // timed runs of each side; the fastest counts
bool wanted(const QString& name) {
    return gOnly.isEmpty() || gOnly.contains(name);
}

// The plain-SQL twin of a whole-region analysis, empty for one without.
QString WholeRegionTwin(const QString& name, const PassOptions& options) {
    if (name == QStringLiteral("ЭКСП3")) {
        return DoctorActionsTwin(options);
    }
    if (name == QStringLiteral("ЭКОН1") || name == QStringLiteral("ЭКОН11")) {
        return PlanExecutionTwin(options, name == QStringLiteral("ЭКОН11"));
    }
    if (name == QStringLiteral("ЭКОН1<10")) {
        return BedDayPlanTwin(options);
    }
    if (name == QStringLiteral("ЭКОН7")) {
        return BillStructureTwin(options);
    }
    if (name == QStringLiteral("ЭКОН8")) {
        return CostPerCaseTwin(options);
    }
    if (name == QStringLiteral("ЭКОН14")) {
        return ParentStayTwin(options);
    }
    if (name == QStringLiteral("ЭКОН15")) {
        return VeteranTwin(options);
    }
    return {};
}

// The program's run and its twin's script through isql (none when `sql`
// is empty) in turns, the fastest of each counting, after a first twin run
// that warms the file cache; the twin's seconds are negative when it
// failed. A copy of the script is kept in `keepAs` when given. `db` is
// detached while isql runs: the embedded engine lets one process at a time
// open the file.
struct Sides {
    bench::Timed program;
    bench::Timed twin;
};
Sides timeInTurns(platform::fb::Database& db, const QString& database, const QTemporaryDir& dir,
                  const QString& sql, const QString& keepAs, const std::function<void()>& program) {
    QFile script(dir.filePath("twin.sql"));
    if (!sql.isEmpty()) {
        if (!script.open(QIODevice::WriteOnly)) {
            return {{}, {-1, 0}};
        }
        script.write(("set heading off;\nset count off;\n" + sql).toUtf8());
        script.close();
        if (!keepAs.isEmpty()) {
            QFile::remove(keepAs);
            QFile::copy(script.fileName(), keepAs);
        }
    }
    auto twinRun = [&] {
        bench::Timed run;
        db.detach();
        run.seconds = bench::runIsql(script.fileName(), database, QStringLiteral("UTF8"), &run.cpu);
        bench::attachFile(db, database);
        return run;
    };
    std::function<bench::Timed()> twin;
    if (!sql.isEmpty()) {
        twinRun();
        twin = twinRun;
    }
    const bench::Turns turns =
        bench::fastestInTurns(gRepeat, twin, [&] { return bench::timed(program); });
    return {turns.second, turns.first};
}

// The analyses that run for the region at once or write their workbook
// themselves: each timed without its workbook (the grid, or for those that
// write their sheet themselves the sheet without saving it) and with the
// book saved, against its plain-SQL twin where it has one, and the 10 s goal.
bool timeWholeRegionAnalyses(platform::fb::Database& db, const QString& database,
                             const std::vector<Institution>& lpus, const PassOptions& options,
                             const QString& sheets, const QString& outDir,
                             const QTemporaryDir& dir) {
    std::printf("\n%-9s %9s %9s %9s %9s %9s %9s %7s %7s %s\n", "", "calc, s", "cpu, s", "book, s",
                "save, s", "twin, s", "cpu, s", "ratio", "cpu r.", "goal");
    bool allMet = true;
    for (const checks::WindowAnalysis& a : checks::WholeRegionAnalyses()) {
        if (!wanted(a.name)) {
            continue;
        }
        const QString twinSql = WholeRegionTwin(a.name, options);
        // A calculation that writes its sheet itself does nothing without
        // a book: it is timed on the template, unsaved.
        const bool writesSheet = a.startRow == 0 && a.kind == 0 && a.columns == 1;
        int rows = 0;
        // The twin's script beside the book, so that its figures can be set
        // against the book's.
        const Sides sides =
            timeInTurns(db, database, dir, twinSql, QDir(outDir).filePath(a.name + ".sql"), [&] {
                TextGrid grid(a.columns, a.fixedRows + 1, a.fixedCols, a.fixedRows);
                PassOutput plain{grid, {}, nullptr, {}, {}};
                std::unique_ptr<platform::sheet::Workbook> sheet;
                if (writesSheet) {
                    sheet = platform::sheet::Workbook::openTemplate(sheets, a.sheet);
                }
                a.run(db, lpus, options, plain, sheet.get());
                rows = grid.rowCount();
            });
        const double twin = sides.twin.seconds;
        const double twinCpu = sides.twin.cpu;
        const double calcSeconds = sides.program.seconds;
        const double calcCpu = sides.program.cpu;

        QElapsedTimer timer;
        timer.start();
        auto book = checks::MakeWindowBook(db, lpus, options, a, sheets);
        const double madeSeconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        book->saveAs(QDir(outDir).filePath(a.name + ".xlsx"));
        const double saveSeconds = timer.nsecsElapsed() / 1e9;
        const double bookSeconds = madeSeconds + saveSeconds;
        const double ratio = twinSql.isEmpty() ? 0 : calcSeconds / std::max(twin, 1e-6);
        const bool met = bookSeconds <= kGoalSeconds &&
                         (twinSql.isEmpty() || (twin >= 0 && ratio <= kGoalRatio));
        allMet = allMet && met;
        if (twinSql.isEmpty()) {
            std::printf("%-9s %9.3f %9.3f %9.3f %9.3f %9s %9s %7s %7s %s (%d rows)\n",
                        qPrintable(a.name), calcSeconds, calcCpu, bookSeconds, saveSeconds, "-",
                        "-", "-", "-", met ? "met" : "missed", rows);
        } else {
            std::printf("%-9s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %s (%d rows)\n",
                        qPrintable(a.name), calcSeconds, calcCpu, bookSeconds, saveSeconds, twin,
                        twinCpu, ratio, calcCpu / std::max(twinCpu, 1e-6),
                        twin < 0 ? "invalid: the twin failed in isql"
                        : met    ? "met"
                                 : "missed",
                        rows);
        }
        std::fflush(stdout);
    }
    std::printf("calc: without the workbook; book: made and saved; ratio: calc / twin\n");
    return allMet;
}

// ЭКСП6 against its query alone (the twin): the program's query, the sweep
// over the persons and the grid within 1.5 times the query.
bool timeOverlapTwin(platform::fb::Database& db, const QString& database,
                     const PassOptions& options, const QTemporaryDir& dir) {
    int rows = 0;
    const Sides sides = timeInTurns(db, database, dir, OverlapTwin(options), QString(), [&] {
        TextGrid grid(12, 2, 0, 1);
        PassOutput out{grid, {}, nullptr, {}, {}};
        CalcTS16(db, options, out);
        rows = grid.rowCount();
    });
    const double twin = sides.twin.seconds;
    const double twinCpu = sides.twin.cpu;
    const double program = sides.program.seconds;
    const double programCpu = sides.program.cpu;
    const double ratio = program / std::max(twin, 1e-6);
    const bool met = twin >= 0 && ratio <= kGoalRatio && program <= kGoalSeconds;
    std::printf("\n%-6s %9s %9s %9s %9s %7s %7s %s\n", "", "grid, s", "cpu, s", "twin, s", "cpu, s",
                "ratio", "cpu r.", "goal");
    std::printf("%-6s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %s (%d rows)\n", "ЭКСП6", program,
                programCpu, twin, twinCpu, ratio, programCpu / std::max(twinCpu, 1e-6),
                twin < 0 ? "invalid: the twin failed in isql"
                : met    ? "met"
                         : "missed",
                rows);
    return met;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnYear(
        argc, argv, {"repeat", "sheets", "books", "only"},
        " [--repeat N] [--sheets DIR] [--books DIR] [--only NAME,...]",
        [](const bench::YearArguments& arguments, const QString& database,
           const QTemporaryDir& dir) {
            const QString sheets = arguments.own.value("sheets", bench::builtSheets());
            gRepeat = bench::repeatOf(arguments);
            const QString books = arguments.own.value("books");
            for (const QString& name :
                 arguments.own.value("only").split(u',', Qt::SkipEmptyParts)) {
                gOnly << name.trimmed();
            }
            platform::sheet::Workbook::setDesktopOpening(false);

            platform::fb::Database db;
            bench::attachFile(db, database);
            const int workYear = bench::takeWorkYear(db);
            const std::vector<Institution> lpus = LoadInstitutions(db);

            const PassOptions options = checks::WholeYearWindowOptions(workYear);

            std::printf("%-6s %9s %9s %9s %9s %9s %9s %7s %7s %s\n", "", "grid, s", "cpu, s",
                        "book, s", "twin, s", "cpu, s", "sheet, s", "ratio", "cpu r.", "goal");
            bool allMet = true;
            for (const checks::WindowAnalysis& a : checks::GridAnalyses()) {
                if (!wanted(a.name)) {
                    continue;
                }
                PassOptions o = options;
                o.typeCalc = a.typeCalc;
                int rows = 0;
                const Sides sides = timeInTurns(
                    db, database, dir, GridTwin(o, a.kind),
                    books.isEmpty() ? QString() : QDir(books).filePath(a.name + ".sql"), [&] {
                        TextGrid grid(a.columns, a.fixedRows + 1, a.fixedCols, a.fixedRows);
                        PassOutput plain{grid, {}, nullptr, {}, {}};
                        a.run(db, lpus, o, plain, nullptr);
                        rows = grid.rowCount();
                    });
                const double isql = sides.twin.seconds;
                const double isqlCpu = sides.twin.cpu;
                const double gridSeconds = sides.program.seconds;
                const double gridCpu = sides.program.cpu;

                QElapsedTimer timer;
                timer.start();
                auto book = checks::MakeWindowBook(db, lpus, options, a, sheets);
                book->saveAs(
                    QDir(books.isEmpty() ? dir.path() : books).filePath(a.sheet + ".xlsx"));
                const double bookSeconds = timer.nsecsElapsed() / 1e9;
                // What the workbook layer alone spends: the book's time beyond
                // the plain calculation.
                const double sheetSeconds = std::max(bookSeconds - gridSeconds, 0.0);
                const double ratio = gridSeconds / std::max(isql, 1e-6);
                const bool met = isql >= 0 && ratio <= kGoalRatio && bookSeconds <= kGoalSeconds;
                allMet = allMet && met;
                std::printf("%-6s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %s (%d rows)\n",
                            qPrintable(a.name), gridSeconds, gridCpu, bookSeconds, isql, isqlCpu,
                            sheetSeconds, ratio, gridCpu / std::max(isqlCpu, 1e-6),
                            isql < 0 ? "invalid: the twin failed in isql"
                            : met    ? "met"
                                     : "missed",
                            rows);
            }
            std::printf("ratio column: grid time / time of its plain-SQL twin in isql; "
                        "goal <= %.1f and "
                        "<= %.0f s with the workbook: %s\n",
                        kGoalRatio, kGoalSeconds, allMet ? "met" : "missed");
            if (wanted(QStringLiteral("ЭКСП6"))) {
                allMet = timeOverlapTwin(db, database, options, dir) && allMet;
            }
            allMet = timeWholeRegionAnalyses(db, database, lpus, options, sheets,
                                             books.isEmpty() ? dir.path() : books, dir) &&
                     allMet;
            return 0;
        },
        bench::acceptsRepeat);
}
