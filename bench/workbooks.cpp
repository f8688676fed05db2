// Runs every generator of the analysis form on a region-scale
// year (January to December, the institution with the most sheets for the
// analyses of one institution, every institution for the others) and, apart,
// its own statements alone and its plain-SQL twin (bench/twins); prints per
// analysis the generator's time with its workbook written to a file, the
// statements', the twin's and the file's time and the ratio. Goal: the
// generator within 1.5 times the twin, the file added to both, and none
// longer than 10 s.
//
//   bench_workbooks [--database FILE] [--scale test|demo|region] [--templates DIR]
//                   [--repeat N] [--sheets DIR] [--keep DIR] [--only N,...]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty databases; --sheets names
// the built workbook templates (default: the build's templates folder);
// --keep writes the workbooks into DIR for a look at them; --only runs only
// the analyses named (numbers or the names their rows show). Each measure
// (generator, statements, twin) counts its fastest of --repeat runs (3 by
// default).
#include "checks/BookRuns.h"
#include "core/data/RegionalInsurers.h"
#include "core/data/RunState.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BenchYear.h"
#include "support/NoMainWindow.h"
#include "support/Timing.h"
#include "testdata/DbfFolder.h"
#include "testdata/FillFiles.h"
#include "twins/WorkbookTwins.h"
#include "workbooks/funding/DopCostMes.h"
#include "workbooks/funding/DopTariff.h"
#include "workbooks/funding/Modernisation.h"
#include "workbooks/funding/SingleChannel.h"
#include "workbooks/funding/VolumesCosts.h"
#include "workbooks/guzo/AcceptedRegisters.h"
#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/kit/GeneratorRun.h"
#include "workbooks/kit/LpuSheets.h"
#include "workbooks/ksgsum/KsgSummary.h"
#include "workbooks/patients/DeadSearch.h"
#include "workbooks/plans/KsgPlan.h"
#include "workbooks/plans/PlanSummary.h"
#include "workbooks/plans/TerritorialProgramme.h"
#include "workbooks/services/DrugSummary.h"
#include "workbooks/services/PaidServices.h"
#include "workbooks/services/ServiceSummary.h"
#include "workbooks/services/VmpSummary.h"
#include "workbooks/sheets/Departments.h"
#include "workbooks/statutory/ArchiveForms.h"
#include "workbooks/statutory/FormF62.h"
#include "workbooks/statutory/FormMpp.h"
#include "workbooks/statutory/Order146.h"
#include <QFileInfo>
// Analyses 25 to 29 and 128.
#include "workbooks/orders/Orders.h"
#include "workbooks/patients/RepeatGosp.h"
#include "workbooks/services/AbortSvod.h"
#include "workbooks/services/GemoSvod.h"
#include "workbooks/statutory/Form14.h"
// ---- Morbidity, the data-entry workbook, ОКС/ОНМК
#include "core/acts/ActsBackend.h"
#include "core/data/CodeSets.h"
#include "workbooks/diag/Morbidity.h"
#include "workbooks/inputdata/InputDataExport.h"
#include "workbooks/oks/OksOnmkReport.h"
#include <QFileInfo>
// ----
// ---- the statistical report forms
#include "workbooks/address/AddressList.h"
#include "workbooks/deaths/DeathsList.h"
#include "workbooks/district/DistrictPlan.h"
#include "workbooks/insurers/PerInsurer.h"
#include "workbooks/kit/ReportFormKit.h"
#include "workbooks/sheets/SheetCounts.h"
#include "workbooks/summary/RegisterSummary.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>

