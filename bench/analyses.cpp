// Runs ЭКОН2, ЭКОН 3/4/5, ЭКОН6, ОМС1 to ОМС6, ЭКСП1 and ЭКСП2 for the whole year and every
// institution
// ("Вся область") of a region-scale year, with and without the workbook,
// and the same queries through isql-fb; prints per analysis both times and
// their ratio. Goal: within 1.5 times the queries plus the workbook, and
// none longer than 10 s. Then ЭКОН1 (both eras), ЭКОН 7, 8, 11, 14, 15,
// ЭКСП3 and ЭКСП6 are timed the same way against the 10 s goal alone.
//
//   bench_analyses [--database FILE] [--scale test|demo|region] [--templates DIR]
//                  [--sheets DIR] [--books DIR]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty templates; --sheets names
// the built workbook templates (default: the build's templates folder);
// --books keeps the finished workbooks in a folder.
#include "analysis/econ/Econ2.h"
#include "analysis/econ/Econ3.h"
#include "analysis/econ/Econ6.h"
#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/exp/Exp1.h"
#include "analysis/exp/Exp2.h"
#include "analysis/exp/SheetIndicators.h"
#include "analysis/exp3/DoctorActions.h"
#include "analysis/extra/ExtraPayments.h"
#include "analysis/grid/TemplateBlocks.h"
#include "analysis/oms/Oms1.h"
#include "analysis/oms/OmsCommon.h"
#include "analysis/oms/OmsMonthly.h"
#include "analysis/oms/OmsStructure.h"
#include "analysis/overlap/OverlappingStays.h"
#include "analysis/plan/BedDayPlan.h"
#include "analysis/plan/PlanExecution.h"
#include "checks/BookRuns.h"
#include "core/data/CommonU.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/GuardedApplication.h"
#include "support/BenchYear.h"
#include "support/Timing.h"
#include "testdata/FillFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using bench::kGoalRatio;
using bench::kGoalSeconds;

using namespace analysis;

// A query's text with its parameters written in, as isql runs it.
QString literalSql(platform::fb::Query& query, const QVariantMap& params) {
    QString sql = query.expandedSql();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString value;
        if (it.value().metaType().id() == QMetaType::QDate) {
            value = "'" + it.value().toDate().toString("dd.MM.yyyy") + "'";
        } else if (it.value().metaType().id() == QMetaType::QString) {
            value = "'" + it.value().toString() + "'";
        } else {
            value = it.value().toString();
        }
        sql.replace(
            QRegularExpression(":" + it.key() + "\\b", QRegularExpression::CaseInsensitiveOption),
            value);
    }
    return sql + ";\n";
}

// The queries of the ОМС and expertise analyses (kinds 10 and up).
QString newQueriesOf(platform::fb::Database& db, const std::vector<Institution>& lpus,
                     const PassOptions& options, int kind) {
    QString script;
    platform::fb::Query text(db);
    const QVariantMap period{
        {"p_DB", options.periodStart()}, {"p_DE", options.periodEnd()}, {"p_TS", options.careType}};
    if (kind == 12 || kind == 13) { // ОМС2, ОМС6: one query over all institutions
        text.setSql(QString::fromUtf8(OMSSQL));
        text.setMacro("vid_op", PaymentCondition("r.oplat", options.payments) + " and");
        text.setMacro("sort", kind == 12 ? "m.pr_oms, r.lpu" : "r.lpu, m.pr_oms");
        text.setMacro("inog", OriginAfter(options.origin));
        text.setMacro("oplat", kind == 12 ? SheetPaymentCondition(options)
                                          : "and m.oplat in " + PaymentList(options.payments));
        return literalSql(text, period);
    }
    // ЭКСП2 reads every institution once, whatever the tables it stands in.
    std::vector<Institution> taken;
    for (const Institution& lpu : lpus) {
        if (kind == 16 || TakesInstitution(lpu, options, false)) {
            taken.push_back(lpu);
        }
    }
    for (const Institution& lpu : taken) {
        QVariantMap params = period;
        params["p_LPU"] = lpu.id;
        if (kind == 11) { // ОМС1: institutions with a level of care only
            if (core::UrovLetterToCode(lpu.urov) == 0) {
                continue;
            }
            text.setSql(QString::fromUtf8(GetKDByMSQL));
            params["p_DefLev"] = QString(QChar(core::UrovLetterToCode(lpu.urov)));
            params["p_INOGOR"] = QString("0");
            params["p_INOGOR1"] = QString("1");
            params["p_OPLAT"] = 1;
            script += literalSql(text, params);
            text.setSql(QString::fromUtf8(GetPISql));
            text.setMacro("oplat", " and oplat=1 ");
            script += literalSql(text, params);
        } else if (kind == 14) { // ОМС3 to ОМС5 share the query
            text.setSql(QString::fromUtf8(OMSByMSQL));
            text.setMacro("inog", OriginAfter(options.origin));
            text.setMacro("oplat", SheetPaymentCondition(options));
            text.setMacro("vid_op", " and " + PaymentCondition("r.oplat", options.payments));
            params["p_Opl"] = 1;
            script += literalSql(text, params);
        } else { // ЭКСП1 (15) by profile, ЭКСП2 (16) per institution
            for (int run = 0; run < kIndicatorRunCount; ++run) {
                text.setSql(IndicatorSql(run, kind == 15));
                text.setMacro("vid_op", PaymentCondition("r.oplat", options.payments));
                text.setMacro("inog", "");
                text.setMacro("oplat", "and " + PaymentCondition("m.oplat", options.payments));
                params["p_MesDate"] = options.periodEnd();
                params["p_IntensiveFrom"] = QDate(2004, 8, 1);
                script += literalSql(text, params);
            }
        }
    }
    return script;
}

