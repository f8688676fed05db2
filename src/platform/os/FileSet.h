#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace platform::os {

// A set of files that could not be put in place; `fileName` is the file
// that failed (empty when the folder itself did) and `reason` says why, in
// Russian.
class FileSetError : public std::runtime_error {
public:
    FileSetError(QString fileName, QString reason);
    const QString& fileName() const { return fileName_; }
    const QString& reason() const { return reason_; }

private:
    QString fileName_;
    QString reason_;
};

// Replaces files of one folder all or none. The new files are written into
// a hidden staging folder beside them; commit() moves the old ones aside
// into it, the new ones in, and only then throws the old ones away. A
// failure on the way puts the old ones back. Should the program die in the
// middle, the staging folder's journal tells the next FileSet of that folder
// (or recoverFileSets) what to undo, so the folder again holds the whole old
// set, and no file of ours is left behind.
//
// Destroyed without commit(), it removes what was written and touches
// nothing of the folder's own.
class FileSet {
public:
    // Throws FileSetError when the folder takes no staging folder.
    explicit FileSet(const QString& folder);
    ~FileSet();
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    const QString& folder() const;
    // Where to write the new file of that name (a bare name: "PlanIdx.dbf").
    QString stagingPath(const QString& fileName);
    // Puts every new file written so far in place of its namesake. A name
    // held by a folder, or a move the system refuses, leaves the old files
    // as they were and throws FileSetError naming the file.
    void commit();

    // For tests: called with a step's number (0, 1, ...) before each step
    // of commit() that changes the folder, so that a test can stop the
    // process there as a crash would.
    static void setStepHook(std::function<void(int step)> hook);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Undoes every set of the folder that a run which is no longer alive left
// half put in place, and removes what such runs left behind. Sets that a
// running program is writing are left to it.
void recoverFileSets(const QString& folder);

} // namespace platform::os
