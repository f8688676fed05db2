// Runs every generator of the analysis form built so far on a region-scale
// year (January to December, the institution with the most sheets for the
// analyses of one institution, every institution for the others) and, apart,
// the same queries alone; prints per analysis the generator's time with its
// workbook written to a file, the queries' time, the file's time and the
// ratio. Goal: the generator within 1.5 times the queries plus the file, and
// none longer than 10 s.
//
//   bench_workbooks [--database FILE] [--scale test|demo|region] [--templates DIR]
//                   [--sheets DIR] [--keep DIR]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty databases; --sheets names
// the built workbook templates (default: the build's templates folder);
// --keep writes the workbooks into DIR for a look at them.
#include "core/data/CommonU.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BenchYear.h"
#include "testdata/DbfFolder.h"
#include "testdata/FillFiles.h"
#include "workbooks/archive/ArchiveForms.h"
#include "workbooks/drugs/DrugSummary.h"
#include "workbooks/f62/FormF62.h"
#include "workbooks/form/GeneratorRun.h"
#include "workbooks/guzo/AcceptedRegisters.h"
#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/gvv/Departments.h"
#include "workbooks/hitech/VmpSummary.h"
#include "workbooks/ksg/KsgPlan.h"
#include "workbooks/ksg/LpuSheets.h"
#include "workbooks/paid/PaidServices.h"
#include "workbooks/plansum/PlanSummary.h"
#include "workbooks/removal/DeadSearch.h"
#include "workbooks/tariff/DopTariff.h"
#include "workbooks/terprog/TerritorialProgramme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kGoalRatio = 1.5;
constexpr double kGoalSeconds = 10.0;

using namespace workbooks;
using platform::fb::Query;

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The statements each generator runs, with its parameters, without a sheet.
void registerQueries(GeneratorRun& run, int oplat, std::vector<FoundRegister>& found) {
    found = FindAcceptedRegisters(run, oplat);
}

