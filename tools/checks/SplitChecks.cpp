// The reports that split a whole: the figures of "both origins" are those of
// the local patients plus those of the out-of-region ones, and a run over
// several payment sources or care kinds is the runs over each of them added.
#include "checks/BookChecks.h"
#include "checks/BookRuns.h"

#include "analysis/econ/Econ8.h"
#include "analysis/grid/CommonPass.h"
#include "analysis/grid/TextGrid.h"
#include "analysis/oms/OmsStructure.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "workbooks/form/Generators.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace checks {

namespace {

using analysis::Origin;

// Rows are matched by their keys: the texts of `keyColumns` (the row's
// number where there are none), after the title of the section the row
// stands in. A section title is a row with a text in `sectionColumn` and no
// figure to add; a row with neither a key nor a figure is left out.
std::map<QString, int> rowsByKey(const Table& t, const SplitLayout& layout) {
    std::map<QString, int> rows;
    QHash<QString, int> seen;
    QString section;
    for (int row = layout.firstRow; row <= t.rowCount(); ++row) {
        const bool anyFigure = std::any_of(layout.columns.begin(), layout.columns.end(),
                                           [&](int c) { return t.number(row, c).has_value(); });
        if (!anyFigure && layout.sectionColumn > 0 &&
            !t.text(row, layout.sectionColumn).isEmpty() && !t.number(row, layout.sectionColumn)) {
            section = t.text(row, layout.sectionColumn);
            // A title that names the origin of its run names the same block.
            for (const Origin origin : {Origin::Both, Origin::Local, Origin::OutOfRegion}) {
                section.remove(analysis::OriginText(origin));
            }
            continue;
        }
        QStringList key;
        for (int column : layout.keyColumns) {
            key << t.text(row, column);
        }
        if (layout.keyColumns.empty()) {
            key << QString::number(row);
        } else if (std::all_of(key.begin(), key.end(),
                               [](const QString& text) { return text.isEmpty(); })) {
            continue;
        }
        const QString text = section + u'|' + key.join(u'|');
        rows[text + u'#' + QString::number(seen[text]++)] = row;
    }
    return rows;
}

QString describe(const QString& key, int column) {
    QString shown = key.section(u'#', 0, 0);
    if (shown.startsWith(u'|')) {
        shown.remove(0, 1);
    }
    return QStringLiteral("%1 %2").arg(ColumnLetters(column), shown);
}

} // namespace

Findings CheckSplit(const Table& whole, const std::vector<Table>& parts,
                    const SplitLayout& layout) {
    Findings out;
    const std::map<QString, int> wholeRows = rowsByKey(whole, layout);
    std::vector<std::map<QString, int>> partRows;
    std::set<QString> keys;
    for (const auto& [key, row] : wholeRows) {
        keys.insert(key);
    }
    for (const Table& part : parts) {
        partRows.push_back(rowsByKey(part, layout));
        for (const auto& [key, row] : partRows.back()) {
            keys.insert(key);
        }
    }
    for (const QString& key : keys) {
        const auto inWhole = wholeRows.find(key);
        const int row = inWhole == wholeRows.end() ? 0 : inWhole->second;
        for (int column : layout.columns) {
            double sum = 0;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const auto it = partRows[p].find(key);
                if (it != partRows[p].end()) {
                    sum += parts[p].value(it->second, column);
                }
            }
            const double got = row > 0 ? whole.value(row, column) : 0;
            ExpectSum(out, whole, row, describe(key, column) + QStringLiteral(" against its parts"),
                      sum, got, static_cast<int>(parts.size()));
        }
    }
    return out;
}

