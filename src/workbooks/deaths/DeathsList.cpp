/*
 * Lists the death cases of a period in a workbook and, if the user agrees, marks them and refers
 * them for expertise. BuildDeathsList runs the whole path: checks, template, ReadDeathCases, the
 * question, then for each case the referral through the caller's hooks and the mark, and last the
 * workbook and a summary. The cases are read once and passed on as DeathCase values, so the
 * workbook shows them as they were before marking. The queries qSmert and qUp1 belong to
 * ReportQueries, which is why the text of qSmert is put back after use.
 */
#include "workbooks/deaths/DeathsList.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/data/CodeSets.h"
#include "core/data/CommonU.h"
#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "core/data/ReportQueries.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"

#include <QStringList>

namespace workbooks {

namespace {

using platform::fb::Query;
using platform::fb::ResultTable;

// The lethal-case selection mark.
constexpr int kLethalMark = 40;
// The template's model row. It is copied to row 8 and below, one copy per case, and deleted after
// the last copy, so the first case ends up in row 7.
constexpr int kModelRow = 7;
constexpr int kLastColumn = 23; // W

// Puts the data module's text back however the run ends.
class SqlRestorer {
public:
    // The text is copied here, so the restorer must be made before the first setSql. It holds only
    // a reference to the query, which has to outlive it.
    explicit SqlRestorer(Query& query) : query_(query), sql_(query.sql()) {}
    ~SqlRestorer() { query_.setSql(sql_); }
    SqlRestorer(const SqlRestorer&) = delete;
    SqlRestorer& operator=(const SqlRestorer&) = delete;

private:
    Query& query_;
    QString sql_;
};

// Works on its own copy of sql and touches just the first match, compared with case; a text
// without the keyword comes back unchanged.
QString insertAfterFirst(QString sql, const QString& keyword, const QString& text) {
    const qsizetype at = sql.indexOf(keyword);
    if (at >= 0) {
        sql.insert(at + keyword.size(), text);
    }
    return sql;
}

QString fullMonthName(const QDate& date) {
    return date.isValid() ? core::MonthNameOfDate(date).toLower() : QString();
}

DeathCase caseOf(const ResultTable& t, int r) {
    const auto text = [&t, r](const char* field) { return t.text(r, QLatin1String(field)); };
    const auto integer = [&t, r](const char* field) {
        return static_cast<int>(t.integer(r, QLatin1String(field)));
    };
    const auto stamp = [&t, r](const char* field) {
        const int c = t.requireColumn(QLatin1String(field));
        // A null becomes an invalid QDateTime, which fullMonthName later turns into an empty
        // month.
        return t.isNull(r, c) ? QDateTime() : t.dateTime(r, c);
    };
    DeathCase c;
    c.lpu = integer("ID");
    c.idIll = integer("ID_ILL");
    c.idCase = integer("IDCASE");
    c.repn = integer("REPN");
    c.tipStac = integer("TIP_STAC");
    c.oplat = integer("OPLAT");
    c.nomib = text("NOMIB");
    c.seria = text("SERIA");
    c.number = text("NUMBER");
    c.family = text("FAMILY");
    c.name = text("NAME");
    c.father = text("FATHER");
    c.dr = stamp("DR");
    c.inStac = stamp("IN_STAC");
    c.outStac = stamp("OUT_STAC");
    c.dateEnd = t.date(r, QStringLiteral("DATE_END"));
    c.vozrast = integer("VOZRAST");
    c.punct = text("PUNCT");
    c.strit = text("STRIT");
    c.house = text("HOUSE");
    c.courp = text("COURP");
    c.flat = text("FLAT");
    // Trimmed because it is later looked up among the trimmed codes of RegionalInsurerNames, where
    // a trailing blank would miss.
    c.polis = text("POLIS").trimmed();
    c.lpuName = t.isNull(r, t.requireColumn(QStringLiteral("LPU_NAME")))
                    ? core::MissingLpuCaption(c.lpu)
                    : text("LPU_NAME");
    c.stName = text("STNAME");
    c.profilName = text("PROFIL_NAME");
    c.diagnosis = text("STAC_DIAGS");
    c.mcod = text("MCOD").trimmed();
    c.expertText = text("EXPERT_TEXT");
    c.cost = t.number(r, QStringLiteral("OCN"));
    return c;
}

} // namespace

// Only 2 selects the fund; any other value, 0 included, counts as the insurer.
int ExpertiseSource(int whoDetail) {
    return whoDetail == 2 ? core::code(core::SanctionSource::FundToInstitution)
                          : core::code(core::SanctionSource::InsurerToInstitution);
}

// Puts s.polis at the head of both lists: "order by s.family" would become "order by s.polis,
// s.family". The grouping needs the column too, since Firebird refuses to sort a grouped query by
// a plain column outside its group by. The keywords are searched in lower case, so the query must
// write them that way.
QString InsurerFirstOrder(const QString& sql) {
    const QString polis = QStringLiteral(" s.polis,");
    return insertAfterFirst(insertAfterFirst(sql, QStringLiteral("group by"), polis),
                            QStringLiteral("order by"), polis);
}

QList<DeathCase> ReadDeathCases(core::ReportQueries& zr, const DeathsOptions& options) {
    Query& q = zr.qSmert();
    // Works also when open() throws. Without it a second sorted run would insert s.polis once
    // more.
    SqlRestorer restore(q);
    if (options.smoSort) {
        q.setSql(InsurerFirstOrder(q.sql()));
    }
    const MonthRange period = MonthRangeOf(options.fromMonth, options.toMonth, options.workYear);
    q.setParam(QStringLiteral("p_b"), period.first);
    q.setParam(QStringLiteral("p_e"), period.last);
    q.setParam(QStringLiteral("p_v_o"), options.payMode);
    q.setMacro(QStringLiteral("inog"), core::andOriginCondition(options.local, options.outOfRegion,
                                                                QStringLiteral("r.inogor")));
    q.setParam(QStringLiteral("expf"), options.expFilter ? 1 : 0);
    // Sheets of every kind counted before 2008; ordinary ones only since.
    q.setMacro(QStringLiteral("vmtl"),
               options.workYear >= 2008 ? QStringLiteral("and m.vidmtl=0")
                                        : QString::fromLatin1(core::modulesql::qSmertVmtlDefault));
    const ResultTable t = q.open();
    QList<DeathCase> cases;
    for (int r = 0; r < t.rowCount(); ++r) {
        DeathCase c = caseOf(t, r);
        // The institution is not among the parameters set above; the result is narrowed to it
        // here, row by row.
        if (options.allLpu || c.lpu == options.lpuId) {
            cases.append(std::move(c));
        }
    }
    return cases;
}

// Counts a case once when exec returns more than 0, whatever the number, so the result never
// exceeds the size of the list and DeathsReportText can subtract it from the cases listed.
int RaiseLethalMarks(core::ReportQueries& zr, const QList<DeathCase>& cases) {
    int raised = 0;
    for (const DeathCase& c : cases) {
        zr.qUp1().setParam(QStringLiteral("id_ill"), c.idIll);
        zr.qUp1().setParam(QStringLiteral("exp"), kLethalMark);
        raised += zr.qUp1().exec() > 0 ? 1 : 0;
    }
    return raised;
}

ExpertiseCase ExpertiseCaseOf(core::ReportQueries& zr, const DeathCase& c, int whoDetail) {
    ExpertiseCase e;
    e.IdCase = c.idCase;
    e.IdIll = c.idIll;
    e.SmoCode = core::actsInsurerCode(c.polis);
    e.Repn = c.repn;
    e.DateEnd = c.dateEnd;
    e.UslOk = core::careCondition(c.tipStac, c.oplat);
    // Keeps the first six characters: 12345678 gives 123456, and a shorter code stays whole.
    e.Mcod = c.mcod.left(6);
    e.Source = ExpertiseSource(whoDetail);
    // The paid sum is what this register paid (the sheets of its source);
    // the code is the one the case has now, not when the list was read.
    Query q(zr.MainSDB(), QStringLiteral("select s.expert, (select sum(m.ocncost) from mtl m "
                                         "where m.id_ill = s.id_ill and m.oplat = :oplat) paid "
                                         "from stacion s where s.id_ill = :id_ill"));
    // With sheets of 1000 and 500 under source 1 and one of 300 under source 2, a case whose oplat
    // is 1 gets 1500.
    q.setParam(QStringLiteral("oplat"), c.oplat);
    q.setParam(QStringLiteral("id_ill"), c.idIll);
    const ResultTable t = q.open();
    // If the case has no row in stacion, the code and the sum keep the defaults of ExpertiseCase.
    if (t.rowCount() > 0) {
        e.ExpertCode = t.text(0, QStringLiteral("EXPERT")).trimmed();
        e.PaidSum = t.number(0, QStringLiteral("PAID"));
    }
    return e;
}

// Builds the summary from the counts, stopping early when nothing was listed or the user declined.
// With 5 cases listed and 3 marked, the mark line gives 3 and, for the others, 2. The referral
// lines are added only when expertise was asked for.
QString DeathsReportText(const DeathsReport& report, bool toExpertise) {
    QStringList lines{QStringLiteral("Формирование завершено")};
    if (report.listed == 0) {
        return lines.first();
    }
    lines << QStringLiteral("Найдено случаев: %1.").arg(report.listed);
    if (!report.confirmed) {
        lines << QStringLiteral("Отметки случаев не изменены, на ЭКМП случаи не направлены.");
        return lines.join(u'\n');
    }
    lines << QStringLiteral("Отметка 40 (летальный случай) поставлена: %1, у остальных %2 "
                            "отметка уже была не ниже.")
                 .arg(report.marked)
                 .arg(report.listed - report.marked);
    if (toExpertise) {
        lines
            << QStringLiteral("Направлено на ЭКМП: %1 из %2.").arg(report.added).arg(report.listed);
        if (report.skipped > 0) {
            lines << QStringLiteral("Пропущено (ЭКМП уже есть): %1.").arg(report.skipped);
        }
        if (!report.failures.isEmpty()) {
            lines << QStringLiteral("Не направлено: %1.").arg(report.failures.size());
            lines << report.failures;
        }
    }
    return lines.join(u'\n');
}

// Maps the codes of the two regional insurers to their names. Grouping by the trimmed code with
// min(comp_name) gives one name per code even if company holds several rows for it. A code without
// a row stays out of the map, and WriteDeathsWorkbook has a fallback for that.
QMap<QString, QString> RegionalInsurerNames(core::ReportQueries& zr) {
    QMap<QString, QString> names;
    Query q(zr.MainSDB(),
            QStringLiteral("select trim(comp_code) code, min(comp_name) name from company "
                           "where trim(comp_code) in (%1) group by 1")
                .arg(core::insurerCodeList(
                    {core::RegionalInsurer::First, core::RegionalInsurer::Second})));
    const ResultTable t = q.open();
    for (int r = 0; r < t.rowCount(); ++r) {
        names.insert(t.text(r, 0).trimmed(), t.text(r, 1).trimmed());
    }
    return names;
}

void WriteDeathsWorkbook(platform::sheet::Workbook& book, const QList<DeathCase>& cases,
                         const DeathsOptions& options, const QMap<QString, QString>& insurerNames) {
    platform::sheet::Worksheet& sheet = book.sheet(1);
    sheet.cell(1, 1).setText(
        QStringLiteral("Список умерших граждан прошедших в отчетах за период ") + options.title() +
        QStringLiteral(" года"));
    sheet.cell(3, 4).setDate(options.now.date());
    sheet.cell(4, 4).setText(RunTimeText(options.now.time()));
    // Row 2 names an institution only when the list is limited to one. The name comes from the
    // first case, so an empty list leaves the cell as the template has it.
    if (!options.allLpu && !cases.isEmpty()) {
        sheet.cell(2, 1).setText(QStringLiteral("по ") + cases.first().lpuName);
    }
    const platform::sheet::Range model = sheet.range(kModelRow, 1, kModelRow, kLastColumn);
    int r = kModelRow + 1;
    int n = 1;
    for (const DeathCase& c : cases) {
        model.copyTo(sheet.cell(r, 1));
        // Captures r by value, so it has to be made anew in each pass, before r moves on.
        const auto cell = [&sheet, r](int column) { return sheet.cell(r, column); };
        cell(1).setNumber(n);
        cell(2).setText(c.seria.trimmed());
        cell(3).setText(c.number.trimmed());
        cell(4).setText(c.nomib);
        cell(5).setText(c.family);
        cell(6).setText(c.name);
        cell(7).setText(c.father);
        cell(8).setDateTime(c.dr);
        cell(9).setDateTime(c.outStac);
        cell(10).setNumber(c.vozrast);
        // The two months can differ: a patient who left in March may stand in a register that ends
        // in April.
        cell(11).setText(fullMonthName(c.outStac.date()));
        cell(12).setText(fullMonthName(c.dateEnd));
        cell(13).setText(PaymentText(c.oplat));
        cell(14).setText(JoinAddress(c.punct, c.strit, c.house, c.courp, c.flat));
        cell(15).setText(c.lpuName);
        cell(16).setText(c.stName);
        cell(17).setText(c.profilName);
        cell(18).setText(c.diagnosis);
        // A code in the map shows the insurer's name, a regional code missing from it shows
        // itself, and any other code reads Иног.
        cell(19).setText(
            insurerNames.contains(c.polis)
                ? insurerNames.value(c.polis)
                : (core::regionalActsCode(c.polis) ? c.polis : QStringLiteral("Иног.")));
        cell(20).setDateTime(c.inStac);
        cell(21).setDateTime(c.outStac);
        cell(22).setNumber(c.cost);
        cell(23).setText(c.expertText.trimmed());
        ++r;
        ++n;
    }
    sheet.deleteRows(kModelRow);
}

std::unique_ptr<platform::sheet::Workbook> BuildDeathsList(core::ReportQueries& zr,
                                                           const DeathsOptions& options,
                                                           const ExpertiseHooks& hooks,
                                                           UserTalk& talk) {
    if (const auto problem = PeriodProblem(options.fromMonth, options.toMonth)) {
        talk.tell(*problem, {}, NoticeKind::Plain);
        return nullptr;
    }
    if (!core::originChoiceOf(options.local, options.outOfRegion)) {
        talk.tell(QStringLiteral("Отметьте местных и (или) иногородних пациентов"), {},
                  NoticeKind::Plain);
        return nullptr;
    }
    // Both hooks are tested for being set before mayAdd is called, so a caller that passes none
    // gets the message.
    if (options.toExpertise && !(hooks.mayAdd && hooks.add && hooks.mayAdd())) {
        talk.tell(QStringLiteral("Добавлять санкции МЭЭ и ЭКМП в этом режиме нельзя."),
                  QStringLiteral("Внимание"), NoticeKind::Warning);
        return nullptr;
    }
    // The template is opened before the cases are read and marked, so a missing file ends the run
    // with the data unchanged. Other errors pass to the caller.
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = OpenReportTemplate(options.excelPath, QStringLiteral("t22_15.xlt"));
    } catch (const ReportTemplateMissing& missing) {
        talk.tell(missing.text(), {}, NoticeKind::Plain);
        return nullptr;
    }

