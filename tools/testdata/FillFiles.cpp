/*
 * Runs a whole load on two database files in separate attachments: one to check them and read
 * their forced-writes setting, one to generate, and one more for the dBase files if a folder is
 * set. Between these nothing is attached, because gfix needs the files free. The restore flags
 * carry from the first step to the last which files have to be switched back.
 */
#include "testdata/FillFiles.h"

#include "testdata/DbfFolder.h"
#include "testdata/ForcedWrites.h"

#include "platform/fb/Database.h"

#include <QFileInfo>

#include <array>

namespace testdata {

using platform::fb::ConnectParams;
using platform::fb::Database;

namespace {

ConnectParams paramsFor(const QString& path) {
    ConnectParams params;
    // The embedded engine resolves a relative path against its own
    // folder, not ours.
    params.path = Database::isServerPath(path) ? path : QFileInfo(path).absoluteFilePath();
    return params;
}

} // namespace

GenerationReport fillDatabaseFiles(const QString& yearPath, const QString& actsPath,
                                   const Options& options,
                                   const std::function<void(const QString&)>& progress) {
    const auto say = [&progress](const QString& line) {
        if (progress) {
            progress(line);
        }
    };
    const std::array<ConnectParams, 2> params = {paramsFor(yearPath), paramsFor(actsPath)};
    std::array<bool, 2> restore = {false, false};
    {
        // This block ends both attachments before gfix is started below. Checking for filled
        // databases here means a refusal comes before any setting has been changed.
        Database year;
        Database acts;
        year.attach(params[0]);
        acts.attach(params[1]);
        Generator::checkEmpty(year, acts);
        // Only embedded databases are switched, and an unknown setting counts as off, so it is
        // left alone.
        restore[0] = year.isEmbedded() && forcedWrites(year).value_or(false);
        restore[1] = acts.isEmbedded() && forcedWrites(acts).value_or(false);
    }
    for (int i = 0; i < 2; ++i) {
        QString why;
        if (restore[i] && !setForcedWrites(params[i].path, false, &why)) {
            say(QStringLiteral("warning: loading %1 with forced writes on (slow): %2")
                    .arg(params[i].path, why));
            // The setting was not changed, so there is nothing to switch back later.
            restore[i] = false;
        }
    }

    // Forced writes go back on also when the load fails (and was rolled
    // back): the databases are left as they came.
    const auto restoreForcedWrites = [&] {
        for (int i = 0; i < 2; ++i) {
            QString why;
            if (restore[i] && !setForcedWrites(params[i].path, true, &why)) {
                say(QStringLiteral("warning: could not switch forced writes of %1 back on: %2")
                        .arg(params[i].path, why));
            }
        }
    };
    GenerationReport report;
    try {
        Database year;
        Database acts;
        year.attach(params[0]);
        acts.attach(params[1]);
        report = Generator(options).run(year, acts, progress);
    } catch (...) {
        // By now unwinding has destroyed the two Database objects of the try block, so the files
        // are free for gfix. The original error is then passed on.
        restoreForcedWrites();
        throw;
    }
    restoreForcedWrites();
    if (!options.dbfFolder.isEmpty()) {
        Database year;
        Database acts;
        year.attach(params[0]);
        acts.attach(params[1]);
        const DbfFolderReport files = writeDbfFolder(year, acts, options.dbfFolder);
        say(QStringLiteral("%1: %2 insured, %3 removed, %4 sanctions")
                .arg(options.dbfFolder)
                .arg(files.insured)
                .arg(files.removed)
                .arg(files.sanctions));
    }
    return report;
}

} // namespace testdata
