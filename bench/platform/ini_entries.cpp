// Reads a settings file with 60,000 database entries (a key in DataBases
// and a section of its own each) the way the start reads its list: every
// key of DataBases, then its caption, path and year. Prints entries/s.
#include "platform/os/IniFile.h"
#include "support/Usage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kEntries = 60000;

} // namespace

int main(int argc, char* argv[]) {
    if (bench::asksForHelp(argc, argv)) {
        bench::printUsage(argv[0], "",
                          "Reads a settings file of 60,000 database entries the way the start "
                          "reads its list and prints\nentries/s.");
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("trellant.ini"));
    // The keys of DataBases must all come before the first [Y...] header, since a key belongs to
    // the section above it. That is why the text is built in two passes. Entry 5 becomes "Y5=Base
    // 5" and, later, a section [Y5] with its path and year.
    QByteArray content = "[Params]\r\nDefaultDatabase=0\r\n[DataBases]\r\n";
    for (int i = 0; i < kEntries; ++i) {
        content += "Y" + QByteArray::number(i) + "=Base " + QByteArray::number(i) + "\r\n";
    }
    for (int i = 0; i < kEntries; ++i) {
        content += "[Y" + QByteArray::number(i) + "]\r\nMainSDB=srv:/data/" +
                   QByteArray::number(i) + ".fdb\r\nYear=2025\r\n";
    }
    QFile file(fileName);
    // A short write counts as a failure too, as a cut file would hold fewer entries than the check
    // at the end expects.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return 1;
    }
    file.close();

    QElapsedTimer timer;
    timer.start();
    // The object is made after the clock starts, so whatever it does on opening the file counts in
    // the result.
    platform::os::IniFile ini(fileName);
    qint64 checksum = 0;
    const QStringList keys = ini.keys(QStringLiteral("DataBases"));
    for (const QString& key : keys) {
        // Each entry adds the lengths of its caption and path and its year: entry 5 adds 6 + 15 +
        // 2025 = 2046. A changed checksum shows that values were read differently.
        checksum += ini.oemValue(QStringLiteral("DataBases"), key).size();
        checksum += ini.value(key, QStringLiteral("MainSDB")).size();
        checksum += ini.intValue(key, QStringLiteral("Year"), 0);
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("ini entries: %lld read in %.3f s (%.0f entries/s), checksum %lld\n",
                static_cast<long long>(keys.size()), seconds,
                static_cast<double>(keys.size()) / seconds, static_cast<long long>(checksum));
    // The run fails when the number of keys differs from the number written, however fast it was.
    return keys.size() == kEntries ? 0 : 1;
}
