#pragma once

#include "platform/fb/ResultTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform::fb {

class Database;
class Transaction;

// A statement with %NAME macros, replaced before it is prepared, and :name
// parameters (names ignore case; one name used several times takes one value).
// Without a transaction a statement runs in one of its own and commits.
// The prepared statement is kept while the text and macros stay the same.
class Query {
public:
    explicit Query(Database& database, QString sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    void setMacro(const QString& name, const QString& value);
    QString macro(const QString& name) const;
    void clearMacros();
    // The macros the text names, upper-cased.
    QStringList macroNames() const;
    // The text as it will be prepared.
    QString expandedSql() const;

    // Sends the text exactly as set: no macros, no :name parameters (scripts,
    // procedure bodies).
    void setRawText(bool raw) { raw_ = raw; }

    // A null QVariant binds NULL. A parameter never set is an error.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();
    QStringList paramNames() const;

    // Selects (and executable procedures with outputs: one row). Throws EngineError.
    ResultTable open(Transaction* transaction = nullptr);
    // Any statement; returns the rows it changed.
    qint64 exec(Transaction* transaction = nullptr);

    Database& database() const { return database_; }

private:
    struct Prepared;
    Prepared& prepare(Transaction& transaction);
    template <typename Fn> auto run(Transaction* transaction, Fn body);

    Database& database_;
    QString sql_;
    QHash<QString, QString> macros_;
    QHash<QString, QVariant> params_;
    std::unique_ptr<Prepared> prepared_;
    qint64 affected_ = 0;
    bool raw_ = false;
    // The expanded text, kept until the text or a macro changes: statements
    // run in loops would otherwise scan it on every execution.
    mutable QString expanded_;
    mutable bool expandedValid_ = false;
};

} // namespace platform::fb
