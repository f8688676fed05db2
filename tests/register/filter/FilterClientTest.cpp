// Client filters of the register: the lines each column's page asks for and
// how rows are judged against them.
#include "register/filter/ClientFilter.h"
#include "register/filter/FilterText.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace reg;
using namespace reg::flt;
using Op = FilterTerm::Op;

namespace {

// A register row as the window's accessor gives it.
std::function<QVariant(const QString&)> row(const QVariantMap& values) {
    return [values](const QString& field) { return values.value(field); };
}

bool accepts(const Lines& lines, const QVariantMap& values) {
    ClientFilter filter;
    for (const Line& line : lines) {
        filter.addLine(line);
    }
    filter.setActive(true);
    return filter.accepts(row(values));
}

QString texts(const Lines& lines) {
    ClientFilter filter;
    for (const Line& line : lines) {
        filter.addLine(line);
    }
    return filter.lines().join(QStringLiteral(" | "));
}

} // namespace

TEST(FilterClient, SurnameWithInitialGivesFamilyAndNameRanges) {
    const auto lines = FamilyLines("  Петров И ");
    ASSERT_TRUE(lines);
    EXPECT_EQ(texts(*lines), "FAMILY >= 'Петров' and FAMILY <= 'Петров" +
                                 QString(14, QChar(0x44F)) + "' | NAME >= 'И' and NAME <= 'И" +
                                 QString(19, QChar(0x44F)) + "'");
    EXPECT_TRUE(accepts(*lines, {{"FAMILY", "Петрова"}, {"NAME", "Ирина"}}));
    EXPECT_FALSE(accepts(*lines, {{"FAMILY", "Петрова"}, {"NAME", "Анна"}}));
    EXPECT_FALSE(accepts(*lines, {{"FAMILY", "Петухов"}, {"NAME", "Иван"}}));
    // The initial is the last character typed.
    EXPECT_EQ((*FamilyLines("Петров Иван"))[1][0].value, "н");
    // Nothing but blanks: the filter stays cleared.
    EXPECT_FALSE(FamilyLines("   "));
    EXPECT_FALSE(FamilyLines(""));
}

TEST(FilterClient, QuoteInANameIsComparedAsAValue) {
    const auto lines = FamilyLines("О'Коннор");
    ASSERT_TRUE(lines);
    EXPECT_TRUE(texts(*lines).startsWith("FAMILY >= 'О''Коннор' and FAMILY <= 'О''Коннор"));
    EXPECT_TRUE(accepts(*lines, {{"FAMILY", "О'Коннор"}}));
    EXPECT_FALSE(accepts(*lines, {{"FAMILY", "О"}}));
}

TEST(FilterClient, TextsAreOrderedAsTheDatabaseCodePageOrdersThem) {
    // "ё" stands before "я" in WIN1251 (not in Unicode), so a surname prefix
    // range finds names that continue with "ё".
    EXPECT_TRUE(accepts(*FamilyLines("Сел"), {{"FAMILY", "Селёдкин"}}));
    EXPECT_TRUE(accepts(*FamilyLines("Ёлкин"), {{"FAMILY", "Ёлкина"}}));
}

TEST(FilterClient, SeriesAndNumbersArePaddedOnTheLeft) {
    const auto seria = SeriaLines(" 1", "12 ");
    ASSERT_TRUE(seria);
    EXPECT_EQ(texts(*seria), "SERIA >= '     1' and SERIA <= '    12'");
    EXPECT_TRUE(accepts(*seria, {{"SERIA", "     5"}}));
    EXPECT_FALSE(accepts(*seria, {{"SERIA", "    13"}}));
    const auto number = NumberLines("123", "4567");
    ASSERT_TRUE(number);
    EXPECT_EQ(texts(*number), "NUMBER >= '       123' and NUMBER <= '      4567'");
    // Either bound empty: the filter stays cleared.
    EXPECT_FALSE(SeriaLines("1", " "));
    EXPECT_FALSE(NumberLines("", "5"));
}

