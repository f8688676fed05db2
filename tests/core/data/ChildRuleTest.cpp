// Who is a child: under 18 full years on admission, by the case's age, else
// by the birth date; a patient of unknown age is never a child. The books
// written in the program take the rule's SQL text, the stored procedures
// restate it; both must give the same answer.
#include "core/data/CodeSets.h"
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(ChildRule, AgeElseBirthDateElseAdult) {
    testsupport::YearDatabase year;
    const struct {
        int id;
        const char* vozrast;
        const char* dr;
        const char* inStac;
        const char* outStac;
        int child;
        const char* why;
    } cases[] = {
        {1, "40", "null", "'10.03.2025'", "'20.03.2025'", 0, "adult by age"},
        {2, "10", "null", "'10.03.2025'", "'14.03.2025'", 1, "child by age"},
        {3, "17", "'01.01.1960'", "'10.03.2025'", "'14.03.2025'", 1, "the age wins"},
        {4, "null", "'15.06.2010'", "'10.03.2025'", "'13.03.2025'", 1, "14 by birth date"},
        {5, "null", "null", "'10.03.2025'", "'12.03.2025'", 0, "unknown age"},
        {6, "null", "'10.03.2007'", "'10.03.2025'", "'11.03.2025'", 0, "18 on admission"},
        {7, "null", "'11.03.2007'", "'10.03.2025'", "'11.03.2025'", 1, "18 the day after"},
        {8, "null", "'11.03.2007'", "null", "'10.03.2025'", 1, "by the discharge day"},
        {9, "null", "'11.03.2007'", "null", "null", 0, "no day to tell"},
    };
    QString script = "insert into LPU (ID, NAME) values (1, 'Больница');"
                     "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                     "DATE_END, SEE1, SEE2) values (700, 1, 1, 1, '0', '01.03.2025', "
                     "'31.03.2025', 1, 1);";
    for (const auto& c : cases) {
        script += QString("insert into STACION (ID_ILL, REPN, POL, VOZRAST, DR, IN_STAC, OUT_STAC) "
                          "values (%1, 700, 2, %2, %3, %4, %5);"
                          "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) "
                          "values (%1, %1, 700, 1, 1, 1);")
                      .arg(c.id)
                      .arg(c.vozrast, c.dr, c.inStac, c.outStac);
    }
    year.run(script);

    platform::fb::Query flags(year.db(), QStringLiteral("select s.id_ill, " SQL_CHILD_FLAG(
                                             "s.") " from stacion s order by s.id_ill"));
    const auto table = flags.open();
    ASSERT_EQ(table.rowCount(), static_cast<int>(std::size(cases)));
    int children = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_EQ(table.integer(row, 1), cases[row].child) << cases[row].why;
        children += cases[row].child;
    }

    // Form 14-МЕД counts its children in a stored procedure.
    platform::fb::Query form(year.db(),
                             QStringLiteral("select KOL, KOL_CHILD from BUILD_F14('01.01.2025', "
                                            "'31.12.2025', '') where LPU_ID = 1 and P_TP = 1"));
    const auto counts = form.open();
    ASSERT_EQ(counts.rowCount(), 1);
    EXPECT_EQ(counts.integer(0, 0), static_cast<qint64>(std::size(cases)));
    EXPECT_EQ(counts.integer(0, 1), children);
}

} // namespace