namespace {

using namespace workbooks;
using bench::kGoalRatio;
using bench::kGoalSeconds;
using bench::seconds;
using platform::fb::Query;
using Book = std::unique_ptr<platform::sheet::Workbook>;
using Books = std::vector<Book>;

// --only: the analyses to run, by number or by the name their row shows;
// empty runs them all.
QSet<QString> gOnly;
int gRepeat = 3; // timed runs of each measure; the fastest counts

// The fastest of the runs of `work` (see bench::fastestInTurns).
double fastestSeconds(const std::function<void()>& work) {
    return bench::fastest(gRepeat, [&] { return bench::timed(work); }).seconds;
}
// The match is on exact text: with "24,t30" given, rows 24 and t30 run and the others are left
// out.
bool wanted(const QString& analysis) {
    return gOnly.isEmpty() || gOnly.contains(analysis);
}
// Numbers are compared by their decimal text, since the set holds what the command line gave; 24
// matches "24" but not "024".
bool wanted(int number) {
    return wanted(QString::number(number));
}

// A generator of one workbook as one of several.
std::function<Books(GeneratorRun&)> one(Book (*generator)(GeneratorRun&)) {
    // The pointer is captured by value, so the returned function can be used after this call has
    // ended. A generator that returns null still fills one place in the list, and timeAnalysis
    // passes over it.
    return [generator](GeneratorRun& run) {
        Books books;
        books.push_back(generator(run));
        return books;
    };
}

// An analysis as the tables time it: its statements alone (once to warm the
// page cache and the engine, then timed) against its generator with its
// workbooks written to files, each on a fresh run.
struct TimedAnalysis {
    // Gives the row its label, its twin, its file name and its match against --only.
    int number;
    // Called anew for each measured pass and outside the timed part, so what a generator or a
    // query function changes in its run does not reach the next pass.
    std::function<GeneratorRun()> prepared;
    // Takes its run by reference and may change it, as volumesAndFormsQueries does when it ticks
    // the payment boxes.
    std::function<void(GeneratorRun&)> queries;
    // May hold null entries, which count as workbooks not made.
    std::function<Books(GeneratorRun&)> generator;
    // Files "a<number>_<book>.xlsx" rather than one "a<number>.xlsx".
    bool numberedFiles = false;
    // A generator that runs its own statement per row: its queries are the
    // generator, at a ratio of 1.
    bool queriesAreGenerator = false;
};

// A generator against its plain-SQL twin where the row has one (else
// against its own statements alone), the file's time added to both; prints
// the row's line into the table. True when it met the goal.
bool judgeRow(const QString& row, double generated, double query, double file,
              platform::fb::Database& db, const bench::TwinScope& scope,
              bool queriesAreGenerator = false) {
    // The lookup is by the same text the row prints, so an analysis number or form name must be
    // spelled as in the twins' map; a name not found there quietly changes what the row is judged
    // against.
    const bench::WorkbookTwin* twin = bench::findWorkbookTwin(row);
    // The twin is timed here, after the generator and on the database passed in, with as many
    // timed runs as the other measures. The 0 used without a twin is not shown: the column then
    // holds a dash.
    const double twinSeconds = twin ? bench::timeWorkbookTwin(db, *twin, scope, gRepeat) : 0.0;
    // A twin that failed has a negative time, which would make nonsense of the ratio, so the
    // default verdict is kept instead. Otherwise, for example, 2.0 s generated, 1.5 s for the twin
    // and 0.5 s of file give 2.5 / 2.0 = 1.25, within a goal of 1.5.
    bench::GeneratorVerdict verdict =
        twin && twinSeconds < 0
            ? bench::GeneratorVerdict{}
            : bench::judgeGenerator(generated, twin ? twinSeconds : query, file);
    // Both sides are the same work here, so a measured ratio would show nothing but noise. It is
    // set to 1 and the time limit alone decides: 8 s generated and 1 s of file make 9 s, within a
    // limit of 10 s. A twin, where there is one, takes precedence.
    if (queriesAreGenerator && !twin) {
        verdict.ratio = 1.0;
        verdict.met = generated + file <= kGoalSeconds;
    }
    const QString twinText = !twin             ? QStringLiteral("-")
                             : twinSeconds < 0 ? QStringLiteral("failed")
                                               : QString::number(twinSeconds, 'f', 3);
    std::printf("%-9s %9.3f %9.3f %9s %9.3f %7.2f %s%s\n", qPrintable(row), generated, query,
                qPrintable(twinText), file, verdict.ratio, verdict.met ? "met" : "missed",
                twin ? "" : " (no twin: against its queries)");
    // Each row is pushed out at once, so a long benchmark shows its progress even when its output
    // goes to a file or a pipe.
    std::fflush(stdout);
    return verdict.met;
}

// The column widths repeat those of the row format in judgeRow; change both together or the table
// no longer lines up.
void printTableHead() {
    std::printf("%-9s %9s %9s %9s %9s %7s %s\n", "no.", "gen, s", "query, s", "twin, s", "file, s",
                "ratio", "goal");
}

bench::TwinScope scopeOf(const GeneratorRun& run) {
    // The values follow the field order of TwinScope. They come from the run itself because some
    // runs are moved to another institution or given other settings after they are made, and the
    // twin has to compute for the same institution and period as the generator.
    return {run.workYear, run.context.periodStart, run.context.periodEnd, run.lpuId};
}

// Times the analysis and prints its line; true when it met the goal.
bool timeAnalysis(const TimedAnalysis& a, const QString& folder) {
    // An analysis left out by --only counts as met, so it does not turn the overall verdict.
    if (!wanted(a.number)) {
        return true;
    }
    // The warming pass has a run of its own that is not used again, so the timed passes start from
    // fresh ones.
    GeneratorRun warm = a.prepared();
    a.queries(warm);
    // The run is made before the clock starts: set-up such as the search for a suitable
    // institution is not counted as time of the statements.
    const double query = bench::fastest(gRepeat, [&] {
                             GeneratorRun q = a.prepared();
                             return bench::timed([&] { a.queries(q); });
                         }).seconds;
    // Every run makes the same books: the last run's are written.
    std::optional<GeneratorRun> g;
    // Both the run and its books live outside the timed function because they are needed after it:
    // the books are saved below, and the run supplies the database and scope for the row. Each
    // pass replaces those of the pass before.
    Books books;
    const double generated = bench::fastest(gRepeat, [&] {
                                 g.emplace(a.prepared());
                                 return bench::timed([&] { books = a.generator(*g); });
                             }).seconds;
    double file = 0;
    int made = 0;
    for (size_t i = 0; i < books.size(); ++i) {
        if (!books[i]) {
            continue;
        }
        ++made;
        // A book keeps its position as its number even when an earlier entry is null. The two
        // books of analysis 25 become a25_0.xlsx and a25_1.xlsx, while analysis 24 with its one
        // book becomes a24.xlsx.
        const QString name = a.numberedFiles ? QStringLiteral("a%1_%2.xlsx").arg(a.number).arg(i)
                                             : QStringLiteral("a%1.xlsx").arg(a.number);
        // The times of several books are summed. Each book is saved once, not --repeat times, so
        // this figure is a single measurement.
        file += seconds([&] { books[i]->saveAs(QDir(folder).filePath(name)); });
    }
    // A generator without a workbook is reported but not dropped: its row is still judged, with 0
    // s for the file.
    if (made == 0) {
        std::printf("%-9d (no workbook)\n", a.number);
    }
    // Reads the last run through g, so the measure above must have called its function at least
    // once; with no pass g would be empty.
    return judgeRow(QString::number(a.number), generated, query, file, g->db, scopeOf(*g),
                    a.queriesAreGenerator);
}

// The statements each generator runs, with its parameters, without a sheet.
void registerQueries(GeneratorRun& run, int oplat, std::vector<FoundRegister>& found) {
    // Calls the same search the workbooks' code offers instead of repeating its statement here, so
    // a change to that statement is measured too.
    found = FindAcceptedRegisters(run, oplat);
}

// Searches the registers once, with the run's payMode, then opens the plan for opl 1 and 2 and,
// within each, one read of the lines per register. With 30 registers that is 2 plan reads and 60
// line reads, so the time grows with the number of registers.
void planQueries(GeneratorRun& run) {
    std::vector<FoundRegister> regs;
    registerQueries(run, run.payMode, regs);
    // The two queries are made once, outside the loops, and each is reopened with new parameter
    // values.
    Query plan(run.db, QString::fromLatin1(PLANSQL));
    Query lines(run.db, QString::fromLatin1(selKD));
    for (int opl : {1, 2}) {
        plan.setParam("lpu", run.lpuId);
        plan.setParam("opl", opl);
        plan.setParam("ts", run.context.analysisCareType);
        plan.open();
        for (const FoundRegister& reg : regs) {
            lines.setParam("repn", reg.repn);
            lines.setParam("opl", opl);
            lines.open();
        }
    }
}

// Opens one statement twice, for opl 1 and 2. Unlike planQueries it needs no register search,
// because the statement takes the institution, care type and period directly.
void avgStayQueries(GeneratorRun& run) {
    Query q(run.db, QString::fromLatin1(AvgStac));
    for (int opl : {1, 2}) {
        q.setParam("lpu", run.lpuId);
        q.setParam("ts", run.context.analysisCareType);
        q.setParam("p_DB", run.context.periodStart);
        q.setParam("p_DE", run.context.periodEnd);
        q.setParam("opl", opl);
        q.open();
    }
}

// Serves analyses 11, 12, 13 and 15. They share the register search and put its result into their
// SQL as text. 11 and 15 then open one statement each and leave; 12 and 13 open the next two, and
// 12 adds getOper.
void departmentQueries(GeneratorRun& run, int analysis) {
    std::vector<FoundRegister> regs;
    registerQueries(run, run.payMode, regs);
    // Without registers there is no list to put into the statements, so the measured time is then
    // that of the search alone.
    if (regs.empty()) {
        return;
    }
    const QString list = RegisterList(regs);
    if (analysis == 11) {
        Query q(run.db, QString::fromLatin1(PlanOtdel));
        // The list goes in as a macro, which replaces text in the statement, because a parameter
        // stands for a single value. This statement calls the macro rep where the others here call
        // it repn; the names have to match the SQL.
        q.setMacro("rep", list);
        q.setParam("lpu", run.lpuId);
        q.setMacro("sum", "sum(m.kd) as KD, sum(m.kdoms) as KDOMS");
        q.open();
        return;
    }
    if (analysis == 15) {
        Query q(run.db, QString::fromLatin1(Prof2MES));
        q.setMacro("repn", list);
        q.setParam("opl", run.payMode);
        q.open();
        return;
    }
    Query departments(run.db, QString::fromLatin1(lstOtdel));
    departments.setParam("lpu", run.lpuId);
    departments.open();
    Query fio(run.db, QString::fromLatin1(getFIO));
    fio.setMacro("repn", list);
    fio.open();
    if (analysis == 12) {
        Query oper(run.db, QString::fromLatin1(getOper));
        oper.setMacro("repn", list);
        oper.open();
    }
}

// A single statement for one institution and period. The period's parameters are pDB and pDE here
// but p_DB and p_DE in avgStayQueries: each statement has its own spelling, so lines cannot be
// copied from one function to the other unchanged.
void mesLevelQueries(GeneratorRun& run) {
    Query q(run.db, QString::fromLatin1(AnUrMES));
    q.setParam("lpu", run.lpuId);
    q.setParam("pDB", run.context.periodStart);
    q.setParam("pDE", run.context.periodEnd);
    q.open();
}

// Covers analyses 20 to 23 and 81. For another number it opens nothing, so a row added to the
// table in main without a branch here would be compared with a query time close to zero.
void archiveQueries(GeneratorRun& run, int analysis) {
    if (analysis == 20) {
        Query q(run.db, "select * from sp_OMS10(:p_DB, :p_DE)");
        q.setParam("p_DB", run.context.periodStart);
        q.setParam("p_DE", run.context.periodEnd);
        q.open();
    } else if (analysis == 21) {
        Query q(run.db, "select * from GET_KOL_BOL(:ts, :pDB, :pDE)");
        q.setParam("ts", run.context.analysisCareType);
        q.setParam("pDB", run.context.periodStart);
        q.setParam("pDE", run.context.periodEnd);
        q.open();
    } else if (analysis == 22) {
        Query q(run.db, "select * from sp_econ12(:p_DB, :p_DE, :p_lpu)");
        q.setParam("p_DB", run.context.periodStart);
        q.setParam("p_DE", run.context.periodEnd);
        // With the all-institutions box ticked, 0 is sent in place of an institution's id.
        q.setParam("p_lpu", run.options.cbAllLpu ? 0 : run.lpuId);
        q.open();
    } else if (analysis == 23) {
        Query q(run.db, QString::fromLatin1(Econ13));
        q.setParam("pDB", run.context.periodStart);
        q.setParam("pDE", run.context.periodEnd);
        q.open();
    } else if (analysis == 81) {
        // The insurers the summary names, as it reads them.
        const QString insurers =
            core::insurerCodeList({core::RegionalInsurer::First, core::RegionalInsurer::Second});
        Query books(run.db, QString::fromUtf8(LekSvodBooks));
        books.setMacro("INSURERS", insurers);
        books.open();
        Query q(run.db, QString::fromUtf8(LekSvodRecords));
        q.setMacro("INSURERS", insurers);
        // Both bounds are the first day of a month: fromMonth 1 and toMonth 12 give 1 January and
        // 1 December, not 31 December.
        q.setParam("dbeg", QDate(run.workYear, run.options.fromMonth, 1));
        q.setParam("dend", QDate(run.workYear, run.options.toMonth, 1));
        q.setParam("inog1", "0");
        q.setParam("inog2", "1");
        // Each slot gets its own number, TS1 = 1 up to TS4 = 4.
        for (int k = 1; k <= 4; ++k) {
            q.setParam(QStringLiteral("TS%1").arg(k), k);
        }
        q.open();
    }
}

// ---- Modernisation, single-channel financing, order 146, phaco and chemo ----

void fundingQueries(GeneratorRun& run, int analysis) {
    // The statements below name their period bounds differently (pDB, db, pdb, ds), so the names
    // are passed in while the values always come from the run.
    auto period = [&run](Query& q, const char* from, const char* to) {
        q.setParam(from, run.context.periodStart);
        q.setParam(to, run.context.periodEnd);
    };
    switch (analysis) {
    case 30: {
        Query q(run.db, QString::fromUtf8(svodMAges));
        period(q, "pDB", "pDE");
        q.open();
        break;
    }
    case 31: {
        Query q(run.db, QString::fromUtf8(svodM2Groups));
        period(q, "pDB", "pDE");
        q.open();
        break;
    }
    case 32: {
        Query q(run.db, QString::fromUtf8(mod_vol));
        q.setParam("lpu", run.lpuId);
        period(q, "db", "de");
        q.open();
        break;
    }
    case 33: {
        Query q(run.db, QString::fromUtf8(mod2prof));
        q.setParam("lpu", run.lpuId);
        q.setParam("ts", run.context.analysisCareType);
        period(q, "pDB", "pDE");
        q.open();
        break;
    }
    case 34: {
        Query q(run.db, QString::fromUtf8(mod2perAges));
        period(q, "pDB", "pDE");
        q.open();
        break;
    }
    case 35: {
        Query q(run.db, QString::fromUtf8(new_modern));
        // The statement takes one care type at a time, so it is opened four times with the same
        // period; the row's query time is the sum of the four.
        for (int ts = 1; ts <= 4; ++ts) {
            q.setParam("ts", ts);
            period(q, "pdb", "pde");
            q.open();
        }
        break;
    }
    case 36:
        // Two separate statements with the same parameters, timed together as one reading.
        for (const char* sql : {SVOD_ONECH, SVOD_ONECH2}) {
            Query q(run.db, QString::fromUtf8(sql));
            period(q, "pdb", "pde");
            q.setParam("i1", "0");
            q.setParam("i2", "1");
            q.open();
        }
        break;
    case 37:
        // The workbook's own reading function is called and its result dropped, so no SQL of this
        // analysis is repeated here.
        ReadOrder146Groups(run);
        break;
    case 38: {
        Query q(run.db, QString::fromUtf8(ORDER146_SVOD));
        // The pair of values is "0" and "1" on the first pass, "1" and "1" on the second, so the
        // second pass holds a single distinct value.
        for (const char* first : {"0", "1"}) {
            q.setParam("mon", run.options.fromMonth);
            q.setParam("inogor1", first);
            q.setParam("inogor2", "1");
            q.open();
        }
        break;
    }
    // Reached by 39 and 41, which share one statement and differ in the service asked for.
    default: {
        Query q(run.db, QString::fromLatin1(SvodUslug));
        q.setParam("lpu", run.lpuId);
        period(q, "ds", "de");
        q.setMacro("ing", "");
        // The same two values stand in listedService in benchFundingSummaries, where they choose
        // the institution. Change them together, or the institution is picked for one service and
        // the statement asks for another.
        q.setParam("uslug", analysis == 39 ? "A1626093" : "*");
        // The registers are read only when no service row was found, so how many statements are
        // measured depends on the data of the chosen institution.
        if (q.open().rowCount() == 0) {
            Query regs(run.db, QString::fromLatin1(SvodRegisters));
            regs.setParam("lpu", run.lpuId);
            period(regs, "ds", "de");
            regs.setMacro("ing", "");
            regs.open();
        }
        break;
    }
    }
}

// Moves the run to the institution of the first row (id, name), if any.
void runOnFirstInstitution(GeneratorRun& run, const platform::fb::ResultTable& rows) {
    // With no rows the run stays on the institution it had, and the analysis is measured there
    // instead of being dropped. Column 0 has to be the id and column 1 the name.
    if (rows.rowCount() > 0) {
        run.lpuId = static_cast<int>(rows.integer(0, 0));
        run.lpuName = rows.text(0, 1).trimmed();
    }
}

// Runs the funding summaries as the main table does; true when every one
// met its goal.
bool benchFundingSummaries(const std::function<GeneratorRun(int)>& makeRun, const QString& folder) {
    using Maker = std::unique_ptr<platform::sheet::Workbook> (*)(GeneratorRun&);
    // Number 40 is not in this table because addVolumesAndForms puts it into the main one.
    const std::pair<int, Maker> analyses[] = {
        {30, MakeModernSvod},     {31, MakeModernGroups},     {32, MakeModernVolumes},
        {33, MakeModernProfiles}, {34, MakeModernRetraining}, {35, MakeModernSvod2},
        {36, MakeOnechSvod},      {37, MakeOrder146Form},     {38, MakeOrder146Svod},
        {39, MakeFacoSvod},       {41, MakeHimSvod}};
    // The phaco and chemotherapy lists run on the institution with the most
    // of their services: the largest institution may have none.
    const std::map<int, const char*> listedService{{39, "A1626093"}, {41, "*"}};
    // Called for the warming pass and for every timed pass, so the search for the busiest
    // institution is repeated each time. It does not count in the figures, since timeAnalysis
    // makes its run before it starts the clock.
    auto prepared = [&](int n) {
        GeneratorRun run = makeRun(n);
        const auto service = listedService.find(n);
        if (service != listedService.end()) {
            // Adds up kolvo of the wanted service per institution over the registers with see1 and
            // see2 both 1, and keeps the institution with the largest sum.
            Query busiest(run.db, "select first 1 r.lpu, l.name from reports r "
                                  "join lpu l on l.id = r.lpu join mtlusl u on u.repn = r.repn "
                                  "where u.uslug = :service and r.see1 = 1 and r.see2 = 1 "
                                  "group by r.lpu, l.name order by sum(u.kolvo) desc");
            busiest.setParam("service", QString::fromLatin1(service->second));
            runOnFirstInstitution(run, busiest.open());
        }
        return run;
    };
    bool allMet = true;
    for (const auto& [number, generator] : analyses) {
        // A plain copy for the lambdas to capture: C++17 does not let a lambda capture a
        // structured binding.
        const int n = number;
        // The measurement stands to the left of && on purpose. With allMet first, one missed goal
        // would stop the evaluation there, and the remaining analyses would be neither run nor
        // printed.
        allMet = timeAnalysis({n, [&, n] { return prepared(n); },
                               [n](GeneratorRun& r) { fundingQueries(r, n); }, one(generator)},
                              folder) &&
                 allMet;
    }
    return allMet;
}

// Volumes and costs (24, 50), КСГ summary (40), МЭС extra financing (51),
// Ф-МПП (52, 58): every institution, the payment boxes the forms preset.
void presetPayments(GeneratorRun& run) {
    // Sets three boxes and leaves the others as they are, so a second call on the same run changes
    // nothing.
    run.options.cbOplat[0] = run.options.cbOplat[3] = run.options.cbOplat[4] = true;
}

// The boxes come first because the payment parameters below are worked out from run.options. The
// generators of 24, 50, 52 and 58 get the same boxes through withPresetPayments, so both sides
// select the same payments.
void volumesAndFormsQueries(GeneratorRun& run, int analysis) {
    presetPayments(run);
    // Kept as a function so that only 51, 52 and 58, which put the list into their SQL, spend time
    // on building it.
    auto lpuList = [&run] { return LpuListText(MarkedOrAcceptedLpus(run)); };
    if (analysis == 24 || analysis == 50) {
        const VolCostPayment pay = VolCostPaymentOf(run.options);
        Query q(run.db, QString::fromLatin1(VolCost));
        // One statement serves both analyses, split by tip_stac: 24 takes the value 1 and 50 the
        // other values. A row whose tip_stac is null falls into neither, since a comparison with
        // null is not true in SQL.
        q.setMacro("tip_s", analysis == 50 ? "(r.tip_stac<>1)" : "r.tip_stac=1");
        q.setParam("pdb", run.context.periodStart);
        q.setParam("pde", run.context.periodEnd);
        q.setParam("oplat1", pay.oplat1);
        q.setParam("oplat2", pay.oplat2);
        q.setParam("oplat3", pay.oplat3);
        q.setParam("DopFond_OMS", pay.dopFondOms);
        q.setParam("DopFond_VMP", pay.dopFondVmp);
        q.open();
    } else if (analysis == 40) {
        // Analysis 40 reads two statements: this one without parameters, opened for its time
        // alone, and the next one over the period.
        Query(run.db, QString::fromLatin1(qSvodKSG)).open();
        Query q(run.db, QString::fromLatin1(qSvodKsgMtl));
        q.setParam("db", run.context.periodStart);
        q.setParam("de", run.context.periodEnd);
        q.setMacro("lpu", "");
        q.open();
    } else if (analysis == 51) {
        Query q(run.db, QString::fromLatin1(SvodDCost_MES));
        q.setMacro("lpus", lpuList());
        q.setParam("DePS", run.context.periodStart);
        q.setParam("DePP", run.context.periodEnd);
        q.setParam("oplat", 1);
        q.setParam("ing", 2);
        q.open();
    } else if (analysis == 52 || analysis == 58) {
        // The flag tells the 2017 variant of analysis 58 from 52; both are built from the same
        // ticked boxes.
        const FmppPayment pay = FmppPaymentOf(run.options, analysis == 58);
        // Built once and used three times in analysis 58, by the facts and by both plan reads.
        const QString list = lpuList();
        // Both kinds of care in one read of the facts.
        Query fact(run.db, QString::fromLatin1(FmppFact));
        fact.setMacro("lpu_list", list);
        fact.setMacro("tip", "r.tip_stac is not null");
        fact.setParam("oplat1", pay.oplat1);
        fact.setParam("oplat2", pay.oplat2);
        fact.setParam("oplat3", pay.oplat3);
        fact.setParam("tDB", run.context.periodStart);
        fact.setParam("tDE", run.context.periodEnd);
        if (analysis == 52) {
            // The value 2 switches the filter off. With :dopfond = 0 the rows holding 0 or null
            // pass, since coalesce turns null into 0; with :dopfond = 2 every row passes.
            fact.setMacro("dopfond", "(coalesce(s.dopfond, 0) = :dopfond or :dopfond = 2)");
            fact.setParam("dopfond", pay.dopFond);
            // Analysis 52 ends with the facts; the plan below is read for 58 alone.
            fact.open();
            return;
        }
        // Two filters, each for one payment source: df_oms applies to rows with oplat 1, df_vmp to
        // rows with oplat 6, and other rows pass both. With df_oms = 0 and df_vmp = 2, a row with
        // oplat 1 and dopfond 1 is dropped, while one with oplat 7 and dopfond 1 stays. The text
        // brings its own parameters, so they are set in this branch only.
        fact.setMacro("dopfond", "(coalesce(s.dopfond, 0) = :df_oms or :df_oms = 2 or "
                                 "r.oplat <> 1) and (coalesce(s.dopfond, 0) = :df_vmp or "
                                 ":df_vmp = 2 or r.oplat <> 6)");
        fact.setParam("df_oms", pay.dfOms);
        fact.setParam("df_vmp", pay.dfVmp);
        fact.open();
        // Unlike the facts, the plan is read separately for each kind of care, and the list of
        // profiles is read again with each of them.
        for (bool roundTheClock : {true, false}) {
            Query plan(run.db, QString::fromLatin1(FmppPlan));
            plan.setMacro("tip_stac", roundTheClock ? "=1" : "<>1");
            plan.setMacro("lpu_list", list);
            plan.setParam("oplat1", pay.oplat1);
            plan.setParam("oplat2", pay.oplat2);
            plan.setParam("oplat3", pay.oplat3);
            plan.setParam("df_oms", pay.dfOms);
            plan.setParam("df_vmp", pay.dfVmp);
            plan.setParam("year", run.workYear);
            plan.open();
            Query(run.db, "select tip_prof, name from profil order by name, tip_prof").open();
        }
    }
}

// A generator run with the payment boxes its form presets.
template <Book (*generator)(GeneratorRun&)> Book withPresetPayments(GeneratorRun& run) {
    // The generator is a template argument, not a captured value, so each instance is an ordinary
    // function and its pointer fits the table in main.
    presetPayments(run);
    return generator(run);
}

// A template because the table's entry type is local to the lambda in main and cannot be named
// here. An entry is built from the number, the generator and the query function, in that order.
template <class List> void addVolumesAndForms(List& analyses) {
    // Fixes the analysis number by value in a function of the type the table expects.
    auto queries = [](int analysis) {
        return [analysis](GeneratorRun& r) { volumesAndFormsQueries(r, analysis); };
    };
    // The same generator serves 24 and 50, so on its side nothing but the run made for the number
    // tells the two apart.
    analyses.push_back({24, withPresetPayments<MakeVolCost>, queries(24)});
    analyses.push_back({50, withPresetPayments<MakeVolCost>, queries(50)});
    analyses.push_back({40, MakeKsgSvod, queries(40)});
    analyses.push_back({51, MakeDopCostMes, queries(51)});
    analyses.push_back({52, withPresetPayments<MakeFmpp>, queries(52)});
    analyses.push_back({58, withPresetPayments<MakeFmpp2017>, queries(58)});
}

// ---- The statistical report forms ------------------------------------------
// Each form over the whole year: its reading alone, then the whole run, then
// its workbook written to a file; the same goals as the generators.
bool benchReportForms(const QString& database, int workYear, int lpuId, const QString& sheets,
                      const QString& out) {
    // Declared before zr, which is built with it, so it is destroyed after zr.
    bench::NoMainWindow hooks;
    core::TZrDBase zr(hooks, out);
    // The forms work on the program's own database object, not on the connection the other groups
    // use. The file is attached first, as RAYON is opened on that connection in the next line.
    bench::attachFile(zr.MainSDB(), database);
    zr.RAYON()->open(zr.MainSDB());
    const checks::ReportForms forms(zr, workYear, lpuId, sheets);
    printTableHead();
    // Every form covers the same calendar year and institution, so one scope serves all the twins
    // in this table.
    const bench::TwinScope scope{workYear, QDate(workYear, 1, 1), QDate(workYear, 12, 31), lpuId};
    bool allMet = true;
    for (const checks::ReportForm& form : forms.forms()) {
        if (!wanted(form.name)) {
            continue;
        }
        // A form without a reading gets 0 here, and its whole run time goes to judgeRow instead.
        // Without a twin its ratio is then 1: 2 s of run and 0.5 s of file give 2.5 / 2.5.
        const double read = form.reading ? fastestSeconds(form.reading) : 0.0;
        std::unique_ptr<platform::sheet::Workbook> book;
        // Each pass replaces the book, so the one saved below is from the last pass. A form may
        // give none, and its file time then stays 0.
        const double run = fastestSeconds([&] { book = form.run(); });
        double file = 0;
        if (book) {
            file = seconds([&] {
                book->saveAs(QDir(out).filePath(QStringLiteral("%1.xlsx").arg(form.name)));
            });
        }
        // A form without a reading of its own has only its twin to be judged by.
        allMet = judgeRow(form.name, run, form.reading ? read : run, file, zr.MainSDB(), scope) &&
                 allMet;
    }
    return allMet;
}

// ---- Morbidity, the data-entry workbook, ОКС/ОНМК -------------------------
// Each report for the whole year, with its statements alone beside it; the
// same goal as the generators. The ОКС/ОНМК report needs the acts database
// the generator made beside the year ("acts.fdb"); without one it is left out.
bool benchDiagInputOks(platform::fb::Database& db, const QString& yearPath, const QString& sheets,
                       const QString& keep, const QString& scratch) {
    // The year is not passed in but read from the program's shared run state, which must already
    // hold it when this function is called.
    const int workYear = core::runState().workYear();
    const QString outDir = keep.isEmpty() ? scratch : keep;
    bool allMet = true;
    // Does for these reports what timeAnalysis does for the numbered analyses: it skips an
    // unwanted row, warms up, times the statements, times the making, saves the last book once and
    // judges the row. It works on allMet by reference, so a miss in one report lasts through the
    // later ones.
    auto report = [&](const char* name, const std::function<void()>& queries,
                      const std::function<std::unique_ptr<platform::sheet::Workbook>()>& make,
                      const QString& file) {
        if (!wanted(name)) {
            return;
        }
        queries(); // warms the page cache and the engine
        const double query = fastestSeconds(queries);
        std::unique_ptr<platform::sheet::Workbook> book;
        const double generated = fastestSeconds([&] { book = make(); });
        double written = 0;
        if (book) {
            written = seconds([&] { book->saveAs(QDir(outDir).filePath(file)); });
        }
        // These reports are not made for one institution, so their twins get 0 in its place.
        const bench::TwinScope scope{workYear, QDate(workYear, 1, 1), QDate(workYear, 12, 31), 0};
        allMet =
            judgeRow(QString::fromLatin1(name), generated, query, written, db, scope) && allMet;
    };

    // Morbidity of the whole region by the book's groups.
    MorbidityRequest morbidity;
    morbidity.from = QDate(workYear, 1, 1);
    // The last month is given by its first day, so the whole year runs from 1 January to 1
    // December.
    morbidity.to = QDate(workYear, 12, 1);
    // Read once, before the clock starts; the passes of the t30 statements below reuse the same
    // groups.
    morbidity.groups = ReadDiagGroups(db);
    // The side called statements here is the whole computation with its result dropped; the other
    // side makes the workbook.
    report(
        "t30", [&] { ComputeMorbidity(db, morbidity, {}); },
        [&] { return checks::MakeMorbidityBook(db, workYear, sheets); }, "t30.xlsx");

    // The data-entry workbook, March, into a book of the five sheets.
    const QString entryBook = QDir(outDir).filePath("input-data.xlsx");
    {
        // The export fills sheets that already exist, so an empty book with the expected sheet
        // names is made first, outside the timings. The filled book is saved under another name,
        // so this one stays empty and each pass starts from the same state.
        auto book = platform::sheet::Workbook::create(1);
        for (const InputDataSheet& sheet : InputDataSheets()) {
            book->addSheet(QString::fromUtf8(sheet.name));
        }
        book->saveAs(entryBook);
    }
    report(
        "inp",
        [&] {
            for (const InputDataSheet& sheet : InputDataSheets()) {
                // The month has to agree with the 3 passed to FillInputWorkbook below; otherwise
                // the two sides would read different months.
                ReadInputData(db, QDate(workYear, 3, 1), sheet);
            }
        },
        [&] {
            // The export less its final write, which the file time measures.
            auto book = platform::sheet::Workbook::open(entryBook);
            book->setLayoutKept(true);
            // A problem is printed to stderr while the book is still returned and the row still
            // judged, so check stderr before relying on the figures of this row.
            if (const InputDataProblem problem = FillInputWorkbook(db, *book, 3, workYear)) {
                std::fprintf(stderr, "%s\n", qPrintable(*problem));
            }
            return book;
        },
        "input-data-copy.xlsx");

    const QString actsPath = QFileInfo(yearPath).dir().filePath("acts.fdb");
    if (!QFileInfo::exists(actsPath)) {
        // Not counted as a miss: the verdict of the two reports above is returned as it stands.
        std::printf("oks  (no acts database beside the year: left out)\n");
        return allMet;
    }
    auto acts = core::acts::createActsDatabase(actsPath);
    acts->open();
    report(
        "oks",
        [&] {
            const QDate from(workYear, 1, 1);
            const QDate to(workYear, 12, 31);
            for (OksKind kind : {OksKind::Coronary, OksKind::Stroke}) {
                for (const OksCase& c : ReadOksCases(db, kind, from, to)) {
                    const int condition = core::careCondition(c.careType, c.source);
                    // The acts database is asked once for each case that has ekmp set and a
                    // condition other than 0. If 40 of 100 cases qualify, that makes 40 lookups on
                    // top of the two reads of the cases.
                    if (c.ekmp && condition != 0) {
                        acts->violationsInActs(c.idIll, condition);
                    }
                }
            }
        },
        [&] { return checks::MakeOksBook(db, *acts, workYear, sheets); }, "oks_onmk.xlsx");
    return allMet;
}

// ---- analyses 25 to 29 and 128 ----

// Their statements alone, with the parameters the generators give them.
void form14Queries(GeneratorRun& run) {
    // One statement stands beside the two workbooks that analysis 25 makes.
    Query q(run.db, QString::fromLatin1(q14));
    q.setParam("p_DB", run.context.periodStart);
    q.setParam("p_DE", run.context.periodEnd);
    q.setParam("lpu_list", QString());
    q.open();
}

// Reads the orders once, then the comments for each row by its LPU and MON: 50 rows make 51
// statements. Rows are not checked for repeats, so a pair that occurs twice is read twice.
void munOrderQueries(GeneratorRun& run) {
    Query orders(run.db, QString::fromLatin1(mun_order));
    orders.setParam("ts", run.context.analysisCareType);
    orders.setParam("mon1", run.options.fromMonth);
    orders.setParam("mon2", run.options.toMonth);
    const platform::fb::ResultTable rows = orders.open();
    Query comments(run.db, QString::fromLatin1(detail_blobs));
    for (int r = 0; r < rows.rowCount(); ++r) {
        comments.setParam("lpu", rows.integer(r, "LPU"));
        comments.setParam("mon", rows.integer(r, "MON"));
        comments.setParam("ts", run.context.analysisCareType);
        comments.open();
    }
}

// Reads the institutions with cases first, then the cases of each one, so 40 institutions make 41
// statements. The payment source limits the first statement only; the second has no parameter for
// it.
void order230Queries(GeneratorRun& run) {
    Query lpus(run.db, QString::fromLatin1(list_lpu));
    lpus.setParam("ts", run.context.analysisCareType);
    lpus.setParam("pDB", run.context.periodStart);
    lpus.setParam("pDE", run.context.periodEnd);
    lpus.setParam("oplat", 1);
    const platform::fb::ResultTable rows = lpus.open();
    Query cases(run.db, QString::fromLatin1(q230));
    for (int r = 0; r < rows.rowCount(); ++r) {
        cases.setParam("ts", run.context.analysisCareType);
        cases.setParam("pDB", run.context.periodStart);
        cases.setParam("pDE", run.context.periodEnd);
        // Column 0 of the first statement has to be the institution's id.
        cases.setParam("lpu", rows.integer(r, 0));
        cases.open();
    }
}

// The generator's statements: the repeated groups of both kinds of care
// once, then each kind's stays by their case ids.
void repeatQueries(GeneratorRun& run) {
    Query groups(run.db, RepeatGroupsSql(false));
    groups.setParam("pDB", run.context.periodStart);
    groups.setParam("pDE", run.context.periodEnd);
    groups.setParam("EXPF", 0);
    const platform::fb::ResultTable patients = groups.open();
    for (int tip : {1, 5}) {
        // Gathers the case ids of one kind of care: column 9 of a group holds the kind, column 8
        // its ids as text parted by commas. A group of another kind than 1 or 5 is not used.
        QStringList ids;
        for (int g = 0; g < patients.rowCount(); ++g) {
            if (patients.integer(g, 9) == tip) {
                ids << patients.text(g, 8).split(u',', Qt::SkipEmptyParts);
            }
        }
        // The sort is by text, so "1000" comes before "999"; the order merely decides which ids
        // share a block. Removing duplicates keeps an id that occurs in two groups from being read
        // twice.
        ids.sort();
        ids.removeDuplicates();
        Query stays(run.db, QString::fromLatin1(RepeatStaysSql));
        // Firebird limits the length of an IN list, so the ids go in blocks of 1000: 2500 ids make
        // reads of 1000, 1000 and 500. Without ids the loop does not run, and no statement with an
        // empty list is sent.
        for (qsizetype first = 0; first < ids.size(); first += 1000) {
            stays.setMacro("conditions", QString::fromLatin1(RepeatConditionsSql) +
                                             "and s.id_ill in (" + ids.mid(first, 1000).join(u',') +
                                             ") ");
            stays.setParam("pDB", run.context.periodStart);
            stays.setParam("pDE", run.context.periodEnd);
            stays.setParam("TIP_STAC", tip);
            stays.setParam("EXPF", 0);
            stays.open();
        }
    }
}

void abortQueries(GeneratorRun& run) {
    // Uses the generator's own reading function and drops its result, so the two cannot drift
    // apart.
    ReadAbortGroups(run);
}

// Finds the registers first and puts their numbers into the next two statements; the last one goes
// by institution and period instead of by register.
void gemoQueries(GeneratorRun& run) {
    Query reps(run.db, QString::fromLatin1(SQLFindReps27));
    reps.setParam("p_LPU", run.lpuId);
    reps.setParam("opl", 1);
    reps.setParam("p_TS", run.context.analysisCareType);
    reps.setParam("p_DB", run.context.periodStart);
    reps.setParam("p_DE", run.context.periodEnd);
    reps.setParam("ing", "0");
    reps.setParam("anying", 1);
    const platform::fb::ResultTable regs = reps.open();
    // With no registers the list would be "()", which SQL does not accept as a list of values, so
    // the reading ends here.
    if (regs.rowCount() == 0) {
        return;
    }
    QStringList numbers;
    for (int r = 0; r < regs.rowCount(); ++r) {
        numbers << QString::number(regs.integer(r, 0));
    }
    // The brackets belong to the macro's value: registers 12 and 15 give "(12,15)".
    const QString list = u'(' + numbers.join(u',') + u')';
    Query services(run.db, QString::fromLatin1(gemoq));
    services.setMacro("REPN", list);
    services.open();
    Query find(run.db, QString::fromLatin1(gemoCasesWithoutStandard));
    find.setMacro("REPN", list);
    find.open();
    Query stay(run.db, QString::fromLatin1(gemoRoundTheClockStays));
    stay.setParam("lpu", run.lpuId);
    stay.setParam("p_DB", run.context.periodStart);
    stay.setParam("p_DE", run.context.periodEnd);
    stay.open();
}

// Runs and times the six analyses like the table in main; true when all
// met the goal.
bool benchAnalysesII(const std::function<GeneratorRun(int)>& makeRun, const QString& folder) {
    // Differs from the table in main in two ways: a generator may return several books, and each
    // analysis has a care type that is put into its run before it is measured.
    struct Entry {
        int number;
        std::function<Books(GeneratorRun&)> generator;
        std::function<void(GeneratorRun&)> queries;
        int careType;
    };
    const std::vector<Entry> entries{
        {25,
         [](GeneratorRun& run) {
             Form14Books made = MakeForm14Books(run, "ZrUpd!_2020.01.01_0000400");
             Books books;
             // The order decides the file names: the first book is saved as number 0, the second
             // as number 1.
             books.push_back(std::move(made.first));
             books.push_back(std::move(made.second));
             return books;
         },
         form14Queries, 1},
        {26, one(MakeMunOrder), munOrderQueries, 1},
        {27, one(MakeGemoSvod), gemoQueries, 4},
        {28, one(MakeRepeatGosp), repeatQueries, 1},
        {29, one(MakeOrder230), order230Queries, 1},
        {128, one(MakeAbortSvod), abortQueries, 1},
    };
    bool allMet = true;
    for (const Entry& e : entries) {
        // Holds the entry by reference, which is enough because timeAnalysis finishes with it
        // within this pass of the loop.
        auto prepared = [&] {
            GeneratorRun run = makeRun(e.number);
            // Set after the run is made, so it replaces the care type the run came with; both the
            // statements and the generator read it from there.
            run.context.analysisCareType = e.careType;
            if (e.number == 27) {
                // Dialysis is served in the day care at the hospital, which
                // the largest institution may not have.
                runOnFirstInstitution(
                    run, Query(run.db, "select first 1 r.lpu, l.name from reports r "
                                       "join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn "
                                       "join mtlusl u on u.id_ill = m.id_ill "
                                       "and u.nom_mtl = m.nom_mtl "
                                       "where r.tip_stac = 4 and r.oplat = 1 and r.see1 = 1 "
                                       "and r.see2 = 1 and m.vidmtl = 1 "
                                       "group by r.lpu, l.name order by count(*) desc")
                             .open());
            }
            return run;
        };
        // The final true numbers the files of every analysis in this group, so one with a single
        // book is saved as, for example, a26_0.xlsx.
        allMet = timeAnalysis({e.number, prepared, e.queries, e.generator, true}, folder) && allMet;
    }
    return allMet;
}

// The plan workbooks (53 to 57, 78 to 80): each statement they run with the
// parameters of a run of the whole year, every payment source and care
// type; 54 on the register's dBase files written from the year.
struct PlanStatement {
    // Only the pointer is kept, so the text must outlive the table; the statements listed below
    // are constants of the workbooks' code.
    const char* sql;
    // Values by parameter name, written without the colon the SQL puts before it.
    QVariantMap params;
    // Pieces of SQL by macro name, put into the statement's text before it is opened.
    QMap<QString, QString> macros;
};

// Opens the statements in the order listed and drops their rows. Each has a Query of its own, so
// no macro or parameter carries over from one statement to the next.
void openStatements(GeneratorRun& run, const std::vector<PlanStatement>& statements) {
    for (const PlanStatement& s : statements) {
        Query q(run.db, QString::fromUtf8(s.sql));
        for (auto it = s.macros.begin(); it != s.macros.end(); ++it) {
            q.setMacro(it.key(), it.value());
        }
        for (auto it = s.params.begin(); it != s.params.end(); ++it) {
            q.setParam(it.key(), it.value());
        }
        q.open();
    }
}

bool benchPlanWorkbooks(const std::function<GeneratorRun(int)>& makeRun, const QString& folder) {
    // Never measured: this run is made to learn the work year and where the year's database file
    // lies.
    const GeneratorRun probe = makeRun(53);
    const QDate dbeg(probe.workYear, 1, 1);
    const QDate dend(probe.workYear, 12, 31);
    const QVariantMap ts{{"ts1", 1}, {"ts2", 2}, {"ts3", 3}, {"ts4", 4}};
    // The first map is taken by value, so ts can be extended for one statement after another
    // without changing. Where both maps hold a name, the value from the second wins.
    auto with = [](QVariantMap map, const QVariantMap& more) {
        for (auto it = more.begin(); it != more.end(); ++it) {
            map.insert(it.key(), it.value());
        }
        return map;
    };
    const QString sample = SampleFilter(0);
    // The register's files, when the year's acts database lies beside it.
    QTemporaryDir registerDir;
    // Stays empty when there is no acts database, and the loop below then skips 54. The folder
    // itself is removed with registerDir, which therefore has to live until the last plan has been
    // measured.
    QString insured;
    const QString actsPath = QFileInfo(probe.db.params().path).dir().filePath("acts.fdb");
    if (QFileInfo::exists(actsPath)) {
        platform::fb::Database acts;
        bench::attachFile(acts, actsPath);
        // The register files are written once, before any timing, and all passes of 54 read the
        // same ones.
        testdata::writeDbfFolder(probe.db, acts, registerDir.path());
        insured = registerDir.path();
    }
    struct Plan {
        int number;
        std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&);
        std::vector<PlanStatement> statements;
    };
    // The parameter values are written out by hand, while the generators work theirs out from the
    // run that prepared() makes below. A change to the options there calls for a matching look at
    // these values, or the two sides would read different data.
    const std::vector<Plan> plans{
        {53,
         MakeKsgPlan,
         {{KsgPlanGroups, with(ts, {{"dbeg", dbeg}, {"dend", dend}}), {}},
          {KsgPlanLpus, {{"oplat1", 1}, {"oplat2", 7}, {"dbeg", dbeg}, {"dend", dend}}, {}},
          {KsgPlanProfiles, with(ts, {{"m1", 1}, {"m2", 12}}), {}},
          {KsgPlanFacts,
           with(ts, {{"nsz", 2}, {"oplat1", 1}, {"oplat2", 7}, {"dbeg", dbeg}, {"dend", dend}}),
           {{"filters", sample}}}}},
        // The sheets 54 matches the register's removals to, read once; the
        // walk over the register's files has no SQL to stand beside.
        {54,
         MakeDeadSearch,
         {{DeadSearchCases,
           {{"dbeg", dbeg}, {"dend", QDate(probe.workYear, 12, 1)}},
           {{"lpu", ""}}}}},
        {55,
         MakeDopTarifSvod,
         {{DopTariffSql,
           {{"oplat1", 1}, {"oplat2", 6}, {"oplat3", 7}, {"df_oms", 0}, {"df_vmp", 0}},
           {}}}},
        {56,
         MakeF62,
         {{F62Territories, {}, {}}, {F62Figures, {}, {{"cond", "1 = 1"}, {"lpu", ""}}}}},
        {57,
         MakeUslPlan,
         {{PaidServiceTotals,
           {{"o1", 1},
            {"o6", 6},
            {"o7", 7},
            {"df1", 2},
            {"df6", 2},
            {"dbeg", dbeg},
            {"dend", QDate(probe.workYear, 12, 1)}},
           {}}}},
        {78,
         MakePlanSvod,
         {{PlanSummaryPlan,
           {{"oplat1", 1}, {"oplat2", 6}, {"oplat3", 7}, {"begM", 1}, {"endM", 12}},
           {}},
          {PlanSummaryFact,
           {{"oplat1", 1},
            {"oplat2", 6},
            {"oplat3", 7},
            {"begM", 1},
            {"endM", 12},
            {"df_oms", 2},
            {"df_vmp", 2}},
           {{"filter", sample}}}}},
        {79,
         MakeTpgg,
         {{TpggPlan,
           with(ts, {{"m1", 1},
                     {"m2", 12},
                     {"opl1", 1},
                     {"opl2", 6},
                     {"opl3", 7},
                     {"dfOMS", 2},
                     {"dfVMP", 2}}),
           {}},
          {TpggFact,
           with(ts, {{"m1", 1},
                     {"m2", 12},
                     {"opl1", 1},
                     {"opl2", 6},
                     {"opl3", 7},
                     {"dfOMS", 2},
                     {"dfVMP", 2},
                     {"inog", "2"}}),
           {}}}},
        {80,
         MakeVmpSvod,
         {{VmpGroups,
           {{"oplat2", 6}, {"nsz", 2}, {"inog", "2"}, {"dbeg", dbeg}, {"dend", dend}},
           {{"filters", sample}}},
          {VmpLpus,
           {{"oplat2", 6}, {"nsz", 2}, {"inog", "2"}, {"dbeg", dbeg}, {"dend", dend}},
           {{"filters", sample}}},
          {VmpGroups,
           {{"oplat2", 6}, {"nsz", 2}, {"inog", "2"}, {"dbeg", dbeg}, {"dend", dend}},
           {{"filters", sample}, {"lpu_col", ", r.lpu"}}}}},
    };
    auto prepared = [&](int number) {
        GeneratorRun run = makeRun(number);
        // Every payment box is ticked, whatever the run came with, because these plans are
        // compared over all payment sources.
        for (bool& box : run.options.cbOplat) {
            box = true;
        }
        run.options.rgTip = 0;
        run.insuredFolder = insured;
        // Follows from the folder, so a run claims to have the register's files open only when
        // they were written above.
        run.insuredOpened = !insured.isEmpty();
        run.whoDetail = 3;
        return run;
    };
    bool allMet = true;
    for (const Plan& plan : plans) {
        // Without the register's files 54 has nothing to search. The skipped row leaves the
        // verdict as it was.
        if (plan.number == 54 && insured.isEmpty()) {
            std::printf("%-9d skipped: no acts database beside the year for the register files\n",
                        plan.number);
            continue;
        }
        // Both functions hold the plan by reference; they are used up within this pass of the
        // loop.
        TimedAnalysis timed{plan.number, [&] { return prepared(plan.number); },
                            [&](GeneratorRun& r) { openStatements(r, plan.statements); },
                            one(plan.generator)};
        // A plan without statements of its own would have a query time near 0, and a ratio against
        // that would mean nothing, so judgeRow is told to use 1.
        timed.queriesAreGenerator = plan.statements.empty();
        allMet = timeAnalysis(timed, folder) && allMet;
    }
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    // The four names are the options this program adds to the shared ones. The function below gets
    // the parsed arguments, the path of the year's database and a temporary folder, and runs the
    // groups of analyses one after another on one connection, apart from the report forms, which
    // open their own.
    return bench::runOnYear(
        argc, argv, {"repeat", "sheets", "keep", "only"},
        " [--repeat N] [--sheets DIR] [--keep DIR] [--only N,...]",
        [](const bench::YearArguments& arguments, const QString& database,
           const QTemporaryDir& dir) {
            const QString sheets = arguments.own.value("sheets", bench::builtSheets());
            const QString keep = arguments.own.value("keep");
            for (const QString& analysis :
                 arguments.own.value("only").split(u',', Qt::SkipEmptyParts)) {
                // Blanks around a name are dropped, and empty parts were dropped by the split:
                // "24, t30," leaves 24 and t30.
                gOnly.insert(analysis.trimmed());
            }
            // Has to be set before the first measurement, like the set of wanted analyses, because
            // the timing functions read both as globals.
            gRepeat = bench::repeatOf(arguments);
            platform::sheet::Workbook::setDesktopOpening(false);
            // Messages of the generators (none expected) are answered, not shown.
            platform::ui::ScriptedResponder dialogs;
            // Takes effect for the rest of this function. The responder is declared first, so it
            // outlives the scope that refers to it.
            platform::ui::ScopedResponder scope(dialogs);

            platform::fb::Database db;
            bench::attachFile(db, database);
            const int workYear = bench::takeWorkYear(db);
            // Counts the mtl rows per institution in registers with see1 and see2 both 1, tip_stac
            // 1 and oplat 1, and keeps the institution with the most. Analyses of one institution
            // run on it unless their preparation moves them to another.
            const auto biggest =
                Query(db, "select first 1 r.lpu, l.name from reports r "
                          "join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn "
                          "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 "
                          "and r.oplat = 1 group by r.lpu, l.name "
                          "order by count(*) desc")
                    .open();
            // The run maker below reads row 0 without asking again, so an empty result has to end
            // the program here.
            if (biggest.rowCount() == 0) {
                std::fprintf(stderr, "the year has no accepted registers\n");
                return 1;
            }

            // Makes a new run on the shared connection at each call. The numbered analyses of all
            // groups get their runs from here; some groups then change the institution, the care
            // type or the payment boxes.
            auto makeRun = [&](int number) {
                return checks::WholeYearRun(db, number, workYear, sheets,
                                            static_cast<int>(biggest.integer(0, 0)),
                                            biggest.text(0, 1));
            };

            // Holds plain function pointers so that the generators can be listed by name; the loop
            // below wraps each with one() into the form timeAnalysis takes.
            struct Analysis {
                int number;
                std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&);
                std::function<void(GeneratorRun&)> queries;
            };
            std::vector<Analysis> analyses{
                {1, MakePlanKD, planQueries},
                {2, MakeAvgStay, avgStayQueries},
                {11, MakeOtdelPlanKD, [](GeneratorRun& r) { departmentQueries(r, 11); }},
                {12, MakeOperCount, [](GeneratorRun& r) { departmentQueries(r, 12); }},
                {13, MakeOtdelIndicators, [](GeneratorRun& r) { departmentQueries(r, 13); }},
                {14, MakeMesLevels, mesLevelQueries},
                {15, MakeProfMes, [](GeneratorRun& r) { departmentQueries(r, 15); }},
                {20, MakeOms10, [](GeneratorRun& r) { archiveQueries(r, 20); }},
                {21, MakeEcon10, [](GeneratorRun& r) { archiveQueries(r, 21); }},
                {22, MakeEcon12, [](GeneratorRun& r) { archiveQueries(r, 22); }},
                {23, MakeEcon13, [](GeneratorRun& r) { archiveQueries(r, 23); }},
                {81, MakeLekSvod, [](GeneratorRun& r) { archiveQueries(r, 81); }},
            };
            // Adds 24, 40, 50, 51, 52 and 58, which then go through the same loop as the others.
            addVolumesAndForms(analyses);

            std::printf("institution of the one-institution analyses: %d %s\n",
                        static_cast<int>(biggest.integer(0, 0)), qPrintable(biggest.text(0, 1)));
            printTableHead();
            // Without --keep the workbooks go into the temporary folder and disappear with it.
            const QString folder = keep.isEmpty() ? dir.path() : keep;
            bool allMet = true;
            for (const Analysis& a : analyses) {
                allMet = timeAnalysis({a.number, [&] { return makeRun(a.number); }, a.queries,
                                       one(a.generator)},
                                      folder) &&
                         allMet;
            }
            // This group and the next three print their rows under the head printed above; the
            // report forms at the end print a head of their own.
            allMet = benchDiagInputOks(db, database, sheets, keep, dir.path()) && allMet;
            allMet = benchAnalysesII(makeRun, folder) && allMet;
            allMet = benchPlanWorkbooks(makeRun, folder) && allMet;
            allMet = benchFundingSummaries(makeRun, folder) && allMet;
            // Gets the path instead of db, since it attaches a database object of its own to the
            // same file.
            allMet = benchReportForms(database, workYear, static_cast<int>(biggest.integer(0, 0)),
                                      sheets, folder) &&
                     allMet;
            std::printf("ratio: (generator + file) / (twin + file), or / (its own statements + "
                        "file) where a row has no twin; goal <= %.1f and <= %.0f s: %s\n",
                        kGoalRatio, kGoalSeconds, allMet ? "met" : "missed");
            // Also returned when a goal was missed: the verdict is in the printed text, so a
            // script has to read that and not the result. The 1 above stands for a year that
            // cannot be measured.
            return 0;
        },
        bench::acceptsRepeat);
}
