/*
 * Checks the rules the reference books share as plain functions fed from tables of cases: search
 * keys, cost column names, plan filters, window sizes and the periods of dated books. Most of them
 * need nothing but their arguments. The plan filter is SQL text, so it is tried on real rows in a
 * database. For periods, a null end date means that the period is open.
 */
#include "refbooks/kit/RefBookRules.h"
#include "refbooks/dated/DatedBook.h"

#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace refbooks;

// The typed text loses its outer blanks, is filled with zeros on the right and cut to the width: "
// 42 " with width 5 gives "42000". Empty input stays empty and does not become a row of zeros, so
// that no search is started.
TEST(RefBookRules, SearchKeysKeepLeadingZerosAndFillToTheWidth) {
    struct Case {
        const char* typed;
        int width;
        const char* key;
    } cases[] = {
        {"101", 7, "1010000"},                                  // a beginning of a code
        {"0101001", 7, "0101001"},                              // codes that begin with 0 are found
        {"01", 7, "0100000"},      {"123456789", 7, "1234567"}, // cut to the width
        {" 42 ", 5, "42000"},      {"", 7, ""},                 // nothing typed: no search
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standardSearchKey(QString::fromUtf8(c.typed), c.width), QString::fromUtf8(c.key))
            << c.typed;
    }
    // The register's jump passes the code as a number; the book keeps it
    // with its leading zeros, and the box then finds exactly that code.
    EXPECT_EQ(standardCodeText(101001, 7), "0101001");
    // The number 101001 has six digits and is filled on the left to seven. Without that the search
    // key would be filled on the right and become "1010010", a different code.
    EXPECT_EQ(standardSearchKey(standardCodeText(101001, 7), 7), "0101001");
    EXPECT_EQ(standardCodeText(31005, 5), "31005");
}

// The key is 7 characters wide. "a00.1" has five and gets two blanks, leading blanks are dropped
// before filling, and the eighth character of "S72.10-S" is cut off.
TEST(RefBookRules, NozologyKeyIsUpperCasedAndBlankFilled) {
    EXPECT_EQ(nozologySearchKey("a00.1"), "A00.1  ");
    EXPECT_EQ(nozologySearchKey("  k35"), "K35    ");
    EXPECT_EQ(nozologySearchKey("S72.10-S"), "S72.10-");
}

