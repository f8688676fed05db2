// Runs the consistency checks of the produced books on a region-scale year:
// the register of invoices month by month and with plans, the profile
// breakdowns of the largest registers, ЭКОН7 against ЭКОН3 and the register,
// Form 14-МЕД and the persons of ЭКСП6. Prints per check its time and every
// figure that disagrees (the first --show of them); exits with 1 when any
// does. Not a timed test: a region's year takes minutes.
//
//   bench_consistency [--database FILE] [--scale test|demo|region] [--templates DIR]
//                     [--sheets DIR] [--registers N] [--show N]
//
// Without --database the year is generated at the chosen scale (region by
// default); --sheets names the built workbook templates; --registers the
// largest registers of each care kind and payment source whose breakdown is
// checked (default 5, 0 for all); --show how many disagreements each check
// prints (default 25).
#include "checks/BookChecks.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/BenchYear.h"
#include "support/Timing.h"

#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    return bench::runOnYear(
        argc, argv, {"sheets", "registers", "show"}, " [--sheets DIR] [--registers N] [--show N]",
        [](const bench::YearArguments& arguments, const QString& database, const QTemporaryDir&) {
            const QString sheets = arguments.own.value("sheets", bench::builtSheets());
            const int registers = arguments.own.value("registers", "5").toInt();
            const int show = arguments.own.value("show", "25").toInt();
            platform::sheet::Workbook::setDesktopOpening(false);
            platform::ui::ScriptedResponder dialogs;
            platform::ui::ScopedResponder scope(dialogs);

            platform::fb::Database db;
            bench::attachFile(db, database);
            const int workYear = bench::takeWorkYear(db);
            const platform::fb::ResultTable size =
                platform::fb::Query(db, "select (select count(*) from stacion), "
                                        "(select count(*) from mtl), (select count(*) from lpu) "
                                        "from rdb$database")
                    .open();
            std::printf("year %d: %lld cases, %lld sheets, %lld institutions\n", workYear,
                        size.integer(0, 0), size.integer(0, 1), size.integer(0, 2));
            std::fflush(stdout);

            std::size_t disagreements = 0;
            for (const checks::NamedCheck& check :
                 checks::YearChecks(db, sheets, workYear, registers)) {
                checks::Findings found;
                const double took = bench::seconds([&] { found = check.run(); });
                std::printf("== %s: %zu disagreement(s), %.1f s\n", qPrintable(check.name),
                            found.size(), took);
                for (std::size_t i = 0; i < found.size() && int(i) < show; ++i) {
                    std::printf("   %s\n", qPrintable(found[i].text()));
                }
                if (found.size() > std::size_t(show)) {
                    std::printf("   ... and %zu more\n", found.size() - std::size_t(show));
                }
                std::fflush(stdout);
                disagreements += found.size();
            }
            std::printf("consistency: %zu disagreement(s): %s\n", disagreements,
                        disagreements == 0 ? "passed" : "failed");
            return disagreements == 0 ? 0 : 1;
        });
}
