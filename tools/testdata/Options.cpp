/*
 * Turns the generator's command line into a CommandLine and holds the sizes behind each scale
 * name. Parsing neither prints nor throws on a bad argument: the outcome is in the action field,
 * with Run carrying the options and both paths, Help standing alone and Usage carrying the reason
 * for the refusal. Options that are not given keep the defaults of the Options struct.
 */
#include "testdata/Options.h"

namespace testdata {

// The match is exact and case-sensitive, so "Demo" gives nullopt and the parser refuses it. A new
// scale needs a branch here and in scaleName and scaleSpec.
std::optional<Scale> scaleFromName(const QString& name) {
    if (name == QLatin1String("test")) {
        return Scale::Test;
    }
    if (name == QLatin1String("demo")) {
        return Scale::Demo;
    }
    if (name == QLatin1String("region")) {
        return Scale::Region;
    }
    return std::nullopt;
}

QString scaleName(Scale scale) {
    switch (scale) {
    case Scale::Test:
        return QStringLiteral("test");
    case Scale::Demo:
        return QStringLiteral("demo");
    case Scale::Region:
        return QStringLiteral("region");
    }
    return {};
}

// The five numbers follow groups 1 to 5. Demo takes 6 + 5 + 3 + 3 + 2 = 19 institutions for 4000
// cases, region 75 for 300000.
ScaleSpec scaleSpec(Scale scale) {
    switch (scale) {
    case Scale::Test:
        return {{2, 2, 1, 2, 1}, 500};
    case Scale::Demo:
        // No more institutions per group than the blocks of the grouped prints hold.
        return {{6, 5, 3, 3, 2}, 4000};
    case Scale::Region:
        // Groups 1 to 4 hold more institutions than the invoice-register
        // blocks of the grouped prints, as a large region's do: the prints
        // must survive the overflow.
        return {{36, 16, 8, 10, 5}, 300000};
    }
    return {{2, 2, 1, 2, 1}, 500};
}

namespace {

// Starts from a fresh CommandLine, so options read before the mistake are dropped.
CommandLine refused(QString why) {
    CommandLine line;
    line.action = CommandLine::Action::Usage;
    line.error = std::move(why);
    return line;
}

} // namespace

// Reads from left to right and lets options and paths mix; an option given twice keeps its last
// value. The first mistake ends the parsing.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone dash counts as a path. After "--" everything does, which allows a file name that
        // starts with a dash.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == "-") {
            paths << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        QString name = argument;
        std::optional<QString> value;
        // Splits at the first equals sign only, so --dbf-folder=a=b gives the value a=b.
        if (const qsizetype eq = argument.indexOf(QLatin1Char('=')); eq > 0) {
            name = argument.left(eq);
            value = argument.mid(eq + 1);
        }
        // Checked before a value is looked for, so an unknown option never swallows the next
        // argument. It also leaves --seed as the only name that can reach the last branch below.
        if (name != QLatin1String("--year") && name != QLatin1String("--scale") &&
            name != QLatin1String("--seed") && name != QLatin1String("--dbf-folder")) {
            return refused(QStringLiteral("unknown option %1").arg(name));
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return refused(QStringLiteral("%1 needs a value").arg(name));
            }
            // The next argument is taken whatever it looks like: in "--seed -h" the -h is the
            // value and fails as a bad seed instead of asking for help.
            value = arguments.at(++i);
        }
        bool ok = false;
        if (name == QLatin1String("--year")) {
            const int year = value->toInt(&ok);
            if (!ok || year < 1990 || year > 2100) {
                return refused(QStringLiteral("bad year %1").arg(*value));
            }
            line.options.year = year;
        } else if (name == QLatin1String("--scale")) {
            const auto scale = scaleFromName(*value);
            if (!scale) {
                return refused(QStringLiteral("unknown scale %1").arg(*value));
            }
            line.options.scale = *scale;
        } else if (name == QLatin1String("--dbf-folder")) {
            // An empty folder in Options means that no files are written, so an empty value is
            // refused here rather than silently turning the option off.
            if (value->isEmpty()) {
                return refused(QStringLiteral("%1 needs a value").arg(name));
            }
            line.options.dbfFolder = *value;
        } else {
            const quint64 seed = value->toULongLong(&ok);
            if (!ok) {
                return refused(QStringLiteral("bad seed %1").arg(*value));
            }
            line.options.seed = seed;
        }
    }
    if (paths.size() != 2) {
        return refused(QStringLiteral("expected two databases, the year's and the acts'"));
    }
    line.yearPath = paths.at(0);
    line.actsPath = paths.at(1);
    line.action = CommandLine::Action::Run;
    return line;
}

// The defaults are spelled out in this text and must be kept in step with the initial values in
// Options.
QString usageText(const QString& program) {
    return QStringLiteral(
               "usage: %1 [--year Y] [--scale test|demo|region] [--seed N] [--dbf-folder DIR]\n"
               "          YEAR.fdb ACTS.fdb\n"
               "Fills an empty year database and an empty acts database (made by\n"
               "tools/create-year-db and tools/create-acts-db) with synthetic registers,\n"
               "cases, reference books, plans and sanctions. The same seed gives the\n"
               "same data. Defaults: --year 2025 --scale demo --seed 1.\n"
               "--dbf-folder DIR then writes into DIR (made when missing) the dBase files\n"
               "of the demo folder: the insured-persons register of the patients\n"
               "(polis.dbf, archive.dbf and their indexes) and the sanctions (sank.dbf).\n")
        .arg(program);
}

} // namespace testdata
