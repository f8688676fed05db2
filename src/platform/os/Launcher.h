#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Starting other programs: companion programs, the desktop's program for a
// finished workbook, the text editor for an error file. Like the dialogs,
// it is one seam, so that tests record what would be started instead of
// starting it.
namespace platform::os {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program on its own (it outlives this one); false when it
    // could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder) = 0;
    // Opens a file in the desktop's program for its type; false when the
    // file is missing or no program takes it.
    virtual bool openDocument(const QString& fileName) = 0;
    // Opens a text file in the desktop's text editor; false likewise.
    virtual bool openInTextEditor(const QString& fileName) = 0;
};

// Installs a launcher for the whole program (nullptr restores the real one).
void setLauncher(Launcher* launcher);
Launcher& launcher();

class ScopedLauncher {
public:
    explicit ScopedLauncher(Launcher& launcher);
    ~ScopedLauncher();
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    Launcher* previous_;
};

bool startProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);
bool openDocument(const QString& fileName);
bool openInTextEditor(const QString& fileName);

// The real launcher.
class DesktopLauncher final : public Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
    bool openDocument(const QString& fileName) override;
    bool openInTextEditor(const QString& fileName) override;
};

// A launcher for tests: records every request and starts nothing.
class RecordingLauncher final : public Launcher {
public:
    enum class Kind { Program, Document, TextEditor };
    struct Request {
        Kind kind = Kind::Program;
        QString file;
        QStringList arguments;
        QString workingFolder;
    };

    // What every request answers (true: it "started").
    void setResult(bool result) { result_ = result; }
    const QList<Request>& requests() const { return requests_; }

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
    bool openDocument(const QString& fileName) override;
    bool openInTextEditor(const QString& fileName) override;

private:
    bool record(Request request);

    QList<Request> requests_;
    bool result_ = true;
};

} // namespace platform::os
