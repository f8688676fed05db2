/*
 * Reads the acts database's connection string and rewrites it for the back end it describes.
 * Everything but the password mask rests on itemsOf, which splits the string into items with
 * lower-case keys and unquoted values and remembers where each value stood in the text. One
 * function chooses the back end from the keys, and two others translate the items for ODBC and for
 * Firebird. The remembered positions serve to swap the catalog in place and to recover a path in
 * its own letter case. The mask works on free text such as driver messages, so it uses a pattern
 * instead of the splitter.
 */
#include "platform/acts/ConnectionString.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace platform::acts {
namespace {

// One "key=value" item of a connection string; an item without "=" has
// only a key (a Firebird path).
struct Item {
    QString key;   // trimmed, lower case
    QString value; // unquoted
    bool hasValue = false;
    // For an item without "=" the two positions span the item itself, since its key has lost the
    // original letter case.
    qsizetype valueStart = 0; // the value as written, quotes included
    qsizetype valueEnd = 0;
};

// ADO quotes a value with "..." or '...', ODBC with {...}; inside, the
// closing mark is doubled. Anything else runs to the next ";".
QList<Item> itemsOf(const QString& text) {
    QList<Item> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        // A semicolon before the next "=" means that this item has no value; that "=" belongs to a
        // later item.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            const qsizetype end = semicolon < 0 ? n : semicolon;
            const QString key = text.mid(i, end - i).trimmed();
            if (!key.isEmpty()) {
                items.append(Item{key.toLower(), {}, false, i, end});
            }
            i = end + 1;
            continue;
        }
        Item item;
        item.key = text.mid(i, equals - i).trimmed().toLower();
        item.hasValue = true;
        qsizetype j = equals + 1;
        while (j < n && text.at(j) == QLatin1Char(' ')) {
            ++j;
        }
        item.valueStart = j;
        // At the end of the text this is a null character, which matches no quote, so "key="
        // yields an empty value.
        const QChar open = j < n ? text.at(j) : QChar();
        const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
        if (open == QLatin1Char('"') || open == QLatin1Char('\'') || open == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == close) {
                    // A doubled closing mark stands for one such character in the value: "a""b" in
                    // double quotes reads as a"b. A value whose closing mark is absent runs to the
                    // end of the text.
                    if (j + 1 < n && text.at(j + 1) == close) {
                        item.value += close;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                item.value += text.at(j++);
            }
            item.valueEnd = j;
            // The semicolon found earlier may lie inside the quotes, so the search starts again
            // behind the closing mark. Text between that mark and the next semicolon is ignored.
            const qsizetype next = text.indexOf(QLatin1Char(';'), j);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype end = semicolon < 0 ? n : semicolon;
            item.value = text.mid(j, end - j).trimmed();
            item.valueEnd = end;
            i = end + 1;
        }
        if (!item.key.isEmpty()) {
            items.append(item);
        }
    }
    return items;
}

// Names must be given in lower case, as the keys already are.
bool isOneOf(const QString& key, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (key == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

bool isTrue(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("sspi") || v == QLatin1String("true") || v == QLatin1String("yes");
}

// ODBC takes a value as written unless it could be read as the end of the
// item or as a brace-quoted value.
QString odbcValue(const QString& value) {
    if (value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('{')) ||
        value.contains(QLatin1Char('}')) || value != value.trimmed()) {
        QString doubled = value;
        // Doubling keeps a brace in the value from ending it early: p}w;1 becomes {p}}w;1}, which
        // itemsOf reads back as p}w;1.
        doubled.replace(QLatin1Char('}'), QLatin1String("}}"));
        return QLatin1Char('{') + doubled + QLatin1Char('}');
    }
    return value;
}

// SQL Server's names of the local machine mean nothing to FreeTDS.
QString serverName(const QString& value) {
    for (const QString& local : {QStringLiteral("(local)"), QStringLiteral(".")}) {
        // The local name must stand alone or be followed by an instance or a port: "(local)\INST"
        // becomes "localhost\INST" and ".,1433" becomes "localhost,1433", while a name that merely
        // starts with a dot is left as it is.
        if (value.compare(local, Qt::CaseInsensitive) == 0 ||
            value.startsWith(local + QLatin1Char('\\'), Qt::CaseInsensitive) ||
            value.startsWith(local + QLatin1Char(','), Qt::CaseInsensitive)) {
            return QStringLiteral("localhost") + value.mid(local.size());
        }
    }
    return value;
}

} // namespace

