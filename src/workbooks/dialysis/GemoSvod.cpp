/*
 * Splits the patients of one institution's registers into three lists and writes them side by side
 * into the template T46.xlt. MakeGemoSvod first finds the registers of the period, then reads
 * their services summed per patient, price and standard code. Rows with a standard go to the first
 * list. The rest are looked up case by case: a row goes to the second list when the same person
 * has a round-the-clock stay with the same dates, and to the third otherwise. The workbook is
 * opened only after all the queries have run, so an early return leaves none behind.
 */
#include "workbooks/dialysis/GemoSvod.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

namespace workbooks {

// Registers are taken by their first day, both ends of the period included; date_end is returned
// but not tested. With :anying = 1 the inogor condition holds for every register and :ing has no
// effect.
const char* const SQLFindReps27 =
    "select r.repn, l.urov, r.date_beg as DB, r.date_end as DE from reports r "
    "left join lpu l on l.id = r.lpu "
    "where r.lpu = :p_LPU and r.see1 = 1 and r.see2 = 1 and r.oplat = :opl "
    "and r.tip_stac = :p_TS and r.date_beg >= :p_DB and r.date_beg <= :p_DE "
    "and (r.inogor = :ing or :anying = 1) order by r.repn";

// Per patient, price and standard: the services of the sheets for a
// service. The price is the one of the service row valid on the sheet's
// first day (its last day when it has none); an empty standard code is 0.
const char* const gemoq =
    "select s.family, s.name, s.father, s.dr, lu.cost, "
    "iif(trim(coalesce(m.kod_mes, '')) in ('', '0'), '0', trim(m.kod_mes)) as kod_mes, "
    "count(mu.id_ill) as cnt, count(mu.id_ill) * lu.cost as summ "
    "from stacion s join mtl m on m.id_ill = s.id_ill "
    "join mtlusl mu on mu.id_ill = m.id_ill and m.nom_mtl = mu.nom_mtl "
    "join lst_usl lu on lu.kod = mu.uslug "
    "and (lu.date_beg is null or lu.date_beg <= coalesce(m.startd, m.finish)) "
    "and (lu.date_end is null or lu.date_end >= coalesce(m.startd, m.finish)) "
    "where s.repn in %REPN and m.oplat = 1 and m.vidmtl = 1 "
    "group by s.family, s.name, s.father, s.dr, lu.cost, 6 "
    "order by s.family, s.name, s.father, s.dr";

// The cases behind a gemoq row without a standard. The oplat, vidmtl and empty-or-0 tests repeat
// those of gemoq, so the two must change together, or a row may find cases it was not counted
// from. The coalesce lets a null father match an empty :father; a case with a null birth date
// matches no :dr.
const char* const gemo_find =
    "select s.id_ill, s.family, s.name, s.father, s.dr, s.in_stac, s.out_stac from stacion s "
    "where s.repn in %REPN and s.family = :family and s.name = :name "
    "and coalesce(s.father, '') = :father and s.dr = :dr "
    "and exists (select 1 from mtl m where m.id_ill = s.id_ill and m.oplat = 1 "
    "and m.vidmtl = 1 and trim(coalesce(m.kod_mes, '')) in ('', '0')) "
    "order by s.id_ill";

// Looks for the same person with exactly the same first and last day of stay in registers of
// tip_stac 1. It is not tied to the register list of the other two queries and has no inogor
// condition, so it searches all such registers of the institution in the period. Only the
// existence of a row matters to the caller.
const char* const gemo_st =
    "select s.id_ill from stacion s join reports r on r.repn = s.repn "
    "where r.see1 = 1 and r.see2 = 1 and r.oplat = 1 and r.tip_stac = 1 and r.lpu = :lpu "
    "and r.date_beg between :p_DB and :p_DE "
    "and s.family = :family and s.name = :name "
    "and coalesce(s.father, '') = :father and s.dr = :dr "
    "and s.in_stac = :in_stac and s.out_stac = :out_stac order by s.id_ill";

// True as soon as one character other than 0 is met: "010" is a standard, while "", "0" and "000"
// are not. gemoq turns only an empty code into "0", so longer runs of zeros are recognised here.
bool HasStandard(const QString& code) {
    const QString trimmed = code.trimmed();
    for (const QChar c : trimmed) {
        if (c != u'0') {
            return true;
        }
    }
    return false;
}

namespace {

using platform::sheet::Worksheet;

// Fills a block of five columns starting at `first`: number, name, birth date, count and amount.
// Rows start at 7 and the total follows the last one directly. An empty list writes nothing, not
// even a total row.
void writeList(platform::sheet::Workbook& book, const std::vector<TGemoRec>& list, int first,
               const GeneratorRun& run) {
    if (list.empty()) {
        return;
    }
    Worksheet& sheet = book.activeSheet();
    const int n = static_cast<int>(list.size());
    run.step(0, n);
    for (int i = 0; i < n; ++i) {
        const TGemoRec& rec = list[static_cast<size_t>(i)];
        const int row = 7 + i;
        sheet.cell(row, first).setNumber(i + 1);
        sheet.cell(row, first + 1).setText(rec.shortName);
        // The date is written as text, and a missing or invalid one as an empty cell.
        sheet.cell(row, first + 2)
            .setText(rec.birth.isValid() ? rec.birth.toString(QStringLiteral("dd.MM.yyyy"))
                                         : QString());
        sheet.cell(row, first + 3).setNumber(rec.count);
        sheet.cell(row, first + 4).setNumber(rec.amount);
        run.step(i + 1, n);
        run.yield();
    }
    const int total = 7 + n;
    sheet.range(7, first, total, first + 4).frame();
    sheet.range(total, first, total, first + 2).merge();
    sheet.cell(total, first).setText(QStringLiteral("ИТОГО"));
    sheet.range(total, first, total, first + 4).setBold(true);
    for (int c = first + 3; c <= first + 4; ++c) {
        // The formula is relative to the total row, so one text serves both columns. With three
        // records in rows 7 to 9 the total is in row 10 and R[-3]C:R[-1]C covers exactly those
        // rows.
        sheet.cell(total, c).setFormula(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
    }
}

} // namespace

// Returns null after telling the user when there are no registers or no services in them, so the
// caller must check the result.
std::unique_ptr<platform::sheet::Workbook> MakeGemoSvod(GeneratorRun& run) {
    platform::fb::Query reps(run.db, QString::fromLatin1(SQLFindReps27));
    reps.setParam(QStringLiteral("p_LPU"), run.lpuId);
    reps.setParam(QStringLiteral("opl"), 1);
    reps.setParam(QStringLiteral("p_TS"), run.context.analysisCareType);
    reps.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    reps.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    // rgIng 1 asks for inogor 0 and rgIng 2 for inogor 1, both with the filter on; any other value
    // sets anying to 1 and takes both kinds.
    reps.setParam(QStringLiteral("ing"),
                  run.options.rgIng == 2 ? QStringLiteral("1") : QStringLiteral("0"));
    reps.setParam(QStringLiteral("anying"),
                  run.options.rgIng == 1 || run.options.rgIng == 2 ? 0 : 1);
    const platform::fb::ResultTable registers = reps.open();
    if (registers.rowCount() == 0) {
        run.talk.tell(QString::fromUtf8(kNoGemoRegisters), QStringLiteral("Внимание"),
                      NoticeKind::Warning);
        return nullptr;
    }
    QStringList numbers;
    for (int r = 0; r < registers.rowCount(); ++r) {
        numbers << QString::number(registers.integer(r, 0));
        run.yield();
    }
    // Registers 12 and 15 give "(12,15)", which is put into the query text as a macro because a
    // bound parameter holds a single value. The return on an empty register list above keeps this
    // from becoming "()", which is not valid SQL.
    const QString list = u'(' + numbers.join(u',') + u')';

    platform::fb::Query services(run.db, QString::fromLatin1(gemoq));
    services.setMacro(QStringLiteral("REPN"), list);
    const platform::fb::ResultTable rows = services.open();
    if (rows.rowCount() == 0) {
        run.talk.tell(QString::fromUtf8(kNoGemoCases), QStringLiteral("Внимание"),
                      NoticeKind::Warning);
        return nullptr;
    }

    GemoLists lists;
    platform::fb::Query find(run.db, QString::fromLatin1(gemo_find));
    find.setMacro(QStringLiteral("REPN"), list);
    platform::fb::Query stay(run.db, QString::fromLatin1(gemo_st));
    run.step(0, rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString family = rows.text(r, 0).trimmed();
        const QString name = rows.text(r, 1).trimmed();
        const QString father = rows.text(r, 2).trimmed();
        TGemoRec rec;
        // The family name with two initials and a dot only between them; without a father's name
        // the text ends in that dot.
        rec.shortName = family + u' ' + name.left(1) + u'.' + father.left(1);
        rec.birth = rows.date(r, 3);
        rec.count = static_cast<int>(rows.integer(r, 6));
        rec.amount = rows.number(r, 7);
        // The decision is made per row, not per patient: gemoq gives a row for each price and
        // standard code, so one patient may stand in several lists or several times in one.
        if (HasStandard(rows.text(r, 5))) {
            lists.a.push_back(rec);
        } else {
            find.setParam(QStringLiteral("family"), family);
            find.setParam(QStringLiteral("name"), name);
            find.setParam(QStringLiteral("father"), father);
            find.setParam(QStringLiteral("dr"), rows.value(r, 3));
            const platform::fb::ResultTable found = find.open();
            bool hit = false;
            // The person of the round-the-clock stay is the one of the
            // cases found; with none found there is nobody to look for.
            for (int f = 0; f < found.rowCount() && !hit; ++f) {
                // Every case found matched the same name and birth date, so row 0 describes the
                // person for all of them, while the dates of stay come from case f. The first case
                // with a matching stay ends the search.
                stay.setParam(QStringLiteral("lpu"), run.lpuId);
                stay.setParam(QStringLiteral("p_DB"), run.context.periodStart);
                stay.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
                stay.setParam(QStringLiteral("family"), found.text(0, 1).trimmed());
                stay.setParam(QStringLiteral("name"), found.text(0, 2).trimmed());
                stay.setParam(QStringLiteral("father"), found.text(0, 3).trimmed());
                stay.setParam(QStringLiteral("dr"), found.value(0, 4));
                stay.setParam(QStringLiteral("in_stac"), found.value(f, 5));
                stay.setParam(QStringLiteral("out_stac"), found.value(f, 6));
                hit = stay.open().rowCount() > 0;
                run.yield();
            }
            (hit ? lists.b : lists.c).push_back(rec);
        }
        run.step(r + 1, rows.rowCount());
        run.yield();
    }
    run.step(0, 0);

    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\T46.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.cell(2, 1).setText(run.lpuName.trimmed() + u' ' + PopulationText(run.options.rgIng));
    sheet.cell(3, 1).setText(QStringLiteral("За период: ") + run.options.fromText +
                             QStringLiteral(" - ") + run.options.toText + u' ' +
                             QString::number(run.workYear) + QStringLiteral("г."));
    // The blocks take columns 1 to 5, 7 to 11 and 13 to 17, which leaves columns 6 and 12 free
    // between them. A wider block in writeList would need new starting columns here.
    writeList(*book, lists.a, 1, run);
    writeList(*book, lists.b, 7, run);
    writeList(*book, lists.c, 13, run);
    run.step(0, 0);
    return book;
}

} // namespace workbooks