// The two books mark budget columns differently: Standards adds "B" to the name and BedDays adds
// "_B". Switching budget on adds the mark unless it is there, and switching it off removes it, so
// repeating a switch changes nothing. COSTRAYONS and GOR_YRG carry no mark and come back
// unchanged.
TEST(RefBookRules, PaymentSwitchesRenameCostColumnsOnce) {
    struct Case {
        const char* field;
        CostBook book;
        bool budget;
        const char* shown;
    } cases[] = {
        {"COSTTOWNG", CostBook::Standards, true, "COSTTOWNGB"},
        {"COSTTOWNGI", CostBook::Standards, true, "COSTTOWNGIB"},
        {"COSTTOWNGB", CostBook::Standards, true, "COSTTOWNGB"}, // twice: one B
        {"COSTOBLHIB", CostBook::Standards, false, "COSTOBLHI"},
        {"COSTRAYONS", CostBook::Standards, false, "COSTRAYONS"},
        {"KL_YRH", CostBook::BedDays, true, "KL_YRH_B"},
        {"KL_YRH_B", CostBook::BedDays, true, "KL_YRH_B"},
        {"RA_YR_B", CostBook::BedDays, false, "RA_YR"},
        {"GOR_YRG", CostBook::BedDays, false, "GOR_YRG"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(costColumnFor(c.field, c.book, c.budget), QString::fromUtf8(c.shown)) << c.field;
    }
}

// Plans 1-6 differ from one another in one of institution, care type,
// payment source and reserve flag: each filter takes its own plan alone.
TEST(RefBookRules, PlanFilterCarriesTheReserveForEveryPaymentSource) {
    testsupport::YearDatabase year;
    year.run("insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (1, 12, 1, 1, 0);"
             "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (2, 12, 1, 1, 1);"
             "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (3, 12, 2, 2, 1);"
             "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (4, 12, 2, 1, 1);"
             "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (5, 13, 1, 1, 0);"
             "insert into PLANINDEX (ID, LPU, TS, OPLAT, NSZ) values (6, 12, 1, 2, 1);");
    // Puts the filter after "where" and returns the IDs it lets through. There is no "order by",
    // which does no harm as long as a single plan is expected.
    const auto plans = [&year](const QString& filter) {
        const auto rows =
            platform::fb::Query(year.db(), "select ID from PLANINDEX where " + filter).open();
        QList<qint64> ids;
        for (int row = 0; row < rows.rowCount(); ++row) {
            ids << rows.integer(row, 0);
        }
        return ids;
    };
    // The arguments are compared with LPU, TS, OPLAT and NSZ in that order. For 12, 1, 1, 0 plan 2
    // drops out by NSZ and plan 5 by LPU, which leaves plan 1.
    EXPECT_EQ(plans(planIndexFilter(12, 1, 1, 0)), QList<qint64>{1});
    EXPECT_EQ(plans(planIndexFilter(12, 1, 1, 1)), QList<qint64>{2});
    EXPECT_EQ(plans(planIndexFilter(12, 2, 2, 1)), QList<qint64>{3});
    EXPECT_EQ(planPageCaption(1), "Плановые показатели (по профилям) ОМС");
    EXPECT_EQ(planPageCaption(2), "Плановые показатели (по профилям) Бюджет");
    EXPECT_EQ(planPageCaption(6), "Плановые показатели (по профилям) ВМП");
    EXPECT_EQ(planPageCaption(7), "Плановые показатели (по профилям) Реабилитация");
    // A page without a caption of its own gives an empty string and not an error.
    EXPECT_TRUE(planPageCaption(3).isEmpty());
}

// The expected places follow from the 1200 by 900 screen: the top of 225 is a quarter of the
// height, and a left edge of 300 or 200 is a quarter or a sixth of the width. Book 10 is wide and
// centred in the case with pay mode 1 and year 2010; with year 2009 or pay mode 2 it takes the
// ordinary 665. Its left edge is 173 because half of 347 is rounded down.
TEST(RefBookRules, WindowGeometryByBook) {
    const QSize screen(1200, 900);
    struct Case {
        int code, payMode, year;
        int left, top, width;
    } cases[] = {
        {3, 1, 2025, 300, 225, 665},  {1, 1, 2025, 200, 225, 895},  {9, 1, 2025, 200, 225, 864},
        {18, 1, 2025, 200, 225, 808}, {30, 1, 2025, 200, 225, 765}, {24, 1, 2025, 300, 225, 780},
        {10, 1, 2010, 173, 225, 853}, // centred: (1200 - 853) / 2
        {10, 1, 2009, 300, 225, 665}, {10, 2, 2025, 300, 225, 665},
    };
    for (const Case& c : cases) {
        const WindowPlacement place = placementFor(c.code, c.payMode, c.year, screen);
        EXPECT_EQ(place.left, c.left) << c.code;
        EXPECT_EQ(place.top, c.top) << c.code;
        EXPECT_EQ(place.width, c.width) << c.code;
    }
    EXPECT_EQ(widePlanColumnWidths().size(), 12);

    // Column widths that go with a window width; -1 means that no width is set for that column.
    // Book 4 and 5 have two such columns, book 3 has none.
    struct Resize {
        int code, width, first, second;
    } resizes[] = {
        {4, 821, 300, 300}, {5, 845, 215, 185}, {5, 844, 215, 185}, {7, 665, 525, -1},
        {8, 665, 525, -1},  {12, 665, 425, -1}, {13, 665, 549, -1}, {15, 665, 501, -1},
        {23, 665, 355, -1}, {3, 665, -1, -1},
    };
    // The window width is printed along with the code because book 5 appears twice, with 845 and
    // 844, and both must give the same columns.
    for (const Resize& r : resizes) {
        const ResizeWidths widths = resizeWidthsFor(r.code, r.width);
        EXPECT_EQ(widths.first, r.first) << r.code << " " << r.width;
        EXPECT_EQ(widths.second, r.second) << r.code << " " << r.width;
    }
}

// A load without a start date is refused before periods are compared. Both ends of a period belong
// to it, so a stored row ending on the day before the new start does not collide, while one
// sharing a single day would. An open load may close an open row that began earlier: a load from
// 01.01.2017 over a row open since 01.01.2016 gives CloseOpenRows. If the open row begins later,
// on 01.06.2017, the answer is PeriodExists.
TEST(DatedBook, LoadRuleAsATableOfPeriods) {
    // Text that does not match the format gives an invalid date, which as an end would pass for an
    // open period, so the dates in the table have to be written exactly as dd.MM.yyyy.
    const auto d = [](const char* text) { return QDate::fromString(text, "dd.MM.yyyy"); };
    using V = LoadVerdict;
    struct Case {
        const char* what;
        QDate start, end;
        QList<Period> stored;
        V verdict;
    } cases[] = {
        {"no start", QDate(), d("31.12.2016"), {}, V::StartRequired},
        {"empty book", d("01.01.2016"), d("31.12.2016"), {}, V::Load},
        {"overlap at the start",
         d("01.01.2016"),
         d("31.12.2016"),
         {{d("01.07.2015"), d("30.06.2016")}},
         V::PeriodExists},
        {"stored row inside the new period",
         d("01.01.2016"),
         d("31.12.2016"),
         {{d("01.03.2016"), d("31.03.2016")}},
         V::PeriodExists},
        {"open row starting inside the new period",
         d("01.01.2016"),
         d("31.12.2016"),
         {{d("01.06.2016"), QDate()}},
         V::PeriodExists},
        {"touching: ends the day before",
         d("01.01.2016"),
         d("31.12.2016"),
         {{d("01.01.2015"), d("31.12.2015")}},
         V::Load},
        {"touching: starts the day after",
         d("01.01.2016"),
         d("31.12.2016"),
         {{d("01.01.2017"), QDate()}},
         V::Load},
        {"open load over open rows",
         d("01.01.2017"),
         QDate(),
         {{d("01.01.2016"), QDate()}},
         V::CloseOpenRows},
        {"open load over a row ending later",
         d("01.01.2017"),
         QDate(),
         {{d("01.01.2017"), d("31.12.2017")}},
         V::PeriodExists},
        {"open load before an open row",
         d("01.01.2017"),
         QDate(),
         {{d("01.06.2017"), QDate()}},
         V::PeriodExists},
        {"open load after closed rows",
         d("01.01.2017"),
         QDate(),
         {{d("01.01.2016"), d("31.12.2016")}},
         V::Load},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeDatedLoad(c.start, c.end, c.stored), c.verdict) << c.what;
    }
}

// The two periods meet without a gap, so the days around the border test both ends: the closing
// day still belongs to the first period, the next day to the second. The null end of the second
// sets no upper limit.
TEST(DatedBook, ValidOnADay) {
    const Period closed{QDate(2016, 1, 1), QDate(2016, 3, 14)};
    const Period open{QDate(2016, 3, 15), QDate()};
    EXPECT_TRUE(validOn(closed, QDate(2016, 3, 14)));
    EXPECT_FALSE(validOn(closed, QDate(2016, 3, 15)));
    EXPECT_TRUE(validOn(open, QDate(2016, 3, 15)));
    EXPECT_FALSE(validOn(open, QDate(2016, 3, 14)));
}
