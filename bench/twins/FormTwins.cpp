// Twins of the analyses 25-29 and 128, morbidity, data entry, ОКС/ОНМК and the report forms.
#include "twins/WorkbookTwins.h"

namespace bench {

namespace {

// A day as the engine reads a literal in a comparison with a date column.
QString day(const QDate& date) {
    // In a Qt date format two single quotes give one literal quote, so 1 March 2024 comes out as
    // '2024-03-01' with its quotes, ready to be spliced into a statement.
    return date.toString(QStringLiteral("''yyyy-MM-dd''"));
}

QString day(int year, int month, int dayOfMonth) {
    return day(QDate(year, month, dayOfMonth));
}

// The accepted registers whose first day lies in the scope's period.
QString acceptedIn(const TwinScope& scope) {
    // The text names the alias r, so each statement that takes it must call its reports table r.
    // Both ends of the period count, and only date_beg is tested: a register that begins on the
    // last day and ends later is still in.
    return QStringLiteral("r.see1 = 1 and r.see2 = 1 and r.date_beg between %1 and %2")
        .arg(day(scope.periodStart), day(scope.periodEnd));
}

// Accepted registers lying wholly inside the scope's year.
QString acceptedWithinYear(const TwinScope& scope) {
    // Unlike acceptedIn, this also tests date_end: a register that begins in December and ends in
    // January is left out.
    return QStringLiteral("r.see1 = 1 and r.see2 = 1 and r.date_beg >= %1 and r.date_end <= %2")
        .arg(day(scope.workYear, 1, 1), day(scope.workYear, 12, 31));
}

// Form 14-МЕД: per institution and part (1 round-the-clock, 2 polyclinic,
// 3 hospital, 4 home day care) the patients, bed-days and costs of the
// insurance sheets (sources 1, 6, 7) with their children, working-age,
// rehabilitation, out-of-region and high-tech shares; the ECO cases of day
// care at the hospital apart.
QStringList form14(const TwinScope& scope) {
    // The age recorded in vozrast decides when there is one. Without it, 18 years are added to
    // s.dr and compared with the admission, or with the discharge when the admission is null: for
    // an s.dr of 10 May 2006 an admission on 9 May 2024 is a child's, one on 10 May is not. The
    // outer parentheses keep the alternatives together when the condition is joined to another
    // with "and".
    const QString child =
        QStringLiteral("((s.vozrast < 18 or (s.vozrast is null and dateadd(18 year to s.dr) > "
                       "coalesce(s.in_stac, s.out_stac))) or (s.vozrast is null and dateadd(18 "
                       "year to s.dr) > coalesce(s.in_stac, s.out_stac)))");
    // There is no fallback here for a null vozrast: the condition is then unknown and iif takes
    // its other branch, so such a case can count among the children but not among the working-age
    // patients.
    const QString working = QStringLiteral("((s.pol = 1 and s.vozrast between 18 and 59) or "
                                           "(s.pol = 2 and s.vozrast between 18 and 54))");
    const QString rehab = QStringLiteral("r.oplat = 7");
    // "is distinct from" puts a register with a null inogor among the out-of-region ones, where a
    // plain <> would leave it out. The second statement's iif on inogor = '0' sends null the same
    // way.
    const QString away = QStringLiteral("r.inogor is distinct from '0'");
    const QString hitech = QStringLiteral("r.oplat = 6");
    // The join gives a row per sheet, so cases have to be counted by distinct id_ill. Rows that
    // fail the condition become null, which count passes over.
    auto cases = [](const QString& when) {
        return QStringLiteral("count(distinct iif(%1, s.id_ill, null))").arg(when);
    };
    // The condition fills %1 and the amount %2, the reverse of the parameter order. A null amount
    // or a failed condition adds 0, so a group without matching sheets shows 0 and not null.
    auto sumOf = [](const QString& what, const QString& when) {
        return QStringLiteral("sum(iif(%1, coalesce(%2, 0), 0))").arg(when, what);
    };
    // The order of these columns is the order of the result. Five case counts come first, then
    // five sums for each of two amounts, then three columns for each of four high-tech conditions:
    // 5 + 10 + 12 = 27 after the four leading columns.
    QStringList columns{QStringLiteral("count(distinct s.id_ill)"), cases(child), cases(working),
                        cases(rehab), cases(away)};
    for (const QString& what : {QStringLiteral("m.kd"), QStringLiteral("m.ocncost")}) {
        columns << QStringLiteral("sum(coalesce(%1, 0))").arg(what) << sumOf(what, child)
                << sumOf(what, working) << sumOf(what, rehab) << sumOf(what, away);
    }
    // The high-tech conditions are narrowed by "and", which binds tighter than "or"; this works
    // because child and working bring their own parentheses.
    for (const QString& when :
         {hitech, hitech + " and " + working, hitech + " and " + child, hitech + " and " + away}) {
        columns << cases(when) << sumOf(QStringLiteral("m.kd"), when)
                << sumOf(QStringLiteral("m.ocncost"), when);
    }
    // Both statements share these joins and this filter. A sheet counts only when its own oplat
    // equals its register's, so a sheet of another source inside an insurance register is left
    // out.
    const QString sheets = QStringLiteral("from reports r join lpu l on l.id = r.lpu "
                                          "join mtl m on m.repn = r.repn and m.oplat = r.oplat "
                                          "join stacion s on s.id_ill = m.id_ill "
                                          "where ") +
                           acceptedIn(scope) + QStringLiteral(" and r.oplat in (1, 6, 7) ");
    // Grouping goes by column position, with the name taken through max because it is not a key.
    // The second statement looks for the service with exists and not with a join: a sheet with the
    // service recorded twice would otherwise add its cost twice.
    return {
        QStringLiteral("select coalesce(l.lpu_grps, 0), r.lpu, max(l.name), r.tip_stac, ") +
            columns.join(QStringLiteral(", ")) + u' ' + sheets +
            QStringLiteral("and r.tip_stac in (1, 2, 3, 4) group by 1, 2, 4 order by 1, 2, 4"),
        QStringLiteral("select r.lpu, iif(r.inogor = '0', 0, 1), count(distinct s.id_ill), "
                       "sum(coalesce(m.ocncost, 0)) ") +
            sheets +
            QStringLiteral("and r.tip_stac = 4 and exists (select 1 from mtlusl u "
                           "where u.id_ill = m.id_ill and u.nom_mtl = m.nom_mtl "
                           "and u.uslug = 'A1120018') group by 1, 2"),
    };
}

// Municipal orders of round-the-clock care: per institution and month the
// insurance plan's bed-days and money against the billed ones, the
// institution's general plan and the month's plan notes.
QStringList munOrder(const TwinScope&) {
    // The scope is not used: no statement has a year condition, so month numbers tell months apart
    // only within one year's registers. The first two statements give plan and billed figures by
    // the same key of institution and month, both with money divided by 1000, so that the rows can
    // be set side by side. The third takes the pistac row with the lowest id for each institution,
    // and the left join keeps an institution without a plan, with nulls. The last lists the notes
    // one by one, since they cannot be summed.
    return {
        QStringLiteral("select pl.lpu, p.n_month, "
                       "sum(coalesce(p.ry_m, 0) + coalesce(p.gy_m, 0) + coalesce(p.ky_m, 0)), "
                       "sum(coalesce(p.sum_r, 0) + coalesce(p.sum_g, 0) + coalesce(p.sum_k, 0)) "
                       "/ 1000 from plan2month p join planindex pl on pl.id = p.plan_idx "
                       "where pl.ts = 1 and pl.oplat = 1 group by 1, 2"),
        QStringLiteral("select r.lpu, extract(month from r.date_beg), "
                       "sum(coalesce(m.kdoms, 0)), sum(coalesce(m.ocncost, 0)) / 1000 "
                       "from reports r join mtl m on m.repn = r.repn "
                       "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 and r.oplat = 1 "
                       "and m.oplat = 1 group by 1, 2"),
        QStringLiteral("select l.id, l.name, p.pimedhelp, p.pimoneyout from lpu l "
                       "left join pistac p on p.lpu = l.id and p.ts = 1 and p.id = "
                       "(select min(p2.id) from pistac p2 where p2.lpu = l.id and p2.ts = 1)"),
        QStringLiteral("select pl.lpu, p.n_month, p.comments from plan2month p "
                       "join planindex pl on pl.id = p.plan_idx "
                       "where pl.ts = 1 and pl.oplat = 1 and p.comments is not null "
                       "order by pl.lpu, p.n_month, p.id"),
    };
}

// Haemodialysis of the institution's day care at the hospital: per patient,
// price and standard the services and their cost; and the patients without
// a standard who were in its round-the-clock care over the same days.
QStringList dialysis(const TwinScope& scope) {
    // The care type is not part of this shared condition, because each statement adds its own
    // tip_stac test. The call to arg applies to the literal alone; the text from acceptedIn is
    // already filled in when it is appended.
    const QString registers =
        QStringLiteral("r.lpu = %1 and r.oplat = 1 and ").arg(scope.lpuId) + acceptedIn(scope);
    // A null, blank or '0' kod_mes becomes '0', so patients without a standard form one group and
    // not three; the second statement uses the same test to find them. The price must be valid on
    // the sheet's start, or on its finish when the start is null, and a null bound of the price
    // leaves that side open. Three services at 5000 give 3 and 15000. In the second statement the
    // stays are matched by plain equality of both dates, so a stay with a null date matches
    // nothing, while a null father equals an empty one.
    return {
        QStringLiteral("select s.family, s.name, s.father, s.dr, lu.cost, "
                       "iif(trim(coalesce(m.kod_mes, '')) in ('', '0'), '0', trim(m.kod_mes)), "
                       "count(*), count(*) * lu.cost "
                       "from reports r join stacion s on s.repn = r.repn "
                       "join mtl m on m.id_ill = s.id_ill "
                       "join mtlusl mu on mu.id_ill = m.id_ill and mu.nom_mtl = m.nom_mtl "
                       "join lst_usl lu on lu.kod = mu.uslug "
                       "and (lu.date_beg is null or lu.date_beg <= coalesce(m.startd, m.finish)) "
                       "and (lu.date_end is null or lu.date_end >= coalesce(m.startd, m.finish)) "
                       "where r.tip_stac = 4 and ") +
            registers +
            QStringLiteral(" and m.oplat = 1 and m.vidmtl = 1 group by 1, 2, 3, 4, 5, 6"),
        QStringLiteral("select distinct s.family, s.name, s.father, s.dr "
                       "from reports r join stacion s on s.repn = r.repn "
                       "where r.tip_stac = 4 and ") +
            registers +
            QStringLiteral(" and exists (select 1 from mtl m where m.id_ill = s.id_ill "
                           "and m.oplat = 1 and m.vidmtl = 1 "
                           "and trim(coalesce(m.kod_mes, '')) in ('', '0')) "
                           "and exists (select 1 from stacion c join reports rc on rc.repn = "
                           "c.repn where rc.lpu = r.lpu and rc.tip_stac = 1 and rc.oplat = 1 "
                           "and rc.see1 = 1 and rc.see2 = 1 and rc.date_beg between ") +
            day(scope.periodStart) + " and " + day(scope.periodEnd) +
            QStringLiteral(" and c.family = s.family and c.name = s.name "
                           "and coalesce(c.father, '') = coalesce(s.father, '') and c.dr = s.dr "
                           "and c.in_stac = s.in_stac and c.out_stac = s.out_stac)"),
    };
}

// Repeated stays: per care kind (round-the-clock, day care), patient and
// diagnosis with more than one case, each stay that began 0 to 30 days
// after the one before it ended, with the earlier one beside it.
QStringList repeats(const TwinScope& scope) {
    // Both the groups and the stays step use this filter, and they must agree: otherwise a group
    // could be formed from sheets that its stays then lack. A null diagnosis is dropped too, since
    // "not like" on null is unknown.
    const QString sheets =
        QStringLiteral("r.oplat = 1 and m.oplat = 1 and m.stac_diag not like 'C%' "
                       "and m.stac_diag not like 'O%' and m.stac_diag not like 'Z3%' and ") +
        acceptedIn(scope);
    // Type 1 stays 1 and every other tip_stac becomes 5, so repeats are looked for across the
    // other care types together but not between them and round-the-clock care.
    const QString kind = QStringLiteral("iif(r.tip_stac = 1, 1, 5)");
    // All four lag calls share this window, so the earlier date, case, institution and cost come
    // from one and the same row. The id_ill at the end settles the order of stays with equal
    // dates; without it the four could disagree.
    const QString before =
        QStringLiteral(" over (partition by x.kind, x.family, x.name, x.father, x.dr, x.diag "
                       "order by x.went, x.came, x.id_ill)");
    // The groups step finds patients with more than one case of a diagnosis, stays folds the
    // sheets of each case into one row, and lag puts the previous stay beside it. After a
    // discharge on 1 March, an admission on 31 March gives 30 and is kept, one on 1 April gives 31
    // and is dropped; overlapping stays are negative, and a first stay has null. The father is
    // compared twice because null and empty form separate groups, and coalesce alone would join a
    // stay to both. Grouping nozolog by code keeps duplicate names from multiplying stays.
    return {QStringLiteral("with groups as (select ") + kind +
            QStringLiteral(" kind, s.family, s.name, s.father, s.dr, m.stac_diag diag "
                           "from reports r join stacion s on s.repn = r.repn "
                           "join mtl m on m.id_ill = s.id_ill where ") +
            sheets +
            QStringLiteral(" group by 1, 2, 3, 4, 5, 6 having count(distinct s.id_ill) > 1), "
                           "stays as (select g.kind, g.family, g.name, g.father, g.dr, g.diag, "
                           "s.id_ill, max(l.name) lpu_name, max(s.polis) polis, "
                           "max(s.seria) seria, max(s.number) num, max(s.nomib) nomib, "
                           "max(p.name) profile, max(e.expert_text) expertise, "
                           "sum(m.ocncost) cost, coalesce(max(s.in_stac), min(m.startd)) came, "
                           "coalesce(max(s.out_stac), max(m.finish)) went "
                           "from reports r join stacion s on s.repn = r.repn "
                           "join lpu l on l.id = r.lpu join mtl m on m.id_ill = s.id_ill "
                           "join groups g on g.family = s.family || '' and g.name = s.name "
                           "and g.dr = s.dr and g.diag = m.stac_diag "
                           "and coalesce(g.father, '') = coalesce(s.father, '') "
                           "and (g.father is null) = (s.father is null) "
                           "left join profil p on p.tip_prof = m.pr_oms "
                           "left join expert_lockup e on e.id = s.expert where ") +
            kind + QStringLiteral(" = g.kind and ") + sheets +
            QStringLiteral(" group by 1, 2, 3, 4, 5, 6, 7) "
                           "select y.kind, y.family, y.name, y.father, y.dr, y.diag, n.naim, "
                           "y.before_id, y.before_lpu, y.before_cost, y.id_ill, y.lpu_name, "
                           "y.polis, y.seria, y.num, y.nomib, y.profile, y.expertise, y.cost, "
                           "y.came, y.went from (select x.*, lag(x.went)") +
            before + QStringLiteral(" before_went, lag(x.id_ill)") + before +
            QStringLiteral(" before_id, lag(x.lpu_name)") + before +
            QStringLiteral(" before_lpu, lag(x.cost)") + before +
            QStringLiteral(" before_cost from stays x) y "
                           "left join (select code, max(naim) naim from nozolog group by 1) n "
                           "on n.code = y.diag "
                           "where y.came - y.before_went between 0 and 30 "
                           "order by y.kind, y.family, y.name, y.father, y.dr, y.diag, y.went")};
}

// Order 230: per institution, month and insurer code the cases of the
// round-the-clock insurance registers.
QStringList order230(const TwinScope& scope) {
    // Distinct cases are counted because the join to mtl gives a row per sheet. Column 2 is an
    // aggregate, hence the grouping by 1, 3 and 4. The insurer code is grouped as stored, without
    // a trim.
    return {QStringLiteral("select r.lpu, max(l.name), extract(month from r.date_beg), s.polis, "
                           "count(distinct s.id_ill) from reports r join lpu l on l.id = r.lpu "
                           "join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
                           "where r.tip_stac = 1 and r.oplat = 1 and m.oplat = 1 and ") +
            acceptedIn(scope) + QStringLiteral(" group by 1, 3, 4")};
}

// Abortions: cases and cost per diagnosis group of the insurance sheets
// without a МЭК sanction.
QStringList abortions(const TwinScope&) {
    QStringList columns;
    // The order of this list is the order of the column pairs, and O06 stands before O05 in it.
    // Each prefix covers its subcodes, so O04 also takes in O04.9.
    for (const char* prefix : {"O02", "O04", "O06", "O05", "O07"}) {
        const QString when = QStringLiteral("m.stac_diag starting with '%1'").arg(prefix);
        // Here the other branch is null, so a diagnosis group without sheets sums to null and not
        // to 0 as in form14. A case with sheets in two of the groups is counted once in each.
        columns << QStringLiteral("count(distinct iif(%1, s.id_ill, null))").arg(when)
                << QStringLiteral("sum(iif(%1, m.ocncost, null))").arg(when);
    }
    // The filter on 'O0' is wider than the five prefixes: a sheet under O03 is read but adds to no
    // column. The month tests hold for any date, so they drop only registers whose date is null.
    // There is no year condition, and the scope is not used.
    return {QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from reports r join mtl m on m.repn = r.repn and m.oplat = r.oplat "
                           "join stacion s on s.id_ill = m.id_ill "
                           "where r.see1 = 1 and r.see2 = 1 and r.oplat = 1 "
                           "and s.sum_mek is null and m.stac_diag starting with 'O0' "
                           "and extract(month from r.date_beg) >= 1 "
                           "and extract(month from r.date_end) <= 12")};
}

// Morbidity: the sheets of each institution's accepted registers, and per
// diagnosis group of the book (its codes and ranges split out of the list)
// the sheets of the group.
QStringList morbidity(const TwinScope& scope) {
    // The upper bound is the first day of December, not the last: a register that begins on 1
    // December is in, one that begins on 2 December is not.
    const QString registers = QStringLiteral("r.see1 = 1 and r.see2 = 1 and r.date_beg between "
                                             "%1 and %2")
                                  .arg(day(scope.workYear, 1, 1), day(scope.workYear, 12, 1));
    // The split works because a comma is added at the end: each step cuts off the text before the
    // first comma, until nothing is left. 'A00-A09,B15' gives the items A00-A09 and B15. A range
    // becomes low A00 and high A099; the added 9 lets A09.8 in, as the dot sorts before the digit.
    // A single code matches by its start, so B15 takes B15.0. The distinct counts a diagnosis once
    // when two items of a group cover it. In the first statement count(m.id) gives 0 for an
    // institution without sheets.
    return {
        QStringLiteral("select l.id, l.name, l.fname, count(m.id) from reports r "
                       "join lpu l on l.id = r.lpu left join mtl m on m.repn = r.repn where ") +
            registers + QStringLiteral(" group by 1, 2, 3"),
        QStringLiteral(
            "with recursive items (gid, rest, item) as ("
            "select d.id, cast(upper(coalesce(d.mkb, '')) || ',' as varchar(2000)), "
            "cast('' as varchar(2000)) from diagnoz d "
            "union all select i.gid, "
            "cast(substring(i.rest from position(',' in i.rest) + 1) as varchar(2000)), "
            "cast(trim(substring(i.rest from 1 for position(',' in i.rest) - 1)) "
            "as varchar(2000)) from items i where i.rest <> ''), "
            "codes as (select i.gid, "
            "iif(position('-' in i.item) > 0, "
            "trim(substring(i.item from 1 for position('-' in i.item) - 1)), i.item) low, "
            "iif(position('-' in i.item) > 0, "
            "trim(substring(i.item from position('-' in i.item) + 1)) || '9', null) high "
            "from items i where i.item <> ''), "
            "sheets as (select r.lpu, m.stac_diag, count(*) cnt from reports r "
            "join mtl m on m.repn = r.repn where ") +
            registers +
            QStringLiteral(" group by 1, 2) "
                           "select y.gid, y.lpu, sum(y.cnt) from (select distinct c.gid, x.lpu, "
                           "x.stac_diag, x.cnt from sheets x join codes c on "
                           "(c.high is null and x.stac_diag starting with c.low) or "
                           "(c.high is not null and x.stac_diag between c.low and c.high)) y "
                           "group by 1, 2"),
    };
}

// The data-entry workbook's March: per institution and origin the bed-days
// and money of each of its five sheets' care types.
QStringList inputData(const TwinScope& scope) {
    // Each part has its own coalesce because one null would make the whole difference null and the
    // sheet would drop out of the sum.
    const QString money = QStringLiteral(
        "coalesce(m.ocncost, 0) - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) "
        "- coalesce(m.mod_train_cost, 0)");
    QStringList columns;
    // The five pairs overlap and do not add up to a total: a sheet of type 2 counts under "<> 1"
    // and again under "= 2". The list's order is the order of the columns.
    for (const char* kind : {"= 1", "<> 1", "= 2", "= 4", "= 3"}) {
        columns << QStringLiteral("sum(iif(r.tip_stac %1, coalesce(m.kdoms, 0), 0))").arg(kind)
                << QStringLiteral("sum(iif(r.tip_stac %1, %2, 0))").arg(kind, money);
    }
    // The register must begin exactly on 1 March; one that begins later in the month does not
    // count. A null inogor falls into group 1 with the out-of-region registers.
    return {QStringLiteral("select r.lpu, iif(trim(r.inogor) = '0', 0, 1), ") +
            columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from reports r join mtl m on m.repn = r.repn "
                           "where r.see1 = 1 and r.see2 = 1 and r.oplat = 1 and m.oplat = 1 "
                           "and r.date_beg = ") +
            day(scope.workYear, 3, 1) + QStringLiteral(" group by 1, 2")};
}

