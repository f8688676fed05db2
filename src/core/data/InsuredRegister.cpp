/*
 * Points the register's dBase cursors at a folder and tries whether its files open. The folder
 * held by the POLIS cursor is the one a change is compared with, so after a failed try has emptied
 * it, choosing the same folder again counts as a change.
 */
#include "core/data/InsuredRegister.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/SystemInfo.h"

namespace core {

void InsuredRegister::changeInsuredFolder(const QString& folder) {
    if (folder == polis_.folder()) {
        return;
    }
    polis_.setFolder(folder);
    archive_.close();
    archive_.setFolder(folder);
    darchive_.close();
    darchive_.setFolder(folder);
    polPathChanged_ = true;
}

void InsuredRegister::testInsuredPersonsFolder() {
    // Cleared first, so that each early return and a failed open leave it false.
    polisOpened_ = false;
    const QString params = QStringLiteral("Params");
    if (!IniFile().contains(params, QStringLiteral("PolPath"))) {
        return;
    }
    const QString folder =
        platform::os::mapWindowsPath(IniFile().value(params, QStringLiteral("PolPath")));
    polis_.setFolder(folder);
    archive_.setFolder(folder);
    if (folder.isEmpty()) {
        return;
    }
    try {
        polis_.open();
        archive_.open();
        polis_.close();
        archive_.close();
        polisOpened_ = true;
    } catch (const platform::dbf::DbfError&) {
        polis_.close();
        archive_.close();
        polis_.setFolder(QString()); // for this run only; the settings file keeps its value
    }
}

} // namespace core
