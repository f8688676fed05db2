/*
 * Holds an ini file as a list of lines, each with its raw bytes and what was parsed from them.
 * Loading settles the encoding and the line end first, then splits and parses; lookups walk the
 * parsed lines, and saving joins the raw bytes again. Names are decoded while parsing, but values
 * stay bytes until they are read, so the same entry can be read in either code page. Changes
 * replace or insert whole lines in memory and reach the disk only when saved.
 */
#include "platform/os/IniFile.h"

#include "platform/text/CodePage.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace platform::os {
namespace {

using platform::text::CodePage;

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray unquoted(const QByteArray& value) {
    // The size check keeps a lone quote character as it is, since it would otherwise match itself
    // as both ends. Quotes of different kinds are not a pair, so "abc' stays whole.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\'')) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

QString singleLine(const QString& value) {
    QString line = value;
    // The pair goes first, so that CR LF becomes one space and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// Whole-text integers in the forms settings files written by other tools of
// the fund carry: optional sign, then decimal digits or "$"/"0x" and
// hexadecimal ones.
bool parseInteger(QString text, int& number) {
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    // The sign has been taken already, and toLongLong would accept another one: this turns down
    // "--5" and "$-5", as well as a bare "-" or "$".
    if (text.isEmpty() || text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+')) {
        return false;
    }
    bool ok = false;
    // Parsed wider than int so that the sign can be applied before the range check: -2147483648
    // fits, though its magnitude does not. "-$1F" gives -31, while "0xFFFFFFFF" is 4294967295 and
    // is refused.
    const qlonglong magnitude = text.toLongLong(&ok, base);
    const qlonglong value = negative ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

} // namespace

IniFile::IniFile(const QString& fileName) {
    load(fileName);
}

bool IniFile::load(const QString& fileName) {
    // The name is kept even when the file is missing, so that a later save can create it.
    // Everything else returns to the state of an empty file before anything is read.
    fileName_ = fileName;
    lines_.clear();
    lineEnd_ = "\r\n";
    endsWithLineEnd_ = true;
    utf8_ = false;
    modified_ = false;

    QFile file(fileName);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray content = file.readAll();
    if (content.startsWith(kUtf8Mark)) {
        // Must be set before any line is parsed, because decoding the names depends on it. The
        // mark itself is removed, or it would become part of the first line; saving puts it back.
        utf8_ = true;
        content.remove(0, kUtf8Mark.size());
    }
    // Splitting empty content would still give one empty line.
    if (content.isEmpty()) {
        return true;
    }
    // One CR LF anywhere selects CR LF for the whole file; LF is used only when there is none.
    // Content without any line break keeps the default.
    if (!content.contains("\r\n") && content.contains('\n')) {
        lineEnd_ = "\n";
    }
    endsWithLineEnd_ = content.endsWith('\n');
    QList<QByteArray> rawLines = content.split('\n');
    // A final line end leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". The flag
    // remembers it in place of an extra line.
    if (endsWithLineEnd_) {
        rawLines.removeLast();
    }
    for (QByteArray& raw : rawLines) {
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        lines_.append(parseLine(raw));
    }
    return true;
}

// Sorts a line into section, entry or other. Lines that fit neither form stay as other with their
// raw bytes, so they are ignored by lookups yet still saved.
IniFile::Line IniFile::parseLine(const QByteArray& raw) const {
    Line line;
    line.raw = raw;
    const QByteArray text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(';')) {
        return line;
    }
    if (text.startsWith('[')) {
        // The last bracket closes the name, so "[a]b]" is the section "a]b" and text after the
        // bracket is ignored. Without a closing bracket the line is no section and does not end
        // the one before it.
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = decodeText(text.mid(1, close - 1)).trimmed();
        }
        return line;
    }
    // Only the first equals sign divides: "a=b=c" is key "a" with value "b=c". A line that starts
    // with one has no key.
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0) {
        return line;
    }
    line.name = decodeText(text.left(equals)).trimmed();
    if (!line.name.isEmpty()) {
        line.kind = LineKind::Entry;
        line.value = unquoted(text.mid(equals + 1).trimmed());
    }
    return line;
}

QString IniFile::decodeText(const QByteArray& bytes) const {
    return utf8_ ? QString::fromUtf8(bytes) : text::decode(CodePage::Win1251, bytes);
}

QByteArray IniFile::encodeText(const QString& text) const {
    return utf8_ ? text.toUtf8() : text::encode(CodePage::Win1251, text);
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section && sameName(lines_[i].name, section)) {
            return i;
        }
    }
    return -1;
}