// ОКС and ОНМК cases that ended in cure or death, per institution: cases,
// cured, strokes by kind, and the ЭКМП cases whose sanctions the acts
// database holds (that database is not the year's, so the twin stops at
// the cases to look up).
QStringList coronaryAndStroke(const TwinScope& scope) {
    // The codes are compared whole, so the bare category and each subcode have to be listed. Of
    // I20 only I20.0 is here, and I20.8 would not be counted.
    const QString coronary = QStringLiteral(
        "'I20.0','I21','I21.0','I21.1','I21.2','I21.3','I21.4','I21.9','I22','I22.0','I22.1',"
        "'I22.8','I22.9','I23','I23.0','I23.1','I23.2','I23.3','I23.4','I23.5','I23.6','I23.8',"
        "'I24','I24.0','I24.1','I24.8','I24.9'");
    // Every code here begins with I60 to I63, G45 or G46, the categories the first statement
    // counts by kind. A code of another category added here would be in the total but in none of
    // the three kinds.
    const QString stroke = QStringLiteral(
        "'I63','I63.0','I63.1','I63.2','I63.3','I63.4','I63.5','I63.6','I63.8','I63.9',"
        "'I60','I60.0','I60.1','I60.2','I60.3','I60.4','I60.5','I60.6','I60.7','I60.8','I60.9',"
        "'I61','I61.0','I61.1','I61.2','I61.3','I61.4','I61.5','I61.6','I61.8','I61.9',"
        "'I62','I62.0','I62.1','I62.9','G45','G45.0','G45.1','G45.2','G45.3','G45.4','G45.8',"
        "'G45.9','G46','G46.0','G46.1','G46.2','G46.3','G46.4','G46.5','G46.6','G46.7','G46.8'");
    // Outcome 1 is counted as cured and 9 is the death outcome that deaths also tests, so the
    // deaths are the case count less the cured. Only date_beg is tested: a register that runs over
    // into the next year still counts.
    const QString chosen =
        QStringLiteral("where r.see1 = 1 and r.see2 = 1 and r.date_beg between %1 and %2 "
                       "and s.sishod_lece in (1, 9) and s.stac_diags in (%3, %4)")
            .arg(day(scope.workYear, 1, 1), day(scope.workYear, 12, 31), coronary, stroke);
    // Testing one list is enough, since the chosen condition lets in only codes from the two:
    // whatever is not coronary is a stroke and gets 2.
    const QString kind = QStringLiteral("iif(s.stac_diags in (%1), 1, 2)").arg(coronary);
    const QString category = QStringLiteral("left(s.stac_diags, 3)");
    // No sheets are joined, so count(*) counts cases without a distinct. For kind 1 the three
    // stroke sums are 0, and for kind 2 they add up to the case count. The second statement gives
    // the cases themselves, not totals, because each id_ill has to be looked up elsewhere.
    return {
        QStringLiteral("select ") + kind +
            QStringLiteral(", r.lpu, max(l.name), count(*), sum(iif(s.sishod_lece = 1, 1, 0)), "
                           "sum(iif(%1 = 'I63', 1, 0)), "
                           "sum(iif(%1 in ('I60', 'I61', 'I62'), 1, 0)), "
                           "sum(iif(%1 in ('G45', 'G46'), 1, 0)) "
                           "from stacion s join reports r on r.repn = s.repn "
                           "join lpu l on l.id = r.lpu ")
                .arg(category) +
            chosen + QStringLiteral(" group by 1, 2"),
        QStringLiteral("select ") + kind +
            QStringLiteral(", r.lpu, s.id_ill, r.tip_stac, r.oplat "
                           "from stacion s join reports r on r.repn = s.repn ") +
            chosen + QStringLiteral(" and s.sum_ekmp is not null"),
    };
}

