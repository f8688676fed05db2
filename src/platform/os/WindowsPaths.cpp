/*
 * Maps Windows paths from settings to local ones and finds template files whatever the case of
 * their names. findTemplate() maps both of its arguments, walks the folder parts one directory at
 * a time and then tries the possible file names in the last one. Paths under the Windows temp
 * folder are moved to tempFolder(), which off Windows checks that the folder belongs to the
 * current user before giving it out.
 */
#include "platform/os/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace platform::os {
namespace {

// "c:" followed by a separator or nothing; group 1 is the letter.
const QRegularExpression& drivePrefix() {
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]):(?=/|$)"));
    return pattern;
}

// Expects separators already turned into "/". The lookahead demands a whole path part:
// "C:/Temp/a.xls" matches as "C:/Temp", while "c:/template" does not match.
const QRegularExpression& tempUnderDriveC() {
    static const QRegularExpression pattern(QStringLiteral("^[Cc]:/temp(?=/|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

#ifndef Q_OS_WIN
// Replaces separators and other special characters, so an account name cannot add a path level:
// "DOM/ann b" becomes "DOM_ann_b".
QString safeFileNamePart(const QString& text) {
    QString part;
    for (QChar c : text) {
        part += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : QChar(u'_');
    }
    return part;
}

QString accountForFolder() {
    QString account;
    QString domain;
    logonAccount(account, domain);
    return account.isEmpty() ? QString::number(geteuid()) : safeFileNamePart(account);
}

// isDir() follows links, so a link to a folder has to be ruled out separately.
bool ownedPrivateFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == geteuid();
}
#endif

// A folder name as given, or the one entry of `dir` that equals it ignoring
// case (the exact spelling first, then the first in name order).
QString entryIgnoringCase(const QDir& dir, const QString& name, QDir::Filters kind) {
    const QFileInfo exact(dir.filePath(name));
    if ((kind.testFlag(QDir::Dirs) && exact.isDir()) ||
        (kind.testFlag(QDir::Files) && exact.isFile())) {
        return name;
    }
    const QStringList entries =
        dir.entryList(kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

// Follows the parts of a relative path below `base`, each ignoring case.
QString resolveFolderIgnoringCase(QDir base, const QStringList& parts) {
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) {
            continue;
        }
        const QString entry =
            part == QLatin1String("..") ? part : entryIgnoringCase(base, part, QDir::Dirs);
        if (entry.isEmpty() || !base.cd(entry)) {
            return {};
        }
    }
    return base.path();
}

// A folder that exists as written is returned unchanged; otherwise the walk starts at the root or,
// for a relative path, at the current folder.
QString existingFolderIgnoringCase(const QString& folder) {
    if (QFileInfo(folder).isDir()) {
        return folder;
    }
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QDir start = QDir::isAbsolutePath(folder) ? QDir::root() : QDir::current();
    return resolveFolderIgnoringCase(start, parts);
}

// File names to try for a template, the Office Open XML twin first.
QStringList templateCandidates(const QString& fileName) {
    static const QStringList binarySuffixes = {QStringLiteral("xlt"), QStringLiteral("xls"),
                                               QStringLiteral("dot"), QStringLiteral("doc")};
    // "Plan.XLS" gives "Plan.XLSx" and then "Plan.XLS"; the mixed case does no harm, as the names
    // are looked up ignoring case.
    const QString suffix = QFileInfo(fileName).suffix();
    if (binarySuffixes.contains(suffix, Qt::CaseInsensitive)) {
        return {fileName + QLatin1Char('x'), fileName};
    }
    return {fileName};
}

} // namespace

QString tempFolder() {
#ifdef Q_OS_WIN
    const QString folder = QDir::tempPath() + QStringLiteral("/trellant");
    QDir().mkpath(folder);
    return folder;
#else
    const QString folder = QDir::tempPath() + QStringLiteral("/trellant-") + accountForFolder();
    if (!QFileInfo::exists(folder)) {
        // The owner-only rights are given at creation. The result is not needed, because the
        // ownership check below decides, also when something else made the folder in the meantime.
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (ownedPrivateFolder(folder)) {
        return folder;
    }
    // Someone else holds the name: a folder of our own, kept for the run.
    static QString fallback;
    // The fallback is reused between calls and made anew only when it has gone or is no longer
    // ours. If none can be made, the result is empty and the next call tries again.
    if (fallback.isEmpty() || !ownedPrivateFolder(fallback)) {
        QTemporaryDir unique(QDir::tempPath() + QStringLiteral("/trellant-XXXXXX"));
        // Otherwise the folder would be deleted when `unique` goes out of scope.
        unique.setAutoRemove(false);
        fallback = unique.isValid() ? unique.path() : QString();
    }
    return fallback;
#endif
}

QString mapWindowsPath(const QString& path) {
    QString mapped = path;
    mapped.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Must come before the drive letter is dropped, which would leave "/Temp/a.txt" for
    // "C:\Temp\a.txt" instead of "/a.txt" below tempFolder().
    const QRegularExpressionMatch temp = tempUnderDriveC().match(mapped);
    if (temp.hasMatch()) {
        return tempFolder() + mapped.mid(temp.capturedLength());
    }
#ifndef Q_OS_WIN
    // "D:\data\x.xls" becomes "/data/x.xls", and a bare "D:" becomes the root rather than an empty
    // path.
    const QRegularExpressionMatch drive = drivePrefix().match(mapped);
    if (drive.hasMatch()) {
        mapped = mapped.mid(drive.capturedLength());
        if (mapped.isEmpty()) {
            mapped = QStringLiteral("/");
        }
    }
#endif
    return mapped;
}

QString findTemplate(const QString& folder, const QString& name) {
    // Empty parts are skipped, so a leading separator in the name is ignored and the name is still
    // looked up below `folder`. "forms\Plan.xls" leaves "forms" to walk and "Plan.xls" to find.
    QStringList parts = mapWindowsPath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return {};
    }
    const QString fileName = parts.takeLast();
    const QString base = existingFolderIgnoringCase(mapWindowsPath(folder));
    if (base.isEmpty()) {
        return {};
    }
    const QString where = resolveFolderIgnoringCase(QDir(base), parts);
    if (where.isEmpty()) {
        return {};
    }
    const QDir dir(where);
    for (const QString& candidate : templateCandidates(fileName)) {
        const QString entry = entryIgnoringCase(dir, candidate, QDir::Files);
        if (!entry.isEmpty()) {
            return QFileInfo(dir.filePath(entry)).absoluteFilePath();
        }
    }
    return {};
}

} // namespace platform::os
