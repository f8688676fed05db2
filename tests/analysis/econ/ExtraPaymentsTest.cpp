// Extra payments for a parent's stay (ЭКОН 14) and for war veterans'
// check-ups (ЭКОН 15) on the two-institution fixture (AnalysisFixture.h).
#include "analysis/AnalysisFixture.h"

#include "analysis/econ/ExtraPayments.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

class ExtraPaymentsTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;

    void exec(const char* sql) { platform::fb::Query(fixture.db(), sql).exec(); }

    ExtraPaymentOptions options() {
        ExtraPaymentOptions o;
        o.pass = AnalysisFixture::quarter();
        o.lpus = fixture.lpus();
        return o;
    }
};

TEST_F(ExtraPaymentsTest, InstitutionListMarkedFirstThenGroupsEachOnce) {
    ExtraPaymentOptions o = options();
    o.pass.marked = {2};
    o.pass.groups.crb = true;
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{2, 1}));
    o.pass.marked = {1};
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{1}));
    o.pass.groups.crb = false;
    o.pass.groups.wholeRegion = true;
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{1, 2}));
}

TEST_F(ExtraPaymentsTest, ParentStayByLevelAndProfile) {
    exec("insert into PARENTS (ID, ID_ILL, REPN, FAMILY) values (1, 1000, 100, 'Мать')");
    exec("insert into USL_COST (ID, USLUG, TS, COST, DBEG) values (1, 'PARENT', 1, 100, "
         "'01.01.2025')");
    ExtraPaymentOptions o = options();
    o.pass.marked = {1, 2};
    o.pass.groups.crb = true;
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t37.xlt"));
    CalcParentStay(fixture.db(), o, *book);
    platform::sheet::Worksheet& s = book->activeSheet();
    EXPECT_EQ(s.cell(2, 1).text(),
              QStringLiteral("Дополнительная оплата при нахождении родителей в стационаре"));
    EXPECT_EQ(s.cell(7, 1).text(), QStringLiteral("ЦРБ Первая, январь-март 2025г."));
    // Every sheet of case 1000 at level Р: profile 5 on 10 + 5 days.
    EXPECT_EQ(sheetRow(s, 8, 1, 10), QStringLiteral("1|Терапевтические|15|1500|||||15|1500"));
    EXPECT_EQ(sheetRow(s, 9, 1, 10), QStringLiteral("2|Реабилитационные|4|400|||||4|400"));
    EXPECT_EQ(sheetRow(s, 10, 1, 10), QStringLiteral("|Всего:|19|1900|||||19|1900"));
    // Institution 2 has no such stay: no block and no gap.
    EXPECT_EQ(s.cell(12, 1).text(), QStringLiteral("ЦРБ, январь-март 2025г."));
    EXPECT_EQ(sheetRow(s, 15, 1, 10), QStringLiteral("|Всего:|19|1900|||||19|1900"));
    EXPECT_EQ(s.cell(17, 1).text(), QString());
}

TEST_F(ExtraPaymentsTest, VeteranCheckupsByProfile) {
    exec("update STACION set VOV = 1 where ID_ILL = 2000");
    ExtraPaymentOptions o = options();
    o.pass.groups.talmir = true;
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t40.xlt"));
    CalcVeteranCheckups(fixture.db(), o, *book);
    platform::sheet::Worksheet& s = book->activeSheet();
    EXPECT_EQ(s.cell(5, 1).text(), QStringLiteral("Больница Вторая, январь-март 2025г."));
    EXPECT_EQ(sheetRow(s, 6, 1, 4), QStringLiteral("1|Терапевтические|9|1700"));
    EXPECT_EQ(sheetRow(s, 7, 1, 4), QStringLiteral("2|Реабилитационные|2|500"));
    EXPECT_EQ(sheetRow(s, 8, 1, 4), QStringLiteral("|Всего:|11|2200"));
    EXPECT_EQ(s.cell(10, 1).text(), QStringLiteral("г.Тальмир, январь-март 2025г."));
}

// The region's block adds the institutions' lines profile by profile, also
// when the run's list does not name every institution it reads.
TEST_F(ExtraPaymentsTest, RegionBlockSumsTheInstitutions) {
    exec("update STACION set VOV = 1 where ID_ILL in (1010, 2000)");
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "every institution listed" : "institution 2 not listed");
        ExtraPaymentOptions o = options();
        o.pass.groups.wholeRegion = true;
        if (!listed) {
            o.lpus.erase(o.lpus.begin() + 1);
        }
        auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                            QStringLiteral("t40.xlt"));
        CalcVeteranCheckups(fixture.db(), o, *book);
        platform::sheet::Worksheet& s = book->activeSheet();
        EXPECT_EQ(sheetRow(s, 6, 1, 4), QStringLiteral("1|Терапевтические|3|300.5"));
        EXPECT_EQ(s.cell(14, 1).text(), QStringLiteral("Вся область, январь-март 2025г."));
        EXPECT_EQ(sheetRow(s, 15, 1, 4), QStringLiteral("1|Терапевтические|12|2000.5"));
        EXPECT_EQ(sheetRow(s, 16, 1, 4), QStringLiteral("2|Реабилитационные|2|500"));
        EXPECT_EQ(sheetRow(s, 17, 1, 4), QStringLiteral("|Всего:|14|2500.5"));
    }
}

} // namespace