// Cases that ended in death: the closing sheet of the case (the last of its
// source, ending on the discharge day) and the cost of all its sheets.
QStringList deaths(const TwinScope& scope) {
    // Of sheets 1, 2 and 3 of the register's source only sheet 3 can give the row, and it must
    // also have vidmtl 0 and end on the discharge day; if it does not, the case gives no row, as
    // sheets 1 and 2 are ruled out by the higher number. The cost subquery has no such limits and
    // adds the sheets of every source. Either of the two outcome fields is enough to mark a death.
    // The left joins keep a case whose profile, expert text or code is not found.
    return {QStringLiteral(
                "select l.id, s.family, s.name, s.father, s.dr, s.id_ill, s.nomib, s.seria, "
                "s.number, s.out_stac, s.in_stac, s.vozrast, r.date_end, m.oplat, s.punct, "
                "s.strit, s.house, s.courp, s.flat, l.name, st.name, p.name, s.stac_diags, "
                "s.polis, e.expert_text, lm.mcod, "
                "(select sum(a.ocncost) from mtl a where a.id_ill = s.id_ill) "
                "from reports r join stacion s on s.repn = r.repn join lpu l on l.id = r.lpu "
                "join mtl m on m.id_ill = s.id_ill and m.oplat = r.oplat and m.vidmtl = 0 "
                "and m.finish = s.out_stac and not exists (select 1 from mtl n "
                "where n.id_ill = s.id_ill and n.oplat = m.oplat and n.nom_mtl > m.nom_mtl) "
                "left join stacionar st on st.id = r.tip_stac "
                "left join lpu_mcod lm on lm.lpu_id = l.id "
                "left join expert_lockup e on e.id = s.expert "
                "left join profil p on p.tip_prof = m.pr_oms "
                "where (s.sres_lechen = 6 or s.sishod_lece = 9) and r.oplat = 1 and ") +
            acceptedWithinYear(scope) +
            QStringLiteral(" order by l.id, s.family, s.name, s.father, s.dr")};
}

