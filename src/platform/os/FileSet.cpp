#include "platform/os/FileSet.h"

#include "platform/os/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform::os {

namespace {

// The staging folders of all sets start so, which is how a later run finds
// those a crashed one left; the dot hides them on the fund's Linux desktops.
const QString kStagingPrefix = QStringLiteral(".trellant-files-");
const QString kNewFolder = QStringLiteral("new");
const QString kOldFolder = QStringLiteral("old");
const QString kLockName = QStringLiteral("lock");
// Written before the first file of the folder is moved: what to undo.
const QString kJournalName = QStringLiteral("journal");
// Written once every new file is in place: nothing to undo.
const QString kDoneName = QStringLiteral("done");
// A staging folder without its lock file is another run's only this long
// after it was made: the lock follows at once.
constexpr qint64 kUnlockedGraceSeconds = 60;

std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

void runHook(int step) {
    if (stepHook()) {
        stepHook()(step);
    }
}

struct Entry {
    QString name;
    bool existed = false;
};

// Moves a file (or a folder's entry) to another name of the same file
// system in one step; empty on success, else why not.
QString moveFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return systemErrorText(errno);
    }
    return {};
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(reinterpret_cast<const char16_t*>(path.utf16()),
                                 reinterpret_cast<const char16_t*>(path.utf16() + path.size()));
}

bool exists(const QString& path) {
    // A dangling link still takes the name.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

void writeJournal(const QString& staging, const QList<Entry>& entries) {
    QSaveFile file(QDir(staging).filePath(kJournalName));
    QByteArray text;
    for (const Entry& entry : entries) {
        text += (entry.existed ? "1\t" : "0\t") + entry.name.toUtf8() + '\n';
    }
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        throw FileSetError({}, QStringLiteral("не удаётся записать журнал замены файлов: ") +
                                   file.errorString());
    }
}

QList<Entry> readJournal(const QString& staging) {
    QFile file(QDir(staging).filePath(kJournalName));
    QList<Entry> entries;
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.size() > 2 && line.at(1) == '\t') {
            entries.append({QString::fromUtf8(line.mid(2)), line.at(0) == '1'});
        }
    }
    return entries;
}

// Puts the old files of the journal back in place and takes the new ones
// out, whichever of the moves were done; empty when all went back, else the
// first failure.
QString rollBack(const QString& folder, const QString& staging, const QList<Entry>& entries) {
    const QDir dir(folder);
    const QDir fresh(QDir(staging).filePath(kNewFolder));
    const QDir old(QDir(staging).filePath(kOldFolder));
    QString failure;
    const auto note = [&failure](const QString& name, const QString& problem) {
        if (failure.isEmpty() && !problem.isEmpty()) {
            failure = QStringLiteral("%1: %2").arg(name, problem);
        }
    };
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QString target = dir.filePath(it->name);
        const QString staged = fresh.filePath(it->name);
        const QString kept = old.filePath(it->name);
        if (exists(kept)) {
            // The old file was moved aside, so what holds its name is the new one.
            if (exists(target)) {
                note(it->name, exists(staged)
                                   ? (QFile::remove(target) ? QString()
                                                            : QStringLiteral("не "
                                                                             "удаляется"))
                                   : moveFile(target, staged));
            }
            note(it->name, moveFile(kept, target));
        } else if (!it->existed && exists(target) && !exists(staged)) {
            note(it->name, moveFile(target, staged));
        }
    }
    return failure;
}

// The staging folders of the folder, as paths.
QStringList stagingFolders(const QString& folder) {
    QStringList found;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({kStagingPrefix + QLatin1Char('*')},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        found.append(dir.filePath(name));
    }
    return found;
}

} // namespace

FileSetError::FileSetError(QString fileName, QString reason)
    : std::runtime_error(
          (fileName.isEmpty() ? reason : fileName + QStringLiteral(": ") + reason).toStdString()),
      fileName_(std::move(fileName)), reason_(std::move(reason)) {}

struct FileSet::State {
    QString folder;
    QString staging;
    std::unique_ptr<QLockFile> lock;
    bool committed = false;

    ~State() {
        if (!staging.isEmpty() && !committed) {
            lock.reset();
            QDir(staging).removeRecursively();
        }
    }
};

