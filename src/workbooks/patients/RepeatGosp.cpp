#include "workbooks/patients/RepeatGosp.h"
#include "core/data/CodeSets.h"

#include "workbooks/orders/Insurers.h"

#include "core/data/LpuSql.h"
#include "core/data/ZrDBaseQueries.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "platform/sheet/Workbook.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace workbooks {

// The stays and groups both read the accepted compulsory-insurance sheets
// of the period and care type; oncology, obstetrics and Z3x stays recur by
// nature and are left out.
const char* const RepeatConditionsSql =
    "where r.date_beg between :pDB and :pDE "
    "and r.oplat = 1 and m.oplat = 1 and " SQL_ACCEPTED_REGISTER(
        "r.") " "
              "and (r.tip_stac = :TIP_STAC or (r.tip_stac <> 1 and 5 = :TIP_STAC)) "
              "and m.stac_diag not like 'C%' and m.stac_diag not like 'O%' and m.stac_diag not "
              "like 'Z3%' "
              "and (:EXPF = 0 or (s.sum_mek is null and s.sum_mee is null and s.sum_ekmp is null "
              "and coalesce(s.vasexp, 0) <= 21)) ";

// The groups of both kinds of care in one reading of the period's sheets,
// the kind (1 round-the-clock, 5 day care) in the last column. What only
// the groups found need is read for them alone: the diagnosis's name, and
// the list of their cases, which built for every patient and diagnosis of
// the period before the few repeated ones were kept cost more than the
// grouping itself.
QString RepeatGroupsSql(bool sortByInsurer) {
    const QString period = QStringLiteral(
        "r.date_beg between :pDB and :pDE and r.oplat = 1 and m.oplat = 1 "
        "and " SQL_ACCEPTED_REGISTER("r.") " and r.tip_stac is not null "
                                           "and (:EXPF = 0 or (s.sum_mek is null and s.sum_mee is "
                                           "null and s.sum_ekmp is null "
                                           "and coalesce(s.vasexp, 0) <= 21)) ");
    return QStringLiteral("select g.family, g.name, g.father, g.dr, g.stac_diag, "
                          "(select max(n.naim) from nozolog n where n.code = g.stac_diag) "
                          "as naim, g.cnt, g.polis, "
                          "(select list(distinct s.id_ill) from stacion s "
                          "join mtl m on m.id_ill = s.id_ill join reports r on r.repn = s.repn "
                          "where s.family is not distinct from g.family "
                          "and s.name is not distinct from g.name "
                          "and s.father is not distinct from g.father "
                          "and s.dr is not distinct from g.dr and m.stac_diag = g.stac_diag "
                          "and iif(r.tip_stac = 1, 1, 5) = g.kind and ") +
           period +
           QStringLiteral(") as ids, g.kind "
                          "from (select s.family, s.name, s.father, s.dr, m.stac_diag, "
                          "count(distinct s.id_ill) as cnt, min(s.polis) as polis, "
                          "iif(r.tip_stac = 1, 1, 5) as kind "
                          "from stacion s join mtl m on m.id_ill = s.id_ill "
                          "join reports r on r.repn = s.repn where ") +
           period +
           QStringLiteral("and m.stac_diag not like 'C%' and m.stac_diag not like 'O%' "
                          "and m.stac_diag not like 'Z3%' "
                          "group by s.family, s.name, s.father, s.dr, m.stac_diag, "
                          "iif(r.tip_stac = 1, 1, 5) "
                          "having count(distinct s.id_ill) > 1) g order by g.kind, ") +
           (sortByInsurer ? QStringLiteral("g.polis, ") : QString()) +
           QStringLiteral("g.family, g.name, g.father, g.dr, g.stac_diag");
}

// One row per case and diagnosis: its admission and discharge, its sheets
// of the diagnosis together; a patient's stays of one diagnosis follow
// each other in the order of discharge. Read for the cases of the repeated
// groups only, a list of them at a time (%conditions ends with it): every
// stay of the period is a hundred times more than the groups hold, and a
// statement per patient would cost a round trip each. The list drives the
// join: reached through the register's period instead, every stay of the
// period is tested against the list.
const char* const RepeatStaysSql =
    "select s.family, s.name, s.father, s.dr, m.stac_diag, s.id_ill, max(l.name) as lpu_name, "
    "max(s.polis) as polis, max(s.seria) as seria, max(s.number) as number, "
    "coalesce(max(s.in_stac), min(m.startd)) as startd, "
    "coalesce(max(s.out_stac), max(m.finish)) as finish, sum(m.ocncost) as ocncost, "
    "max(s.nomib) as nomib, max(p.name) as prof_name, max(e.expert_text) as expert_text, "
    "max(r.lpu) as lpu "
    "from stacion s join mtl m on m.id_ill = s.id_ill "
    // The groups count the stays of an institution the book lacks too.
    "join reports r on r.repn = s.repn + 0 left join lpu l on l.id = r.lpu "
    "left join profil p on p.tip_prof = m.pr_oms "
    "left join expert_lockup e on e.id = s.expert "
    "%conditions "
    "group by s.family, s.name, s.father, s.dr, m.stac_diag, s.id_ill "
    "order by 1, 2, 3, 4, 5, 12, 11, 6";

