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
#include "testdata/FillFiles.h"
#include "workbooks/archive/ArchiveForms.h"
#include "workbooks/drugs/DrugSummary.h"
#include "workbooks/form/GeneratorRun.h"
#include "workbooks/guzo/AcceptedRegisters.h"
#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/gvv/Departments.h"
// Analyses 25 to 29 and 128.
#include "workbooks/abortions/AbortSvod.h"
#include "workbooks/dialysis/GemoSvod.h"
#include "workbooks/form14/Form14.h"
#include "workbooks/orders/Orders.h"
#include "workbooks/repeats/RepeatGosp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// ---- analyses 25 to 29 and 128 ----

// Their statements alone, with the parameters the generators give them.
void form14Queries(GeneratorRun& run) {
    Query q(run.db, QString::fromLatin1(q14));
    q.setParam("p_DB", run.context.periodStart);
    q.setParam("p_DE", run.context.periodEnd);
    q.setParam("lpu_list", QString());
    q.open();
}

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
        cases.setParam("lpu", rows.integer(r, 0));
        cases.open();
    }
}

void repeatQueries(GeneratorRun& run) {
    for (int tip : {1, 5}) {
        Query groups(run.db, RepeatGroupsSql(false));
        groups.setParam("pDB", run.context.periodStart);
        groups.setParam("pDE", run.context.periodEnd);
        groups.setParam("TIP_STAC", tip);
        groups.setParam("EXPF", 0);
        groups.open();
        Query stays(run.db, QString::fromLatin1(RepeatStaysSql));
        stays.setMacro("conditions", QString::fromLatin1(RepeatConditionsSql));
        stays.setParam("pDB", run.context.periodStart);
        stays.setParam("pDE", run.context.periodEnd);
        stays.setParam("TIP_STAC", tip);
        stays.setParam("EXPF", 0);
        stays.open();
    }
}

void abortQueries(GeneratorRun& run) {
    Query q(run.db, QString::fromLatin1(AbortSql));
    q.setMacro("lpus", QString());
    q.setParam("INOG", "0");
    q.setParam("ALLINOG", 1);
    q.setParam("MN1", run.options.fromMonth);
    q.setParam("MN2", run.options.toMonth);
    for (const AbortRow& line : kAbortRows) {
        q.setParam("DS", QString::fromLatin1(line.prefix));
        q.open();
    }
}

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
    if (regs.rowCount() == 0) {
        return;
    }
    QStringList numbers;
    for (int r = 0; r < regs.rowCount(); ++r) {
        numbers << QString::number(regs.integer(r, 0));
    }
    const QString list = u'(' + numbers.join(u',') + u')';
    Query services(run.db, QString::fromLatin1(gemoq));
    services.setMacro("REPN", list);
    const platform::fb::ResultTable rows = services.open();
    Query find(run.db, QString::fromLatin1(gemo_find));
    find.setMacro("REPN", list);
    Query stay(run.db, QString::fromLatin1(gemo_st));
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (HasStandard(rows.text(r, 5))) {
            continue;
        }
        find.setParam("family", rows.text(r, 0).trimmed());
        find.setParam("name", rows.text(r, 1).trimmed());
        find.setParam("father", rows.text(r, 2).trimmed());
        find.setParam("dr", rows.value(r, 3));
        const platform::fb::ResultTable found = find.open();
        for (int f = 0; f < found.rowCount(); ++f) {
            stay.setParam("lpu", run.lpuId);
            stay.setParam("p_DB", run.context.periodStart);
            stay.setParam("p_DE", run.context.periodEnd);
            stay.setParam("family", found.text(0, 1).trimmed());
            stay.setParam("name", found.text(0, 2).trimmed());
            stay.setParam("father", found.text(0, 3).trimmed());
            stay.setParam("dr", found.value(0, 4));
            stay.setParam("in_stac", found.value(f, 5));
            stay.setParam("out_stac", found.value(f, 6));
            if (stay.open().rowCount() > 0) {
                break;
            }
        }
    }
}

// Runs and times the six analyses like the table in main; true when all
// met the goal.
bool benchAnalysesII(const std::function<GeneratorRun(int)>& makeRun, const QString& folder) {
    using Books = std::vector<std::unique_ptr<platform::sheet::Workbook>>;
    auto one = [](std::unique_ptr<platform::sheet::Workbook> (*generator)(GeneratorRun&)) {
        return std::function<Books(GeneratorRun&)>([generator](GeneratorRun& run) {
            Books books;
            books.push_back(generator(run));
            return books;
        });
    };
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
        auto prepared = [&] {
            GeneratorRun run = makeRun(e.number);
            run.context.analysisCareType = e.careType;
            return run;
        };
        GeneratorRun warm = prepared();
        e.queries(warm);
        GeneratorRun q = prepared();
        const double query = seconds([&] { e.queries(q); });
        GeneratorRun g = prepared();
        Books books;
        const double generated = seconds([&] { books = e.generator(g); });
        double file = 0;
        int made = 0;
        for (size_t i = 0; i < books.size(); ++i) {
            if (books[i]) {
                ++made;
                file += seconds([&] {
                    books[i]->saveAs(
                        QDir(folder).filePath(QStringLiteral("a%1_%2.xlsx").arg(e.number).arg(i)));
                });
            }
        }
        const double total = generated + file;
        const double ratio = total / std::max(query + file, 1e-6);
        const bool met = ratio <= kGoalRatio && total <= kGoalSeconds;
        allMet = allMet && met;
        std::printf("%-4d %9.3f %9.3f %9.3f %7.2f %s%s\n", e.number, generated, query, file, ratio,
                    met ? "met" : "missed", made > 0 ? "" : " (no workbook)");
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
        allMet = benchAnalysesII(makeRun, keep.isEmpty() ? dir.path() : keep) && allMet;
        std::printf("ratio: (generator + file) / (queries + file); goal <= %.1f and <= %.0f s: "
                    "%s\n",
                    kGoalRatio, kGoalSeconds, allMet ? "met" : "missed");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