// Only keys that belong to the SQL Server form decide. Database, user and password occur in both
// forms and prove nothing, and a bare item is passed over even if it reads "server". Whatever else
// is not blank counts as Firebird.
std::optional<Backend> backendOf(const QString& aktConStr) {
    if (aktConStr.trimmed().isEmpty()) {
        return std::nullopt;
    }
    for (const Item& item : itemsOf(aktConStr)) {
        if (item.hasValue &&
            isOneOf(item.key, {"provider", "driver", "data source", "dsn", "server"})) {
            return Backend::SqlServer;
        }
    }
    return Backend::Firebird;
}

// Translates ADO and ODBC key names into those of FreeTDS. For example "Provider=P;Data
// Source=(local);Initial Catalog=Acts" becomes
// "Driver=FreeTDS;Server=localhost;Database=Acts;TDS_Version=7.4". Integrated security is reported
// only as a flag and is not written into the string.
OdbcTarget odbcTargetOf(const QString& aktConStr) {
    OdbcTarget target;
    QString driver;
    QString dsn;
    QList<std::pair<QString, QString>> out; // in the order FreeTDS documents them
    bool hasTdsVersion = false;
    for (const Item& item : itemsOf(aktConStr)) {
        const QString& key = item.key;
        if (!item.hasValue) {
            continue;
        }
        if (key == QLatin1String("driver")) {
            driver = item.value;
        } else if (key == QLatin1String("dsn")) {
            dsn = item.value;
        } else if (isOneOf(key, {"data source", "server", "address", "addr", "network address"})) {
            out.append({QStringLiteral("Server"), serverName(item.value)});
        } else if (isOneOf(key, {"initial catalog", "database"})) {
            out.append({QStringLiteral("Database"), item.value});
        } else if (isOneOf(key, {"user id", "uid", "user"})) {
            out.append({QStringLiteral("UID"), item.value});
        } else if (isOneOf(key, {"password", "pwd"})) {
            out.append({QStringLiteral("PWD"), item.value});
        } else if (isOneOf(key, {"integrated security", "trusted_connection"})) {
            // Either key can switch this on, and a later false value does not switch it off.
            target.integratedSecurity = target.integratedSecurity || isTrue(item.value);
        } else if (isOneOf(key, {"connect timeout", "connection timeout", "timeout"})) {
            bool ok = false;
            const int seconds = item.value.toInt(&ok);
            // A negative or unreadable number leaves the default timeout in place; 0 is accepted
            // here, unlike in firebirdTargetOf.
            if (ok && seconds >= 0) {
                target.loginTimeoutSeconds = seconds;
            }
        } else if (isOneOf(key, {"application name", "app"})) {
            out.append({QStringLiteral("APP"), item.value});
        } else if (isOneOf(key, {"workstation id", "wsid"})) {
            out.append({QStringLiteral("WSID"), item.value});
        } else if (key == QLatin1String("port")) {
            out.append({QStringLiteral("Port"), item.value});
        } else if (key == QLatin1String("tds_version")) {
            out.append({QStringLiteral("TDS_Version"), item.value});
            hasTdsVersion = true;
        } else if (isOneOf(key, {"clientcharset", "encryption"})) {
            out.append({key == QLatin1String("encryption") ? QStringLiteral("Encryption")
                                                           : QStringLiteral("ClientCharset"),
                        item.value});
        }
        // Everything else is an OLE DB property FreeTDS has no use for
        // (Provider, Persist Security Info, Auto Translate, Packet Size...).
    }
    // The default protocol version is added only without a DSN; with one, the string names a
    // version only if the source did.
    if (!hasTdsVersion && dsn.isEmpty()) {
        out.append({QStringLiteral("TDS_Version"), QStringLiteral("7.4")});
    }
    QString text;
    if (!dsn.isEmpty()) {
        text += QStringLiteral("DSN=") + odbcValue(dsn) + QLatin1Char(';');
    }
    // A DSN can stand without a driver, but a string with neither gets FreeTDS as its driver.
    if (!driver.isEmpty() || dsn.isEmpty()) {
        text += QStringLiteral("Driver=") +
                odbcValue(driver.isEmpty() ? QStringLiteral("FreeTDS") : driver) + QLatin1Char(';');
    }
    for (const auto& [key, value] : out) {
        text += key + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
    }
    // Either a DSN or a driver has been written by now, so the text is not empty and the last
    // character is its closing semicolon.
    text.chop(1);
    target.connectionString = text;
    return target;
}

