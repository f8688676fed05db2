// Opens the register of a whole month of a region's year (every accepted
// register of the busiest month and payment source: the query, the sheets of
// the first case, the totals and the filled grid) and runs the same query
// through isql-fb to /dev/null, each several times, and prints the medians
// and their ratio, wall and CPU (on a busy machine the CPU times say more).
// Goal: within 1.5 times the engine's own time (1.2 times for the whole
// year), and under 1 second for 10,000 cases; the selection must hold 10,000
// cases or more for the figure to mean anything, which a region-scale month
// does.
//
// Then opens "Реестр по компаниям" on the busiest register (the report whose
// cases have the most sheets, of the same payment source) as the report
// history's button does, several times, and prints the median against the
// goal of every window: under 1 second.
//
//   bench_register_open [--database FILE] [--scale test|demo|region] [--templates DIR]
//                       [--runs N]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty templates.
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/breakdowns/FormCompanyU.h"
#include "register/reestr/FormReestrU.h"
#include "support/BenchYear.h"
#include "support/EngineVerdict.h"
#include "support/NoMainWindow.h"
#include "support/Timing.h"
#include "testdata/FillFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kGoalRatio = 1.5;
constexpr double kYearGoalRatio = 1.2;
constexpr double kGoalSeconds = 1.0;
constexpr qint64 kWantedCases = 10000;

using bench::medianOf;

// The month selection of the filter dialog: every accepted register of the
// month with the report's payment source.
reg::ReestrConditions monthSelection() {
    reg::ReestrConditions conditions;
    conditions.CondReport = false;
    conditions.CondOplat = true;
    conditions.CondTS = false;
    conditions.CondLPU = false;
    conditions.CondPeriod = true;
    conditions.CondInog = false;
    return conditions;
}

// One institution's month: the report's own institution, month, kind of
// care and payment source, which is what a user opening one register sees
// when every condition but the report itself is ticked.
reg::ReestrConditions institutionMonthSelection() {
    reg::ReestrConditions conditions;
    conditions.CondReport = false;
    return conditions;
}

// Every accepted register of the year with the report's payment source.
reg::ReestrConditions yearSelection() {
    reg::ReestrConditions conditions = monthSelection();
    conditions.CondPeriod = false;
    return conditions;
}

struct Largest {
    qint64 repn = 0;
    qint64 cases = 0;
    reg::ReestrReport report;
    int oplat = 1;
    QDate dateEnd;
    int year = 0;
};

// The report whose month and payment source hold the most accepted cases.
Largest findLargest(const QString& path) {
    platform::fb::Database db;
    bench::attachFile(db, path);
    Largest largest;
    const auto top =
        platform::fb::Query(db, "select first 1 r.date_beg, r.oplat, count(*) from stacion s "
                                "join reports r on r.repn = s.repn "
                                "where r.see1 = 1 and r.see2 = 1 "
                                "group by r.date_beg, r.oplat order by 3 desc")
            .open();
    largest.cases = top.integer(0, 2);
    platform::fb::Query report(db, "select first 1 repn, lpu, tip_stac, oplat, inogor, "
                                   "date_beg, date_end from reports where date_beg = :d "
                                   "and oplat = :o and see1 = 1 and see2 = 1 order by repn");
    report.setParam("d", top.date(0, 0));
    report.setParam("o", top.integer(0, 1));
    const auto r = report.open();
    largest.repn = r.integer(0, 0);
    largest.report = {largest.repn, r.integer(0, 1), r.integer(0, 2), r.date(0, 5), r.text(0, 4)};
    largest.oplat = static_cast<int>(r.integer(0, 3));
    largest.dateEnd = r.date(0, 6);
    largest.year = largest.dateEnd.year();
    return largest;
}

