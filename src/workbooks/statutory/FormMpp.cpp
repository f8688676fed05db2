/*
 * Builds two workbooks of hospital care by bed profile: a form of facts for a chosen period, and a
 * yearly form that sets the plan beside the facts. Both open a template, turn the ticked payment
 * sources into an FmppPayment, settle the list of institutions and return null when that list is
 * empty. They share FmppFact: each form puts its own filter into the %dopfond macro, runs the
 * query once and splits the rows by kind between two sheets. The yearly form also runs FmppPlan
 * per sheet, and yearRows merges plan and facts by profile. Rows start at a fixed line of the
 * template and totalsBelow writes the totals straight under them, so the row offsets of both must
 * agree.
 */
#include "workbooks/statutory/FormMpp.h"
#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"

#include "workbooks/funding/DopCostMes.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>

#include <cmath>

#include <optional>

namespace workbooks {

// The facts by kind of care (1 round-the-clock, 5 day care) and bed
// profile: both kinds in one read of the year, the sheets of each form
// being the rows of its kind. A case is counted once, on its first sheet of
// the payment source, when that sheet's staged services begin at stage 1
// (or it has none); a sheet is read once whatever its operations.
const char* const FmppFact =
    "select iif(x.tip_stac = 1, 1, 5) as kind, pr.tip_prof as prof, pr.name as prname, "
    "count(distinct iif(x.first_sheet = 1 and x.stage = 1, x.id_ill, null)) as sid, "
    "sum(coalesce(x.kdoms, 0)) as akd, "
    "cast(sum(x.ocncost) as numeric(15,2)) as aocn, "
    "cast(sum(x.ocncost - coalesce(x.onech_cost, 0)) as numeric(15,2)) as awo, "
    "count(distinct iif(x.first_sheet = 1 and x.stage = 1 and x.child = 1, x.mtl_id, null)) "
    "as dsid, "
    "sum(iif(x.child = 1, coalesce(x.kdoms, 0), 0)) as dkd, "
    "cast(sum(iif(x.child = 1, x.ocncost, 0)) as numeric(15,2)) as docn, "
    "cast(sum(iif(x.child = 1, x.ocncost - coalesce(x.onech_cost, 0), 0)) as numeric(15,2)) "
    "as dwo "
    "from (select r.tip_stac, m.id as mtl_id, s.id_ill, m.pr_oms, m.kdoms, m.ocncost, "
    "m.onech_cost, " SQL_CHILD_FLAG(
        "s.") " as child, "
              "iif(m.nom_mtl = (select min(m2.nom_mtl) from mtl m2 "
              "where m2.id_ill = m.id_ill and m2.oplat = m.oplat), 1, 0) as first_sheet, "
              "coalesce((select min(sk.stage) from operat o "
              "join stage_ksg sk on sk.uslug = o.uslug and sk.datebeg <= o.date_oper "
              "and (sk.dateend >= o.date_oper or sk.dateend is null) "
              "join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = o.uslug "
              "and g.dbeg <= s.out_stac and (g.dend >= s.out_stac or g.dend is null) "
              "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl), 1) as stage "
              "from stacion s join mtl m on m.id_ill = s.id_ill "
              "join reports r on r.repn = m.repn "
              "where " SQL_ACCEPTED_REGISTER(
                  "r.") " and r.oplat in (:oplat1, :oplat2, :oplat3) "
                        "and %dopfond and m.oplat = r.oplat "
                        "and r.date_beg >= :tDB and r.date_end <= :tDE "
                        "and %tip and s.sum_mek is null and r.lpu in %lpu_list) x "
                        "left join profil pr on pr.tip_prof = x.pr_oms "
                        "group by 1, pr.tip_prof, pr.name "
                        "order by 1, pr.tip_prof";

// The plan of one year by profile. Each nsz condition binds one payment source and lets the others
// through: df_oms filters rows with oplat 1, df_vmp rows with oplat 6, and the value 2 switches a
// filter off. yearRows reads the three columns by position, so their order here matters. %tip_stac
// is replaced by a whole comparison such as "=1", not by a bare value.
const char* const FmppPlan =
    "select pi.profile, sum(coalesce(pi.pg_ry, 0) + coalesce(pi.pg_gy, 0) + coalesce(pi.pg_ky, 0)) "
    "as hosp_plan, "
    "cast(sum(coalesce(pi.sum_ry, 0) + coalesce(pi.sum_gy, 0) + coalesce(pi.sum_ky, 0)) "
    "as numeric(15,2)) as plan_cost "
    "from planindex pi "
    "where pi.oplat in (:oplat1, :oplat2, :oplat3) "
    "and (coalesce(pi.nsz, 0) = :df_oms or :df_oms = 2 or pi.oplat <> 1) "
    "and (coalesce(pi.nsz, 0) = :df_vmp or :df_vmp = 2 or pi.oplat <> 6) "
    "and pi.years = :year and pi.ts %tip_stac and pi.lpu in %lpu_list "
    "group by pi.profile";

namespace {

// A sum of many kopeck amounts carries binary noise that depends on the
// order the engine adds them in; the form shows it in whole kopecks.
double kopecks(double amount) {
    // std::round takes halves away from zero. A sum that arrives as 1234.5600000001 becomes 123456
    // after scaling and rounding, and 1234.56 on the way back.
    return std::round(amount * 100) / 100;
}

// Turns a pair of tick boxes into the filter value the queries compare with: 0 for plain rows, 1
// for reserve rows, 2 for no filter. With neither box ticked the result is 0 as well, so a caller
// that wants no filter in that case must set 2 itself, as FmppPaymentOf does for dopFond.
int reserveFilter(bool plain, bool reserve) {
    if (plain && reserve) {
        return 2;
    }
    return reserve ? 1 : 0;
}

// The institutions of the run as list text; nothing, after a message,
// when there are none.
std::optional<QString> lpuList(GeneratorRun& run, std::vector<int>& ids) {
    // The identifiers go back through the out-parameter because the callers need them twice: as
    // query text here, and in onlyInstitution for the heading.
    ids = MarkedOrAcceptedLpus(run);
    if (ids.empty()) {
        run.talk.tell(
            QStringLiteral("Не найдено ни одного ЛПУ с принятыми отчетами. Отчет не сформирован."),
            QStringLiteral("Внимание"), NoticeKind::Warning);
        // The user has already been told at this point, so the callers just return a null workbook
        // without a second message.
        return std::nullopt;
    }
    return LpuListText(ids);
}

// "По: <name>   " for one institution, else nothing.
QString onlyInstitution(GeneratorRun& run, const std::vector<int>& ids) {
    // With several institutions the heading names none of them. The callers have already turned an
    // empty list away, so in practice this separates one from many.
    if (ids.size() != 1) {
        return {};
    }
    platform::fb::Query q(run.db, QStringLiteral("select l.name from lpu l where l.id = :id"));
    q.setParam(QStringLiteral("id"), ids.front());
    const platform::fb::ResultTable t = q.open();
    // The institutions are the codes of the registers, which the book may lack.
    return QStringLiteral("По: ") +
           (t.rowCount() > 0 ? t.text(0, 0).trimmed() : core::MissingLpuCaption(ids.front())) +
           QStringLiteral("   ");
}

// Writes one line per caption under n profile rows that begin at firstRow. Column 1 takes the
// caption and column 2 goes on with the line numbers; the first line sums the profiles and the
// last one takes secondFormula. With firstRow 8, n 20 and three captions, the lines are rows 28 to
// 30, numbered 21 to 23. At least two captions are needed, since with one the last line would be
// the sum line and secondFormula would overwrite the sum.
void totalsBelow(platform::sheet::Worksheet& sheet, int firstRow, int n, int lastColumn,
                 const QStringList& captions, const QString& secondFormula) {
    const int row = firstRow + n; // the first row after the profiles
    for (int k = 0; k < captions.size(); ++k) {
        sheet.cell(row + k, 1).setText(captions[k]);
        sheet.cell(row + k, 2).setNumber(n + 1 + k);
    }
    // The range covers column 1 only, so the captions are bold italic while the figures keep the
    // font of the template.
    sheet.range(row, 1, row + static_cast<int>(captions.size()) - 1, 1).setFont([] {
        platform::sheet::FontPatch f;
        f.bold = true;
        f.italic = true;
        return f;
    }());
    for (int column = 3; column <= lastColumn; ++column) {
        // The formula is relative, so one text serves each column: with n = 20 it adds the twenty
        // cells above. With no profiles it would refer to its own cell through R[-0], a circular
        // reference, so a plain 0 is written instead.
        if (n > 0) {
            sheet.cell(row, column).setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
        } else {
            sheet.cell(row, column).setNumber(0);
        }
        // Of three captions the middle one has no source in the queries and is filled with zeros.
        // With two captions there is no middle line, and row + 1 is already the line that takes
        // secondFormula.
        if (captions.size() == 3) {
            sheet.cell(row + 1, column).setNumber(0);
        }
        // secondFormula is relative to this last line, so it has to match the number of captions:
        // R[-2]C reaches the sum from the third line, R[-1]C from the second.
        sheet.cell(row + static_cast<int>(captions.size()) - 1, column)
            .setFormulaR1C1(secondFormula);
    }
}

} // namespace

// Maps the tick boxes to the codes 1, 6 and 7 that the queries compare oplat with; a source that
// was not chosen leaves 0 in its place in the IN list. The result serves both forms, but each
// binds just its own filters: dopFond for the period form, dfOms and dfVmp for the yearly one.
FmppPayment FmppPaymentOf(const AnalysisOptions& o, bool yearly) {
    // cbOplat: cbOplat1 (ОМС), cbOplat2 (ВМП), cbOplat3 (Реабилитация),
    // cboplat4 (НСЗ ОМС), cboplat5 (НСЗ ВМП)
    FmppPayment p;
    p.oplat1 = o.cbOplat[0] || o.cbOplat[3] ? 1 : 0;
    // The fifth box selects code 6 in the yearly form alone. If it is the sole box ticked, yearly
    // gives oplat2 = 6 with dfVmp = 1, while the period form gets 0 for all three sources.
    p.oplat2 = o.cbOplat[1] || (yearly && o.cbOplat[4]) ? 6 : 0;
    p.oplat3 = o.cbOplat[2] ? 7 : 0;
    p.dopFond = reserveFilter(o.cbOplat[0], o.cbOplat[3]);
    // The period form applies dopFond to every source. If only the second box is ticked,
    // reserveFilter has returned 0, which would drop the cases of code 6 whose dopfond is not 0.
    // Raising it to 2 lifts the filter when no source with code 1 is chosen.
    if (p.oplat1 == 0 && (p.oplat2 != 0 || p.oplat3 != 0)) {
        p.dopFond = 2;
    }
    p.dfOms = reserveFilter(o.cbOplat[0], o.cbOplat[3]);
    p.dfVmp = reserveFilter(o.cbOplat[1], o.cbOplat[4]);
    return p;
}

// A list of varying length cannot be bound as one parameter, so it is put into the statement as
// text through the %lpu_list macro. An empty vector would give "()", which is not valid SQL after
// IN; lpuList stops the run before that can happen.
QString LpuListText(const std::vector<int>& ids) {
    QStringList parts;
    for (int id : ids) {
        parts << QString::number(id);
    }
    return u'(' + parts.join(u',') + u')';
}

// Fills sheets 1 and 2 of the template from one reading of FmppFact. The result is null when no
// institution qualifies, and the opened template is then dropped with the local pointer.
std::unique_ptr<platform::sheet::Workbook> MakeFmpp(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\T62.xlt"));
    const FmppPayment pay = FmppPaymentOf(run.options, false);
    std::vector<int> ids;
    const std::optional<QString> list = lpuList(run, ids);
    if (!list) {
        return nullptr;
    }
    const QString head = onlyInstitution(run, ids);
    // The heading is appended to the text the template already holds in A2, so this must run once
    // per sheet on a freshly opened book.
    for (int k = 1; k <= 2; ++k) {
        platform::sheet::Range a2 = book->sheet(k).range(QStringLiteral("A2"));
        a2.setText(a2.text() + head + QStringLiteral("за период: ") + run.options.fromText +
                   QStringLiteral(" - ") + run.options.toText + u' ' +
                   QString::number(run.workYear) + QStringLiteral("г."));
    }

    platform::fb::Query query(run.db, QString::fromLatin1(FmppFact));
    // The macro text brings its own :dopfond parameter, which is bound below with the others. The
    // macro and the parameter share a name but are filled separately.
    query.setMacro(QStringLiteral("dopfond"),
                   QStringLiteral("(coalesce(s.dopfond, 0) = :dopfond or :dopfond = 2)"));
    // Round-the-clock care on the first sheet, every other kind on the second.
    query.setMacro(QStringLiteral("tip"), QStringLiteral("r.tip_stac is not null"));
    query.setMacro(QStringLiteral("lpu_list"), *list);
    // A register counts only when it lies wholly inside the period: the query wants date_beg not
    // before tDB and date_end not after tDE.
    query.setParam(QStringLiteral("tDB"), run.context.periodStart);
    query.setParam(QStringLiteral("tDE"), run.context.periodEnd);
    query.setParam(QStringLiteral("oplat1"), pay.oplat1);
    query.setParam(QStringLiteral("oplat2"), pay.oplat2);
    query.setParam(QStringLiteral("oplat3"), pay.oplat3);
    query.setParam(QStringLiteral("dopfond"), pay.dopFond);
    const platform::fb::ResultTable rows = query.open();
    // Declared outside the loop on purpose: after it, n holds the row count of the second sheet,
    // which places the note at the end.
    int n = 0;
    for (int k = 1; k <= 2; ++k) {
        run.step(k - 1, 2);
        run.yield();
        platform::sheet::Worksheet& sheet = book->sheet(k);
        std::vector<int> ofKind;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The query folds every tip_stac other than 1 into kind 5, so these two values cover
            // all rows. The rows keep the query's order, by profile code within a kind.
            if (rows.integer(r, 0) == (k == 1 ? 1 : 5)) {
                ofKind.push_back(r);
            }
        }
        n = static_cast<int>(ofKind.size());
        for (int i = 0; i < n; ++i) {
            const int r = ofKind[static_cast<size_t>(i)];
            // Rows 1 to 7 belong to the template's heading. The 8 is repeated in the call of
            // totalsBelow and in the ranges after it, so all of them have to change together.
            const int row = i + 8;
            // The form shows money in thousands: 1234567.89 is stored as 1234.56789 and displayed
            // as 1234.568 by the number format below. Only the display is rounded, so the totals
            // add the finer values. Firebird folds unquoted aliases to upper case, hence AOCN for
            // the alias aocn.
            auto money = [&rows, r](const char* column) {
                return kopecks(rows.number(r, QString::fromLatin1(column))) / 1000;
            };
            // Because of the left join, sheets whose pr_oms has no match in profil still form a
            // row here and count in the totals. The yearly form leaves such rows out.
            sheet.cell(row, 1).setText(rows.text(r, QStringLiteral("PRNAME")).trimmed());
            sheet.cell(row, 2).setNumber(i + 1);
            sheet.cell(row, 3).setNumber(rows.number(r, QStringLiteral("AKD")));
            sheet.cell(row, 4).setNumber(rows.number(r, QStringLiteral("SID")));
            sheet.cell(row, 5).setNumber(money("AOCN"));
            sheet.cell(row, 6).setNumber(money("AWO"));
            sheet.cell(row, 7).setNumber(rows.number(r, QStringLiteral("DKD")));
            sheet.cell(row, 8).setNumber(rows.number(r, QStringLiteral("DSID")));
            sheet.cell(row, 9).setNumber(money("DOCN"));
            sheet.cell(row, 10).setNumber(money("DWO"));
        }
        // The third line repeats the first through R[-2]C, since the middle line between them is
        // zero.
        totalsBelow(sheet, 8, n, 10,
                    {QStringLiteral("Всего по базовой программе ОМС"),
                     QStringLiteral("Всего по профилям не входящим в базовую программу ОМС"),
                     QStringLiteral("Всего по ТПОМС")},
                    QStringLiteral("=R[-2]C"));
        // n + 10 is the last of the three total lines. With 20 profiles the rows are 8 to 27 and
        // the totals 28 to 30, so the format and the frame take in both.
        sheet.range(8, 5, n + 10, 6).setNumberFormat(QStringLiteral("0.000"));
        sheet.range(8, 9, n + 10, 10).setNumberFormat(QStringLiteral("0.000"));
        sheet.range(8, 1, n + 10, 10).frame();
    }
    platform::sheet::Worksheet& last = book->sheet(2);
    // The totals end at n + 10, so the note at n + 14 leaves three empty rows after them. It goes
    // on the second sheet only.
    last.cell(n + 14, 1).setText(
        QStringLiteral("примечание: если на один стат.талон приходится два профиля, то считается "
                       "как два случая, если несколько МТЛ, но по одному профилю, то подразумеваем "
                       "как один длинный случай.\nТ.о. кол-во случаев(в общем) <> кол-во МТЛ <> "
                       "кол-во стат.талонов (случай = пациенто-профиль)"));
    last.cell(n + 14, 1).setItalic(true);
    run.step(0, 0);
    book->activate(book->sheet(1));
    return book;
}

