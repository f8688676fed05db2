#include "workbooks/services/GemoSvod.h"
#include "core/data/CodeSets.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace workbooks {

const char* const SQLFindReps27 =
    "select r.repn, l.urov, r.date_beg as DB, r.date_end as DE from reports r "
    "left join lpu l on l.id = r.lpu "
    "where r.lpu = :p_LPU and " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat = :opl "
              "and r.tip_stac = :p_TS and r.date_beg >= :p_DB and r.date_beg <= :p_DE "
              "%ing order by r.repn";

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

// The cases of the registers with a sheet without a standard, and the
// round-the-clock stays of the institution in the period: read once each,
// the persons are matched in memory (one statement per patient read the
// institution's stays again for every one of them).
const char* const gemoCasesWithoutStandard =
    "select s.id_ill, s.family, s.name, coalesce(s.father, ''), s.dr, s.in_stac, s.out_stac "
    "from stacion s where s.repn in %REPN "
    "and exists (select 1 from mtl m where m.id_ill = s.id_ill and m.oplat = 1 "
    "and m.vidmtl = 1 and trim(coalesce(m.kod_mes, '')) in ('', '0')) "
    "order by s.id_ill";

const char* const gemoRoundTheClockStays =
    "select s.family, s.name, coalesce(s.father, ''), s.dr, s.in_stac, s.out_stac "
    "from stacion s join reports r on r.repn = s.repn "
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.oplat = 1 and r.tip_stac = 1 and r.lpu = :lpu "
                                         "and r.date_beg between :p_DB and :p_DE";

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

// A text as the engine compares it with a parameter: trailing blanks do not
// count (leading ones do).
QString engineText(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    return text.left(end);
}

// A date as a key; none for a null, which equals nothing.
std::optional<QString> dateKey(const QVariant& value) {
    if (value.isNull()) {
        return std::nullopt;
    }
    return value.toDateTime().toString(Qt::ISODateWithMs);
}

// The key of a person (names as compared, birth date), with the dates of
// a stay when given; none when a date is null.
std::optional<QString> personKey(const QString& family, const QString& name, const QString& father,
                                 const QVariant& birth, const QVariant& in = {},
                                 const QVariant& out = {}, bool withStay = false) {
    QStringList parts{family, name, father};
    for (const QVariant* date : {&birth, &in, &out}) {
        if (date != &birth && !withStay) {
            break;
        }
        const std::optional<QString> key = dateKey(*date);
        if (!key) {
            return std::nullopt;
        }
        parts << *key;
    }
    return parts.join(QChar(0x1f));
}

struct CaseDates {
    QString family, name, father; // as read, for the stay's person
    QVariant birth, in, out;
};

// The cases without a standard by person, each person's in case order.
QHash<QString, std::vector<CaseDates>> casesByPerson(const platform::fb::ResultTable& rows) {
    QHash<QString, std::vector<CaseDates>> byPerson;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 1).isNull() || rows.value(r, 2).isNull()) {
            continue; // a missing name equals nothing
        }
        const std::optional<QString> key =
            personKey(engineText(rows.text(r, 1)), engineText(rows.text(r, 2)),
                      engineText(rows.text(r, 3)), rows.value(r, 4));
        if (key) {
            byPerson[*key].push_back({rows.text(r, 1), rows.text(r, 2), rows.text(r, 3),
                                      rows.value(r, 4), rows.value(r, 5), rows.value(r, 6)});
        }
    }
    return byPerson;
}

QSet<QString> stayKeys(const platform::fb::ResultTable& rows) {
    QSet<QString> keys;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 0).isNull() || rows.value(r, 1).isNull()) {
            continue;
        }
        const std::optional<QString> key = personKey(
            engineText(rows.text(r, 0)), engineText(rows.text(r, 1)), engineText(rows.text(r, 2)),
            rows.value(r, 3), rows.value(r, 4), rows.value(r, 5), true);
        if (key) {
            keys.insert(*key);
        }
    }
    return keys;
}

// Whether one of the person's cases (in order) has a round-the-clock stay
// with the same dates; the stay's person is the one of the first case.
bool duringRoundTheClockStay(const std::vector<CaseDates>& cases, const QSet<QString>& stays) {
    if (cases.empty()) {
        return false;
    }
    const CaseDates& person = cases.front();
    for (const CaseDates& c : cases) {
        const std::optional<QString> key =
            personKey(person.family.trimmed(), person.name.trimmed(), person.father.trimmed(),
                      person.birth, c.in, c.out, true);
        if (key && stays.contains(*key)) {
            return true;
        }
    }
    return false;
}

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
        sheet.cell(row, first + 2).setDate(rec.birth);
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
        sheet.cell(total, c).setFormula(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n));
    }
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeGemoSvod(GeneratorRun& run) {
    platform::fb::Query reps(run.db, QString::fromLatin1(SQLFindReps27));
    reps.setParam(QStringLiteral("p_LPU"), run.lpuId);
    reps.setParam(QStringLiteral("opl"), 1);
    reps.setParam(QStringLiteral("p_TS"), run.context.analysisCareType);
    reps.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    reps.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    reps.setMacro(QStringLiteral("ing"), core::andOriginCondition(OriginOfRadio(run.options.rgIng),
                                                                  QStringLiteral("r.inogor")));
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
    platform::fb::Query find(run.db, QString::fromLatin1(gemoCasesWithoutStandard));
    find.setMacro(QStringLiteral("REPN"), list);
    const QHash<QString, std::vector<CaseDates>> cases = casesByPerson(find.open());
    platform::fb::Query stay(run.db, QString::fromLatin1(gemoRoundTheClockStays));
    stay.setParam(QStringLiteral("lpu"), run.lpuId);
    stay.setParam(QStringLiteral("p_DB"), run.context.periodStart);
    stay.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
    const QSet<QString> stays = stayKeys(stay.open());
    run.step(0, rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString family = rows.text(r, 0).trimmed();
        const QString name = rows.text(r, 1).trimmed();
        const QString father = rows.text(r, 2).trimmed();
        TGemoRec rec;
        rec.shortName = family + u' ' + name.left(1) + u'.' + father.left(1);
        rec.birth = rows.date(r, 3);
        rec.count = static_cast<int>(rows.integer(r, 6));
        rec.amount = rows.number(r, 7);
        if (HasStandard(rows.text(r, 5))) {
            lists.a.push_back(rec);
        } else {
            // The person's cases as the engine would find them by the
            // trimmed names and the birth date.
            const std::optional<QString> person = personKey(family, name, father, rows.value(r, 3));
            const auto found = person ? cases.constFind(*person) : cases.constEnd();
            const bool hit = found != cases.constEnd() && duringRoundTheClockStay(*found, stays);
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
    writeList(*book, lists.a, 1, run);
    writeList(*book, lists.b, 7, run);
    writeList(*book, lists.c, 13, run);
    run.step(0, 0);
    return book;
}

} // namespace workbooks
