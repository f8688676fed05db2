#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::os {

// A settings file in the Windows ini format ("trellant.ini", "Kavel.ini"),
// read and written the way the Windows ini routines do it: section and key
// names ignore case, the first of duplicate sections or keys counts, a key
// that is present with an empty value reads as empty (not as the default),
// surrounding blanks and one pair of enclosing quotes are taken off a value,
// and lines starting with ";" are comments.
//
// Values are in the Windows code page (CP1251); oemValue reads the stored
// bytes as the OEM code page (CP866), which is how the database list is
// kept. A file that starts with a UTF-8 byte order mark is read and written
// as UTF-8 throughout.
//
// Saving writes every line that was not changed back byte for byte, so
// comments, unknown lines, order and line ends survive; a new key goes after
// the last key of its section, a new section at the end of the file.
class IniFile {
public:
    IniFile() = default;
    // Loads at once; a missing or unreadable file reads as an empty one.
    explicit IniFile(const QString& fileName);

    // False when the file exists but cannot be read; the content is then empty.
    bool load(const QString& fileName);
    QString fileName() const { return fileName_; }

    QStringList sections() const;
    // A section counts as present when it holds at least one key.
    bool sectionExists(const QString& section) const;
    QStringList keys(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    QString oemValue(const QString& section, const QString& key,
                     const QString& defaultValue = QString()) const;
    // Decimal, or hexadecimal written "$1F" or "0x1F"; the default when the
    // key is missing or holds no number.
    int intValue(const QString& section, const QString& key, int defaultValue) const;

    // Line breaks in the value become spaces: they would start new lines.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool isModified() const { return modified_; }
    // Writes the file (created when missing); false when it cannot be written.
    bool save();

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        QByteArray raw; // without the line end
        LineKind kind = LineKind::Other;
        QString name;     // section or key name, trimmed
        QByteArray value; // the value's bytes, trimmed and unquoted
    };

    Line parseLine(const QByteArray& raw) const;
    QString decodeText(const QByteArray& bytes) const;
    QByteArray encodeText(const QString& text) const;
    // Line index of the first section of that name, or -1.
    qsizetype findSection(const QString& section) const;
    // Line index of the key within the section starting at `sectionLine`, or -1.
    qsizetype findEntry(qsizetype sectionLine, const QString& key) const;
    const Line* entry(const QString& section, const QString& key) const;
    // Where the first section of each name and the first key of each name
    // in it lie, so that a lookup does not walk the file: a list of tens of
    // thousands of entries is read key by key.
    void buildIndex() const;
    static QString entryIndexKey(const QString& section, const QString& key);

    QString fileName_;
    QList<Line> lines_;
    QByteArray lineEnd_ = "\r\n";
    bool endsWithLineEnd_ = true;
    bool utf8_ = false;
    bool modified_ = false;
    mutable bool indexed_ = false;
    mutable QHash<QString, qsizetype> sectionIndex_;
    mutable QHash<QString, qsizetype> entryIndex_;
};

} // namespace platform::os
