#include "core/data/InsuredRegister.h"

#include "platform/dbf/DbfError.h"
#include "platform/os/SystemInfo.h"

namespace core {

void InsuredRegister::testInsuredPersonsFolder() {
    PolisOpened = false;
    const QString params = QStringLiteral("Params");
    if (!IniFile.contains(params, QStringLiteral("PolPath"))) {
        return;
    }
    const QString folder =
        platform::os::mapWindowsPath(IniFile.value(params, QStringLiteral("PolPath")));
    POLIS.setFolder(folder);
    ARCHIVE.setFolder(folder);
    if (folder.isEmpty()) {
        return;
    }
    try {
        POLIS.open();
        ARCHIVE.open();
        POLIS.close();
        ARCHIVE.close();
        PolisOpened = true;
    } catch (const platform::dbf::DbfError&) {
        POLIS.close();
        ARCHIVE.close();
        POLIS.setFolder(QString()); // for this run only; the settings file keeps its value
    }
}

} // namespace core
