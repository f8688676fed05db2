// Twins of the plans, stays, departments and archive summaries (1-23, 81),
// the volumes and costs (24, 50), the КСГ summary (40), the МЭС extra
// financing (51) and the Ф-МПП forms (52, 58).
#include "twins/WorkbookTwins.h"

#include "core/data/RegionalInsurers.h"

namespace bench {

namespace {

// The quotes belong to the result, so the markers that receive it in the statements stand bare.
// The year-month-day form does not depend on the locale.
QString day(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// Text with %1 the first day of the scope and %2 its last.
QString inPeriod(const char* sql, const TwinScope& s) {
    // Both dates go in with one call, and a marker may occur more than once. The text is read as
    // Latin-1, so statements passed here must keep to that character set.
    return QString::fromLatin1(sql).arg(day(s.periodStart), day(s.periodEnd));
}

// The accepted compulsory-insurance registers of round-the-clock care the
// one-institution workbooks read: those begun in the period.
QString acceptedRegisters(const TwinScope& s) {
    // Ends without a blank, so the statement around it must supply one. Its own markers are
    // already filled when it is returned; callers can therefore insert it as an argument without a
    // later arg call finding a stray marker in it.
    return QStringLiteral("r.lpu = %1 and r.see1 = 1 and r.see2 = 1 and r.oplat = 1 "
                          "and r.tip_stac = 1 and r.date_beg between %2 and %3")
        .arg(s.lpuId)
        .arg(day(s.periodStart), day(s.periodEnd));
}

// The bed-day plan per source and profile, and the bed-days of the sheets
// per source, profile and level.
QStringList planKd(const TwinScope& s) {
    // Plan rows come as they are stored, one per planindex row, while the sheets are added up.
    // Sheets are grouped by the profile's name, so profiles that share a name merge, and sheets
    // without a known profile gather under null. The test urmes <> 0 drops a null level as well.
    return {QStringLiteral("select p.oplat, pr.name, p.ry, p.gy, p.ky from planindex p "
                           "left join profil pr on pr.tip_prof = p.profile "
                           "where p.lpu = %1 and p.ts = 1 and p.oplat in (1, 2)")
                .arg(s.lpuId),
            QStringLiteral("select m.oplat, pr.name, m.urmes, sum(m.kdguzo), sum(m.kdoms) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "left join profil pr on pr.tip_prof = m.pr_oms "
                           "where %1 and m.oplat in (1, 2) and m.urmes <> 0 "
                           "group by m.oplat, pr.name, m.urmes")
                .arg(acceptedRegisters(s))};
}

// Returns the sum of days and the number of sheets and leaves the division to the reader, since
// averages of several rows could not be combined correctly: 10 days over 2 sheets and 2 days over
// 1 give 12 / 3 = 4, not the 3.5 that averaging 5 and 2 would give.
QStringList avgStay(const TwinScope& s) {
    // The conditions are those of acceptedRegisters without r.oplat = 1. Here the source is read
    // from the sheet, and limiting the registers to source 1 could lose sheets of source 2.
    return {QStringLiteral("select m.oplat, pr.name, sum(m.kdfmtl), count(*) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "left join profil pr on pr.tip_prof = m.pr_oms "
                           "where r.lpu = %1 and r.tip_stac = 1 and r.see1 = 1 and r.see2 = 1 "
                           "and r.date_beg between %2 and %3 and m.oplat in (1, 2) "
                           "group by m.oplat, m.pr_oms, pr.name")
                .arg(s.lpuId)
                .arg(day(s.periodStart), day(s.periodEnd))};
}

QStringList departmentKd(const TwinScope& s) {
    // The branch is matched by its id and its institution; without b.id_lpu a department id used
    // by two institutions would double the sums. As an inner join it also leaves out sheets whose
    // department is not listed for this institution.
    return {QStringLiteral("select m.otdelenie, b.br_name, m.urmes, sum(m.kd), sum(m.kdoms), "
                           "sum(m.intensiv) from reports r join mtl m on m.repn = r.repn "
                           "join branch b on b.id_tip = m.otdelenie and b.id_lpu = %1 "
                           "where %2 group by m.otdelenie, b.br_name, m.urmes")
                .arg(s.lpuId)
                .arg(acceptedRegisters(s))};
}

// Lists the departments of the institution, including those without a sheet in the period. It
// supplies the names for doctorFigures, whose rows carry only the department's id.
QString departments(const TwinScope& s) {
    return QStringLiteral("select id_tip, br_name from branch where id_lpu = %1").arg(s.lpuId);
}

// Per department and doctor: the sheets, the planned ones and, with
// `bedDays`, their bed-days too.
QString doctorFigures(const TwinScope& s, bool bedDays) {
    // The doctor's name is trimmed and put in capitals, so entries that differ only in case or
    // outer blanks form one row. Only extren = 0 counts as planned; a null goes to the total
    // alone. Without bedDays the first marker becomes nothing and the query has four columns
    // instead of six.
    return QStringLiteral("select m.otdelenie, upper(trim(s.fio)), count(*), "
                          "sum(iif(m.extren = 0, 1, 0)) %1 "
                          "from reports r join stacion s on s.repn = r.repn "
                          "join mtl m on m.id_ill = s.id_ill where %2 "
                          "group by 1, 2")
        .arg(bedDays ? QStringLiteral(", sum(m.kd), sum(iif(m.extren = 0, m.kd, 0))") : QString(),
             acceptedRegisters(s));
}

// The second statement attributes sheets to the doctor of the case, the third attributes operation
// records to the person named on the operation. A sheet with two operations by one person
// therefore counts twice in the third, and so does its planned mark.
QStringList operations(const TwinScope& s) {
    return {departments(s), doctorFigures(s, false),
            QStringLiteral("select m.otdelenie, upper(trim(o.fio)), count(*), "
                           "sum(iif(m.extren = 0, 1, 0)) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "join operat o on o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
                           "where %1 and trim(coalesce(o.uslug, '')) <> '' group by 1, 2")
                .arg(acceptedRegisters(s))};
}

// Uses the same doctor query as operations, with the bed-days switched on, so a change in
// doctorFigures affects both workbooks.
QStringList departmentIndicators(const TwinScope& s) {
    return {departments(s), doctorFigures(s, true)};
}

QStringList mesLevels(const TwinScope& s) {
    // Levels 3, 4 and 5 are counted, both bounds included. A level without sheets gives no row at
    // all, so the reader has to treat a missing one as zero.
    return {QStringLiteral("select m.urmes, count(*) from reports r "
                           "join mtl m on m.repn = r.repn "
                           "where r.lpu = %1 and r.tip_stac = 1 and r.see1 = 1 and r.see2 = 1 "
                           "and r.date_beg between %2 and %3 and m.oplat = 1 "
                           "and m.urmes between 3 and 5 group by m.urmes")
                .arg(s.lpuId)
                .arg(day(s.periodStart), day(s.periodEnd))};
}

// The left join keeps sheets whose profile is not in the book. They stay apart by m.pr_oms, which
// is a grouping key beside the name.
QStringList profileMes(const TwinScope& s) {
    return {QStringLiteral("select m.pr_oms, p.name, m.kod_mes, count(*), sum(m.kdoms) "
                           "from reports r join mtl m on m.repn = r.repn "
                           "left join profil p on p.tip_prof = m.pr_oms "
                           "where %1 and m.oplat = 1 group by m.pr_oms, p.name, m.kod_mes")
                .arg(acceptedRegisters(s))};
}

// Sheets per institution and those of the two fund codes.
QStringList oms10(const TwinScope& s) {
    // The insurer code is trimmed before it is compared, so padding does not hide a match. Sheets
    // of other insurers count only in the total, so the two code columns may add up to less than
    // it.
    return {inPeriod("select r.lpu, l.name, count(*), "
                     "sum(iif(trim(s.polis) = '2778', 1, 0)), "
                     "sum(iif(trim(s.polis) = '2779', 1, 0)) "
                     "from reports r join lpu l on l.id = r.lpu "
                     "join mtl m on m.repn = r.repn join stacion s on s.id_ill = m.id_ill "
                     "where r.date_beg between %1 and %2 and r.see1 = 1 and r.see2 = 1 "
                     "and r.oplat = 1 and m.oplat = 1 group by r.lpu, l.name",
                     s)};
}

// Patients per institution: all, of local and of out-of-region registers.
QStringList econ10(const TwinScope& s) {
    // The last two columns use the same test with its branches swapped. A null inogor falls into
    // the out-of-region column, so local and out-of-region always add up to all. Without a join to
    // mtl, patients without sheets count too.
    return {inPeriod("select r.lpu, l.name, count(distinct s.id_ill), "
                     "count(distinct iif(r.inogor = '0', s.id_ill, null)), "
                     "count(distinct iif(r.inogor = '0', null, s.id_ill)) "
                     "from reports r join lpu l on l.id = r.lpu "
                     "join stacion s on s.repn = r.repn "
                     "where r.date_beg between %1 and %2 and r.see1 = 1 and r.see2 = 1 "
                     "and r.oplat = 1 and r.tip_stac = 1 group by r.lpu, l.name",
                     s)};
}

// Bed-days, cases and persons of each kind of care in one row.
QStringList econ12(const TwinScope& s) {
    // A person is recognised by the names and the birth date joined into one key. Each part is
    // replaced when null, because one null would make the whole key null and count distinct would
    // skip the person. The bars keep parts apart: AB with C and A with BC stay different keys.
    const QString person =
        QStringLiteral("coalesce(s.family, '') || '|' || coalesce(s.name, '') || '|' || "
                       "coalesce(s.father, '') || '|' || coalesce(cast(s.dr as varchar(30)), '')");
    // The third kind contains the last three. Bed-days and cases of those add up to it, but
    // persons may not: somebody treated under types 2 and 3 counts once in the third kind and once
    // in each of the other two.
    const QStringList kinds = {"r.tip_stac = 1 and r.oplat = 1",
                               "r.tip_stac = 1 and r.oplat = 6",
                               "r.tip_stac <> 1",
                               "r.tip_stac = 2",
                               "r.tip_stac = 3",
                               "r.tip_stac = 4"};
    QStringList columns;
    // Each kind adds three columns in the order bed-days, cases, persons, so six kinds make a row
    // of 18. The reader depends on both orders.
    for (const QString& kind : kinds) {
        columns << QStringLiteral("sum(iif(%1, m.kdoms, 0))").arg(kind)
                << QStringLiteral("count(distinct iif(%1, s.id_ill, null))").arg(kind)
                << QStringLiteral("count(distinct iif(%1, %2, null))").arg(kind, person);
    }
    // The where clause admits day care only with source 1, which is why the day-care kinds above
    // need no test of the source themselves.
    return {QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
            inPeriod(" from reports r join stacion s on s.repn = r.repn "
                     "join mtl m on m.id_ill = s.id_ill and m.oplat = r.oplat "
                     "where r.date_beg between %1 and %2 and r.see1 = 1 and r.see2 = 1 "
                     "and ((r.tip_stac = 1 and r.oplat in (1, 6)) "
                     "or (r.tip_stac in (2, 3, 4) and r.oplat = 1))",
                     s)};
}

// Sheets and cost per diagnosis for the four column groups; the form's
// diagnosis ranges are sums of these rows.
QStringList econ13(const TwinScope& s) {
    // Takes the three modernisation amounts off the sheet's cost, with null counted as 0: 1000
    // less 200, null and 50 gives 750. The outer brackets keep the expression whole wherever it is
    // inserted.
    const char* cost = "(coalesce(m.ocncost, 0) - coalesce(m.mod_ffoms_cost, 0) - "
                       "coalesce(m.mod_zizad_cost, 0) - coalesce(m.mod_train_cost, 0))";
    // The column groups overlap: all sheets, round-the-clock sheets, those of the listed
    // institutions within them, and day-care sheets. The third is already contained in the second
    // and must not be added to it. The cost expression replaces every %3 in one pass.
    return {QString::fromLatin1(
                "select m.stac_diag, count(*), sum(%3), "
                "sum(iif(r.tip_stac = 1, 1, 0)), sum(iif(r.tip_stac = 1, %3, 0)), "
                "sum(iif(r.tip_stac = 1 and r.lpu in (25, 26, 27, 28, 29, 30, 31, 55, 70), 1, 0)), "
                "sum(iif(r.tip_stac = 1 and r.lpu in (25, 26, 27, 28, 29, 30, 31, 55, 70), %3, "
                "0)), "
                "sum(iif(r.tip_stac <> 1, 1, 0)), sum(iif(r.tip_stac <> 1, %3, 0)) "
                "from reports r join mtl m on m.repn = r.repn "
                "where r.date_beg between %1 and %2 and r.see1 = 1 and r.see2 = 1 "
                "and r.oplat = 1 and m.oplat = 1 and m.stac_diag is not null "
                "group by m.stac_diag")
                .arg(day(s.periodStart), day(s.periodEnd), QString::fromLatin1(cost))};
}

// The drug records of the months, every name joined in, each distinct
// record once in the list's order; and the cases per institution and kind.
QStringList drugs(const TwinScope& s) {
    const QString insurers =
        core::insurerCodeList({core::RegionalInsurer::First, core::RegionalInsurer::Second});
    // A case has a row for each drug record of its sheets here, so the case statement below has to
    // count distinct ids. The pieces fit together by their blanks: this one ends with a blank and
    // the next begins with one.
    const QString from =
        QStringLiteral(" from reports r join stacion s on s.repn = r.repn "
                       "join mtl m on m.id_ill = s.id_ill and m.oplat = r.oplat "
                       "join lekar k on k.mtl_id = m.id join lpu l on l.id = r.lpu ");
    // The upper limit is the first day of the last month, not its end. For a period up to
    // 2024-03-31 a register that begins on 1 March is taken and one that begins on 15 March is
    // not.
    const QString where =
        QStringLiteral(" where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) "
                       "and r.date_beg between %1 and %2 "
                       "and r.tip_stac in (1, 2, 3, 4) ")
            .arg(day(s.periodStart), day(QDate(s.periodEnd.year(), s.periodEnd.month(), 1)));
    // All the name books are joined from the left, so a record with an unknown id stays in the
    // list with an empty name. The limits on company stand in the join for the same reason; in the
    // where clause they would remove the patients of other insurers.
    const QString names = QStringLiteral("left join company c on c.comp_code = s.polis "
                                         "and c.terr_code = 1137 and s.polis in (%1) "
                                         "left join profil pr on pr.tip_prof = m.pr_oms "
                                         "left join spr_lekar_trn trn on trn.id = k.tnn "
                                         "left join spr_lekar_form f on f.id = k.forma "
                                         "left join spr_lekar_mnn mnn on mnn.id = k.mnn "
                                         "left join spr_lekar_measure de on de.id = k.doz_ed "
                                         "left join spr_lekar_measure ke on ke.id = k.kol_ed")
                              .arg(insurers);
    // The case counts leave out the name joins, which they do not need. In the list, distinct
    // works on the whole selected row, and every sort column must also be selected for that to be
    // valid SQL. A listed insurer without a company name shows its code, and any other insurer
    // gives null. A form name longer than 50 characters is replaced by the short one.
    return {
        QStringLiteral("select r.lpu, l.name, iif(r.tip_stac = 1, 1, 2), r.oplat, "
                       "count(distinct s.id_ill)") +
            from + where + QStringLiteral("group by 1, 2, 3, 4"),
        QStringLiteral("select distinct r.lpu, l.name, iif(r.tip_stac = 1, 1, 2) as kind, r.oplat, "
                       "s.in_stac, s.id_ill, m.nom_mtl, k.dbeg, m.startd, m.finish, s.nomib, "
                       "iif(s.polis in (%1), coalesce(c.comp_name, s.polis), null), "
                       "s.family, s.name, s.father, s.dr, pr.name, trn.name_rus, "
                       "iif(char_length(trim(f.name_full)) <= 50, f.name_full, f.name_short), "
                       "mnn.name_rus, k.doz_val, de.name, k.kol_val, ke.name, k.dend")
                .arg(insurers) +
            from + names + where +
            QStringLiteral("order by r.lpu, kind, s.in_stac, s.id_ill, m.nom_mtl, k.dbeg")};
}

// The first stage of a sheet's staged services; 1 without any. Each form
// dates its stage book its own way: `serviceDated` by the day of the
// operation, else by the stage's own dates.
QString stageOf(bool serviceDated) {
    // A subquery that depends on the outer statement: m must be the sheet and s its case. Sheets
    // with stages 3 and 2 give 2, and one without a match gives 1. The group must be valid on
    // discharge in both modes. Without serviceDated it must also cover the stage's own dates, so a
    // stage with an open end needs a group with an open end.
    return QStringLiteral(
               "coalesce((select min(sk.stage) from operat o "
               "join stage_ksg sk on sk.uslug = o.uslug %1 "
               "join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = o.uslug "
               "and g.dbeg <= s.out_stac and (g.dend >= s.out_stac or g.dend is null) %2 "
               "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl), 1)")
        .arg(serviceDated ? QStringLiteral("and sk.datebeg <= o.date_oper "
                                           "and (sk.dateend >= o.date_oper or sk.dateend is null)")
                          : QString(),
             serviceDated ? QString()
                          : QStringLiteral("and g.dbeg <= sk.datebeg "
                                           "and (g.dend >= sk.dateend or g.dend is null)"));
}

// The volumes and costs with the boxes the form presets (compulsory
// insurance whole, high-tech care of the reserve fund only): per
// institution, origin, insurer and МЭК mark.
WorkbookTwin volCost(const char* careTypes) {
    // The closure keeps the pointer, not a copy of the text, so careTypes must live as long as the
    // returned twin does. The string literals passed by addPlanAndStayTwins do.
    return [careTypes](const TwinScope& s) {
        // Unlike the deductions, m.ocncost is not replaced when null: the expression is then null,
        // and sum passes over that sheet.
        const QString cost = QStringLiteral(
            "(m.ocncost - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) - "
            "coalesce(m.mod_train_cost, 0))");
        // The first call fills %1 to %3 and the second the dates, so the inserted pieces must hold
        // no markers by then; stageOf has already filled its own. A case counts if at least one of
        // its sheets in the row starts at stage 1. Origin 1 means local here.
        return QStringList{
            QStringLiteral(
                "select r.lpu, l.npp, l.name, iif(r.inogor = '0', 1, 0), s.polis, "
                "iif(s.sum_mek is null, 0, 1), count(distinct iif(%1 = 1, m.id_ill, null)), "
                "sum(m.kdoms), sum(%2), sum(%2 - coalesce(m.onech_cost, 0)), "
                "sum(coalesce(m.onech_cost, 0)) "
                "from reports r join mtl m on m.repn = r.repn and m.oplat = r.oplat "
                "join lpu l on l.id = r.lpu join stacion s on s.id_ill = m.id_ill "
                "where %3 and r.date_beg between %4 and %5 and r.see1 = 1 and r.see2 = 1 "
                "and (r.oplat = 1 or (r.oplat = 6 and coalesce(s.dopfond, 0) = 1)) "
                "group by 1, 2, 3, 4, 5, 6")
                .arg(stageOf(false), cost, QString::fromLatin1(careTypes))
                .arg(day(s.periodStart), day(s.periodEnd))};
    };
}

// The first statement lists the groups that have a price without an end date. The second returns
// diagnoses with an operated flag, not groups, so any matching of the two is left to the reader of
// the rows.
QStringList ksgSummary(const TwinScope& s) {
    // The operated flag looks for an operation anywhere in the case, so one operation marks all
    // the case's sheets. It is computed in an inner query so that the outer one can group by it.
    return {QStringLiteral("select k.id, k.code, k.operat from ksg k "
                           "where exists(select 1 from ksg_cost c "
                           "where c.ksg_id = k.id and c.dateto is null)"),
            QStringLiteral("select x.diag, x.operated, count(*), sum(x.kd), sum(x.cost) "
                           "from (select m.stac_diag as diag, m.kd, m.cost_trp as cost, "
                           "iif(exists(select 1 from operat o where o.id_ill = m.id_ill), 1, 0) "
                           "as operated from reports r join mtl m on m.repn = r.repn "
                           "where r.oplat = 1 and r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 "
                           "and r.date_beg >= %1 and r.date_end <= %2 "
                           "and m.stan_lecen in (1, 4) and m.stan_obsl in (1, 4) "
                           "and m.vidmtl = 0) x group by 1, 2")
                .arg(day(s.periodStart), day(s.periodEnd))};
}

// Whether a value is an item of a comma list typed with or without blanks.
QString listed(const QString& value, const QString& list) {
    // Commas around both sides make the match exact: for the list "12, 34" the value 12 is sought
    // as ",12," in ",12,34," and found, while 1 is sought as ",1," and is not. Only the list loses
    // its blanks, so the caller must trim a value that may be padded. A null on either side never
    // matches.
    return QStringLiteral("position(',' || %1 || ',' in ',' || replace(%2, ' ', '') || ',') > 0")
        .arg(value, list);
}

// The sheets of every institution that earn an extra payment for their
// МЭС, per patient, sheet start and payment group.
QStringList mesExtraCost(const TwinScope& s) {
    // A sheet with several operations yields several joined rows, hence the distinct count of
    // m.id. An asterisk in the institution or diagnosis field accepts any value, and a diagnosis
    // also matches by its first three characters. Where an operation code is demanded, a sheet
    // without operations fails, since the left join leaves o.uslug null. If a state list is given,
    // both stan_obsl and stan_lecen must be in it.
    return {QStringLiteral(
                "select r.lpu, l.name, st.name, s.nomib, s.family, s.name, s.father, m.startd, "
                "dc.dc_id, dl.cost, dl.name, m.stac_diag, count(distinct m.id) "
                "from reports r join mtl m on m.repn = r.repn and m.oplat = r.oplat "
                "join stacion s on s.id_ill = m.id_ill "
                "join dopcost_mes dc on dc.kod_mess = m.kod_mes "
                "and dc.datefrom <= r.date_beg and (dc.dateto >= r.date_end or dc.dateto is null) "
                "join dcmes_list dl on dl.dc_id = dc.dc_id "
                "join stacionar st on st.id = r.tip_stac join lpu l on l.id = r.lpu "
                "left join operat o on o.id_ill = s.id_ill "
                "and o.date_oper between m.startd and m.finish "
                "where r.oplat = 1 and r.see1 = 1 and r.see2 = 1 "
                "and r.date_beg >= %1 and r.date_end <= %2 "
                "and (trim(dc.lpu) = '*' or %3) "
                "and (trim(dc.diag) = '*' or %4 or %5) "
                "and (coalesce(trim(dc.oper_cod), '') = '' or %6) "
                "and (coalesce(trim(dc.stan_ksg), '') = '' or (%7 and %8)) "
                "group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12")
                .arg(day(s.periodStart), day(s.periodEnd),
                     listed(QStringLiteral("r.lpu"), QStringLiteral("dc.lpu")),
                     listed(QStringLiteral("trim(m.stac_diag)"), QStringLiteral("dc.diag")),
                     listed(QStringLiteral("substring(m.stac_diag from 1 for 3)"),
                            QStringLiteral("dc.diag")),
                     listed(QStringLiteral("trim(o.uslug)"), QStringLiteral("dc.oper_cod")),
                     listed(QStringLiteral("m.stan_obsl"), QStringLiteral("dc.stan_ksg")),
                     listed(QStringLiteral("m.stan_lecen"), QStringLiteral("dc.stan_ksg")))};
}

// The Ф-МПП facts per kind of care and profile: cases counted on their
// first sheet of the source when it begins at stage 1, children's cases
// per sheet; bed-days and costs of every sheet. `sources` is the payment
// filter of the form's preset boxes.
QString fmppFacts(const QDate& from, const QDate& to, const QString& sources) {
    // Picks the sheet with the lowest number among those of the same case and payment source. If
    // sheet 1 starts at stage 1 and sheet 2 lies in another profile, the case counts in the
    // profile of sheet 1 only, while each sheet's bed-days go to its own profile.
    const QString firstAtStageOne =
        QStringLiteral("m.nom_mtl = (select min(m2.nom_mtl) from mtl m2 "
                       "where m2.id_ill = m.id_ill and m2.oplat = m.oplat) and ") +
        stageOf(true) + QStringLiteral(" = 1");
    // Care types other than 1 are returned as 5. The filter in sources is joined to its neighbours
    // with "and", so one that contains "or" must bring its own brackets. The condition for the
    // first sheet is used twice, once over case ids and once over the ids of children's sheets.
    return QStringLiteral(
               "select iif(r.tip_stac = 1, 1, 5), m.pr_oms, pr.name, "
               "count(distinct iif(%1, s.id_ill, null)), sum(coalesce(m.kdoms, 0)), "
               "sum(m.ocncost), sum(m.ocncost - coalesce(m.onech_cost, 0)), "
               "count(distinct iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to "
               "s.dr) > coalesce(s.in_stac, s.out_stac))) and %1, m.id, null)), "
               "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) > "
               "coalesce(s.in_stac, s.out_stac))), coalesce(m.kdoms, 0), 0)), "
               "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) > "
               "coalesce(s.in_stac, s.out_stac))), m.ocncost, 0)), "
               "sum(iif((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) > "
               "coalesce(s.in_stac, s.out_stac))), m.ocncost - coalesce(m.onech_cost, 0), 0)) "
               "from reports r join mtl m on m.repn = r.repn and m.oplat = r.oplat "
               "join stacion s on s.id_ill = m.id_ill "
               "left join profil pr on pr.tip_prof = m.pr_oms "
               "where r.see1 = 1 and r.see2 = 1 and %2 and s.sum_mek is null "
               "and r.date_beg >= %3 and r.date_end <= %4 "
               "and r.lpu in (select lpu from reports where see1 = 1 and see2 = 1) "
               "group by 1, 2, 3")
        .arg(firstAtStageOne, sources, day(from), day(to));
}

// Takes the period of the scope and source 1 alone, whereas fmppYear ignores the period, uses the
// whole work year and adds part of source 6.
QStringList fmpp(const TwinScope& s) {
    return {fmppFacts(s.periodStart, s.periodEnd, QStringLiteral("r.oplat = 1"))};
}

// The yearly form: compulsory insurance whole, high-tech care of the
// reserve fund only; its plan per kind of care and profile, and the
// profiles' names for their order.
QStringList fmppYear(const TwinScope& s) {
    // The plan uses the same 1 and 5 and the same profile codes as the facts, so the rows can be
    // paired. It is limited to institutions that have an accepted register, in any year. The
    // profile names come separately, so a profile that is planned but has no sheets still gets its
    // name.
    return {fmppFacts(QDate(s.workYear, 1, 1), QDate(s.workYear, 12, 31),
                      QStringLiteral("(r.oplat = 1 or (r.oplat = 6 and "
                                     "coalesce(s.dopfond, 0) = 1))")),
            QStringLiteral("select iif(p.ts = 1, 1, 5), p.profile, "
                           "sum(coalesce(p.pg_ry, 0) + coalesce(p.pg_gy, 0) + "
                           "coalesce(p.pg_ky, 0)), "
                           "sum(coalesce(p.sum_ry, 0) + coalesce(p.sum_gy, 0) + "
                           "coalesce(p.sum_ky, 0)) from planindex p "
                           "where p.years = %1 and (p.oplat = 1 or (p.oplat = 6 and "
                           "coalesce(p.nsz, 0) = 1)) "
                           "and p.lpu in (select lpu from reports where see1 = 1 and see2 = 1) "
                           "group by 1, 2")
                .arg(s.workYear),
            QStringLiteral("select tip_prof, name from profil")};
}

} // namespace

// Registers each twin under its workbook number as text, and the numbers need not follow one
// another. An entry is a function of the scope, and none of them runs here.
void addPlanAndStayTwins(WorkbookTwins& twins) {
    twins.emplace(QStringLiteral("1"), planKd);
    twins.emplace(QStringLiteral("2"), avgStay);
    twins.emplace(QStringLiteral("11"), departmentKd);
    twins.emplace(QStringLiteral("12"), operations);
    twins.emplace(QStringLiteral("13"), departmentIndicators);
    twins.emplace(QStringLiteral("14"), mesLevels);
    twins.emplace(QStringLiteral("15"), profileMes);
    twins.emplace(QStringLiteral("20"), oms10);
    twins.emplace(QStringLiteral("21"), econ10);
    twins.emplace(QStringLiteral("22"), econ12);
    twins.emplace(QStringLiteral("23"), econ13);
    twins.emplace(QStringLiteral("81"), drugs);
    // Here volCost is called at once and returns the function to be stored. Workbooks 24 and 50
    // thus share one statement and differ only in the care-type condition.
    twins.emplace(QStringLiteral("24"), volCost("r.tip_stac = 1"));
    twins.emplace(QStringLiteral("50"), volCost("r.tip_stac <> 1"));
    twins.emplace(QStringLiteral("40"), ksgSummary);
    twins.emplace(QStringLiteral("51"), mesExtraCost);
    twins.emplace(QStringLiteral("52"), fmpp);
    twins.emplace(QStringLiteral("58"), fmppYear);
}

} // namespace bench
