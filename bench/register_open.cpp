// Opens the register of the largest report of a region's year (the query,
// the sheets of the first case, the totals and the filled grid) and runs the
// same query through isql-fb to /dev/null, and prints both times and their
// ratio. Goal: within 1.5 times the engine's own time, and under 1 second
// for 10,000 cases.
//
//   bench_register_open [--database FILE] [--scale test|demo|region] [--templates DIR]
//
// Without --database the year is generated at the chosen scale (region by
// default) into fresh copies of the build's empty templates.
#include "core/data/CommonU.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/reestr/FormReestrU.h"
#include "testdata/FillFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalRatio = 1.5;
constexpr double kGoalSeconds = 1.0;

struct NoHooks : core::MainWindowHooks {
    void setAnalysisN49Visible(bool) override {}
    void setInputDataN59Visible(bool) override {}
    void setDatabaseName(const QString&) override {}
};

struct Largest {
    qint64 repn = 0;
    qint64 cases = 0;
    reg::ReestrReport report;
    int oplat = 1;
    QDate dateEnd;
    int year = 0;
};

Largest findLargest(const QString& path) {
    platform::fb::Database db;
    platform::fb::ConnectParams params;
    params.path = path;
    db.attach(params);
    Largest largest;
    const auto top = platform::fb::Query(db, "select first 1 s.repn, count(*) from stacion s "
                                             "group by s.repn order by 2 desc")
                         .open();
    largest.repn = top.integer(0, 0);
    largest.cases = top.integer(0, 1);
    platform::fb::Query report(db, "select lpu, tip_stac, oplat, inogor, date_beg, date_end "
                                   "from reports where repn = :repn");
    report.setParam("repn", largest.repn);
    const auto r = report.open();
    largest.report = {largest.repn, r.integer(0, 0), r.integer(0, 1), r.date(0, 4), r.text(0, 3)};
    largest.oplat = static_cast<int>(r.integer(0, 2));
    largest.dateEnd = r.date(0, 5);
    largest.year = largest.dateEnd.year();
    return largest;
}

// The register query exactly as the window opens it, with its date written in.
QString isqlScript(platform::fb::Database& unattached, const Largest& largest) {
    platform::fb::Query query(unattached, QString::fromUtf8(reg::reestrsql::ReestrSQL));
    const auto macros = reg::ReestrMacros(reg::MacroInputFromRunState(
        reg::ReestrConditions{}, reg::FilterSelection{}, largest.report, false, false));
    for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
        query.setMacro(it.key(), it.value());
    }
    QString sql = query.expandedSql();
    sql.replace(":p_date", "'" + largest.dateEnd.toString("dd.MM.yyyy") + "'");
    return "set heading off;\nset count off;\n" + sql + ";\n";
}

double runIsql(const QString& scriptFile, const QString& database) {
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    isql.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start("isql-fb",
               {"-sql_dialect", "1", "-ch", "WIN1251", "-q", "-i", scriptFile, database});
    isql.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed (exit %d)\n", isql.exitCode());
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    platform::ui::GuardedApplication app(argc, argv);
    QString database;
    QString templates = QDir(QCoreApplication::applicationDirPath()).filePath("../db");
    testdata::Options options;
    options.scale = testdata::Scale::Region;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (name == "--database") {
            database = value;
        } else if (name == "--scale" && testdata::scaleFromName(value)) {
            options.scale = *testdata::scaleFromName(value);
        } else if (name == "--templates") {
            templates = value;
        } else {
            std::fprintf(stderr, "usage: %s [--database FILE] [--scale S] [--templates DIR]\n",
                         argv[0]);
            return 64;
        }
    }

    QTemporaryDir dir;
    try {
        if (database.isEmpty()) {
            database = dir.filePath("year.fdb");
            const QString acts = dir.filePath("acts.fdb");
            for (const auto& [from, to] : {std::pair{QStringLiteral("year-template.fdb"), database},
                                           std::pair{QStringLiteral("acts-template.fdb"), acts}}) {
                if (!QFile::copy(QDir(templates).filePath(from), to)) {
                    std::fprintf(stderr, "no template %s in %s (build the db_templates target)\n",
                                 qPrintable(from), qPrintable(templates));
                    return 1;
                }
                QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
            }
            std::printf("generating a %s-scale year...\n",
                        qPrintable(testdata::scaleName(options.scale)));
            std::fflush(stdout);
            testdata::fillDatabaseFiles(database, acts, options);
        }

        const Largest largest = findLargest(database);
        std::printf("largest report %lld: %lld cases\n", largest.repn, largest.cases);

        // The engine alone: the same text through isql, once to warm the
        // file cache, then timed.
        core::PayMode = largest.oplat;
        platform::fb::Database unattached;
        QFile script(dir.filePath("register.sql"));
        if (!script.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(script.fileName()));
            return 1;
        }
        script.write(isqlScript(unattached, largest).toUtf8());
        script.close();
        QFile empty(dir.filePath("empty.sql"));
        if (!empty.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(empty.fileName()));
            return 1;
        }
        empty.write("set heading off;\nselect 1 from rdb$database;\n");
        empty.close();
        runIsql(script.fileName(), database);
        const double isqlTotal = runIsql(script.fileName(), database);
        // isql's own start and attachment are not the engine's work.
        const double startup = runIsql(empty.fileName(), database);
        const double engine = std::max(isqlTotal - startup, 1e-6);

        // The window: entered as the main window's register button does.
        NoHooks hooks;
        platform::ui::ScriptedResponder dialogs;
        platform::ui::ScopedResponder scope(dialogs);
        core::TZrDBase zr(hooks, dir.path());
        platform::fb::ConnectParams params;
        params.path = database;
        zr.MainSDB.attach(params);
        zr.TS->open(zr.MainSDB);
        zr.ReportsAll->open(zr.MainSDB);
        zr.ReportsAll->locate("REPN", largest.repn);
        core::WorkYear = static_cast<std::uint16_t>(largest.year);
        core::CareType = static_cast<std::uint8_t>(largest.report.tipStac);
        core::PayMode = largest.oplat;
        reg::TFormReestr form(zr);
        form.resize(1280, 800);

        double windowSeconds = 0;
        int rows = 0;
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer timer;
            platform::ui::ScopedModalHandler modal([&](QDialog&) {
                windowSeconds = timer.nsecsElapsed() / 1e9;
                rows = static_cast<int>(form.shownRows().size());
                return int(QDialog::Rejected);
            });
            timer.start();
            form.Enter2Reestr(true);
            std::printf("register window, %s: %.3f s (%d rows, %s)\n",
                        run == 0 ? "first open" : "second open", windowSeconds, rows,
                        qPrintable(form.LabelILL->text()));
        }
        if (!dialogs.messages().isEmpty()) {
            std::printf("the window said: %s\n", qPrintable(dialogs.lastText()));
        }
        const double ratio = engine > 0 ? windowSeconds / engine : 0;
        std::printf("isql-fb to /dev/null: %.3f s (%.3f s of it starting and attaching; "
                    "engine %.3f s)\n",
                    isqlTotal, startup, engine);
        std::printf("ratio window/engine: %.2f (goal <= %.1f): %s\n", ratio, kGoalRatio,
                    ratio <= kGoalRatio ? "met" : "missed");
        const double per10k = rows > 0 ? windowSeconds * 10000.0 / rows : 0;
        std::printf("per 10,000 cases: %.3f s (goal < %.1f s): %s\n", per10k, kGoalSeconds,
                    per10k < kGoalSeconds ? "met" : "missed");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
