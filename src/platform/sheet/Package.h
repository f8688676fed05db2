#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// The zip container of a workbook.
namespace platform::sheet::package {

// Every entry of a zip file, by name. Throws SheetError when the file
// cannot be read or is no zip archive.
QMap<QString, QByteArray> readAll(const QString& path);

// Fills `out` with the next piece of a part; false once the part is complete.
using Producer = std::function<bool(std::string& out)>;

// Writes a zip file that appears under its name only when complete: the
// entries go to a scratch file beside it that is renamed at the end, and
// removed when anything fails.
class Writer {
public:
    explicit Writer(const QString& path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void add(const QString& name, const QByteArray& bytes);
    // A part written piece by piece while the archive is written, so that a
    // large sheet never sits in memory as one text. `make` is called each
    // time the archive reads the part from its start.
    void addStream(const QString& name, std::function<Producer()> make, int level);
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform::sheet::package