namespace {

// The figures of one profile, planned and actual, with money still in full units; the division by
// 1000 happens when the cells are written. All figures start at zero, so a profile with a plan and
// no facts, or the reverse, still makes a full row.
struct YearRow {
    QString name;
    double hospPlan = 0;
    double planCost = 0;
    double illCount = 0;
    double kd = 0;
    double cost = 0;
    double illCountChild = 0;
    double kdChild = 0;
    double costChild = 0;
    // Adds all the figures but leaves the name alone, so a row that takes in another keeps its own
    // caption. A new figure in the struct must be added here too, or it is lost when radiology is
    // merged.
    void add(const YearRow& other) {
        hospPlan += other.hospPlan;
        planCost += other.planCost;
        illCount += other.illCount;
        kd += other.kd;
        cost += other.cost;
        illCountChild += other.illCountChild;
        kdChild += other.kdChild;
        costChild += other.costChild;
    }
};

// The facts of the working year, both kinds of care.
platform::fb::ResultTable yearFacts(GeneratorRun& run, const QString& list, const FmppPayment& pay,
                                    int year) {
    platform::fb::Query fact(run.db, QString::fromLatin1(FmppFact));
    // Unlike the period form, each source has its own filter here. A clause constrains its own
    // code and passes the rest, so code 7 is never filtered. With df_oms = 1 and df_vmp = 2,
    // sheets of code 1 need dopfond 1 while those of code 6 pass with any value.
    fact.setMacro(
        QStringLiteral("dopfond"),
        QStringLiteral("(coalesce(s.dopfond, 0) = :df_oms or :df_oms = 2 or r.oplat <> 1) "
                       "and (coalesce(s.dopfond, 0) = :df_vmp or :df_vmp = 2 "
                       "or r.oplat <> 6)"));
    fact.setMacro(QStringLiteral("tip"), QStringLiteral("r.tip_stac is not null"));
    fact.setMacro(QStringLiteral("lpu_list"), list);
    fact.setParam(QStringLiteral("oplat1"), pay.oplat1);
    fact.setParam(QStringLiteral("oplat2"), pay.oplat2);
    fact.setParam(QStringLiteral("oplat3"), pay.oplat3);
    fact.setParam(QStringLiteral("df_oms"), pay.dfOms);
    fact.setParam(QStringLiteral("df_vmp"), pay.dfVmp);
    fact.setParam(QStringLiteral("tDB"), QDate(year, 1, 1));
    fact.setParam(QStringLiteral("tDE"), QDate(year, 12, 31));
    return fact.open();
}

// The profiles of one kind of care in the order of their names, those
// with a plan or a fact; the radiology figures go into the oncology row.
std::vector<YearRow> yearRows(GeneratorRun& run, const QString& list, const FmppPayment& pay,
                              int year, bool roundTheClock,
                              const platform::fb::ResultTable& facts) {
    // The same split as in the facts, where kind is 1 for tip_stac 1 and 5 for the others. The
    // plan's comparison and the kind tested below must select the same sort of care, or plan and
    // facts of different sheets would share a row.
    const QString tip = roundTheClock ? QStringLiteral("=1") : QStringLiteral("<>1");
    platform::fb::Query plan(run.db, QString::fromLatin1(FmppPlan));
    plan.setMacro(QStringLiteral("tip_stac"), tip);
    plan.setMacro(QStringLiteral("lpu_list"), list);
    plan.setParam(QStringLiteral("oplat1"), pay.oplat1);
    plan.setParam(QStringLiteral("oplat2"), pay.oplat2);
    plan.setParam(QStringLiteral("oplat3"), pay.oplat3);
    plan.setParam(QStringLiteral("df_oms"), pay.dfOms);
    plan.setParam(QStringLiteral("df_vmp"), pay.dfVmp);
    plan.setParam(QStringLiteral("year"), year);
    const platform::fb::ResultTable plans = plan.open();

    // Plan and facts meet here by profile code. operator[] creates a zeroed row at first sight of
    // a code, so either source alone is enough for a line. The hash has no useful order; the rows
    // get theirs from the profil query below.
    QHash<qint64, YearRow> byProfile;
    for (int r = 0; r < plans.rowCount(); ++r) {
        // A plan without a profile cannot be placed on any line, so it is passed over before its
        // code is read.
        if (plans.isNull(r, 0)) {
            continue;
        }
        YearRow& row = byProfile[plans.integer(r, 0)];
        row.hospPlan += plans.number(r, 1);
        row.planCost += plans.number(r, 2);
    }
    const qint64 kind = roundTheClock ? 1 : 5;
    for (int r = 0; r < facts.rowCount(); ++r) {
        // The table holds both kinds of care, since MakeFmpp2017 reads it once and passes it in
        // for each sheet.
        if (facts.integer(r, 0) != kind || facts.isNull(r, 1)) {
            continue; // sheets of no known profile have no line of the form
        }
        YearRow& row = byProfile[facts.integer(r, 1)];
        row.illCount += facts.number(r, QStringLiteral("SID"));
        row.kd += facts.number(r, QStringLiteral("AKD"));
        row.cost += kopecks(facts.number(r, QStringLiteral("AOCN")));
        row.illCountChild += facts.number(r, QStringLiteral("DSID"));
        row.kdChild += facts.number(r, QStringLiteral("DKD"));
        row.costChild += kopecks(facts.number(r, QStringLiteral("DOCN")));
    }

    // Supplies both the names and the order of the lines: walking this list and looking each code
    // up in byProfile yields the rows sorted by name, with the code settling equal names.
    const platform::fb::ResultTable profiles =
        platform::fb::Query(run.db, QStringLiteral("select tip_prof, name from profil "
                                                   "order by name, tip_prof"))
            .open();
    std::vector<YearRow> rows;
    // An index rather than a pointer or reference, because later push_back calls may move the
    // vector's storage.
    std::optional<size_t> oncology;
    std::optional<YearRow> radiology;
    for (int r = 0; r < profiles.rowCount(); ++r) {
        const auto it = byProfile.constFind(profiles.integer(r, 0));
        if (it == byProfile.constEnd()) {
            continue;
        }
        YearRow row = it.value();
        row.name = profiles.text(r, 1).trimmed();
        // Radiology is held back until the whole list has been walked, so the merge works wherever
        // the oncology name falls in the order. Both are recognised by their exact trimmed names,
        // so renaming them in profil would end the merge.
        if (row.name == QStringLiteral("Радиологии")) {
            // Several profile codes may carry this name; their figures are gathered into one row.
            if (radiology) {
                radiology->add(row);
            } else {
                radiology = row;
            }
            continue;
        }
        // Only the first line of this name takes the radiology figures; others of the same name
        // stay ordinary rows.
        if (row.name == QStringLiteral("Онкологические") && !oncology) {
            oncology = rows.size();
        }
        rows.push_back(row);
    }
    if (radiology) {
        if (oncology) {
            rows[*oncology].add(*radiology);
        } else {
            // No oncology line to take the figures: they keep a line of
            // their own rather than being lost.
            rows.push_back(*radiology);
        }
    }
    return rows;
}

} // namespace

