// The consistency checks on the generated demo year: every total of the
// books equals the rows it covers, the books equal the register, and no
// person of the overlapping stays is two people. Each failure lists every
// figure that disagrees.
#include "BuildPaths.h"
#include "checks/BookChecks.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "support/TemplateDatabase.h"
#include "testdata/Generator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kTemplates = QStringLiteral(TRELLANT_BINARY_DIR "/templates");

class DemoYear : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        year_ = std::make_unique<testsupport::YearDatabase>();
        acts_ = std::make_unique<testsupport::ActsDatabase>();
        testdata::Options options;
        options.scale = testdata::Scale::Demo;
        testdata::Generator(options).run(year_->db(), acts_->db());
        workYear_ = options.year;
    }
    static void TearDownTestSuite() {
        acts_.reset();
        year_.reset();
    }
    void SetUp() override {
        core::ResetRunState();
        core::WorkYear = static_cast<std::uint16_t>(workYear_);
        platform::sheet::Workbook::setDesktopOpening(false);
    }

    static platform::fb::Database& db() { return year_->db(); }

    static std::unique_ptr<testsupport::YearDatabase> year_;
    static std::unique_ptr<testsupport::ActsDatabase> acts_;
    static int workYear_;
};

std::unique_ptr<testsupport::YearDatabase> DemoYear::year_;
std::unique_ptr<testsupport::ActsDatabase> DemoYear::acts_;
int DemoYear::workYear_ = 0;

// Every disagreement on a line of its own.
QString listed(const checks::Findings& found) {
    QStringList lines;
    for (const checks::Disagreement& d : found) {
        lines << d.text();
    }
    return lines.join(u'\n');
}

#define EXPECT_CONSISTENT(found)                                                                   \
    do {                                                                                           \
        const checks::Findings f = (found);                                                        \
        EXPECT_TRUE(f.empty()) << f.size() << " disagreement(s):\n" << listed(f).toStdString();    \
    } while (false)

} // namespace

TEST_F(DemoYear, InvoiceRegisterOfEveryMonthAddsUpAndEqualsTheRegister) {
    for (int month = 1; month <= 12; ++month) {
        EXPECT_CONSISTENT(
            checks::CheckInvoiceRegister(db(), kTemplates, workYear_, month, month, false));
    }
}

TEST_F(DemoYear, InvoiceRegisterWithPlansOfTheYearAddsUpAndEqualsTheRegister) {
    EXPECT_CONSISTENT(checks::CheckInvoiceRegister(db(), kTemplates, workYear_, 1, 12, true));
}

TEST_F(DemoYear, ProfileBreakdownsAddUpAndEqualTheirRegisters) {
    const platform::fb::ResultTable registers =
        platform::fb::Query(db(), "select repn from reports where see1 = 1 and see2 = 1").open();
    ASSERT_GT(registers.rowCount(), 0);
    checks::Findings all;
    for (int r = 0; r < registers.rowCount(); ++r) {
        const checks::Findings found =
            checks::CheckProfileBreakdown(db(), kTemplates, registers.integer(r, 0));
        all.insert(all.end(), found.begin(), found.end());
    }
    EXPECT_CONSISTENT(all);
}

TEST_F(DemoYear, BillStructureAndBedDayCostAddUpAndAgree) {
    EXPECT_CONSISTENT(checks::CheckBillAnalyses(db(), workYear_));
}

TEST_F(DemoYear, StructureByProfileAndByInstitutionAddUpAlike) {
    EXPECT_CONSISTENT(checks::CheckStructureAnalyses(db(), workYear_));
}

TEST_F(DemoYear, Form14AddsUpByGroupAndByPart) {
    EXPECT_CONSISTENT(checks::CheckForm14(db(), kTemplates, workYear_));
}

TEST_F(DemoYear, OverlappingStaysListNoPersonWhoIsTwoPeople) {
    EXPECT_CONSISTENT(checks::CheckOverlappingPersons(db(), workYear_));
}
