/*
 * Reads the start's settings and turns bad ones into messages for the user. The list of databases
 * comes from ReadDatabaseEntries; the key of the picked entry then leads ChosenEntry and
 * ChosenEntryYearProblem back to that entry's own section. The administrator password comes from a
 * separate key file, with one function to read it and another to explain why it cannot be used.
 * The functions share no state that changes, and problems come back as text, where empty means
 * there is nothing to report.
 */
#include "core/startup/StartupSettings.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/os/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ibase.h>

namespace core {

QList<DatabaseEntry> ReadDatabaseEntries(const platform::os::IniFile& ini) {
    QList<DatabaseEntry> entries;
    const QString section = QStringLiteral("DataBases");
    // Each key of the section is itself the name of another section, which holds the path and the
    // year; the key's value is the caption.
    for (const QString& key : ini.keys(section)) {
        DatabaseEntry entry;
        entry.key = key;
        entry.caption = ini.oemValue(section, key, QStringLiteral("Пустая секция"));
        entry.path.Path = ini.value(key, QStringLiteral("MainSDB"));
        entry.path.Year = ini.intValue(key, QStringLiteral("Year"), 0);
        entries.append(entry);
    }
    return entries;
}

rPath ChosenEntry(const platform::os::IniFile& ini, const QString& key, int currentYear) {
    rPath chosen;
    // Takes the current year only when Year is missing, unlike the list, where 0 marks that case.
    // Text that is no year is caught by ChosenEntryYearProblem.
    chosen.Year = ini.intValue(key, QStringLiteral("Year"), currentYear);
    chosen.Path = ini.value(key, QStringLiteral("MainSDB"),
                            QStringLiteral("Отсутствие БД или не правильная ссылка"));
    return chosen;
}

QString ChosenEntryYearProblem(const platform::os::IniFile& ini, const QString& key) {
    const QString text = ini.value(key, QStringLiteral("Year")).trimmed();
    if (text.isEmpty()) {
        return {};
    }
    // The fund's databases begin in the 1990s; a wider range only lets a
    // typing error through as a real-looking year.
    constexpr int kFirstYear = 1990;
    constexpr int kLastYear = 2099;
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    const int year = text.toInt();
    // Both tests are needed: "02010" converts to 2010 but has five digits, and "1989" has four
    // digits but lies below the range. Text that is no number converts to 0 and fails as well.
    if (fourDigits.match(text).hasMatch() && year >= kFirstYear && year <= kLastYear) {
        return {};
    }
    return QStringLiteral("В разделе [%1] файла настроек trellant.ini указан неверный год "
                          "Year=%2.\nУкажите год базы четырьмя цифрами (от %3 до %4).")
        .arg(key, text)
        .arg(kFirstYear)
        .arg(kLastYear);
}

QString WithoutTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path.chopped(1) : path;
}

QString ConnectionFailureReason(const platform::fb::EngineError& error) {
    const auto& entries = error.entries();
    // The reason is taken from the second entry, so an error with fewer than two gives an empty
    // text.
    if (entries.size() < 2) {
        return {};
    }
    const auto& entry = entries.at(1);
    // Tested before the SQL code, so that this error keeps the engine's own text whatever code its
    // entry carries.
    if (error.has(isc_already_opened)) {
        return platform::fb::engineErrorText(error);
    }
    switch (entry.sqlCode) {
    case -904:
        return QStringLiteral("Сервер FireBird не доступен!");
    case -902:
        return entry.text.contains(QLatin1String("Your user name and password"))
                   ? QStringLiteral("Неверное имя пользователя или пароль")
                   : platform::fb::engineErrorText(error);
    default:
        // What the engine says is the only reason the user can act on (a
        // file that is no database, a database that is read-only).
        return platform::fb::engineErrorText(error);
    }
}

QString ServerNameOf(const QString& path) {
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {};
    }
    const QString server = path.left(colon).trimmed();
    // A single letter before the colon is a drive: "C:\base.fdb" gives "C" and so an empty result,
    // while "srv:C:\base.fdb" is cut at its first colon and gives "srv".
    return server.size() > 1 ? server : QString();
}

namespace {

QString adminKeyFile(const QString& folder) {
    return folder + QStringLiteral("/trellant.key");
}

// A secret others can read is no secret: such a file is not used.
bool openToOthers(const QFileInfo& info) {
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & others) != 0;
}

// "644", as chmod writes it.
QString modeText(QFile::Permissions permissions) {
    // Qt keeps the owner's bits from bit 12, the group's from bit 4 and the others' from bit 0, in
    // the order read 4, write 2, execute 1. For 0x6044 the shifts give 6, 4 and 4, hence "644".
    const auto bits = static_cast<unsigned>(permissions.toInt());
    return QStringLiteral("%1%2%3").arg((bits >> 12) & 7).arg((bits >> 4) & 7).arg(bits & 7);
}

} // namespace

// Makes the same checks in the same order as ReadAdminPassword; a condition added to one belongs
// in the other too, or the message will not match the refusal.
QString AdminKeyProblem(const QString& folder) {
    const QString fileName = adminKeyFile(folder);
    const QFileInfo info(fileName);
    const QString fix = QStringLiteral("Пароль администратора хранится в первой строке файла «%1», "
                                       "доступного только владельцу (права 600: chmod 600 %1).")
                            .arg(fileName);
    if (!info.exists()) {
        return QStringLiteral("Не найден файл пароля администратора «%1».\n").arg(fileName) + fix;
    }
    if (openToOthers(info)) {
        return QStringLiteral("Файл пароля администратора «%1» доступен другим пользователям "
                              "(права %2), поэтому пароль из него не используется.\n")
                   .arg(fileName, modeText(info.permissions())) +
               fix;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("Не удаётся прочитать файл пароля администратора «%1».\n")
                   .arg(fileName) +
               fix;
    }
    return {};
}

QString ReadAdminPassword(const QString& folder) {
    const QString fileName = adminKeyFile(folder);
    const QFileInfo info(fileName);
    if (!info.exists() || openToOthers(info)) {
        return {};
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // readLine keeps the line break, which trimmed removes along with spaces at either end of the
    // password.
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString ReadFundDomain(const platform::os::IniFile& ini) {
    return ini.value(QStringLiteral("Params"), QStringLiteral("FundDomain")).trimmed();
}

} // namespace core
