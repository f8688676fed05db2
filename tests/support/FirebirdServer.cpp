/*
 * Finds the tests' Firebird server through its env file and opens private copies of the year
 * database through it. The first call to instance() reads the file and probes the port, and the
 * outcome holds for the whole process: an empty reason_ means available, and a later change in the
 * server or the environment goes unseen. A ServerDatabase then copies the template, attaches as
 * SYSDBA and gives out further attachments, roles and grants on that copy. pinFirebirdServerRoot()
 * has to run before the first instance() to have an effect on it.
 */
#include "support/FirebirdServer.h"

#include "platform/fb/Query.h"
#include "support/RunScript.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {
namespace {

QString defaultRoot() {
    // The same default as scripts/fbserver: ${TMPDIR:-/tmp}, not Qt's notion of it.
    QString tmp = qEnvironmentVariable("TMPDIR");
    if (tmp.isEmpty()) {
        tmp = QStringLiteral("/tmp");
    }
    // The user id keeps the folders of several users apart: with TMPDIR unset, user 1000 gets
    // /tmp/trellant-fbserver-1000.
    return QStringLiteral("%1/trellant-fbserver-%2").arg(tmp).arg(getuid());
}

QString envFilePath() {
    const QString explicitFile = qEnvironmentVariable("TRELLANT_FB_SERVER_ENV");
    if (!explicitFile.isEmpty()) {
        return explicitFile;
    }
    const QString root = qEnvironmentVariable("TRELLANT_FB_SERVER_ROOT");
    return (root.isEmpty() ? defaultRoot() : root) + QStringLiteral("/env");
}

// Connects to the port, so that a server that was stopped (or crashed) after
// writing its env file reads as absent instead of failing every attach.
bool answers(const QString& address) {
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return false;
    }
    bool ok = false;
    const int port = address.mid(slash + 1).toInt(&ok);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton() takes numeric IPv4 addresses only, so a host name such as "localhost" reads as
    // no answer.
    if (!ok ||
        inet_pton(AF_INET, address.left(slash).toLatin1().constData(), &target.sin_addr) != 1) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // This tries the TCP connection alone, with no Firebird login: a wrong password shows up only
    // at attach.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    close(fd);
    return connected;
}

// Doubles the quotes inside, so that it's becomes 'it''s' and cannot end the SQL literal early.
QString quoted(const QString& literal) {
    QString text = literal;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void execRaw(platform::fb::Database& db, const QString& sql) {
    platform::fb::Query query(db, sql);
    query.setRawText(true);
    query.exec();
}

} // namespace

void pinFirebirdServerRoot() {
    // An empty variable counts as unset, as in envFilePath(), and a value given from outside is
    // kept.
    if (qEnvironmentVariableIsEmpty("TRELLANT_FB_SERVER_ENV") &&
        qEnvironmentVariableIsEmpty("TRELLANT_FB_SERVER_ROOT")) {
        qputenv("TRELLANT_FB_SERVER_ROOT", defaultRoot().toLocal8Bit());
    }
}

const FirebirdServer& FirebirdServer::instance() {
    static const FirebirdServer server;
    return server;
}

// required_ depends on the variable alone, so it is set even when a missing file ends the
// constructor early.
FirebirdServer::FirebirdServer()
    : required_(!qEnvironmentVariableIsEmpty("TRELLANT_FB_SERVER_ENV")) {
    const QString path = envFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        reason_ = QStringLiteral("no Firebird test server: %1 is missing (start one with "
                                 "scripts/fbserver start)")
                      .arg(path);
        return;
    }
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips comments and lines without a key. The split is at the first "=", so "KEY=a=b"
        // keeps the value "a=b"; a repeated key keeps its last value.
        if (eq > 0 && !line.startsWith(QLatin1Char('#'))) {
            values_.insert(line.left(eq), line.mid(eq + 1));
        }
    }
    // Checked before the port, so that the message names the incomplete file instead of an empty
    // address.
    if (address().isEmpty() || sysdbaPassword().isEmpty()) {
        reason_ = QStringLiteral("no Firebird test server: %1 names no server or SYSDBA password")
                      .arg(path);
    } else if (!answers(address())) {
        reason_ = QStringLiteral("no Firebird test server: nothing answers at %1 (from %2)")
                      .arg(address(), path);
    }
}

// The path is made absolute because the server process opens the file and does not share the
// test's working directory.
QString FirebirdServer::pathOf(const QString& localFile) const {
    return address() + QLatin1Char(':') + QFileInfo(localFile).absoluteFilePath();
}

platform::fb::ConnectParams FirebirdServer::params(const QString& localFile, const QString& user,
                                                   const QString& password,
                                                   const QString& role) const {
    platform::fb::ConnectParams params;
    params.path = pathOf(localFile);
    params.user = user;
    params.password = password;
    params.role = role;
    return params;
}

// The name goes into the statement unquoted, so Firebird folds it to upper case; only the password
// is escaped.
void FirebirdServer::createUser(platform::fb::Database& sysdba, const QString& name,
                                const QString& password) {
    execRaw(sysdba,
            QStringLiteral("create or alter user %1 password %2").arg(name, quoted(password)));
}

ServerDatabase::ServerDatabase() : path_(dir_.file(QStringLiteral("year.fdb"))) {
    const FirebirdServer& server = FirebirdServer::instance();
    if (!server.available()) {
        throw std::runtime_error(server.unavailableReason().toStdString());
    }
    const QString source = TemplateDatabase::templatePath(TemplateDatabase::Kind::Year);
    if (!QFile::copy(source, path_)) {
        throw std::runtime_error("cannot copy the template database " + source.toStdString());
    }
    // QFile::copy() carries the template's permissions over, and a read-only copy could not be
    // written to. Owner access is enough for a server run by the same user.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    db_.attach(server.params(path_, QStringLiteral("SYSDBA"), server.sysdbaPassword()));
}

QString ServerDatabase::serverPath() const {
    return FirebirdServer::instance().pathOf(path_);
}

platform::fb::ConnectParams ServerDatabase::params(const QString& user, const QString& password,
                                                   const QString& role) const {
    return FirebirdServer::instance().params(path_, user, password, role);
}

std::unique_ptr<platform::fb::Database>
ServerDatabase::attach(const QString& user, const QString& password, const QString& role) const {
    auto other = std::make_unique<platform::fb::Database>();
    other->attach(params(user, password, role));
    return other;
}

void ServerDatabase::createRole(const QString& role) {
    execRaw(db_, QStringLiteral("create role %1").arg(role));
}

// Firebird takes up a role when a connection is made, so grant it before attach() asks for it.
void ServerDatabase::grantRole(const QString& role, const QString& user) {
    execRaw(db_, QStringLiteral("grant %1 to %2").arg(role, user));
}

void ServerDatabase::grant(const QString& privileges, const QString& table,
                           const QString& grantee) {
    execRaw(db_, QStringLiteral("grant %1 on %2 to %3").arg(privileges, table, grantee));
}

void ServerDatabase::run(const QString& script) {
    runScript(db_, script);
}

} // namespace testsupport