FileSet::FileSet(const QString& folder) : state_(std::make_unique<State>()) {
    state_->folder = QDir(folder).absolutePath();
    if (!QFileInfo(state_->folder).isDir()) {
        throw FileSetError({},
                           QStringLiteral("папки %1 нет").arg(QDir::toNativeSeparators(folder)));
    }
    recoverFileSets(state_->folder);
    const QString staging =
        QDir(state_->folder)
            .filePath(kStagingPrefix +
                      QString::number(QRandomGenerator::global()->generate64(), 36));
    std::error_code failure;
    if (!std::filesystem::create_directory(fsPath(staging), failure)) {
        throw FileSetError({}, systemErrorText(failure ? failure.value() : EEXIST));
    }
    state_->staging = staging;
    state_->lock = std::make_unique<QLockFile>(QDir(state_->staging).filePath(kLockName));
    state_->lock->setStaleLockTime(0);
    const QDir dir(state_->staging);
    if (!state_->lock->tryLock(0) || !dir.mkdir(kNewFolder) || !dir.mkdir(kOldFolder)) {
        throw FileSetError({}, QStringLiteral("в папке %1 не удаётся создать файл")
                                   .arg(QDir::toNativeSeparators(state_->folder)));
    }
}

FileSet::~FileSet() = default;

const QString& FileSet::folder() const {
    return state_->folder;
}

QString FileSet::stagingPath(const QString& fileName) {
    return QDir(state_->staging).filePath(kNewFolder + QLatin1Char('/') + fileName);
}

void FileSet::commit() {
    if (state_->committed) {
        return;
    }
    const QDir dir(state_->folder);
    const QDir fresh(QDir(state_->staging).filePath(kNewFolder));
    const QDir old(QDir(state_->staging).filePath(kOldFolder));
    QList<Entry> entries;
    for (const QString& name : fresh.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.endsWith(QStringLiteral(".tmp"))) {
            continue; // a writer's own unfinished file
        }
        const QFileInfo target(dir.filePath(name));
        if (target.isDir()) {
            // Moved aside, a folder would go with the old files at the end.
            throw FileSetError(name, systemErrorText(EISDIR));
        }
        entries.append({name, exists(target.filePath())});
    }
    int step = 0;
    runHook(step++);
    writeJournal(state_->staging, entries);
    try {
        for (const Entry& entry : entries) {
            if (entry.existed) {
                runHook(step++);
                if (const QString problem =
                        moveFile(dir.filePath(entry.name), old.filePath(entry.name));
                    !problem.isEmpty()) {
                    throw FileSetError(entry.name, problem);
                }
            }
        }
        for (const Entry& entry : entries) {
            runHook(step++);
            if (const QString problem =
                    moveFile(fresh.filePath(entry.name), dir.filePath(entry.name));
                !problem.isEmpty()) {
                throw FileSetError(entry.name, problem);
            }
        }
        runHook(step++);
        QFile done(QDir(state_->staging).filePath(kDoneName));
        if (!done.open(QIODevice::WriteOnly)) {
            throw FileSetError({}, done.errorString());
        }
    } catch (const std::exception&) {
        const QString failure = rollBack(state_->folder, state_->staging, entries);
        if (!failure.isEmpty()) {
            // The journal stays for the next run to finish the undoing.
            state_->committed = true;
            throw FileSetError({}, QStringLiteral("прежние файлы не удалось вернуть на место "
                                                  "(%1); это будет сделано при следующей "
                                                  "выгрузке в эту папку")
                                       .arg(failure));
        }
        throw;
    }
    state_->committed = true;
    state_->lock.reset();
    QDir(state_->staging).removeRecursively();
}

void FileSet::setStepHook(std::function<void(int step)> hook) {
    stepHook() = std::move(hook);
}

void recoverFileSets(const QString& folder) {
    for (const QString& staging : stagingFolders(folder)) {
        const QString lockPath = QDir(staging).filePath(kLockName);
        const bool journal = QFileInfo::exists(QDir(staging).filePath(kJournalName));
        if (!QFileInfo::exists(lockPath) && !journal) {
            const QDateTime made = QFileInfo(staging).lastModified();
            if (made.secsTo(QDateTime::currentDateTime()) > kUnlockedGraceSeconds) {
                QDir(staging).removeRecursively();
            }
            continue;
        }
        // A journal is only ever written under the lock, so one without a
        // lock file is a run's that could not finish undoing.
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            continue; // a running program's set
        }
        if (!QFileInfo::exists(QDir(staging).filePath(kDoneName)) &&
            !rollBack(folder, staging, readJournal(staging)).isEmpty()) {
            continue; // tried again next time
        }
        lock.unlock();
        QDir(staging).removeRecursively();
    }
}

} // namespace platform::os