// The register query exactly as the window opens it, with its date written in.
QString isqlScript(platform::fb::Database& unattached, const Largest& largest,
                   const reg::ReestrConditions& conditions) {
    platform::fb::Query query(unattached, QString::fromUtf8(reg::reestrsql::ReestrSQL));
    const auto macros = reg::ReestrMacros(reg::MacroInputFromRunState(
        conditions, reg::FilterSelection{}, largest.report, false, false));
    for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
        query.setMacro(it.key(), it.value());
    }
    QString sql = query.expandedSql();
    sql.replace(":p_date", "'" + largest.dateEnd.toString("dd.MM.yyyy") + "'");
    return "set heading off;\nset count off;\n" + sql + ";\n";
}

struct Busiest {
    qint64 repn = 0;
    qint64 cases = 0;
    qint64 sheets = 0;
};

// The register with the most sheets among those of the payment source:
// the insurer breakdown reads every sheet of the register's cases.
Busiest findBusiest(const QString& path, int oplat) {
    platform::fb::Database db;
    bench::attachFile(db, path);
    platform::fb::Query query(db, "select first 1 s.repn, count(distinct s.id_ill), count(*) "
                                  "from mtl m join stacion s on s.id_ill = m.id_ill "
                                  "join reports r on r.repn = s.repn where r.oplat = :o "
                                  "group by s.repn order by 3 desc");
    query.setParam("o", oplat);
    const auto top = query.open();
    if (top.rowCount() == 0) {
        return {};
    }
    return {top.integer(0, 0), top.integer(0, 1), top.integer(0, 2)};
}

// The times of a modal window's opens: from the call that opens it until
// it shows, and the process's CPU time over the same span.
struct OpenTimes {
    std::vector<double> seconds;
    std::vector<double> cpu;
};

// Opens a modal window through `open` once to warm the caches and then
// `runs` times; `shown` runs while it is up, `after` after each open with
// the open's number (0 the warming one) and its times. Empty when the window
// did not come up, which would otherwise pass as a fast open.
std::optional<OpenTimes> timeOpens(int runs, const std::function<void()>& open,
                                   const std::function<void()>& shown,
                                   const std::function<void(int, double, double)>& after) {
    OpenTimes times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        double seconds = 0;
        double cpu = 0;
        double cpuBefore = 0;
        bool up = false;
        platform::ui::ScopedModalHandler modal([&](QDialog&) {
            seconds = timer.nsecsElapsed() / 1e9;
            cpu = bench::ownCpuSeconds() - cpuBefore;
            shown();
            up = true;
            return int(QDialog::Rejected);
        });
        cpuBefore = bench::ownCpuSeconds();
        timer.start();
        open();
        if (!up) {
            return std::nullopt;
        }
        after(run, seconds, cpu);
        if (run > 0) {
            times.seconds.push_back(seconds);
            times.cpu.push_back(cpu);
        }
    }
    return times;
}

// Opens the insurer breakdown of the current report the way the history
// window's button does, once to warm the caches and then `runs` times, and
// prints the medians of the window and of its statements alone; 1 when the
// window did not come up, which would otherwise pass as a fast open.
int measureCompany(const Busiest& busiest, int runs, core::TZrDBase& zr,
                   platform::ui::ScriptedResponder& dialogs) {
    reg::TFormCompany company(zr);
    std::vector<double> loadTimes;
    int rows = 0;
    const auto times = timeOpens(
        runs, [&] { company.Enter2Company(); }, [&] { rows = company.model().rowCount(); },
        [&](int run, double seconds, double cpu) {
            std::printf("insurer breakdown, %s: %.3f s, cpu %.3f s (%d insurers, %s cases)\n",
                        run == 0 ? "warming open" : "timed open", seconds, cpu, rows,
                        qPrintable(company.LabelILL->text()));
            if (run > 0) {
                loadTimes.push_back(bench::seconds([&] {
                    reg::LoadCompanyBreakdown(zr.MainSDB(), busiest.repn,
                                              core::runState().mtlPaySplit(),
                                              core::runState().payMode());
                }));
            }
        });
    if (!times) {
        std::fprintf(stderr, "the insurer breakdown did not open\n");
        return 1;
    }
    if (!dialogs.messages().isEmpty()) {
        std::printf("the window said: %s\n", qPrintable(dialogs.lastText()));
    }
    const double windowSeconds = medianOf(times->seconds);
    std::printf("insurer breakdown, medians of %d runs: window %.3f s, cpu %.3f s; "
                "its statements alone %.3f s\n",
                runs, windowSeconds, medianOf(times->cpu), medianOf(loadTimes));
    std::printf("insurer breakdown, window: %.3f s (goal < %.1f s): %s\n", windowSeconds,
                kGoalSeconds, windowSeconds < kGoalSeconds ? "met" : "missed");
    return 0;
}

