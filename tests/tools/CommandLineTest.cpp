/*
 * Checks how the generator's command line is turned into an action, options and two database
 * paths. Each test passes a line through parse() and looks at the resulting CommandLine: its
 * values when the action is Run, its error text when the action is Usage.
 */
#include "testdata/Options.h"

#include <gtest/gtest.h>

using testdata::CommandLine;
using testdata::parseCommandLine;
using testdata::Scale;

namespace {

// Splits at spaces and drops empty parts, so an empty line becomes an empty argument list and no
// argument can itself contain a space.
CommandLine parse(const QString& line) {
    return parseCommandLine(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

} // namespace

TEST(GenCommandLine, TakesTheDefaultsAndTheTwoDatabases) {
    const CommandLine line = parse("y.fdb a.fdb");
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.options.year, 2025);
    EXPECT_EQ(line.options.scale, Scale::Demo);
    EXPECT_EQ(line.options.seed, 1u);
    EXPECT_EQ(line.yearPath, "y.fdb");
    EXPECT_EQ(line.actsPath, "a.fdb");
}

TEST(GenCommandLine, ReadsOptionsWithSeparateOrJoinedValues) {
    // Options may stand before, between or after the paths. The third line also gives --scale
    // twice, where the later value wins, and ends the options with a bare "--".
    for (const QString& text : {QStringLiteral("--year 2024 --scale region --seed 7 y a"),
                                QStringLiteral("y --year=2024 a --scale=region --seed=7"),
                                QStringLiteral("--seed 7 --scale test --scale region --year 2024 "
                                               "-- y a")}) {
        const CommandLine line = parse(text);
        ASSERT_EQ(line.action, CommandLine::Action::Run) << text.toStdString();
        EXPECT_EQ(line.options.year, 2024);
        EXPECT_EQ(line.options.scale, Scale::Region);
        EXPECT_EQ(line.options.seed, 7u);
        EXPECT_EQ(line.yearPath, "y");
        EXPECT_EQ(line.actsPath, "a");
    }
}

TEST(GenCommandLine, RefusesWhatItDoesNotUnderstand) {
    // The value after --seed is consumed even when it starts with a dash, so "-3" is reported as a
    // bad seed and not as an unknown option. An empty joined value, as in "--dbf-folder=", counts
    // as a missing one.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"--verbose y a", "unknown option --verbose"},
        {"-x y a", "unknown option -x"},
        {"--scale huge y a", "unknown scale huge"},
        {"--year twenty y a", "bad year twenty"},
        {"--year 1812 y a", "bad year 1812"},
        {"--seed -3 y a", "bad seed -3"},
        {"y a --seed", "--seed needs a value"},
        {"y", "expected two databases"},
        {"x y z", "expected two databases"},
        {"", "expected two databases"},
        {"y a --dbf-folder", "--dbf-folder needs a value"},
        {"--dbf-folder= y a", "--dbf-folder needs a value"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(QString::fromUtf8(c.line));
        EXPECT_EQ(line.action, CommandLine::Action::Usage) << c.line;
        // Only the start of the message is compared, so more text may follow the reason.
        EXPECT_TRUE(line.error.startsWith(QString::fromUtf8(c.why)))
            << c.line << ": " << line.error.toStdString();
    }
}

TEST(GenCommandLine, TakesTheDbfFolderOnlyWhenAsked) {
    EXPECT_TRUE(parse("y a").options.dbfFolder.isEmpty());
    EXPECT_EQ(parse("--dbf-folder demo/dbf y a").options.dbfFolder, "demo/dbf");
    EXPECT_EQ(parse("y a --dbf-folder=out").options.dbfFolder, "out");
}

TEST(GenCommandLine, AnswersHelpAnywhereOnTheLineAfterValidOptions) {
    // Arguments are read from left to right: the unknown option is refused before --help is
    // reached.
    EXPECT_EQ(parse("--bogus --help").action, CommandLine::Action::Usage);
    EXPECT_EQ(parse("y a -h").action, CommandLine::Action::Help);
    EXPECT_EQ(parse("--help").action, CommandLine::Action::Help);
}