// Round-the-clock care of each district's residents (the district's
// spelling in the case's address), in the district's own hospital and
// elsewhere: sheets and bed-days per profile, the bed-days of the cases
// once for the total, and the hospital's population.
QStringList districts(const TwinScope& scope) {
    // The first two statements share this condition, so their sheets and totals rest on the same
    // registers. Here a null inogor is left out, as the test is a plain equality.
    const QString registers =
        QStringLiteral("r.inogor = '0' and r.oplat = 1 and r.tip_stac = 1 and ") +
        acceptedWithinYear(scope);
    const QString counted = QStringLiteral("m.oplat = 1 and m.pr_oms not in (11, 20, 22, 23)");
    // This needs a derived table y with a raion already trimmed and in upper case, as the
    // district's name is brought to that form for the match; an address that matches no district
    // drops out. Taking min(h.id) leaves one hospital per district, so the rows of y are not
    // multiplied. The text ends inside a where clause, and only further conditions or a grouping
    // can follow it.
    const QString byDistrict =
        QStringLiteral("join rayon d on upper(trim(d.name)) = y.raion "
                       "left join (select h.rayon, min(h.id) id from lpu h where h.lpu_grps = 1 "
                       "group by 1) h on h.rayon = d.id where d.name not starting with 'г.' ");
    // In a district without an institution of group 1 the district's own id stands in as the
    // institution id. The third statement finds the population by the same fallback.
    const QString own = QStringLiteral("iif(y.lpu = coalesce(h.id, d.id), 1, 0)");
    // The innermost select has a row per case and profile, where max takes the case's bed-days
    // once however many sheets were joined: 10 bed-days and three sheets of one profile give 3 and
    // 10, not 30. A case with sheets in two profiles still shows its 10 under both, so the
    // profiles cannot be added up for a total. The second statement therefore sums the cases again
    // without joining sheets, and uses exists to keep only those with a sheet that counts.
    return {
        QStringLiteral("select d.id, ") + own +
            QStringLiteral(", y.profile, sum(y.sheets), sum(y.bed_days) "
                           "from (select x.raion, x.lpu, x.profile, sum(x.sheets) sheets, "
                           "sum(x.bed_days) bed_days "
                           "from (select upper(trim(s.raion)) raion, r.lpu, m.pr_oms profile, "
                           "s.id_ill, count(*) sheets, max(coalesce(s.kdmtl, 0)) bed_days "
                           "from reports r join stacion s on s.repn = r.repn "
                           "join mtl m on m.id_ill = s.id_ill "
                           "join profil p on p.tip_prof = m.pr_oms where ") +
            registers + " and " + counted +
            QStringLiteral(" group by 1, 2, 3, 4) x group by 1, 2, 3) y ") + byDistrict +
            QStringLiteral("group by 1, 2, 3"),
        QStringLiteral("select d.id, ") + own +
            QStringLiteral(", sum(y.bed_days) from (select upper(trim(s.raion)) raion, r.lpu, "
                           "sum(coalesce(s.kdmtl, 0)) bed_days "
                           "from reports r join stacion s on s.repn = r.repn where ") +
            registers +
            QStringLiteral(" and exists (select 1 from mtl m join profil p on p.tip_prof = "
                           "m.pr_oms where m.id_ill = s.id_ill and ") +
            counted + QStringLiteral(") group by 1, 2) y ") + byDistrict +
            QStringLiteral("group by 1, 2"),
        QStringLiteral("select d.id, d.name, sum(coalesce(l.pplwork, 0) + "
                       "coalesce(l.pplall, 0) + coalesce(l.pplnwork, 0)) from rayon d "
                       "left join (select h.rayon, min(h.id) id from lpu h where h.lpu_grps = 1 "
                       "group by 1) h on h.rayon = d.id "
                       "left join lpu l on l.id = coalesce(h.id, d.id) "
                       "where d.name not starting with 'г.' group by 1, 2"),
    };
}

