#include "core/startup/StartupSettings.h"

#include "platform/fb/EngineError.h"
#include "platform/os/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace core {

QList<DatabaseEntry> ReadDatabaseEntries(const platform::os::IniFile& ini) {
    QList<DatabaseEntry> entries;
    const QString section = QStringLiteral("DataBases");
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
    chosen.Year = ini.intValue(key, QStringLiteral("Year"), currentYear);
    chosen.Path = ini.value(key, QStringLiteral("MainSDB"),
                            QStringLiteral("Отсутствие БД или не правильная ссылка"));
    return chosen;
}

QString WithoutTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path.chopped(1) : path;
}

QString ConnectionFailureReason(const platform::fb::EngineError& error) {
    const auto& entries = error.entries();
    if (entries.size() < 2) {
        return {};
    }
    const auto& entry = entries.at(1);
    switch (entry.sqlCode) {
    case -904:
        return QStringLiteral("Сервер FireBird не доступен!");
    case -902:
        return entry.text.contains(QLatin1String("Your user name and password"))
                   ? QStringLiteral("Неверное имя пользователя или пароль")
                   : entry.text;
    default:
        return {};
    }
}

QString ServerNameOf(const QString& path) {
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {};
    }
    const QString server = path.left(colon).trimmed();
    return server.size() > 1 ? server : QString();
}

QString ReadAdminPassword(const QString& folder) {
    const QString fileName = folder + QStringLiteral("/trellant.key");
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return {};
    }
    // A secret others can read is no secret: such a file is not used.
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    if (info.permissions() & others) {
        return {};
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString ReadFundDomain(const platform::os::IniFile& ini) {
    return ini.value(QStringLiteral("Params"), QStringLiteral("FundDomain")).trimmed();
}

} // namespace core
