#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// The zip container of a workbook.
namespace platform::sheet::package {

// Every entry of a zip file, by name. Throws SheetError saying, in Russian,
// what is wrong with the file; the caller names the file.
QMap<QString, QByteArray> readAll(const QString& path);

// A failure of the zip library as a Russian phrase for a message: the
// system's reason when the library passes one on ("на диске нет свободного
// места"), else what the library's code means.
QString zipFailureText(int zipCode, int systemCode);

// Fills `out` with the next piece of a part; false once the part is complete.
using Producer = std::function<bool(std::string& out)>;

// Writes a zip file that appears under its name only when complete: the
// entries go to a scratch file beside it that is renamed at the end, and
// removed when anything fails. Failures throw SheetError naming the file.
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
    [[noreturn]] void fail(const QString& reason) const;

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform::sheet::package