// The queries an analysis runs, in its order, for an isql script.
QString queriesOf(platform::fb::Database& db, const std::vector<Institution>& lpus,
                  const PassOptions& options, int analysisKind) {
    QString script = "set heading off;\nset count off;\n";
    if (analysisKind >= 10) {
        return script + newQueriesOf(db, lpus, options, analysisKind);
    }
    RegisterFinder finder(db, options);
    platform::fb::Query text(db);
    for (const Institution& lpu : lpus) {
        if (!TakesInstitution(lpu, options, true)) {
            continue;
        }
        script += literalSql(finder.query(), {{"p_LPU", lpu.id},
                                              {"p_TS", options.careType},
                                              {"p_DB", options.periodStart()},
                                              {"p_DE", options.periodEnd()}});
        const auto registers = finder.find(lpu.id);
        if (registers.empty()) {
            continue;
        }
        if (analysisKind == 2) {
            QStringList numbers;
            for (const auto& reg : registers) {
                numbers << QString::number(reg.repn);
            }
            text.setSql(QString::fromUtf8(SQLKD));
            text.setMacro("repn", "(" + numbers.join(',') + ")");
            text.setMacro("oplat", "and " + PaymentCondition("mt.oplat", options.payments));
            script += literalSql(text, {});
        } else if (analysisKind == 6) {
            // Like the calculation, an institution without a level of
            // care runs no level query.
            if (core::UrovLetterToCode(lpu.urov) == 0) {
                continue;
            }
            text.setSql(QString::fromUtf8(SQLLevel));
            for (const auto& reg : registers) {
                script += literalSql(
                    text, {{"p_REPN", reg.repn},
                           {"p_DefLev", QString(QChar(core::UrovLetterToCode(lpu.urov)))},
                           {"p_date", options.periodEnd()},
                           {"op1", 1},
                           {"op2", 1}});
            }
        } else {
            if (options.typeCalc == 1) {
                text.setSql(QString::fromUtf8(SQLPIStac));
                script += literalSql(text, {{"p_LPU", lpu.id}, {"p_TS", options.careType}});
            } else if (options.typeCalc == 2) {
                text.setSql(QString::fromUtf8(SQLPlanKD));
                text.setMacro("opl", PaymentList(options.payments));
                script += literalSql(
                    text, {{"p_REPN", registers.front().repn}, {"p_TS", options.careType}});
            }
            text.setSql(QString::fromUtf8(SQLOneKD));
            text.setMacro("opl", PaymentList(options.payments));
            for (const auto& reg : registers) {
                script += literalSql(text, {{"p_REPN", reg.repn}});
            }
        }
    }
    return script;
}

// Seconds isql takes for the script; negative when a statement failed, so
// that a comparison against failed queries is never reported as met.
double runIsql(const QString& scriptFile, const QString& database) {
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start("isql-fb", {"-sql_dialect", "1", "-ch", "UTF8", "-q", "-i", scriptFile, database});
    isql.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString errors = QString::fromUtf8(isql.readAllStandardError());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !errors.isEmpty()) {
        std::fprintf(stderr, "isql-fb failed (exit %d): %s\n", isql.exitCode(),
                     qPrintable(errors.left(400)));
        return -1;
    }
    return seconds;
}

