/*
 * Checks how Windows-style paths from settings are turned into local ones, how the per-user
 * temporary folder is made, and how templates are found. Path mapping depends on the temporary
 * folder, since "c:\temp" stands for it. Template lookup is run against a small tree of empty
 * files whose names differ in case and extension from what is asked for.
 */
#include "platform/os/SystemInfo.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>


#include <unistd.h>

using namespace platform::os;

TEST(WindowsPaths, MapsSettingsPaths) {
    const QString temp = tempFolder();
    // "c:\temp" is matched as a whole folder name and without regard to case: "c:\Temporary\x" and
    // "d:\temp\x" just lose their drive. A trailing separator is kept, a relative path stays
    // relative, and the double slash of a share remains.
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {QStringLiteral("c:\\Temp"), temp},
        {QStringLiteral("C:\\TEMP\\"), temp + QStringLiteral("/")},
        {QStringLiteral("c:\\temp\\t18.xls"), temp + QStringLiteral("/t18.xls")},
        {QStringLiteral("c:/Temp/x1.xls"), temp + QStringLiteral("/x1.xls")},
        {QStringLiteral("c:\\Temporary\\x"), QStringLiteral("/Temporary/x")},
        {QStringLiteral("d:\\temp\\x"), QStringLiteral("/temp/x")},
        {QStringLiteral("P:\\ОтчетЛПУ\\Ввод данных.xls"),
         QStringLiteral("/ОтчетЛПУ/Ввод данных.xls")},
        {QStringLiteral("C:"), QStringLiteral("/")},
        {QStringLiteral("\\GUZO\\G1.xlt"), QStringLiteral("/GUZO/G1.xlt")},
        {QStringLiteral("GUZO\\G1.xlt"), QStringLiteral("GUZO/G1.xlt")},
        {QStringLiteral("\\\\srv\\share\\sank.dbf"), QStringLiteral("//srv/share/sank.dbf")},
        {QStringLiteral("/home/user/mould"), QStringLiteral("/home/user/mould")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapWindowsPath(c.path), c.expected) << c.path.toStdString();
    }
}

TEST(WindowsPaths, TempFolderIsPrivateToTheUser) {
    const QString folder = tempFolder();
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir());
    EXPECT_EQ(info.ownerId(), geteuid());
    // Both sides are made canonical because the system's temporary path may itself run through a
    // symbolic link.
    EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("trellant-")));
    // Masking with the group and other bits must leave nothing, so only the owner has access.
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
              QFile::Permissions());
}

TEST(WindowsPaths, TempFolderNeverFollowsAPlantedLink) {
    testsupport::TempDir scratch;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // Qt takes its temporary path from TMPDIR on Unix, which moves the folder under test into the
    // scratch folder.
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    // The first call is made only to learn the name that will be used. The folder is then removed,
    // and a link to another folder takes its place.
    const QString expectedName = QFileInfo(tempFolder()).fileName(); // private, made in scratch
    ASSERT_TRUE(QDir(scratch.path()).rmdir(expectedName));
    QDir(scratch.path()).mkdir(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(scratch.file(QStringLiteral("elsewhere")), scratch.file(expectedName)));

    const QString folder = tempFolder();
    qputenv("TMPDIR", savedTmp);
    // The occupied name must be given up for a different one, which is again a real folder owned
    // by the user.
    EXPECT_NE(folder, scratch.file(expectedName));
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).ownerId(), geteuid());
    // The test doesn't fix where the replacement folder lies, so it is removed here explicitly.
    QDir(folder).removeRecursively();
}

namespace {

// Creates missing parent folders too, so names such as "GuZo/g1.XLTX" can be given directly. An
// existing file would be emptied.
void touch(const QString& fileName) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
}

} // namespace

TEST(WindowsPaths, FindsTemplatesIgnoringCaseAndPrefersOfficeOpenXml) {
    testsupport::TempDir dir;
    const QString mould = dir.file(QStringLiteral("Mould"));
    for (const char* name : {"GuZo/g1.XLTX", "t26.xlt", "t37.xlt", "t37.xltx", "act.DOT",
                             "plain.xlsx", "Шаблоны/Форма.xltx"}) {
        touch(mould + QLatin1Char('/') + QString::fromUtf8(name));
    }
    // Asking for an old extension accepts the newer one and prefers it: "T37.XLT" finds t37.xltx
    // although t37.xlt is there as well. It doesn't work backwards, so "t26.xltx" isn't answered
    // with t26.xlt. A leading backslash still means below the given folder, and "GUZO" finds
    // nothing because it is a folder.
    const struct {
        QString folder;
        QString name;
        QString expected; // below Mould; empty: not found
    } cases[] = {
        {mould, QStringLiteral("\\GUZO\\G1.xlt"), QStringLiteral("GuZo/g1.XLTX")},
        {dir.file(QStringLiteral("mOULD")), QStringLiteral("t26.xlt"), QStringLiteral("t26.xlt")},
        {mould, QStringLiteral("T37.XLT"), QStringLiteral("t37.xltx")},
        {mould, QStringLiteral("act.dot"), QStringLiteral("act.DOT")},
        {mould, QStringLiteral("plain.xls"), QStringLiteral("plain.xlsx")},
        {mould, QStringLiteral("plain.xlsx"), QStringLiteral("plain.xlsx")},
        {mould, QStringLiteral("шаблоны\\ФОРМА.xlt"), QStringLiteral("Шаблоны/Форма.xltx")},
        {mould, QStringLiteral("t26.xltx"), QString()},
        {mould, QStringLiteral("missing.xlt"), QString()},
        {mould, QStringLiteral("GUZO"), QString()},
        {mould, QString(), QString()},
        {dir.file(QStringLiteral("nowhere")), QStringLiteral("t26.xlt"), QString()},
    };
    for (const auto& c : cases) {
        // Results carry the spelling on disk, even when the folder was asked for as "mOULD". An
        // empty expectation stays empty, since joining it would give the folder's path instead of
        // "not found".
        const QString expected =
            c.expected.isEmpty() ? QString() : mould + QLatin1Char('/') + c.expected;
        EXPECT_EQ(findTemplate(c.folder, c.name), expected)
            << c.folder.toStdString() << " + " << c.name.toStdString();
    }
}
