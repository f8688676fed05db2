// The consistency checks on the generated demo year: every total of the
// books equals the rows it covers, the books equal the register, and no
// person of the overlapping stays is two people.
#include "YearRun.h"
#include "checks/BookChecks.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/TemplateDatabase.h"
#include "testdata/Generator.h"

#include <gtest/gtest.h>

// One test for every check, so that the year is generated once: each check
// that fails says its name and every figure that disagrees.
TEST(DemoYear, EveryCheckHolds) {
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    testdata::Options options;
    options.scale = testdata::Scale::Demo;
    testdata::Generator(options).run(year.db(), acts.db());
    core::ResetRunState();
    core::runState().setWorkYear(static_cast<std::uint16_t>(options.year));
    platform::sheet::Workbook::setDesktopOpening(false);

    const QString templates = testsupport::builtTemplates();
    for (const checks::NamedCheck& check : checks::YearChecks(year.db(), templates, options.year)) {
        const checks::Findings found = check.run();
        EXPECT_TRUE(found.empty())
            << check.name.toStdString() << ": " << found.size() << " disagreement(s):\n"
            << yearrun::listed(found).toStdString();
    }
}