    const QList<DeathCase> cases = ReadDeathCases(zr, options);
    DeathsReport report;
    report.listed = static_cast<int>(cases.size());
    if (!cases.isEmpty()) {
        const QString question =
            options.toExpertise
                ? QStringLiteral("Найдено случаев: %1. Отметить их как летальные (отметка 40) "
                                 "и направить на ЭКМП?")
                : QStringLiteral("Найдено случаев: %1. Отметить их как летальные (отметка 40)?");
        // Marking changes the year's data: without a user to agree it stays as is.
        report.confirmed =
            talk.ask(question.arg(cases.size()), QStringLiteral("Подтверждение"), false);
    }
    if (report.confirmed) {
        for (const DeathCase& c : cases) {
            // A case with id 0 is not referred and enters none of the three referral counts.
            if (options.toExpertise && c.idIll != 0) {
                const ExpertiseCase e = ExpertiseCaseOf(zr, c, options.whoDetail);
                ExpertiseOutcome outcome;
                // With no care condition for the case the hook is not called; the message names
                // the two values that gave 0.
                if (e.UslOk == 0) {
                    outcome.message = QStringLiteral("Случай %1: для типа стационара %2 и вида "
                                                     "оплаты %3 нет условия оказания помощи.")
                                          .arg(c.idIll)
                                          .arg(c.tipStac)
                                          .arg(c.oplat);
                } else {
                    outcome = hooks.add(e);
                }
                switch (outcome.status) {
                case ExpertiseOutcome::Status::Added:
                    ++report.added;
                    break;
                case ExpertiseOutcome::Status::Skipped:
                    ++report.skipped;
                    break;
                case ExpertiseOutcome::Status::Failed:
                    report.failures << outcome.message;
                    break;
                }
            }
            // Follows the referral, so ExpertiseCaseOf reads the case's code before its mark is
            // raised here. A list of one case makes the result 0 or 1.
            report.marked += RaiseLethalMarks(zr, {c});
        }
    }
    // Written whether or not the user agreed to the marks, and also for an empty list. The book is
    // returned unshown.
    WriteDeathsWorkbook(*book, cases, options, RegionalInsurerNames(zr));
    const bool clean = report.failures.isEmpty();
    if (clean) {
        talk.tell(DeathsReportText(report, options.toExpertise), {}, NoticeKind::Plain);
    } else {
        talk.tell(DeathsReportText(report, options.toExpertise), QStringLiteral("Внимание"),
                  NoticeKind::Warning);
    }
    return book;
}

} // namespace workbooks