// The institution's local cases of the year, one line per sheet.
QStringList addresses(const TwinScope& scope) {
    // The left join to mtl keeps a case without sheets as one line with null sheet columns. The
    // institution's id is filled into the first literal before the year's condition is appended.
    return {QStringLiteral("select s.seria, s.number, s.family, s.name, s.father, s.dr, "
                           "s.vozrast, r.date_end, m.oplat, s.raion, s.punct, s.strit, s.house, "
                           "s.courp, s.flat, l.fname, st.name, s.stac_diags, s.kdmtl, p.name "
                           "from reports r join stacion s on s.repn = r.repn "
                           "join lpu l on l.id = r.lpu left join mtl m on m.id_ill = s.id_ill "
                           "left join profil p on p.tip_prof = m.pr_oms "
                           "left join stacionar st on st.id = r.tip_stac "
                           "where r.lpu = %1 and r.inogor = '0' and ")
                .arg(scope.lpuId) +
            acceptedWithinYear(scope) +
            QStringLiteral(" order by s.family, s.name, s.father, s.dr")};
}

// Cases per institution by how many of their insurance and budget sheets
// the insurance registers hold: one, two, three, four or more.
QStringList sheetCounts(const TwinScope& scope) {
    // The inner select counts the sheets of each case within an institution, and minvalue folds
    // the larger counts: cases with 4 and with 6 sheets both land in row 4. A case with sheets at
    // two institutions is counted at each, by the number it has there.
    return {QStringLiteral("select x.lpu, max(l.name), minvalue(x.sheets, 4), count(*) "
                           "from (select r.lpu, m.id_ill, count(*) sheets "
                           "from reports r join mtl m on m.repn = r.repn "
                           "where r.oplat = 1 and m.oplat in (1, 2) "
                           "and r.tip_stac in (1, 2, 3, 4) and r.see1 = 1 and r.see2 = 1 "
                           "and r.date_beg between %1 and %2 group by 1, 2) x "
                           "left join lpu l on l.id = x.lpu group by 1, 3")
                .arg(day(scope.workYear, 1, 1), day(scope.workYear, 12, 31))};
}

