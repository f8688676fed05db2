// Extra payments for a parent's stay (ЭКОН 14) and for war veterans'
// check-ups (ЭКОН 15) on the two-institution fixture (AnalysisFixture.h).
#include "analysis/AnalysisFixture.h"

#include "analysis/econ/ExtraPayments.h"
#include "analysis/grid/UnplacedRegisters.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "support/BuildPaths.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Checks which institutions a run of extra payments covers, and the two sheets it fills, one for
// parents' stays and one for veterans' check-ups. The tests first change the fixture database
// through exec(), since parent rows, the tariff and the veteran marks are set per test, then take
// fresh options() and adjust them. The report writes straight into an open template, and the cells
// are read from that same book without saving it. Blocks follow one another with a blank row
// between them and list just the profiles that have days, so the expected row numbers depend on
// the data above them.
class ExtraPaymentsTest : public ::testing::Test {
protected:
    AnalysisFixture fixture;

    void exec(const char* sql) { platform::fb::Query(fixture.db(), sql).exec(); }

    // Each call returns its own copy of the institution list, so a test can erase from it without
    // touching the next round.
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
    // The marked institution 2 comes first and the ЦРБ group then adds 1, so the order is not by
    // number.
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{2, 1}));
    o.pass.marked = {1};
    // Institution 1 is both marked and in the group, but is listed once.
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{1}));
    o.pass.groups.crb = false;
    o.pass.groups.wholeRegion = true;
    // The mark on 1 is still set from the step above; the whole region adds 2 and does not repeat
    // 1.
    EXPECT_EQ(ExtraPaymentInstitutions(fixture.db(), o), (std::vector<int>{1, 2}));
}

TEST_F(ExtraPaymentsTest, ParentStayByLevelAndProfile) {
    exec("insert into PARENTS (ID, ID_ILL, REPN, FAMILY) values (1, 1000, 100, 'Мать')");
    // The tariff is 100 a day from the start of the year, so 15 days cost 1500 and 4 days cost
    // 400.
    exec("insert into USL_COST (ID, USLUG, TS, COST, DBEG) values (1, 'PARENT', 1, 100, "
         "'01.01.2025')");
    ExtraPaymentOptions o = options();
    // Institution 2 is marked although it has no such stay, which lets the test show that a marked
    // institution without data gets no block.
    o.pass.marked = {1, 2};
    o.pass.groups.crb = true;
    auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                        QStringLiteral("t37.xlt"));
    CalcParentStay(fixture.db(), o, *book);
    platform::sheet::Worksheet& s = book->activeSheet();
    // Sheet columns are days and sum in pairs: level Р in 3 and 4, level Г in 5 and 6, another
    // pair in 7 and 8, and the total in 9 and 10.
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
    // A further block would have its heading here, after the total in row 15 and a blank row.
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
    // Days add up over the profile's sheets, 8 + 1 = 9. With the rehabilitation line the total is
    // 9 + 2 = 11 days and 1700 + 500 = 2200.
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
            // Drops institution 2 from the run's list. The expected rows are the same in both
            // rounds, so its block must still take up its lines above the region's.
            o.lpus.erase(o.lpus.begin() + 1);
        }
        auto book = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                            QStringLiteral("t40.xlt"));
        CalcVeteranCheckups(fixture.db(), o, *book);
        platform::sheet::Worksheet& s = book->activeSheet();
        EXPECT_EQ(sheetRow(s, 6, 1, 4), QStringLiteral("1|Терапевтические|3|300.5"));
        // Institution 1 has one profile and fills rows 5 to 7, institution 2 has two and fills 9
        // to 12, so the region's heading falls on row 14.
        EXPECT_EQ(s.cell(14, 1).text(), QStringLiteral("Вся область, январь-март 2025г."));
        // 3 + 9 = 12 days and 300.5 + 1700 = 2000.5.
        EXPECT_EQ(sheetRow(s, 15, 1, 4), QStringLiteral("1|Терапевтические|12|2000.5"));
        EXPECT_EQ(sheetRow(s, 16, 1, 4), QStringLiteral("2|Реабилитационные|2|500"));
        EXPECT_EQ(sheetRow(s, 17, 1, 4), QStringLiteral("|Всего:|14|2500.5"));
    }
}

// Register 990 of institution code 99, which the book lacks: a child's
// stay with a parent on a sheet of cost level Г (2 days) and on one without
// a level (3 days), which would take the institution's. The first has a
// block named by the code and counts in the whole region, read from the
// blocks or by the procedure; the second cannot be placed, and the run
// names its register. Both are a veteran's, and both count for him.
TEST_F(ExtraPaymentsTest, AnInstitutionMissingFromTheBookIsCountedOrNamed) {
    // The statements run in this order: the register, its case, the case's two sheets, the parent,
    // then the tariff.
    for (const char* sql :
         {"insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) values (990, 99, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1)",
          "insert into STACION (ID_ILL, REPN, VOV) values (9900, 990, 1)",
          "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KDOMS, OCNCOST) "
          "values (90, 9900, 990, 1, 1, 5, 3, 2, 100)",
          "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, UR_COST, KDOMS, OCNCOST) "
          "values (91, 9900, 990, 2, 1, 5, NULL, 3, 200)",
          "insert into PARENTS (ID, ID_ILL, REPN, FAMILY) values (1, 9900, 990, 'Мать')",
          "insert into USL_COST (ID, USLUG, TS, COST, DBEG) values (1, 'PARENT', 1, 100, "
          "'01.01.2025')"}) {
        exec(sql);
    }
    const QString block = QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ), январь-март 2025г.");
    for (bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "every institution listed" : "institution 2 not listed");
        ExtraPaymentOptions o = options();
        o.pass.groups.wholeRegion = true;
        if (!listed) {
            o.lpus.erase(o.lpus.begin() + 1);
        }
        auto parents = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                               QStringLiteral("t37.xlt"));
        // The returned list must hold exactly one line, for the register whose second sheet has no
        // level to be placed under.
        EXPECT_EQ(CalcParentStay(fixture.db(), o, *parents),
                  QStringList{UnplacedRegisterLine(990, 99)});
        platform::sheet::Worksheet& p = parents->activeSheet();
        EXPECT_EQ(p.cell(7, 1).text(), block);
        // 2 days at the tariff of 100 make 200 under level Г; the sheet's own cost of 100 is not
        // used. The 3 days without a level are not in the block.
        EXPECT_EQ(sheetRow(p, 8, 1, 10), QStringLiteral("1|Терапевтические|||2|200|||2|200"));
        EXPECT_EQ(p.cell(11, 1).text(), QStringLiteral("Вся область, январь-март 2025г."));
        // The region takes over the 2 placed days, so the unplaced 3 are missing from its total as
        // well.
        EXPECT_EQ(sheetRow(p, 13, 1, 10), QStringLiteral("|Всего:|||2|200|||2|200"));

        auto veterans = platform::sheet::Workbook::openTemplate(testsupport::builtTemplates(),
                                                                QStringLiteral("t40.xlt"));
        CalcVeteranCheckups(fixture.db(), o, *veterans);
        platform::sheet::Worksheet& v = veterans->activeSheet();
        EXPECT_EQ(v.cell(5, 1).text(), block);
        // This sheet has no level columns, so both sheets count: 2 + 3 = 5 days. The sum comes
        // from the sheets' own costs, 100 + 200 = 300.
        EXPECT_EQ(sheetRow(v, 6, 1, 4), QStringLiteral("1|Терапевтические|5|300"));
        EXPECT_EQ(sheetRow(v, 11, 1, 4), QStringLiteral("|Всего:|5|300"));
    }
}

} // namespace