int RepeatMark(int gapDays) {
    if (gapDays < 0 || gapDays > 30) {
        return 0;
    }
    return gapDays > 28 ? 20 : 21;
}

QString PatientShortName(const QString& family, const QString& name, const QString& father) {
    QString text = family.trimmed() + u' ' + name.trimmed().left(1) + u'.';
    if (!father.trimmed().isEmpty()) {
        text += father.trimmed().left(1) + u'.';
    }
    return text;
}

namespace {

using platform::sheet::Worksheet;

struct Stay {
    qint64 id = 0;
    QString profile;
    QString lpu;
    QString period;
    QString history;
    QString insurer;
    QString seria;
    QString number;
    double cost = 0;
    QString expertise;
    QDate start;
    QDate finish;
};

QString shortDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

void writeStay(Worksheet& sheet, int row, const Stay& stay) {
    sheet.cell(row, 6).setText(stay.profile);
    sheet.cell(row, 7).setText(stay.lpu);
    sheet.cell(row, 8).setText(stay.period);
    sheet.cell(row, 9).setText(stay.history);
    sheet.cell(row, 10).setText(stay.insurer);
    sheet.cell(row, 11).setText(stay.seria);
    sheet.cell(row, 12).setText(stay.number);
    sheet.cell(row, 13).setNumber(stay.cost);
    sheet.cell(row, 14).setText(stay.expertise);
}

// One pair at `row` over two rows; returns the row after it.
int WriteRepeatPair(Worksheet& sheet, int row, int pair, const QString& patient, const QDate& birth,
                    const QString& diagnosis, const QString& diagnosisName, const Stay& earlier,
                    const Stay& later) {
    for (int c = 1; c <= 5; ++c) {
        sheet.range(row, c, row + 1, c).merge();
    }
    sheet.cell(row, 1).setNumber(pair);
    sheet.cell(row, 2).setText(patient);
    sheet.cell(row, 3).setDate(birth);
    sheet.cell(row, 4).setText(diagnosis);
    sheet.cell(row, 5).setText(diagnosisName);
    writeStay(sheet, row, earlier);
    writeStay(sheet, row + 1, later);
    return row + 2;
}

struct PassResult {
    int pairs = 0;
};

// The repeated groups of both kinds of care.
platform::fb::ResultTable ReadGroups(GeneratorRun& run) {
    platform::fb::Query groups(run.db, RepeatGroupsSql(run.options.cbSMOsort));
    groups.setParam(QStringLiteral("pDB"), run.context.periodStart);
    groups.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    groups.setParam(QStringLiteral("EXPF"), run.options.cbEXPfiltr ? 1 : 0);
    return groups.open();
}

void RunPass(GeneratorRun& run, Worksheet& sheet, int tipStac,
             const platform::fb::ResultTable& patients, const std::array<QString, 3>& insurers,
             std::map<qint64, int>& marks, PassResult& result) {
    const int expf = run.options.cbEXPfiltr ? 1 : 0;
    // The pass's own groups, in the order read.
    std::vector<int> own;
    for (int g = 0; g < patients.rowCount(); ++g) {
        if (patients.integer(g, 9) == tipStac) {
            own.push_back(g);
        }
    }

    auto keyOf = [](const platform::fb::ResultTable& t, int r) {
        return t.text(r, 0) + u'\x1f' + t.text(r, 1) + u'\x1f' + t.text(r, 2) + u'\x1f' +
               t.date(r, 3).toString(Qt::ISODate) + u'\x1f' + t.text(r, 4);
    };
    QStringList ids;
    for (const int g : own) {
        ids << patients.text(g, 8).split(u',', Qt::SkipEmptyParts);
    }
    // A case in two groups (two diagnoses) is read once.
    ids.sort();
    ids.removeDuplicates();
    QHash<QString, std::vector<Stay>> staysOf;
    platform::fb::Query stays(run.db, QString::fromLatin1(RepeatStaysSql));
    // The engine takes at most 1500 values in a list.
    constexpr int kIdsPerStatement = 1000;
    for (qsizetype first = 0; first < ids.size(); first += kIdsPerStatement) {
        stays.setMacro(QStringLiteral("conditions"),
                       QString::fromLatin1(RepeatConditionsSql) +
                           QStringLiteral("and s.id_ill in (") +
                           ids.mid(first, kIdsPerStatement).join(u',') + QStringLiteral(") "));
        stays.setParam(QStringLiteral("pDB"), run.context.periodStart);
        stays.setParam(QStringLiteral("pDE"), run.context.periodEnd);
        stays.setParam(QStringLiteral("TIP_STAC"), tipStac);
        stays.setParam(QStringLiteral("EXPF"), expf);
        const platform::fb::ResultTable rows = stays.open();
        for (int r = 0; r < rows.rowCount(); ++r) {
            Stay stay;
            stay.id = rows.integer(r, 5);
            stay.lpu = rows.isNull(r, 6) ? core::MissingLpuCaption(rows.integer(r, 16))
                                         : rows.text(r, 6).trimmed();
            stay.insurer = InsurerText(insurers, rows.text(r, 7));
            stay.seria = rows.text(r, 8).trimmed();
            stay.number = rows.text(r, 9).trimmed();
            stay.start = rows.date(r, 10);
            stay.finish = rows.date(r, 11);
            stay.period = shortDate(stay.start) + QStringLiteral(" - ") + shortDate(stay.finish);
            stay.cost = rows.number(r, 12);
            stay.history = rows.text(r, 13).trimmed();
            stay.profile = rows.text(r, 14).trimmed();
            stay.expertise = rows.text(r, 15).trimmed();
            staysOf[keyOf(rows, r)].push_back(stay);
        }
    }
    // In the order of discharge, admission and case, as one statement over
    // the period gave them (an unknown date first).
    for (std::vector<Stay>& list : staysOf) {
        std::sort(list.begin(), list.end(), [](const Stay& a, const Stay& b) {
            return std::tuple(a.finish, a.start, a.id) < std::tuple(b.finish, b.start, b.id);
        });
    }

    sheet.range(QStringLiteral("A3"))
        .setText(QStringLiteral("За период: ") + run.options.fromText + QStringLiteral(" - ") +
                 run.options.toText + u' ' + QString::number(run.workYear));
    sheet.range(QStringLiteral("A4"))
        .setText(QStringLiteral("По состоянию базы на: ") + shortDate(QDate::currentDate()));

    const int groupCount = static_cast<int>(own.size());
    run.step(0, groupCount);
    int row = 8;
    int pair = 0;
    for (int i = 0; i < groupCount; ++i) {
        const int g = own[static_cast<size_t>(i)];
        const QString family = patients.text(g, 0);
        const QString name = patients.text(g, 1);
        const QString father = patients.text(g, 2);
        const QDate birth = patients.date(g, 3);
        const QString diagnosis = patients.text(g, 4);
        Stay previous;
        bool havePrevious = false;
        for (const Stay& stay : staysOf.value(keyOf(patients, g))) {
            if (havePrevious && previous.finish.isValid() && stay.start.isValid()) {
                const int mark = RepeatMark(static_cast<int>(previous.finish.daysTo(stay.start)));
                if (mark > 0) {
                    int& held = marks[stay.id];
                    held = std::max(held, mark);
                    row = WriteRepeatPair(
                        sheet, row, ++pair, PatientShortName(family, name, father), birth,
                        diagnosis.trimmed(), patients.text(g, 5).trimmed(), previous, stay);
                }
            }
            previous = stay;
            havePrevious = true;
            run.yield();
        }
        run.step(i + 1, groupCount);
    }
    if (row > 8) {
        sheet.range(8, 1, row - 1, 14).frame();
    }
    result.pairs += pair;
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeRepeatGosp(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t47_15.xlt"));
    const std::array<QString, 3> insurers = RegionalInsurerNames(run.db);
    std::map<qint64, int> marks;
    PassResult result;
    const platform::fb::ResultTable groups = ReadGroups(run);
    RunPass(run, book->sheet(1), 1, groups, insurers, marks, result);
    RunPass(run, book->sheet(2), 5, groups, insurers, marks, result);
    run.step(0, 0);

    // Marking changes the year's data: without a user to agree it stays as is.
    if (!marks.empty() &&
        run.talk.ask(
            QStringLiteral("Найдено повторных госпитализаций: %1.\nОтметить для экспертизы "
                           "случаев: %2?")
                .arg(result.pairs)
                .arg(marks.size()),
            QStringLiteral("Повторные госпитализации"), false)) {
        // All marks or none: a failure leaves the database as it was.
        platform::fb::Transaction transaction(run.db);
        platform::fb::Query up(run.db, QString::fromLatin1(core::modulesql::qUp1));
        qint64 marked = 0;
        for (const auto& [id, mark] : marks) {
            up.setParam(QStringLiteral("exp"), mark);
            up.setParam(QStringLiteral("id_ill"), id);
            marked += up.exec(&transaction);
        }
        transaction.commit();
        run.talk.tell(QStringLiteral("Отмечено случаев: %1").arg(marked),
                      QStringLiteral("Повторные госпитализации"));
    }
    return book;
}

} // namespace workbooks
