/*
 * Checks the profile folder given to LibreOffice on its command line. One test looks at the
 * argument and the file seeded in the folder; the other runs a real conversion with such a profile
 * and is skipped where soffice isn't found.
 */
#include "platform/os/OfficeProfile.h"

#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using platform::os::officeProfileArgument;

TEST(OfficeProfile, NamesTheFolderAsAUrlAndSeedsIt) {
    testsupport::TempDir dir;
    // The name has Cyrillic letters and a space, so the path must survive conversion to a URL and
    // back.
    const QString folder = dir.file(QStringLiteral("профиль 1"));
    const QString prefix = QStringLiteral("-env:UserInstallation=");
    const QString argument = officeProfileArgument(folder);
    ASSERT_TRUE(argument.startsWith(prefix)) << argument.toStdString();
    EXPECT_EQ(QUrl(argument.mid(prefix.size())).toLocalFile(), folder);
    // Nothing here created the folder, so building the argument must also make it and write this
    // file.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/user/registrymodifications.xcu")));
}

// A new profile runs the graphics self-checks at every headless start (and
// writes their log into it); the seeded one converts without them.
TEST(OfficeProfile, ConvertsWithoutTheFirstStartChecks) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    testsupport::TempDir dir;
    const QString csv = dir.file(QStringLiteral("t.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a,b\n1,2\n");
    }
    const QString profile = dir.file(QStringLiteral("profile"));
    QProcess calc;
    // The argument list is built before the process starts, so the profile is already seeded when
    // LibreOffice reads it.
    calc.start(soffice, {officeProfileArgument(profile), QStringLiteral("--headless"),
                         QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv});
    // Allows up to four minutes. On a timeout the test returns, and the QProcess destructor kills
    // the process still running.
    ASSERT_TRUE(calc.waitForFinished(240000)) << "LibreOffice did not finish";
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("t.xlsx"))));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/user/GraphicsRenderTests.log")));
}