// Fills sheets 2 and 3 of its template, day care on 2 and round-the-clock care on 3. As in
// MakeFmpp, null means that no institution was found.
std::unique_ptr<platform::sheet::Workbook> MakeFmpp2017(GeneratorRun& run) {
    // The form covers the whole working year, whatever the period controls.
    const int year = run.workYear;
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\fmpp2017_.xlt"));
    const FmppPayment pay = FmppPaymentOf(run.options, true);
    std::vector<int> ids;
    const std::optional<QString> list = lpuList(run, ids);
    if (!list) {
        return nullptr;
    }
    const QString head = onlyInstitution(run, ids);
    // Taken once, so that both sheets bear the same date even if the run passes midnight.
    const QDate today = QDate::currentDate();
    for (int k = 2; k <= 3; ++k) {
        platform::sheet::Worksheet& sheet = book->sheet(k);
        platform::sheet::Range a2 = sheet.range(QStringLiteral("A2"));
        a2.setText(a2.text() + head + QStringLiteral("за период: Январь - Декабрь ") +
                   QString::number(year) + QStringLiteral("г."));
        sheet.range(QStringLiteral("B4")).setText(QStringLiteral("Тальмирская область"));
        sheet.range(QStringLiteral("D3")).setDate(today);
    }

    const platform::fb::ResultTable facts = yearFacts(run, *list, pay, year);
    int n = 0;
    for (int k = 2; k <= 3; ++k) {
        run.step(k - 2, 2);
        run.yield();
        // The order is the reverse of the period form, where round-the-clock care comes first.
        const bool roundTheClock = k == 3;
        platform::sheet::Worksheet& sheet = book->sheet(k);
        const std::vector<YearRow> rows = yearRows(run, *list, pay, year, roundTheClock, facts);
        n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            const YearRow& y = rows[static_cast<size_t>(i)];
            const int row = i + 11;
            sheet.cell(row, 1).setText(y.name);
            sheet.cell(row, 2).setNumber(i + 1);
            // The day-care sheet has no bed-day columns, so kd and kdChild are left out and the
            // later figures move left. The values fill the columns from 3 on: eight of them end at
            // column 10, six at column 8. lastColumn and moneyColumns below depend on this layout.
            const std::vector<double> values =
                roundTheClock
                    ? std::vector<double>{y.hospPlan, y.planCost / 1000, y.illCount,
                                          y.kd,       y.cost / 1000,     y.illCountChild,
                                          y.kdChild,  y.costChild / 1000}
                    : std::vector<double>{y.hospPlan,    y.planCost / 1000, y.illCount,
                                          y.cost / 1000, y.illCountChild,   y.costChild / 1000};
            for (size_t c = 0; c < values.size(); ++c) {
                sheet.cell(row, 3 + static_cast<int>(c)).setNumber(values[c]);
            }
        }
        const int lastColumn = roundTheClock ? 10 : 8;
        totalsBelow(sheet, 11, n, lastColumn,
                    {QStringLiteral("Всего в рамках территориальной программы ОМС:"),
                     QStringLiteral("из строки 36 - по базовой программе ОМС")},
                    QStringLiteral("=R[-1]C"));
        // These are the places of planCost, cost and costChild in the lists above. In
        // round-the-clock care cost is the fifth value and so column 7; without the bed-days it is
        // the fourth, column 6.
        const std::vector<int> moneyColumns =
            roundTheClock ? std::vector<int>{4, 7, 10} : std::vector<int>{4, 6, 8};
        for (int column : moneyColumns) {
            sheet.range(11, column, n + 12, column).setNumberFormat(QStringLiteral("0.000"));
        }
        // Two total lines follow the profiles here. With 30 profiles the rows are 11 to 40 and the
        // totals 41 and 42, which is n + 12.
        sheet.range(11, 1, n + 12, lastColumn).frame();
    }
    book->sheet(3).cell(n + 17, 1).setItalic(true);
    run.step(0, 0);
    book->activate(book->sheet(2));
    return book;
}

} // namespace workbooks