void planQueries(GeneratorRun& run) {
    std::vector<FoundRegister> regs;
    registerQueries(run, run.payMode, regs);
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

void departmentQueries(GeneratorRun& run, int analysis) {
    std::vector<FoundRegister> regs;
    registerQueries(run, run.payMode, regs);
    if (regs.empty()) {
        return;
    }
    const QString list = RegisterList(regs);
    if (analysis == 11) {
        Query q(run.db, QString::fromLatin1(PlanOtdel));
        q.setMacro("rep", list);
        q.setParam("lpu", run.lpuId);
        for (const char* sum : {"sum(m.kd) as KD", "sum(m.kdoms) as KD"}) {
            q.setMacro("sum", sum);
            q.open();
        }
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
    const std::vector<const char*> fields = analysis == 12
                                                ? std::vector<const char*>{"count(*)"}
                                                : std::vector<const char*>{"count(*)", "sum(m.kd)"};
    for (const char* fld : fields) {
        for (bool planned : {false, true}) {
            fio.setMacro("fld", fld);
            fio.setMacro("ext", planned ? "and m.extren=0" : "");
            fio.open();
        }
    }
    if (analysis == 12) {
        Query oper(run.db, QString::fromLatin1(getOper));
        oper.setMacro("repn", list);
        for (bool planned : {false, true}) {
            oper.setMacro("ext", planned ? "and m.extren=0" : "");
            oper.open();
        }
    }
}

void mesLevelQueries(GeneratorRun& run) {
    Query q(run.db, QString::fromLatin1(AnUrMES));
    q.setParam("lpu", run.lpuId);
    q.setParam("pDB", run.context.periodStart);
    q.setParam("pDE", run.context.periodEnd);
    q.open();
}

void archiveQueries(GeneratorRun& run, int analysis) {
    if (analysis == 20) {
        Query q(run.db, "select * from sp_OMS10(:p_DB, :p_DE)");
        q.setParam("p_DB", run.context.periodStart);
        q.setParam("p_DE", run.context.periodEnd);
        q.open();
    } else if (analysis == 21) {
        for (const char* sql : {"select * from GET_KOL_BOL(:ts, :pDB, :pDE)",
                                "select sum(summ), sum(mest), sum(ingor) from "
                                "GET_KOL_BOL(:ts, :pDB, :pDE)"}) {
            Query q(run.db, sql);
            q.setParam("ts", run.context.analysisCareType);
            q.setParam("pDB", run.context.periodStart);
            q.setParam("pDE", run.context.periodEnd);
            q.open();
        }
    } else if (analysis == 22) {
        Query q(run.db, "select * from sp_econ12(:p_DB, :p_DE, :p_lpu)");
        q.setParam("p_DB", run.context.periodStart);
        q.setParam("p_DE", run.context.periodEnd);
        q.setParam("p_lpu", run.options.cbAllLpu ? 0 : run.lpuId);
        q.open();
    } else if (analysis == 23) {
        Query q(run.db, QString::fromLatin1(Econ13));
        const std::pair<const char*, const char*> groups[] = {
            {"", ""},
            {"r.tip_stac=1 and", ""},
            {"r.tip_stac=1 and", "and (r.lpu in (25,26,27,28,29,30,31,55,70))"},
            {"r.tip_stac<>1 and", ""}};
        for (const auto& [tip, cond] : groups) {
            q.setMacro("tip_stac", tip);
            q.setMacro("cond", cond);
            q.setParam("pDB", run.context.periodStart);
            q.setParam("pDE", run.context.periodEnd);
            q.open();
        }
    } else if (analysis == 81) {
        for (const char* sql : {LekSvodSummary, LekSvodDetail}) {
            Query q(run.db, QString::fromUtf8(sql));
            q.setParam("dbeg", QDate(run.workYear, run.options.fromMonth, 1));
            q.setParam("dend", QDate(run.workYear, run.options.toMonth, 1));
            q.setParam("inog1", "0");
            q.setParam("inog2", "1");
            for (int k = 1; k <= 4; ++k) {
                q.setParam(QStringLiteral("TS%1").arg(k), k);
            }
            q.open();
        }
    }
}

// The plan workbooks (53 to 57, 78 to 80): each statement they run with the
// parameters of a run of the whole year, every payment source and care
// type; 54 on the register's dBase files written from the year.
struct PlanStatement {
    const char* sql;
    QVariantMap params;
    QMap<QString, QString> macros;
};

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
    const GeneratorRun probe = makeRun(53);
    const QDate dbeg(probe.workYear, 1, 1);
    const QDate dend(probe.workYear, 12, 31);
    const QVariantMap ts{{"ts1", 1}, {"ts2", 2}, {"ts3", 3}, {"ts4", 4}};
    auto with = [](QVariantMap map, const QVariantMap& more) {
        for (auto it = more.begin(); it != more.end(); ++it) {
            map.insert(it.key(), it.value());
        }
        return map;
    };
    const QString sample = SampleFilter(0);
    // The register's files, when the year's acts database lies beside it.
    QTemporaryDir registerDir;
    QString insured;
    const QString actsPath = QFileInfo(probe.db.params().path).dir().filePath("acts.fdb");
    if (QFileInfo::exists(actsPath)) {
        platform::fb::Database acts;
        platform::fb::ConnectParams params;
        params.path = actsPath;
        acts.attach(params);
        testdata::writeDbfFolder(probe.db, acts, registerDir.path());
        insured = registerDir.path();
    }
    struct Plan {
        int number;
        std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&);
        std::vector<PlanStatement> statements;
    };
    const std::vector<Plan> plans{
        {53,
         MakeKsgPlan,
         {{KsgPlanGroups, with(ts, {{"dbeg", dbeg}, {"dend", dend}}), {}},
          {KsgPlanLpus, {{"oplat1", 1}, {"oplat2", 7}, {"dbeg", dbeg}, {"dend", dend}}, {}},
          {KsgPlanProfiles, with(ts, {{"m1", 1}, {"m2", 12}}), {}},
          {KsgPlanFacts,
           with(ts, {{"nsz", 2}, {"oplat1", 1}, {"oplat2", 7}, {"dbeg", dbeg}, {"dend", dend}}),
           {{"filters", sample}}}}},
        {54, MakeDeadSearch, {}},
        {55,
         MakeDopTarifSvod,
         {{DopTariffSql,
           {{"oplat1", 1}, {"oplat2", 6}, {"oplat3", 7}, {"df_oms", 0}, {"df_vmp", 0}},
           {}}}},
        {56,
         MakeF62,
         {{F62Territories, {}, {}},
          {F62DayCare, {}, {{"cond", "r.tip_stac <> 1"}, {"key", "pol_obl"}}},
          {F62RoundTheClock, {}, {{"cond", "r.tip_stac = 1"}, {"key", "pol_obl"}}},
          {F62DayCare, {}, {{"cond", "r.tip_stac <> 1"}, {"key", "kg"}}},
          {F62RoundTheClock, {}, {{"cond", "r.tip_stac = 1"}, {"key", "kg"}}}}},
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
        for (bool& box : run.options.cbOplat) {
            box = true;
        }
        run.options.rgTip = 0;
        run.insuredFolder = insured;
        run.insuredOpened = !insured.isEmpty();
        run.whoDetail = 3;
        return run;
    };
    bool allMet = true;
    for (const Plan& plan : plans) {
        if (plan.number == 54 && insured.isEmpty()) {
            std::printf("%-4d skipped: no acts database beside the year for the register files\n",
                        plan.number);
            continue;
        }
        GeneratorRun warm = prepared(plan.number);
        openStatements(warm, plan.statements);
        GeneratorRun q = prepared(plan.number);
        const double query = seconds([&] { openStatements(q, plan.statements); });
        GeneratorRun g = prepared(plan.number);
        std::unique_ptr<platform::sheet::Workbook> book;
        const double generated = seconds([&] { book = plan.generator(g); });
        double file = 0;
        if (book) {
            file = seconds([&] {
                book->saveAs(QDir(folder).filePath(QStringLiteral("a%1.xlsx").arg(plan.number)));
            });
        }
        const double total = generated + file;
        // 54 runs one statement per removal: its queries are the generator.
        const double ratio = plan.statements.empty() ? 1.0 : total / std::max(query + file, 1e-6);
        const bool met = ratio <= kGoalRatio && total <= kGoalSeconds;
        allMet = allMet && met;
        std::printf("%-4d %9.3f %9.3f %9.3f %7.2f %s%s\n", plan.number, generated, query, file,
                    ratio, met ? "met" : "missed", book ? "" : " (no workbook)");
        std::fflush(stdout);
    }
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    bench::runHeadless();
    platform::ui::GuardedApplication app(argc, argv);
    QString database;
    QString templates = QDir(QCoreApplication::applicationDirPath()).filePath("../db");
    QString sheets = QDir(QCoreApplication::applicationDirPath()).filePath("../templates");
    QString keep;
    testdata::Options generate;
    generate.scale = testdata::Scale::Region;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (name == "--database") {
            database = value;
        } else if (name == "--scale" && testdata::scaleFromName(value)) {
            generate.scale = *testdata::scaleFromName(value);
        } else if (name == "--templates") {
            templates = value;
        } else if (name == "--sheets") {
            sheets = value;
        } else if (name == "--keep") {
            keep = value;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--database FILE] [--scale S] [--templates DIR] [--sheets DIR] "
                         "[--keep DIR]\n",
                         argv[0]);
            return 64;
        }
    }
    platform::sheet::Workbook::setDesktopOpening(false);
    // Messages of the generators (none expected) are answered, not shown.
    platform::ui::ScriptedResponder dialogs;
    platform::ui::ScopedResponder scope(dialogs);

    QTemporaryDir dir;
    try {
        if (database.isEmpty()) {
            database = bench::generateYear(templates, dir.path(), generate);
            if (database.isEmpty()) {
                return 1;
            }
        }

        platform::fb::Database db;
        platform::fb::ConnectParams params;
        params.path = database;
        db.attach(params);
        const int workYear = static_cast<int>(
            Query(db, "select max(extract(year from date_beg)) from reports").open().integer(0, 0));
        core::WorkYear = static_cast<std::uint16_t>(workYear);
        const auto biggest = Query(db, "select first 1 r.lpu, l.name from reports r "
                                       "join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn "
                                       "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 "
                                       "and r.oplat = 1 group by r.lpu, l.name "
                                       "order by count(*) desc")
                                 .open();
        if (biggest.rowCount() == 0) {
            std::fprintf(stderr, "the year has no accepted registers\n");
            return 1;
        }

        auto makeRun = [&](int number) {
            GeneratorRun run(db);
            run.context.analysisNumber = number;
            run.context.periodStart = QDate(workYear, 1, 1);
            run.context.periodEnd = QDate(workYear, 12, 31);
            run.context.periodMonths = 12;
            run.context.analysisCareType = 1;
            run.options.fromMonth = 1;
            run.options.toMonth = 12;
            run.options.fromText = "Январь";
            run.options.toText = "Декабрь";
            run.options.cbMest = run.options.cbInog = run.options.cbAllLpu = true;
            for (bool& box : run.options.cbTS) {
                box = true;
            }
            run.workYear = workYear;
            run.payMode = 1;
            run.excelPath = sheets;
            run.lpuId = static_cast<int>(biggest.integer(0, 0));
            run.lpuName = biggest.text(0, 1);
            return run;
        };

        struct Analysis {
            int number;
            std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&);
            std::function<void(GeneratorRun&)> queries;
        };
        const std::vector<Analysis> analyses{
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

        std::printf("institution of the one-institution analyses: %d %s\n",
                    static_cast<int>(biggest.integer(0, 0)), qPrintable(biggest.text(0, 1)));
        std::printf("%-4s %9s %9s %9s %7s %s\n", "no.", "gen, s", "query, s", "file, s", "ratio",
                    "goal");
        bool allMet = true;
        for (const Analysis& a : analyses) {
            GeneratorRun warm = makeRun(a.number);
            a.queries(warm); // warms the page cache and the engine
            GeneratorRun q = makeRun(a.number);
            const double query = seconds([&] { a.queries(q); });
            GeneratorRun g = makeRun(a.number);
            std::unique_ptr<platform::sheet::Workbook> book;
            const double generated = seconds([&] { book = a.generator(g); });
            double file = 0;
            if (book) {
                file = seconds([&] {
                    book->saveAs(QDir(keep.isEmpty() ? dir.path() : keep)
                                     .filePath(QStringLiteral("a%1.xlsx").arg(a.number)));
                });
            }
            const double total = generated + file;
            const double ratio = total / std::max(query + file, 1e-6);
            const bool met = ratio <= kGoalRatio && total <= kGoalSeconds;
            allMet = allMet && met;
            std::printf("%-4d %9.3f %9.3f %9.3f %7.2f %s%s\n", a.number, generated, query, file,
                        ratio, met ? "met" : "missed", book ? "" : " (no workbook)");
            std::fflush(stdout);
        }
        allMet = benchPlanWorkbooks(makeRun, keep.isEmpty() ? dir.path() : keep) && allMet;
        std::printf("ratio: (generator + file) / (queries + file); goal <= %.1f and <= %.0f s: "
                    "%s\n",
                    kGoalRatio, kGoalSeconds, allMet ? "met" : "missed");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