namespace {

using workbooks::GeneratorRun;

// The first sheet of a generator's book for the options `choose` sets.
Table generatorTable(platform::fb::Database& db, const QString& templates, int workYear, int number,
                     const std::function<void(GeneratorRun&)>& choose, const QString& part) {
    GeneratorRun run = WholeYearRun(db, number, workYear, templates, 0, {});
    ApplyFormPresets(run);
    choose(run);
    const workbooks::Generator* generator = workbooks::FindGenerator(number);
    const BookPtr book = generator != nullptr ? (*generator)(run) : nullptr;
    const QString name = QStringLiteral("a%1 %2").arg(number).arg(part);
    if (!book) {
        return Table(name, QStringLiteral("(no book)"));
    }
    return Table::fromSheet(name, book->sheet(1));
}

void setOrigin(GeneratorRun& run, Origin origin) {
    run.options.cbMest = origin != Origin::OutOfRegion;
    run.options.cbInog = origin != Origin::Local;
    run.options.rgIng = origin == Origin::Both ? 0 : origin == Origin::Local ? 1 : 2;
}

const char* originName(Origin origin) {
    return origin == Origin::Both ? "both" : origin == Origin::Local ? "local" : "out-of-region";
}

void add(Findings& out, const Findings& found) {
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace

std::vector<SplitReport> OriginSplitReports() {
    std::vector<SplitReport> list;
    // Plan execution (ЭКОН1 from 2010, ЭКОН11): the fact columns (paid
    // bed-days, hospitalisations, money, each by level and its sum); the
    // plan and the percentages are no sums of the origins.
    const SplitLayout plan{{2}, 1, 1, {9, 10, 11, 12, 13, 20, 21, 22, 23, 24, 31, 32, 33, 34, 35}};
    for (const WindowAnalysis& a : WholeRegionAnalyses()) {
        if (a.name == QStringLiteral("ЭКОН1") || a.name == QStringLiteral("ЭКОН11")) {
            list.push_back(
                {a.name, plan,
                 [a](platform::fb::Database& db, const QString& templates, int workYear,
                     Origin origin) {
                     analysis::PassOptions options = WholeYearWindowOptions(workYear);
                     options.origin = origin;
                     const BookPtr book =
                         MakeWindowBook(db, analysis::LoadInstitutions(db), options, a, templates);
                     return Table::fromSheet(a.name + u' ' + originName(origin), book->sheet(1));
                 }});
        }
    }
    // Grids of the analysis window, the year's compulsory insurance of
    // every institution.
    struct Gridded {
        const char* name;
        SplitLayout layout;
        int columns;
        std::function<void(platform::fb::Database&, const analysis::PassOptions&,
                           analysis::PassOutput&)>
            run;
    };
    const Gridded grids[] = {
        // Structure by profile and by institution: treated patients and
        // bed-days (the beds are the institutions' own, not the patients').
        {"ОМС2",
         {{2}, 2, 3, {4, 5}},
         8,
         [](platform::fb::Database& db, const analysis::PassOptions& o, analysis::PassOutput& out) {
             analysis::CalcTS8(db, o, out);
         }},
        {"ОМС6",
         {{2}, 2, 3, {4, 5}},
         10,
         [](platform::fb::Database& db, const analysis::PassOptions& o, analysis::PassOutput& out) {
             analysis::CalcTS15(db, o, out);
         }},
        // Care indicators by profile: cost, paid bed-days and cases.
        {"ЭКОН8",
         {{2}, 2, 2, {3, 4, 6}},
         7,
         [](platform::fb::Database& db, const analysis::PassOptions& o, analysis::PassOutput& out) {
             analysis::Econ8Options options;
             options.pass = o;
             options.payments.oms = true;
             options.byProfile = true;
             analysis::CalcTS14(db, analysis::LoadInstitutions(db), options, out);
         }},
    };
    for (const Gridded& g : grids) {
        const QString name = QString::fromUtf8(g.name);
        const int columns = g.columns;
        const auto run = g.run;
        list.push_back({name, g.layout,
                        [name, columns, run](platform::fb::Database& db, const QString&,
                                             int workYear, Origin origin) {
                            analysis::PassOptions options = LocalCareYearOptions(workYear);
                            options.origin = origin;
                            analysis::TextGrid grid(columns, 2, 2, 1);
                            analysis::PassOutput out{grid, {}, nullptr, {}, {}};
                            run(db, options, out);
                            return Table::fromGrid(name + u' ' + originName(origin), name, grid);
                        }});
    }
    // The generators of the analysis form with an origin choice.
    struct Generated {
        int number;
        SplitLayout layout;
        std::function<void(GeneratorRun&)> choose;
    };
    const Generated generated[] = {
        // Extra financing by standard: the totals by group and institution.
        {51, {{1}, 1, 6, {3, 4}}, [](GeneratorRun&) {}},
        // The territorial programme: the cases treated, round the clock and
        // in day care.
        {79, {{2}, 0, 8, {10, 13}}, [](GeneratorRun& run) { run.options.cbOplat[0] = true; }},
        // ВМП by group: patient-days, cases, money.
        {80, {{1}, 0, 6, {3, 6, 9}}, [](GeneratorRun& run) { run.options.cbOplat[1] = true; }},
        // Abortions by diagnosis group: cases and money.
        {128, {{}, 0, 1, {4, 5}}, [](GeneratorRun&) {}},
    };
    for (const Generated& g : generated) {
        const int number = g.number;
        const auto choose = g.choose;
        list.push_back({QStringLiteral("a%1").arg(number), g.layout,
                        [number, choose](platform::fb::Database& db, const QString& templates,
                                         int workYear, Origin origin) {
                            return generatorTable(
                                db, templates, workYear, number,
                                [&](GeneratorRun& run) {
                                    choose(run);
                                    setOrigin(run, origin);
                                },
                                QString::fromLatin1(originName(origin)));
                        }});
    }
    return list;
}

Findings CheckOriginSplits(platform::fb::Database& db, const QString& templates, int workYear) {
    Findings out;
    for (const SplitReport& report : OriginSplitReports()) {
        const Table both = report.make(db, templates, workYear, Origin::Both);
        const std::vector<Table> parts{report.make(db, templates, workYear, Origin::Local),
                                       report.make(db, templates, workYear, Origin::OutOfRegion)};
        add(out, CheckSplit(both, parts, report.layout));
    }
    return out;
}

Findings CheckProgrammeSplits(platform::fb::Database& db, const QString& templates, int workYear) {
    Findings out;
    // Plan and cases of both kinds of care: columns 9, 10, 12 and 13.
    const SplitLayout layout{{2}, 0, 8, {9, 10, 12, 13}};
    const auto table = [&](const QString& part, const std::function<void(GeneratorRun&)>& choose) {
        return generatorTable(db, templates, workYear, 79, choose, part);
    };
    // Payment sources: ОМС, ВМП and rehabilitation together, and each alone.
    const auto paying = [](std::initializer_list<int> boxes) {
        return [boxes = std::vector<int>(boxes)](GeneratorRun& run) {
            for (bool& box : run.options.cbOplat) {
                box = false;
            }
            for (int box : boxes) {
                run.options.cbOplat[box] = true;
            }
        };
    };
    add(out, CheckSplit(table(QStringLiteral("ОМС+ВМП+реаб."), paying({0, 1, 2})),
                        {table(QStringLiteral("ОМС"), paying({0})),
                         table(QStringLiteral("ВМП"), paying({1})),
                         table(QStringLiteral("реаб."), paying({2}))},
                        layout));
    // Care kinds: the four together, and each alone.
    const auto caring = [](int kind) {
        return [kind](GeneratorRun& run) {
            run.options.cbOplat[0] = true;
            for (int k = 0; k < 4; ++k) {
                run.options.cbTS[k] = kind < 0 || k == kind;
            }
        };
    };
    std::vector<Table> kinds;
    for (int k = 0; k < 4; ++k) {
        kinds.push_back(table(QStringLiteral("вид %1").arg(k + 1), caring(k)));
    }
    add(out, CheckSplit(table(QStringLiteral("все виды"), caring(-1)), kinds, layout));
    return out;
}

} // namespace checks
