#include "platform/os/FileSet.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

using platform::os::FileSet;
using platform::os::FileSetError;

namespace {

using Contents = QMap<QString, QByteArray>;

// Everything the folder holds, hidden entries too; a folder shows as "<folder>".
Contents contents(const QString& folder) {
    Contents found;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            found.insert(entry.fileName(), "<folder>");
        } else {
            QFile file(entry.filePath());
            found.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
        }
    }
    return found;
}

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The folder as an export finds it: the old plan of two files and a file
// of the user's own that no set names.
const Contents kOld{
    {"ProfPlan.dbf", "old plan"}, {"PlanIdx.dbf", "old months"}, {"notes.txt", "the user's"}};
// The same folder after the set of three went in.
const Contents kNew{{"ProfPlan.dbf", "new plan"},
                    {"PlanIdx.dbf", "new months"},
                    {"PlanDiv.dbf", "new splits"},
                    {"notes.txt", "the user's"}};

void makeOld(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (auto it = kOld.cbegin(); it != kOld.cend(); ++it) {
        write(QDir(folder).filePath(it.key()), it.value());
    }
}

void stageNew(FileSet& set) {
    for (auto it = kNew.cbegin(); it != kNew.cend(); ++it) {
        if (it.key() != "notes.txt") {
            write(set.stagingPath(it.key()), it.value());
        }
    }
}

struct NoHook {
    ~NoHook() { FileSet::setStepHook({}); }
};

} // namespace

TEST(FileSet, PutsTheWholeSetInPlaceAndLeavesNothingOfItsOwn) {
    testsupport::TempDir dir;
    const QString folder = dir.file("export");
    makeOld(folder);
    FileSet set(folder);
    stageNew(set);
    EXPECT_EQ(contents(folder).value("ProfPlan.dbf"), "old plan") << "nothing moves before commit";
    set.commit();
    EXPECT_EQ(contents(folder), kNew);
}

// A move refused at any step, the first or the last, puts back the old
// files and takes the new ones out; so does a name held by a folder, before
// anything moves.
TEST(FileSet, AFailureAtAnyStepLeavesTheOldSetWhole) {
    testsupport::TempDir dir;
    const QString folder = dir.file("export");
    const NoHook reset;
    int steps = 0;
    for (;; ++steps) {
        SCOPED_TRACE(steps);
        makeOld(folder);
        FileSet::setStepHook([steps](int step) {
            if (step == steps) {
                throw FileSetError("PlanIdx.dbf", "отказ");
            }
        });
        try {
            FileSet set(folder);
            stageNew(set);
            set.commit();
            break; // past the last step
        } catch (const FileSetError& error) {
            EXPECT_EQ(error.reason(), "отказ");
        }
        EXPECT_EQ(contents(folder), kOld);
    }
    EXPECT_EQ(contents(folder), kNew);
    // The journal, two moves aside, three moves in, the mark of the end.
    EXPECT_EQ(steps, 7);

    FileSet::setStepHook({});
    makeOld(folder);
    QDir(folder).mkdir("PlanDiv.dbf");
    Contents held = kOld;
    held.insert("PlanDiv.dbf", "<folder>");
    try {
        FileSet set(folder);
        stageNew(set);
        set.commit();
        ADD_FAILURE() << "a folder of the name must refuse the set";
    } catch (const FileSetError& error) {
        EXPECT_EQ(error.fileName(), "PlanDiv.dbf");
        EXPECT_EQ(error.reason(), "указана папка, а не файл");
    }
    EXPECT_EQ(contents(folder), held);
}

// A process killed at any step, while writing or between two moves, leaves
// a set that the next run undoes: the folder then holds the whole old set or
// (once every new file was in) the whole new one, and nothing of ours.
TEST(FileSet, AfterAKillAtAnyStepTheNextRunFindsAWholeSet) {
    testsupport::TempDir dir;
    const QString folder = dir.file("export");
    const NoHook reset;
    int killed = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE(at);
        makeOld(folder);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileSet::setStepHook([at](int step) {
                if (step == at) {
                    _exit(0); // as abruptly as a kill: no unwinding, no clean-up
                }
            });
            FileSet set(folder);
            stageNew(set);
            set.commit();
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 1) {
            EXPECT_EQ(contents(folder), kNew);
            break;
        }
        ++killed;
        const QStringList left = contents(folder).keys();
        EXPECT_TRUE(std::any_of(left.cbegin(), left.cend(), [](const QString& name) {
            return name.startsWith('.');
        })) << "the staging folder stays behind";
        // The next export into the folder starts by undoing it.
        { FileSet next(folder); }
        EXPECT_EQ(contents(folder), kOld);
    }
    EXPECT_EQ(killed, 7);
}

// Another program's set in the making is not taken for a crashed one.
TEST(FileSet, ASetThatIsStillBeingWrittenIsLeftToItsProgram) {
    testsupport::TempDir dir;
    const QString folder = dir.file("export");
    makeOld(folder);
    FileSet running(folder);
    stageNew(running);
    platform::os::recoverFileSets(folder);
    FileSet other(folder);
    running.commit();
    EXPECT_EQ(contents(folder).value("PlanDiv.dbf"), "new splits");
}
