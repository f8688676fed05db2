/*
 * Sends requests to start programs and open files through one replaceable launcher. The free
 * functions forward to whatever launcher() returns: the installed one, or a shared DesktopLauncher
 * when none is set. That one passes the work to QProcess and QDesktopServices, checking files
 * first, while RecordingLauncher just stores the request and answers a preset result. The
 * installed pointer is not owned, so a launcher must stay alive for as long as it is installed.
 */
#include "platform/os/Launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform::os {
namespace {

Launcher* installed = nullptr;

Launcher& desktopLauncher() {
    static DesktopLauncher real;
    return real;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// xdg-open starts, and so "succeeds", even where no program takes the file's
// type; the desktop's own table says whether one does.
bool desktopHasProgramFor(const QString& fileName) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        return true; // nothing to ask: opening will tell
    }
    const QString type = QMimeDatabase().mimeTypeForFile(fileName).name();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    // False when xdg-mime does not start or runs past five seconds. The process is then killed and
    // given a second to end, and the answer is true, so a slow or broken query does not stop the
    // file from being opened.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    // xdg-mime prints the desktop entry that handles the type and prints nothing when there is
    // none, so blank output means no program.
    return query.exitStatus() == QProcess::NormalExit &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}
#else
bool desktopHasProgramFor(const QString&) {
    return true;
}
#endif

bool openExistingFile(const QString& fileName) {
    // isFile() is false for a folder as well as for a missing path. The absolute path is used
    // because fromLocalFile() would turn a relative one into a relative URL.
    const QFileInfo file(fileName);
    return file.isFile() && desktopHasProgramFor(file.absoluteFilePath()) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace

void setLauncher(Launcher* launcher) {
    installed = launcher;
}

Launcher& launcher() {
    return installed ? *installed : desktopLauncher();
}

// Remembers the launcher in force, so scopes can nest; they must end in reverse order, or an outer
// launcher would be put back too early or too late.
ScopedLauncher::ScopedLauncher(Launcher& launcher) : previous_(installed) {
    setLauncher(&launcher);
}

ScopedLauncher::~ScopedLauncher() {
    setLauncher(previous_);
}

bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder) {
    return launcher().startProgram(program, arguments, workingFolder);
}

bool openDocument(const QString& fileName) {
    return launcher().openDocument(fileName);
}

bool openInTextEditor(const QString& fileName) {
    return launcher().openInTextEditor(fileName);
}

bool DesktopLauncher::startProgram(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder) {
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool DesktopLauncher::openDocument(const QString& fileName) {
    return openExistingFile(fileName);
}

bool DesktopLauncher::openInTextEditor(const QString& fileName) {
#ifdef Q_OS_WIN
    const QFileInfo file(fileName);
    return file.isFile() &&
           QProcess::startDetached(QStringLiteral("notepad.exe"),
                                   {QDir::toNativeSeparators(file.absoluteFilePath())});
#else
    // The desktop chooses by the file's type; error lists are plain text
    // whatever their extension, so that is its text editor.
    return openExistingFile(fileName);
#endif
}

bool RecordingLauncher::record(Request request) {
    requests_.append(std::move(request));
    return result_;
}

bool RecordingLauncher::startProgram(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder) {
    return record({Kind::Program, program, arguments, workingFolder});
}

bool RecordingLauncher::openDocument(const QString& fileName) {
    return record({Kind::Document, fileName, {}, {}});
}

bool RecordingLauncher::openInTextEditor(const QString& fileName) {
    return record({Kind::TextEditor, fileName, {}, {}});
}

} // namespace platform::os
