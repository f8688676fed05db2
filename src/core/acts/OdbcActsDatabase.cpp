/*
 * Runs the same acts statements on SQL Server over ODBC, rewriting their named parameters into
 * positional ones before each call. Connections start from the configured string, which is parsed
 * into a target, refused if it asks for Windows authentication, and masked wherever it is shown.
 * The main session lives from open() to close(), whereas questionnaire work gets a short-lived
 * connection of its own to another catalogue and so does not depend on open().
 */
#include "core/acts/OdbcActsDatabase.h"

#include "platform/acts/ActsError.h"
#include "platform/fb/SqlText.h"

#include <QHash>

namespace core::acts {

namespace {

const QString kQuestionnaireCatalog = QStringLiteral("Anketa");

QString describe(const QString& aktConStr) {
    return QStringLiteral("\"%1\"").arg(maskPasswords(odbcTargetOf(aktConStr).connectionString));
}

} // namespace

// Builds the value list by walking the parameter places in the order of the text. A name used at
// two places therefore has its value appended twice, and a supplied value the text never names is
// ignored.
OdbcStatement odbcStatementOf(const QString& sql, const Params& params) {
    QHash<QString, QVariant> byName;
    for (const auto& [name, value] : params) {
        // Names are matched without regard to case, so "repn" given by a caller serves :repn as
        // well as :REPN.
        byName.insert(name.toUpper(), value);
    }
    const fb::sqltext::ParsedParameters parsed = fb::sqltext::parseParameters(sql);
    OdbcStatement statement{parsed.sql, {}};
    for (const QString& name : parsed.byPlace) {
        const auto found = byName.constFind(name);
        if (found == byName.constEnd()) {
            throw ActsError(ActsError::Kind::Statement,
                            QStringLiteral("Не задано значение параметра '%1'").arg(name));
        }
        statement.values.append(found.value());
    }
    return statement;
}

class OdbcSession final : public ActsSession {
public:
    explicit OdbcSession(OdbcConnection& connection) : connection_(connection) {}

    fb::ResultTable select(const QString& sql, const Params& params) override {
        const OdbcStatement statement = odbcStatementOf(sql, params);
        return connection_.select(statement.sql, statement.values);
    }

    qint64 execute(const QString& sql, const Params& params) override {
        const OdbcStatement statement = odbcStatementOf(sql, params);
        return connection_.execute(statement.sql, statement.values);
    }

    void inTransaction(const std::function<void()>& work) override {
        // Nested work runs inside the outer transaction. Committing here would make half of the
        // outer work permanent before its end.
        if (inTransaction_) {
            work();
            return;
        }
        connection_.setAutoCommit(false);
        inTransaction_ = true;
        try {
            work();
            connection_.commit();
        } catch (...) {
            // Rollback has to come before autocommit is switched back on, because in ODBC that
            // switch commits whatever transaction is still open.
            connection_.rollback();
            inTransaction_ = false;
            connection_.setAutoCommit(true);
            throw;
        }
        inTransaction_ = false;
        connection_.setAutoCommit(true);
    }

private:
    OdbcConnection& connection_;
    bool inTransaction_ = false;
};

OdbcActsDatabase::OdbcActsDatabase(QString aktConStr)
    : SqlActsDatabase(sqlServerStatements()), aktConStr_(std::move(aktConStr)) {}

OdbcActsDatabase::~OdbcActsDatabase() = default;

QString OdbcActsDatabase::description() const {
    return describe(aktConStr_);
}

void OdbcActsDatabase::connect(OdbcConnection& connection, const QString& aktConStr) {
    const OdbcTarget target = odbcTargetOf(aktConStr);
    // Checked before any attempt to connect, so the user reads what to change in the string
    // instead of a driver's login failure.
    if (target.integratedSecurity) {
        throw ActsError(ActsError::Kind::Configuration,
                        QStringLiteral("База актов %1 требует встроенной проверки Windows, "
                                       "которой на этом рабочем месте нет; укажите в строке "
                                       "подключения имя (User ID) и пароль (Password) "
                                       "пользователя сервера")
                            .arg(describe(aktConStr)));
    }
    connection.connect(target.connectionString, target.loginTimeoutSeconds, describe(aktConStr));
}

void OdbcActsDatabase::open() {
    close();
    connect(connection_, aktConStr_);
    session_ = std::make_unique<OdbcSession>(connection_);
}

void OdbcActsDatabase::close() {
    session_.reset();
    connection_.disconnect();
}

bool OdbcActsDatabase::isOpen() const {
    return session_ && connection_.isConnected();
}

// The questionnaire is reachable only if the string names a catalogue that can be swapped for the
// questionnaire's; this looks at the string alone and contacts no server.
bool OdbcActsDatabase::hasQuestionnaire() const {
    return withCatalog(aktConStr_, kQuestionnaireCatalog).has_value();
}

ActsSession& OdbcActsDatabase::session() {
    if (!isOpen()) {
        throwNotOpen();
    }
    return *session_;
}

void OdbcActsDatabase::withQuestionnaire(const std::function<void(ActsSession&)>& work) {
    const std::optional<QString> questionnaire = withCatalog(aktConStr_, kQuestionnaireCatalog);
    if (!questionnaire) {
        throw ActsError(ActsError::Kind::Configuration,
                        QStringLiteral("В строке подключения базы актов %1 не указан каталог, "
                                       "поэтому каталог анкет не найти")
                            .arg(description()));
    }
    // The session is declared after the connection it refers to, so it is destroyed first. Both
    // end with this call, and work must not keep the session.
    OdbcConnection connection;
    connect(connection, *questionnaire);
    OdbcSession session(connection);
    work(session);
}

} // namespace core::acts