// The analyses that run many small queries (or one for the region) or write
// their workbook themselves: each timed for the whole region without and
// with its workbook against the 10 s goal.
bool timeWholeRegionAnalyses(platform::fb::Database& db, const std::vector<Institution>& lpus,
                             const PassOptions& options, const QString& sheets,
                             const QString& outDir) {
    std::printf("\n%-14s %9s %9s %s\n", "", "grid, s", "book, s", "goal");
    bool allMet = true;
    for (const checks::WindowAnalysis& a : checks::WholeRegionAnalyses()) {
        QElapsedTimer timer;
        TextGrid grid(a.columns, a.fixedRows + 1, a.fixedCols, a.fixedRows);
        PassOutput plain{grid, {}, nullptr, {}, {}};
        timer.start();
        a.run(db, lpus, options, plain, nullptr);
        const double gridSeconds = timer.nsecsElapsed() / 1e9;

        timer.restart();
        auto book = checks::MakeWindowBook(db, lpus, options, a, sheets);
        book->saveAs(QDir(outDir).filePath(a.name + ".xlsx"));
        const double bookSeconds = timer.nsecsElapsed() / 1e9;
        const bool met = bookSeconds <= kGoalSeconds;
        allMet = allMet && met;
        std::printf("%-14s %9.3f %9.3f %s (%d rows)\n", qPrintable(a.name), gridSeconds,
                    bookSeconds, met ? "met" : "missed", grid.rowCount());
    }
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnYear(
        argc, argv, {"sheets", "books"}, " [--sheets DIR] [--books DIR]",
        [](const bench::YearArguments& arguments, const QString& database,
           const QTemporaryDir& dir) {
            const QString sheets = arguments.own.value("sheets", bench::builtSheets());
            const QString books = arguments.own.value("books");
            platform::sheet::Workbook::setDesktopOpening(false);

            platform::fb::Database db;
            bench::attachFile(db, database);
            const int workYear = bench::takeWorkYear(db);
            const std::vector<Institution> lpus = LoadInstitutions(db);

            const PassOptions options = checks::WholeYearWindowOptions(workYear);

            std::printf("%-6s %9s %9s %9s %9s %7s %s\n", "", "grid, s", "book, s", "isql, s",
                        "sheet, s", "ratio", "goal");
            bool allMet = true;
            for (const checks::WindowAnalysis& a : checks::GridAnalyses()) {
                PassOptions o = options;
                o.typeCalc = a.typeCalc;
                QFile script(dir.filePath("queries.sql"));
                if (!script.open(QIODevice::WriteOnly)) {
                    return 1;
                }
                script.write(queriesOf(db, lpus, o, a.kind).toUtf8());
                script.close();
                if (!books.isEmpty()) {
                    QFile::remove(QDir(books).filePath(a.name + ".sql"));
                    QFile::copy(script.fileName(), QDir(books).filePath(a.name + ".sql"));
                }
                // The embedded engine lets one process at a time open the file.
                db.detach();
                runIsql(script.fileName(), database); // warms the file cache
                const double isql = runIsql(script.fileName(), database);
                bench::attachFile(db, database);

                QElapsedTimer timer;
                TextGrid grid(a.columns, a.fixedRows + 1, a.fixedCols, a.fixedRows);
                PassOutput plain{grid, {}, nullptr, {}, {}};
                timer.start();
                a.run(db, lpus, o, plain, nullptr);
                const double gridSeconds = timer.nsecsElapsed() / 1e9;

                timer.restart();
                auto book = checks::MakeWindowBook(db, lpus, options, a, sheets);
                book->saveAs(
                    QDir(books.isEmpty() ? dir.path() : books).filePath(a.sheet + ".xlsx"));
                const double bookSeconds = timer.nsecsElapsed() / 1e9;
                // What the workbook layer alone spends: the book's time beyond
                // the plain calculation.
                const double sheetSeconds = std::max(bookSeconds - gridSeconds, 0.0);
                const double ratio = gridSeconds / std::max(isql, 1e-6);
                const bool met = isql >= 0 && ratio <= kGoalRatio && bookSeconds <= kGoalSeconds;
                allMet = allMet && met;
                std::printf("%-6s %9.3f %9.3f %9.3f %9.3f %7.2f %s (%d rows)\n", qPrintable(a.name),
                            gridSeconds, bookSeconds, isql, sheetSeconds, ratio,
                            isql < 0 ? "invalid: the queries failed in isql"
                            : met    ? "met"
                                     : "missed",
                            grid.rowCount());
            }
            std::printf("ratio column: grid time / isql time of the same queries; goal <= %.1f and "
                        "<= %.0f s with the workbook: %s\n",
                        kGoalRatio, kGoalSeconds, allMet ? "met" : "missed");
            allMet = timeWholeRegionAnalyses(db, lpus, options, sheets,
                                             books.isEmpty() ? dir.path() : books) &&
                     allMet;
            return 0;
        });
}
