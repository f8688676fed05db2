/*
 * Checks a licence row before it is stored and builds the journal text for a change to it. The
 * save check returns the first problem it meets as a message, or an empty text. A journal line
 * joins the stamp, the action word and one block each for the row before and after the change; a
 * separate step appends it to a file that is already there. Nothing is kept between calls.
 */
#include "refbooks/licences/LicenceRules.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace refbooks {

namespace {

// Text made of blanks counts as missing, while a number 0 counts as filled, since its text is "0".
bool filled(const QVariantMap& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty();
}

QString shortDate(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString licenceSaveProblem(LicenceKind kind, const QVariantMap& row) {
    const QString allFields =
        QStringLiteral("Необходимо заполнить все поля перед записью лицензии");
    const bool hospital = kind == LicenceKind::Hospital;
    const bool base = filled(row, "LPU_CODE") &&
                      filled(row, hospital ? "PROF_CODE" : "SPEZ_CODE") &&
                      filled(row, "DATE_BEG") && filled(row, "DATE_END") && filled(row, "MZ") &&
                      (!hospital || filled(row, "TIP_STAC"));
    if (!base) {
        return allFields;
    }
    // Both dates are known to be filled by now. Equal dates pass, so a licence of one day is
    // accepted, while 01.02.2024 to 31.01.2024 is refused.
    if (row.value(QStringLiteral("DATE_END")).toDate() <
        row.value(QStringLiteral("DATE_BEG")).toDate()) {
        return QStringLiteral("Задан не корректный период в лицензиях");
    }
    const bool insured = filled(row, "VOZRAST") && (hospital || filled(row, "UROV"));
    const bool budget = filled(row, "UR_B") && filled(row, "VOZ_B");
    // MZ picks the groups that must be filled: 1 asks for the insured one, 2 for the budget one, 3
    // for both. Other values ask for nothing more.
    switch (row.value(QStringLiteral("MZ")).toInt()) {
    case 1:
        if (!insured) {
            return QStringLiteral("Не заполнены поля \"Уровень ОМС\" или \"Возраст ОМС\"");
        }
        break;
    case 2:
        if (!budget) {
            return QStringLiteral("Не заполнены поля \"Уровень Бюд\" или \"Возраст Бюд\"");
        }
        break;
    case 3:
        if (!insured || !budget) {
            return allFields;
        }
        break;
    default:
        break;
    }
    return {};
}

QString fitJournalText(const QString& text, int width) {
    if (text.size() > width) {
        // With width 8, "WORKSTATION" becomes "WORKST..", again 8 characters. The width must be at
        // least 2 here, because left() returns the whole text for a negative count.
        return text.left(width - 2) + QStringLiteral("..");
    }
    return text.rightJustified(width, QLatin1Char(' '));
}

QString journalBlock(const QVariantMap& row) {
    struct Part {
        QString text;
        int width;
    };
    const bool dashes = row.isEmpty();
    auto number = [&row](const char* column, int cut) {
        const QVariant value = row.value(QString::fromLatin1(column));
        return value.isValid() && !value.isNull() ? value.toString().left(cut) : QString();
    };
    // Each value is cut to no more than its width, so the ".." of fitJournalText() does not appear
    // in a block.
    const Part parts[] = {
        {number("LPU_CODE", 3), 3},
        {number("PROF_CODE", 3), 4},
        {row.value(QStringLiteral("VOZRAST")).toString().left(1), 4},
        {shortDate(row.value(QStringLiteral("DATE_BEG"))).left(10), 10},
        {shortDate(row.value(QStringLiteral("DATE_END"))).left(10), 10},
        {number("TIP_STAC", 1), 2},
    };
    QString block;
    for (const Part& part : parts) {
        block +=
            fitJournalText(dashes ? QStringLiteral("-") : part.text, part.width) + QLatin1Char('|');
    }
    return block;
}

QString licenceJournalLine(const JournalStamp& stamp, JournalAction action,
                           const QVariantMap& before, const QVariantMap& after) {
    // Indexed by the value of JournalAction, so the words must stay in the order of the enum.
    static const char* const words[] = {"INSERT", "UPDATE", "DELETE"};
    const QString moment = stamp.when.date().toString(QStringLiteral("dd.MM.yyyy")) +
                           QLatin1Char(',') +
                           stamp.when.time().toString(QStringLiteral("hh:mm:ss"));
    QString who = fitJournalText(stamp.computer, 8);
    if (!stamp.user.isEmpty()) {
        who += QLatin1Char('|') + stamp.user;
    }
    return QLatin1Char('|') + who + QLatin1Char('|') + fitJournalText(moment, 19) +
           QLatin1Char('|') + QString::fromLatin1(words[static_cast<int>(action)]) +
           QLatin1Char('|') + journalBlock(before) + journalBlock(after);
}

bool appendLicenceJournal(const QString& folder, const QString& line) {
    if (folder.trimmed().isEmpty()) {
        return true;
    }
    QFile journal(QDir(folder).filePath(QStringLiteral("LicenseGJ.txt")));
    // Opening for append would create the file, so this test is what keeps a missing journal
    // missing.
    if (!journal.exists()) {
        return true;
    }
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        return false;
    }
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    const bool written = journal.write(bytes) == bytes.size();
    journal.close();
    // close() writes out what is still buffered, so error() is asked after it to catch a failure
    // at that point.
    return written && journal.error() == QFile::NoError;
}

} // namespace refbooks