fb::ConnectParams firebirdTargetOf(const QString& aktConStr) {
    fb::ConnectParams params;
    // The acts database is optional: a server that does not answer must not
    // hold the start (or a sanction window) for the library's three minutes.
    params.connectTimeoutSeconds = OdbcTarget{}.loginTimeoutSeconds;
    for (const Item& item : itemsOf(aktConStr)) {
        if (!item.hasValue) {
            // The first bare item is the path. A "database=" item overwrites it when it comes
            // later and, unless empty, blocks it when it comes first, so that key wins in either
            // order.
            if (params.path.isEmpty()) {
                // The path is cut from the original text because the key is in lower case, and
                // file names can be case-sensitive on the server.
                params.path =
                    aktConStr.mid(item.valueStart, item.valueEnd - item.valueStart).trimmed();
            }
        } else if (item.key == QLatin1String("database")) {
            params.path = item.value;
        } else if (isOneOf(item.key, {"user", "user id", "user name", "uid"})) {
            params.user = item.value;
        } else if (isOneOf(item.key, {"password", "pwd"})) {
            params.password = item.value;
        } else if (item.key == QLatin1String("role")) {
            params.role = item.value;
        } else if (isOneOf(item.key, {"connect timeout", "connection timeout", "timeout"})) {
            bool ok = false;
            const int seconds = item.value.toInt(&ok);
            // Zero is turned down along with unreadable numbers, so the short default set above
            // stays.
            if (ok && seconds > 0) {
                params.connectTimeoutSeconds = seconds;
            }
        }
    }
    return params;
}

// Replaces the value of the first catalog item and leaves the rest of the string as written. The
// replaced span includes the old quotes: "Database='Old';UID=u" with New gives
// "Database=New;UID=u". The new name goes in exactly as passed, so one that needs quotes must
// bring them. Without a catalog item the result is empty.
std::optional<QString> withCatalog(const QString& connectionString, const QString& catalog) {
    for (const Item& item : itemsOf(connectionString)) {
        if (item.hasValue && isOneOf(item.key, {"initial catalog", "database"})) {
            QString changed = connectionString;
            changed.replace(item.valueStart, item.valueEnd - item.valueStart, catalog);
            return changed;
        }
    }
    return std::nullopt;
}

QString maskPasswords(const QString& text) {
    // The key must not continue a longer word, and quoted forms are tried before the plain one so
    // that a semicolon inside them does not end the match: "PWD={a;b};APP=x" becomes
    // "PWD=***;APP=x". Closing marks are optional, which also covers a message cut off in the
    // middle of a value.
    static const QRegularExpression password(
        QStringLiteral(R"((?<![A-Za-z0-9_])(password|pwd)(\s*=\s*))"
                       R"((\{(?:[^}]|\}\})*\}?|"[^"]*"?|'[^']*'?|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    // The key and the equals sign are put back as written; masking text that is already masked
    // changes nothing.
    masked.replace(password, QStringLiteral("\\1\\2***"));
    return masked;
}

} // namespace platform::acts
