/*
 * Builds the two-sheet workbook on acute coronary syndrome and stroke. The cases of each kind are
 * read from the registers, added up into one row per institution together with the violations that
 * the acts database holds for them, and written to the template: coronary cases on sheet 1,
 * strokes on sheet 2. The sort of the case query carries the grouping, as SummariseOksCases starts
 * a row whenever the institution changes. The order in which the figures are put decides their
 * columns, so it has to agree with the template.
 */
#include "workbooks/oks/OksOnmkReport.h"

#include "workbooks/kit/GeneratorRun.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/CodeSets.h"
#include "core/data/CommonU.h"
#include "core/data/LpuSql.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

namespace workbooks {

namespace {

// Cases of accepted registers that ended in cure (1) or death (9). The
// diagnosis list is the program's own.
constexpr const char* kCases =
    "select r.LPU, l.NAME, s.ID_ILL, r.TIP_STAC, r.OPLAT, s.STAC_DIAGS, s.SISHOD_LECE,\n"
    "case when s.SUM_EKMP is null then 0 else 1 end as ISEKMP\n"
    "from STACION s\n"
    "join REPORTS r on r.REPN = s.REPN\n"
    "left join LPU l on l.ID = r.LPU\n"
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.DATE_BEG between :pDB and :pDE\n"
              "and s.SISHOD_LECE in (1, 9) and s.STAC_DIAGS in (%codes)\n"
              "order by r.LPU, s.ID_ILL";

// "I62" with 0, 1, 9 gives I62, I62.0, I62.1 and I62.9. The query compares whole codes, so the
// bare category and each wanted sub-code have to be listed.
QStringList withSubcodes(const QString& category, std::initializer_list<int> subcodes) {
    QStringList codes{category};
    for (int sub : subcodes) {
        codes << QStringLiteral("%1.%2").arg(category).arg(sub);
    }
    return codes;
}

// The result goes into the query text through a macro, since one parameter cannot hold a list.
// Quotes within a code are not doubled, so it takes fixed codes like those of OksDiagnoses.
QString quotedList(const QStringList& codes) {
    QStringList quoted;
    for (const QString& code : codes) {
        quoted << u'\'' + code + u'\'';
    }
    return quoted.join(u',');
}

} // namespace

const QStringList& OksDiagnoses(OksKind kind) {
    static const QStringList coronary = [] {
        QStringList codes{QStringLiteral("I20.0")};
        codes << withSubcodes(QStringLiteral("I21"), {0, 1, 2, 3, 4, 9})
              << withSubcodes(QStringLiteral("I22"), {0, 1, 8, 9})
              << withSubcodes(QStringLiteral("I23"), {0, 1, 2, 3, 4, 5, 6, 8})
              << withSubcodes(QStringLiteral("I24"), {0, 1, 8, 9});
        return codes;
    }();
    static const QStringList stroke = [] {
        QStringList codes;
        codes << withSubcodes(QStringLiteral("I63"), {0, 1, 2, 3, 4, 5, 6, 8, 9})
              << withSubcodes(QStringLiteral("I60"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
              << withSubcodes(QStringLiteral("I61"), {0, 1, 2, 3, 4, 5, 6, 8, 9})
              << withSubcodes(QStringLiteral("I62"), {0, 1, 9})
              << withSubcodes(QStringLiteral("G45"), {0, 1, 2, 3, 4, 8, 9})
              << withSubcodes(QStringLiteral("G46"), {0, 1, 2, 3, 4, 5, 6, 7, 8});
        return codes;
    }();
    return kind == OksKind::Coronary ? coronary : stroke;
}

// Kinds 1 to 3 pick the counter in the row's `strokes`; 0 means no counter. Every category of the
// stroke list has a kind, so the counts of a stroke row add up to its cases; a category added to
// that list needs a kind here too.
int StrokeKind(const QString& diagnosis) {
    const QString category = diagnosis.trimmed().left(3).toUpper();
    if (category == u"I63") {
        return 1;
    }
    if (category == u"I60" || category == u"I61" || category == u"I62") {
        return 2;
    }
    if (category == u"G45" || category == u"G46") {
        return 3;
    }
    return 0;
}

// Flag 0 tells that the basis is above 0; flags 1 to 8 go with the prefixes in order. Prefixes
// overlap, so one code can set several: basis 1 and "3.2.4" set flags 0, 1 and 3. A new prefix
// also needs a higher loop bound, room in ViolationFlags and a column in the template.
ViolationFlags FlagsOfViolation(int basis, const QString& code) {
    const QString c = code.trimmed();
    static const char* const prefixes[] = {"3.",    "3.2.3", "3.2.4", "3.2.5",
                                           "3.3.2", "3.6",   "3.8",   "3.14"};
    ViolationFlags flags{};
    flags[0] = basis > 0 ? 1 : 0;
    for (int i = 0; i < 8; ++i) {
        flags[static_cast<size_t>(i) + 1] = c.startsWith(QLatin1String(prefixes[i])) ? 1 : 0;
    }
    return flags;
}

// Takes registers whose first day lies between `from` and `to`, both included; their last day is
// not looked at.
std::vector<OksCase> ReadOksCases(platform::fb::Database& db, OksKind kind, const QDate& from,
                                  const QDate& to) {
    platform::fb::Query query(db, QString::fromLatin1(kCases));
    query.setMacro(QStringLiteral("codes"), quotedList(OksDiagnoses(kind)));
    query.setParam(QStringLiteral("pDB"), from);
    query.setParam(QStringLiteral("pDE"), to);
    const platform::fb::ResultTable rows = query.open();
    std::vector<OksCase> cases;
    cases.reserve(static_cast<size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        OksCase c;
        c.lpu = static_cast<int>(rows.integer(r, QStringLiteral("LPU")));
        // An institution the book lacks is named by its code.
        c.name = rows.isNull(r, rows.requireColumn(QStringLiteral("NAME")))
                     ? core::MissingLpuCaption(c.lpu)
                     : rows.text(r, QStringLiteral("NAME")).trimmed();
        c.idIll = static_cast<int>(rows.integer(r, QStringLiteral("ID_ILL")));
        c.careType = static_cast<int>(rows.integer(r, QStringLiteral("TIP_STAC")));
        c.source = static_cast<int>(rows.integer(r, QStringLiteral("OPLAT")));
        c.diagnosis = rows.text(r, QStringLiteral("STAC_DIAGS")).trimmed();
        c.cured = rows.integer(r, QStringLiteral("SISHOD_LECE")) == 1;
        c.ekmp = rows.integer(r, QStringLiteral("ISEKMP")) == 1;
        cases.push_back(c);
    }
    return cases;
}

// `cases` must hold the cases of an institution side by side: codes 5, 5, 7 give two rows, while
// 5, 7, 5 would give three. No cases give no rows.
std::vector<OksRow> SummariseOksCases(core::acts::ActsDatabase& acts,
                                      const std::vector<OksCase>& cases,
                                      const std::function<void()>& caseDone) {
    std::vector<OksRow> rows;
    for (const OksCase& c : cases) {
        if (rows.empty() || rows.back().lpu != c.lpu) {
            rows.push_back({});
            rows.back().lpu = c.lpu;
            rows.back().name = c.name;
        }
        OksRow& row = rows.back();
        ++row.cases;
        row.cured += c.cured ? 1 : 0;
        if (const int stroke = StrokeKind(c.diagnosis); stroke > 0) {
            ++row.strokes[static_cast<size_t>(stroke) - 1];
        }
        // Day care is recorded under 20 + its type whatever the source; a
        // case whose kind and source have no condition has no sanctions.
        const int condition = core::careCondition(c.careType, c.source);
        // The acts are asked just for cases whose SUM_EKMP is not null. `expertises` counts the
        // violations found and not the cases: a case with two of them adds 2.
        if (c.ekmp && condition != 0) {
            for (const core::acts::ActedViolation& v : acts.violationsInActs(c.idIll, condition)) {
                ++row.expertises;
                const ViolationFlags flags = FlagsOfViolation(v.basis, v.violationCode);
                for (size_t i = 0; i < flags.size(); ++i) {
                    row.flags[i] += flags[i];
                }
            }
        }
        // Called for cases without violations too, so that the progress reaches the total.
        if (caseDone) {
            caseDone();
        }
    }
    return rows;
}

QString OksOnmkTitle(int fromMonth, int toMonth, int workYear) {
    if (fromMonth == toMonth) {
        return QStringLiteral("За %1 %2 года").arg(core::MonthName(fromMonth)).arg(workYear);
    }
    return QStringLiteral("За период %1 - %2 %3 года")
        .arg(core::MonthName(fromMonth), core::MonthName(toMonth))
        .arg(workYear);
}

std::unique_ptr<platform::sheet::Workbook>
MakeOksOnmkWorkbook(platform::fb::Database& db, core::acts::ActsDatabase& acts,
                    const QString& templates, int fromMonth, int toMonth, int workYear,
                    const OksProgress& progress) {
    std::unique_ptr<platform::sheet::Workbook> book;
    // The template comes first, so that a missing one is reported before any case is read. Any
    // SheetError on opening is told as a missing template with its path.
    try {
        book = platform::sheet::Workbook::openTemplate(templates,
                                                       QString::fromLatin1(kOksOnmkTemplate));
    } catch (const platform::sheet::SheetError&) {
        throw TemplateMissing(QDir::toNativeSeparators(
            QDir(templates).filePath(QString::fromLatin1(kOksOnmkTemplate))));
    }
    const QDate from(workYear, fromMonth, 1);
    const QDate to = core::LastDayOfMonth(toMonth, workYear);
    // Both kinds are read before the first is summed, so that the total is known from the start:
    // 30 coronary and 20 stroke cases make 50, and the strokes go on from 31.
    const std::vector<OksCase> coronary = ReadOksCases(db, OksKind::Coronary, from, to);
    const std::vector<OksCase> stroke = ReadOksCases(db, OksKind::Stroke, from, to);
    const int total = static_cast<int>(coronary.size() + stroke.size());
    int done = 0;
    const auto step = [&] {
        ++done;
        if (progress) {
            progress(done, total);
        }
    };
    if (progress) {
        progress(0, total);
    }

    const QString title = OksOnmkTitle(fromMonth, toMonth, workYear);
    constexpr int kFirstRow = 5;
    for (const OksKind kind : {OksKind::Coronary, OksKind::Stroke}) {
        const bool strokes = kind == OksKind::Stroke;
        platform::sheet::Worksheet& sheet = book->sheet(strokes ? 2 : 1);
        sheet.cell(1, 1).setText(title);
        const std::vector<OksRow> rows = SummariseOksCases(acts, strokes ? stroke : coronary, step);
        int at = kFirstRow;
        for (const OksRow& row : rows) {
            int column = 1;
            // `column` is raised before each write, so the name stays in column 1 and the first
            // figure lands in column 2. After the last figure it is the right end of the row,
            // which the frame uses.
            const auto put = [&](int value) { sheet.cell(at, ++column).setNumber(value); };
            sheet.cell(at, 1).setText(row.name);
            if (strokes) {
                for (int count : row.strokes) {
                    put(count);
                }
                // The query reads just the outcomes 1 and 9, so the cases not cured are deaths: 12
                // cases with 10 cured give 2.
                put(row.cases - row.cured);
                put(row.cured);
            } else {
                put(row.cases);
                put(row.cases - row.cured);
                put(row.cured);
            }
            put(row.expertises);
            for (int flag : row.flags) {
                put(flag);
            }
            sheet.range(at, 1, at, column).frame();
            ++at;
        }
    }
    book->activate(book->sheet(1));
    return book;
}

} // namespace workbooks
