/*
 * Scans SQL text character by character without parsing its grammar. One helper measures quoted
 * text and comments so that the scanners can jump over them; a second one, built on it, finds
 * names behind a marker and serves both the % macros and the : parameters. The script splitter
 * uses the first helper directly and looks for the terminator between the skipped stretches. The
 * statement builders at the end produce text with :name parameters of the kind the parser reads.
 */
#include "platform/fb/SqlText.h"

#include <QRegularExpression>

namespace platform::fb::sqltext {
namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits and $ may continue a name but not begin one, so :NEW0 and :MON$USER are each taken whole
// while :1 is no name.
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of the quoted text or comment that starts at i, 0 when none starts there.
qsizetype skippable(const QString& sql, qsizetype i) {
    const QChar c = sql.at(i);
    const qsizetype n = sql.size();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                // For 'it''s' the pair at offsets 3 and 4 is stepped over, the quote at 6 closes
                // the text, and the length is 7.
                if (j + 1 < n && sql.at(j + 1) == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // A quote that is never closed takes the rest of the text, so nothing after it is read as
        // a marker or terminator.
        return n - i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        return (end < 0 ? n : end + 2) - i;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i + 2);
        // The newline stays outside the comment and is scanned as ordinary text.
        return (end < 0 ? n : end) - i;
    }
    return 0;
}

// Calls onName(start, nameLength) for each name introduced by the marker
// outside quotes and comments.
template <typename Fn> void forEachMarked(const QString& sql, QChar marker, Fn onName) {
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype skip = skippable(sql, i)) {
            i += skip;
            continue;
        }
        if (sql.at(i) == marker && i + 1 < n && isNameStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(sql.at(j))) {
                ++j;
            }
            // The length includes the marker: :ID gives 3, which is why callers take the name from
            // start + 1 with length - 1.
            onName(i, j - i);
            i = j;
            continue;
        }
        ++i;
    }
}

} // namespace

QString expandMacros(const QString& sql, const QHash<QString, QString>& macros) {
    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    forEachMarked(sql, QLatin1Char('%'), [&](qsizetype start, qsizetype length) {
        out += QStringView(sql).mid(copied, start - copied);
        // The lookup needs upper-case keys in the map. Inserted text is not scanned again, so a
        // %NAME inside a macro value stays as it is.
        out += macros.value(sql.mid(start + 1, length - 1).toUpper());
        copied = start + length;
    });
    out += QStringView(sql).mid(copied);
    return out;
}

QStringList macroNames(const QString& sql) {
    QStringList names;
    forEachMarked(sql, QLatin1Char('%'), [&](qsizetype start, qsizetype length) {
        const QString name = sql.mid(start + 1, length - 1).toUpper();
        if (!names.contains(name)) {
            names.append(name);
        }
    });
    return names;
}

// For "A = :id or B = :id" the result is "A = ? or B = ?" with byPlace holding ID twice; repeats
// are kept because each ? needs its own value.
ParsedParameters parseParameters(const QString& sql) {
    ParsedParameters parsed;
    parsed.sql.reserve(sql.size());
    qsizetype copied = 0;
    forEachMarked(sql, QLatin1Char(':'), [&](qsizetype start, qsizetype length) {
        parsed.sql += QStringView(sql).mid(copied, start - copied);
        parsed.sql += QLatin1Char('?');
        parsed.byPlace.append(sql.mid(start + 1, length - 1).toUpper());
        copied = start + length;
    });
    parsed.sql += QStringView(sql).mid(copied);
    return parsed;
}

QStringList splitScript(const QString& script, const QString& initialTerminator) {
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression onlyComments(QStringLiteral(R"(^(\s|/\*.*?\*/|--[^\n]*)*$)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression leadingComments(QStringLiteral(R"(^(\s|/\*.*?\*/|--[^\n]*)*)"),
                                                    QRegularExpression::DotMatchesEverythingOption);

    QStringList statements;
    QString terminator = initialTerminator;
    const qsizetype n = script.size();
    qsizetype start = 0;
    qsizetype i = 0;

    // Handles the text from start up to end, so it must run before start moves on. It either drops
    // the piece, switches the terminator or appends a statement.
    auto finish = [&](qsizetype end) {
        const QString piece = script.mid(start, end - start).trimmed();
        if (piece.isEmpty() || onlyComments.match(piece).hasMatch()) {
            return;
        }
        // "SET TERM ^ ;" ends with the old terminator and sets the new one.
        // A comment may stand before the command, as scripts describe what follows.
        const QRegularExpressionMatch term = setTerm.match(QString(piece).remove(leadingComments));
        if (term.hasMatch()) {
            terminator = term.captured(1);
            return;
        }
        statements.append(piece);
    };

    while (i < n) {
        // Skipping comes before the terminator test, so a semicolon inside quotes or a comment
        // does not split a statement.
        if (const qsizetype skip = skippable(script, i)) {
            i += skip;
            continue;
        }
        if (QStringView(script).mid(i, terminator.size()) == terminator) {
            finish(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    // The last statement needs no terminator after it.
    finish(n);
    return statements;
}

QString insertStatement(const QString& table, const QStringList& columns) {
    QStringList params;
    for (const QString& column : columns) {
        params.append(QLatin1Char(':') + column);
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

QString updateStatement(const QString& table, const QStringList& columns,
                        const QString& keyParameter) {
    QStringList sets;
    for (const QString& column : columns) {
        // Both %1 places take the same column, so NAME becomes NAME = :NAME.
        sets.append(QStringLiteral("%1 = :%1").arg(column));
    }
    // One arg call fills all three places in a single pass, so a percent sign in an inserted name
    // is not taken for a place marker.
    return QStringLiteral("update %1 set %2 where ID = :%3")
        .arg(table, sets.join(QStringLiteral(", ")), keyParameter);
}

} // namespace platform::fb::sqltext