TEST(FilterClient, HistoryNumberAloneOrAsARange) {
    EXPECT_EQ(texts(NomibLines(" 17/3 ", "1", "2")), "NOMIB = '17/3'");
    const Lines range = NomibLines(" ", " 10", "12");
    EXPECT_EQ(range[0][1].value.toString(), "12" + QString(48, QChar(0x44F)));
    EXPECT_TRUE(accepts(range, {{"NOMIB", "12-А"}}));
    EXPECT_FALSE(accepts(range, {{"NOMIB", "13"}}));
}

TEST(FilterClient, BirthDatesAndAge) {
    const auto dates = BirthDateLines(QDate(1950, 1, 1), QDate(1960, 12, 31));
    ASSERT_TRUE(dates);
    EXPECT_EQ(texts(*dates), "DR >= '01.01.1950' and DR <= '31.12.1960'");
    // The register gives dates as timestamps.
    EXPECT_TRUE(accepts(*dates, {{"DR", QDateTime(QDate(1960, 12, 31), QTime(0, 0))}}));
    EXPECT_FALSE(accepts(*dates, {{"DR", QDateTime(QDate(1961, 1, 1), QTime(0, 0))}}));
    EXPECT_FALSE(BirthDateLines(QDate(), QDate(1960, 1, 1)));
    EXPECT_TRUE(accepts(AgeLines(true), {{"VOZRAST", qint64(18)}}));
    EXPECT_FALSE(accepts(AgeLines(false), {{"VOZRAST", qint64(18)}}));
}

TEST(FilterClient, TermsCompareByTheTypeOfTheirValue) {
    struct Case {
        FilterTerm term;
        QVariant rowValue;
        bool accepted;
    } cases[] = {
        {{"KDMTL", Op::GreaterEqual, 5}, qint64(5), true},
        {{"KDMTL", Op::Less, 5}, qint64(5), false},
        {{"MTLCOSTMTL", Op::LessEqual, 1000.5}, 1000.49, true},
        {{"CNTOPER", Op::Greater, 0}, qint64(0), false},
        {{"POL", Op::NotEqual, 1}, qint64(2), true},
        // Numbers are not compared as texts ("10" < "9" as text).
        {{"KDMTL", Op::Greater, 9}, qint64(10), true},
        // Text columns: trailing blanks do not count.
        {{"POLIS", Op::Equal, "2779"}, "2779 ", true},
        {{"EKMP", Op::Equal, "V"}, "v", false},
        // A row without a value satisfies no comparison.
        {{"EXPERT", Op::NotEqual, "1"}, QVariant(), false},
        {{"KDMTL", Op::LessEqual, 9}, QVariant(QMetaType(QMetaType::LongLong)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TermAccepts(c.term, c.rowValue), c.accepted) << TermText(c.term).toStdString();
    }
}

TEST(FilterClient, FilterSetAcceptsOnlyWhatEveryActiveFilterAccepts) {
    ClientFilters filters;
    EXPECT_FALSE(filters.anyActive());
    filters["fltKD"].addLine(RangeLine("KDMTL", 5, 10));
    // Built but not yet active: no restriction.
    EXPECT_TRUE(filters.accepts(row({{"KDMTL", qint64(20)}})));
    filters["fltKD"].setActive(true);
    filters["fltPOL"].addLine({{"POL", Op::Equal, 2}});
    filters["fltPOL"].setActive(true);
    EXPECT_TRUE(filters.anyActive());
    EXPECT_TRUE(filters.accepts(row({{"KDMTL", qint64(7)}, {"POL", qint64(2)}})));
    EXPECT_FALSE(filters.accepts(row({{"KDMTL", qint64(7)}, {"POL", qint64(1)}})));
    EXPECT_FALSE(filters.accepts(row({{"KDMTL", qint64(11)}, {"POL", qint64(2)}})));

    filters.deactivateAll();
    EXPECT_FALSE(filters.anyActive());
    EXPECT_TRUE(filters.accepts(row({{"KDMTL", qint64(11)}, {"POL", qint64(1)}})));
    // Deactivating keeps the lines; clearing drops them.
    EXPECT_EQ(filters["fltKD"].lines(), QStringList{"KDMTL >= 5 and KDMTL <= 10"});
    filters["fltKD"].clear();
    EXPECT_TRUE(filters["fltKD"].lines().isEmpty());
    EXPECT_FALSE(filters["fltKD"].isActive());
}
