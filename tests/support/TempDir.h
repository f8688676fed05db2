#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A scratch folder removed at the end of the test.
class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + QStringLiteral("/trellant-test-XXXXXX")) {}
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
