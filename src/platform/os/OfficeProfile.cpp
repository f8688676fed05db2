#include "platform/os/OfficeProfile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace platform::os {

namespace {

// The checks run when the program's version is newer than the last one the
// profile records; no version reaches this one.
constexpr char kSeed[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
    "oor:op=\"fuse\"><value>99.9</value></prop></item>\n"
    "</oor:items>\n";

} // namespace

QString officeProfileArgument(const QString& folder) {
    const QString user = folder + QStringLiteral("/user");
    const QString settings = user + QStringLiteral("/registrymodifications.xcu");
    // Without the seed the profile still works, only slower.
    if (QDir().mkpath(user) && !QFile::exists(settings)) {
        QFile file(settings);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(kSeed);
        }
    }
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder).toString();
}

} // namespace platform::os
