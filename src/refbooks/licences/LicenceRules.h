#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The licence rules that need no window: the checks before a save and the
// lines of the change journal "LicenseGJ.txt".
namespace refbooks {

enum class LicenceKind { Hospital, Polyclinic };

// The message that refuses to store `row` (columns by name), or an empty
// text when it may be stored.
QString licenceSaveProblem(LicenceKind kind, const QVariantMap& row);

// The text fitted to `width`: left-padded with blanks, or cut to width - 2
// characters followed by "..".
QString fitJournalText(const QString& text, int width);

// The six parts of a licence in the journal, each followed by "|"; an
// empty map gives the dash block.
QString journalBlock(const QVariantMap& row);

enum class JournalAction { Insert, Update, Delete };

struct JournalStamp {
    QString computer;
    QString user;
    QDateTime when;
};

// One line of the journal: who, when, what, and the two blocks (before and
// after the change). The user's name follows the computer's.
QString licenceJournalLine(const JournalStamp& stamp, JournalAction action,
                           const QVariantMap& before, const QVariantMap& after);

// Appends a line to "LicenseGJ.txt" in `folder`. Nothing is written (and
// true returned) when the folder is empty or the journal is not there;
// false when the journal is there but cannot be written.
bool appendLicenceJournal(const QString& folder, const QString& line);

} // namespace refbooks
