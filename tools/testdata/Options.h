#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace testdata {

// How much data to make: "test" for fixtures (a few hundred cases, seconds),
// "demo" for the demonstration databases (a few thousand), "region" for
// benchmarks (a region's year: about 300,000 cases).
enum class Scale { Test, Demo, Region };

std::optional<Scale> scaleFromName(const QString& name);
QString scaleName(Scale scale);

struct ScaleSpec {
    // Institutions taken from each of the five groups (LPU_GRPS 1..5).
    std::array<int, 5> institutionsPerGroup;
    // Cases of the year that the registers share out; every register has
    // at least one case, so a small scale may end with more.
    int cases;
};

ScaleSpec scaleSpec(Scale scale);

struct Options {
    int year = 2025;
    Scale scale = Scale::Demo;
    quint64 seed = 1;
    // Where to write the demo folder's dBase files (the insured-persons
    // register and the sanctions fallback); empty writes none.
    QString dbfFolder;
};

// The command line of the generator:
//   gen [--year Y] [--scale test|demo|region] [--seed N] [--dbf-folder DIR]
//       YEAR.fdb ACTS.fdb
struct CommandLine {
    enum class Action { Run, Help, Usage };
    Action action = Action::Usage;
    Options options;
    QString yearPath;
    QString actsPath;
    QString error; // why the line was refused (Usage)
};

// Arguments without the program name.
CommandLine parseCommandLine(const QStringList& arguments);
QString usageText(const QString& program);

} // namespace testdata