struct Selection {
    const char* name;
    reg::ReestrConditions conditions;
    bool perCases; // the goal is per 10,000 cases rather than for the whole
    double goalRatio = kGoalRatio;
};

// Times one selection: the same text through isql (once to warm the file
// cache, then timed; isql's own start and attachment are not the engine's
// work) and then the window, and prints the medians.
int measure(const Selection& selection, const Largest& largest, int runs, const QString& database,
            const QTemporaryDir& dir, reg::TFormReestr& form,
            platform::ui::ScriptedResponder& dialogs) {
    platform::fb::Database unattached;
    QFile script(dir.filePath("register.sql"));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(script.fileName()));
        return 1;
    }
    script.write(isqlScript(unattached, largest, selection.conditions).toUtf8());
    script.close();
    QFile empty(dir.filePath("empty.sql"));
    if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(empty.fileName()));
        return 1;
    }
    empty.write("set heading off;\nselect 1 from rdb$database;\n");
    empty.close();
    bench::runIsql(script.fileName(), database, QStringLiteral("WIN1251"));
    std::vector<double> isqlTimes;
    std::vector<double> startupTimes;
    std::vector<double> isqlCpuTimes;
    std::vector<double> startupCpuTimes;
    for (int run = 0; run < runs; ++run) {
        double cpu = 0;
        isqlTimes.push_back(
            bench::runIsql(script.fileName(), database, QStringLiteral("WIN1251"), &cpu));
        isqlCpuTimes.push_back(cpu);
        startupTimes.push_back(
            bench::runIsql(empty.fileName(), database, QStringLiteral("WIN1251"), &cpu));
        startupCpuTimes.push_back(cpu);
    }
    const double isqlTotal = medianOf(isqlTimes);
    const double startup = medianOf(startupTimes);

    form.Conditions = selection.conditions;
    int rows = 0;
    const auto times = timeOpens(
        runs, [&] { form.Enter2Reestr(true); },
        [&] { rows = static_cast<int>(form.shownRows().size()); },
        [&](int run, double seconds, double cpu) {
            std::printf("%s, %s: %.3f s, cpu %.3f s (%d rows, %s)\n", selection.name,
                        run == 0 ? "warming open" : "timed open", seconds, cpu, rows,
                        qPrintable(form.LabelILL->text()));
        });
    if (!times) {
        std::fprintf(stderr, "%s: the register did not open\n", selection.name);
        return 1;
    }
    const double windowSeconds = medianOf(times->seconds);
    const double windowCpu = medianOf(times->cpu);
    if (!dialogs.messages().isEmpty()) {
        std::printf("the window said: %s\n", qPrintable(dialogs.lastText()));
    }
    const bench::EngineVerdict wall =
        bench::judgeAgainstEngine(windowSeconds, isqlTimes, startupTimes, selection.goalRatio);
    const bench::EngineVerdict cpu =
        bench::judgeAgainstEngine(windowCpu, isqlCpuTimes, startupCpuTimes, selection.goalRatio);
    std::printf("%s, medians of %d runs: window %.3f s, cpu %.3f s; isql-fb to /dev/null %.3f s "
                "(%.3f s of it starting and attaching; engine %.3f s, cpu %.3f s)\n",
                selection.name, runs, windowSeconds, windowCpu, isqlTotal, startup, wall.engine,
                cpu.engine);
    if (wall.outcome == bench::EngineVerdict::Outcome::Unmeasured) {
        std::printf("%s, ratio window/engine: not measured, the engine's time is within the "
                    "%.3f s the isql timings vary by (goal <= %.1f)\n",
                    selection.name, wall.resolution, selection.goalRatio);
    } else {
        std::printf("%s, ratio window/engine: %.2f, cpu %s (goal <= %.1f): %s\n", selection.name,
                    wall.ratio,
                    cpu.outcome == bench::EngineVerdict::Outcome::Unmeasured
                        ? "not measured"
                        : qPrintable(QString::number(cpu.ratio, 'f', 2)),
                    selection.goalRatio, bench::outcomeText(wall.outcome));
    }
    const double seconds =
        selection.perCases && rows > 0 ? windowSeconds * 10000.0 / rows : windowSeconds;
    std::printf("%s, %s: %.3f s (goal < %.1f s): %s\n", selection.name,
                selection.perCases ? "per 10,000 cases" : "window", seconds, kGoalSeconds,
                seconds < kGoalSeconds ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnYear(
        argc, argv, {"runs", "year-runs"}, " [--runs N] [--year-runs N]",
        [](const bench::YearArguments& arguments, const QString& database,
           const QTemporaryDir& dir) {
            const int runs = arguments.own.value("runs", "5").toInt();
            const int yearRuns = arguments.own.value("year-runs", "1").toInt();

            const Largest largest = findLargest(database);
            const Busiest busiest = findBusiest(database, largest.oplat);
            // isql reads a copy: the window keeps the year attached, and the
            // embedded engine lets no second process open a file in use.
            const QString isqlDatabase = dir.filePath("isql-year.fdb");
            if (!QFile::copy(database, isqlDatabase)) {
                std::fprintf(stderr, "cannot copy %s for isql\n", qPrintable(database));
                return 1;
            }
            std::printf("busiest month %s, payment source %d: %lld accepted cases\n",
                        qPrintable(largest.report.dateBeg.toString("MM.yyyy")), largest.oplat,
                        largest.cases);
            if (largest.cases < kWantedCases) {
                std::printf("fewer than %lld cases: the figures below say little "
                            "(use --scale region)\n",
                            kWantedCases);
            }
            std::printf("busiest register %lld: %lld cases, %lld sheets\n", busiest.repn,
                        busiest.cases, busiest.sheets);

            // The window: entered as the main window's register button does.
            bench::NoMainWindow hooks;
            platform::ui::ScriptedResponder dialogs;
            platform::ui::ScopedResponder scope(dialogs);
            core::TZrDBase zr(hooks, dir.path());
            bench::attachFile(zr.MainSDB(), database);
            zr.TS()->open(zr.MainSDB());
            zr.ReportsAll()->open(zr.MainSDB());
            zr.ReportsAll()->locate("REPN", largest.repn);
            core::runState().setWorkYear(static_cast<std::uint16_t>(largest.year));
            core::runState().setCareType(static_cast<std::uint8_t>(largest.report.tipStac));
            core::runState().setStartPayMode(largest.oplat);
            // As the start sets it: from 2006 a sheet carries its own payment source.
            core::runState().setMtlPaySplit(largest.year > 2005 ? 1 : 0);
            reg::TFormReestr form(zr);
            form.resize(1280, 800);

            const Selection selections[] = {
                {"one institution's month", institutionMonthSelection(), false},
                {"busiest month", monthSelection(), true},
            };
            for (const Selection& selection : selections) {
                if (const int failed =
                        measure(selection, largest, runs, isqlDatabase, dir, form, dialogs)) {
                    return failed;
                }
            }
            // The whole year is measured against its SQL only: no time goal.
            if (yearRuns > 0) {
                if (const int failed =
                        measure({"whole year", yearSelection(), true, kYearGoalRatio}, largest,
                                yearRuns, isqlDatabase, dir, form, dialogs)) {
                    return failed;
                }
            }

            if (!zr.ReportsAll()->locate("REPN", busiest.repn)) {
                std::fprintf(stderr, "register %lld is not in the report list\n", busiest.repn);
                return 1;
            }
            return measureCompany(busiest, runs, zr, dialogs);
        },
        [](const QString& name, const QString& value) {
            return name == "year-runs" ? value.toInt() >= 0 : value.toInt() > 0;
        });
}