// The search ends at the next section header, whatever its name, so keys under a repeated header
// of the same section are not found. The caller must pass a real header line, not -1.
qsizetype IniFile::findEntry(qsizetype sectionLine, const QString& key) const {
    for (qsizetype i = sectionLine + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section) {
            break;
        }
        if (lines_[i].kind == LineKind::Entry && sameName(lines_[i].name, key)) {
            return i;
        }
    }
    return -1;
}

// The pointer leads into the line list and holds only until the list is changed or loaded again.
const IniFile::Line* IniFile::entry(const QString& section, const QString& key) const {
    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0) {
        return nullptr;
    }
    const qsizetype entryLine = findEntry(sectionLine, key);
    return entryLine < 0 ? nullptr : &lines_[entryLine];
}

// Lists headers even when no key follows them; repeated names appear once, in the spelling met
// first.
QStringList IniFile::sections() const {
    QStringList names;
    for (const Line& line : lines_) {
        if (line.kind == LineKind::Section && !names.contains(line.name, Qt::CaseInsensitive)) {
            names.append(line.name);
        }
    }
    return names;
}

bool IniFile::sectionExists(const QString& section) const {
    return !keys(section).isEmpty();
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0) {
        return names;
    }
    for (qsizetype i = sectionLine + 1; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::Section) {
            break;
        }
        if (line.kind == LineKind::Entry && !names.contains(line.name, Qt::CaseInsensitive)) {
            names.append(line.name);
        }
    }
    return names;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return entry(section, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    const Line* line = entry(section, key);
    return line ? decodeText(line->value) : defaultValue;
}

QString IniFile::oemValue(const QString& section, const QString& key,
                          const QString& defaultValue) const {
    const Line* line = entry(section, key);
    if (!line) {
        return defaultValue;
    }
    // A UTF-8 file holds its text as it is; only a code-page file keeps OEM bytes.
    return utf8_ ? decodeText(line->value) : text::decode(CodePage::Cp866, line->value);
}

int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const {
    int number = 0;
    // A missing key reads as empty text, which is no number, so it takes the same way to the
    // default as a malformed value.
    return parseInteger(value(section, key), number) ? number : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray encodedValue = encodeText(singleLine(value));
    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0) {
        // A blank line sets the new section off from the text before it, unless the file is empty
        // or already ends in one.
        if (!lines_.isEmpty() && !lines_.last().raw.trimmed().isEmpty()) {
            lines_.append(parseLine(QByteArray()));
        }
        lines_.append(parseLine('[' + encodeText(section) + ']'));
        lines_.append(parseLine(encodeText(key) + '=' + encodedValue));
        endsWithLineEnd_ = true;
        modified_ = true;
        return;
    }

    const qsizetype entryLine = findEntry(sectionLine, key);
    if (entryLine >= 0) {
        Line& line = lines_[entryLine];
        // The key keeps its spelling and indentation from the file.
        const QByteArray keyPart = line.raw.left(line.raw.indexOf('=')).trimmed();
        // Whatever stands before the key is kept, but blanks around the equals sign and quotes
        // around the value are not: "  Key = 5" set to 6 becomes "  Key=6".
        const QByteArray indent = line.raw.left(line.raw.indexOf(keyPart));
        const QByteArray raw = indent + keyPart + '=' + encodedValue;
        // Compared as whole lines, so setting what is already there leaves the file unmodified,
        // while a mere change of spacing counts.
        if (raw != line.raw) {
            line = parseLine(raw);
            modified_ = true;
        }
        return;
    }

    // Starts right below the header for a section without keys, then moves past each key found.
    // Blank lines and comments after the last key thus stay between the new key and the next
    // section.
    qsizetype insertAt = sectionLine + 1;
    for (qsizetype i = sectionLine + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::Section) {
            break;
        }
        if (lines_[i].kind == LineKind::Entry) {
            insertAt = i + 1;
        }
    }
    if (insertAt == lines_.size()) {
        endsWithLineEnd_ = true;
    }
    lines_.insert(insertAt, parseLine(encodeText(key) + '=' + encodedValue));
    modified_ = true;
}

bool IniFile::save() {
    if (fileName_.isEmpty()) {
        return false;
    }
    QByteArray content;
    if (utf8_) {
        content += kUtf8Mark;
    }
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        content += lines_[i].raw;
        // The last line gets a line end only if the file had one or a new line was added at its
        // end.
        if (i + 1 < lines_.size() || endsWithLineEnd_) {
            content += lineEnd_;
        }
    }
    QSaveFile file(fileName_);
    // A writable file in a read-only folder (the program folder) is still written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        return false;
    }
    // Cleared only after the commit succeeded, so a failed save still reports unsaved changes and
    // can be repeated.
    modified_ = false;
    return true;
}

} // namespace platform::os