// Insurance sheets of local registers per institution and insurer, with the
// region's insurers and the institutions the sheets are laid out by.
QStringList perInsurer(const TwinScope& scope) {
    // The three lists are left unjoined, so a sheet whose insurer code is not among the region's
    // still shows in the counts. Codes are trimmed on both sides to be comparable, and grouping
    // the insurers by code gives one row for a code entered more than once. Only the sheet's oplat
    // is tested here, not the register's.
    return {
        QStringLiteral("select trim(comp_code), min(comp_name), min(id) from company "
                       "where terr_code = 1137 group by 1"),
        QStringLiteral("select id, name from lpu"),
        QStringLiteral("select r.lpu, trim(s.polis), count(*) from reports r "
                       "join stacion s on s.repn = r.repn join mtl m on m.id_ill = s.id_ill "
                       "where m.oplat = 1 and r.inogor = '0' and ") +
            acceptedWithinYear(scope) + QStringLiteral(" group by 1, 2"),
    };
}

// The accepted registers of January, local ones first.
QStringList registerSummary(const TwinScope& scope) {
    // Nothing is grouped: there is one row per register that begins exactly on 1 January. A null
    // inogor sorts with the out-of-region ones, and the left joins keep a register whose
    // institution or care type has no name row.
    return {QStringLiteral("select iif(r.inogor = '0', 0, 1), r.lpu, l.name, r.tip_stac, "
                           "st.name, r.sum_sf, r.sum_dbf, r.date_pr from reports r "
                           "left join lpu l on l.id = r.lpu "
                           "left join stacionar st on st.id = r.tip_stac "
                           "where r.see1 = 1 and r.see2 = 1 and r.date_beg = ") +
            day(scope.workYear, 1, 1) + QStringLiteral(" order by 1, 2, 4")};
}

} // namespace

// The functions themselves are stored, so no statement text is built until one is called with a
// scope. They must therefore share one signature, which is why munOrder and abortions take a scope
// they do not use. A new twin needs both its function above and a key here.
void addFormTwins(WorkbookTwins& twins) {
    twins.emplace(QStringLiteral("25"), form14);
    twins.emplace(QStringLiteral("26"), munOrder);
    twins.emplace(QStringLiteral("27"), dialysis);
    twins.emplace(QStringLiteral("28"), repeats);
    twins.emplace(QStringLiteral("29"), order230);
    twins.emplace(QStringLiteral("128"), abortions);
    twins.emplace(QStringLiteral("t30"), morbidity);
    twins.emplace(QStringLiteral("inp"), inputData);
    twins.emplace(QStringLiteral("oks"), coronaryAndStroke);
    twins.emplace(QStringLiteral("deaths"), deaths);
    twins.emplace(QStringLiteral("district"), districts);
    twins.emplace(QStringLiteral("address"), addresses);
    twins.emplace(QStringLiteral("sheets"), sheetCounts);
    twins.emplace(QStringLiteral("insurers"), perInsurer);
    twins.emplace(QStringLiteral("summary"), registerSummary);
}

} // namespace bench
