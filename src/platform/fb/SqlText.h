#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Plain text work on SQL statements, shared by queries and scripts. Quoted
// texts ('...' and, in dialect 1, "...") and comments are never touched.
namespace platform::fb::sqltext {

// Replaces every %NAME by its macro value (names ignore case). A macro that
// is empty or not set vanishes.
QString expandMacros(const QString& sql, const QHash<QString, QString>& macrosByUpperName);

// Names of the %NAME macros in the text, upper-cased, in order, without repeats.
QStringList macroNames(const QString& sql);

struct ParsedParameters {
    QString sql;         // every :name replaced by "?"
    QStringList byPlace; // upper-cased name of each "?" in order (a name may repeat)
};
ParsedParameters parseParameters(const QString& sql);

// Splits a script into statements on the terminator (";" or "@" or any
// other text). "SET TERM x y" lines change the terminator as isql does and
// are not returned. Comments-only pieces and empty statements are dropped.
QStringList splitScript(const QString& script, const QString& terminator = QStringLiteral(";"));

// "insert into T (A, B) values (:A, :B)": each column from its parameter.
// The names are written as they stand, so they must come from the
// program's own lists, never from input.
QString insertStatement(const QString& table, const QStringList& columns);
// "update T set A = :A, B = :B where ID = :KEY", the key parameter named
// by `keyParameter`. The same care for the names.
QString updateStatement(const QString& table, const QStringList& columns,
                        const QString& keyParameter = QStringLiteral("ID"));

} // namespace platform::fb::sqltext
