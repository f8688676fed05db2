#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A database update file: SQL statements separated by lines holding only
// "@", cut into blocks by version markers ("/*ZrUpd!_yyyy.mm.dd_nnnnnnn*/"),
// with a header of comment lines that may name the minimum version the file
// needs ("/*needVer=...*/") and sequences to restart from a column's maximum
// ("/*d_ver(TABLE,FIELD,SEQUENCE)*/"), and built-in commands on lines of
// their own ("/*$name %'message'*/").
namespace core::updates {

inline constexpr int kVersionLength = 25;

struct SequenceRestart {
    QString table;
    QString field;
    QString sequence;
    int line = 0; // 1-based, for messages
};

struct UpdateStatement {
    QString text;
    int line = 0; // where it begins in the file, 1-based
};

struct UpdateStep {
    enum class Kind { Block, Command };
    Kind kind = Kind::Block;
    // Block: its statements and the version its marker gives (empty when the
    // file has no marker before it).
    QList<UpdateStatement> statements;
    QString version;
    // Command: the command text, from the "$" on.
    QString command;
    int line = 0;
};

struct UpdateFile {
    // The command text of every command line of the file, in order.
    QStringList commands;
    QString headerVersion; // of the first marker of the header; empty when none
    QString needVer;       // the minimum version; "any" or empty for none
    QList<SequenceRestart> restarts;
    // Restart lines whose names are not plain identifiers: the file is refused.
    QList<int> badRestartLines;
    // In the order they run: a command runs before the statements of its block.
    QList<UpdateStep> steps;
    // The version the whole file brings the database to.
    QString finalVersion;
};

UpdateFile ParseUpdateFile(const QStringList& lines);

// The version of a marker line, or empty when the line holds none.
QString MarkerVersion(const QString& line);

// Splits a command text ("$name %'message'*/") into its name and message.
void SplitCommand(const QString& commandText, QString& message, QString& name);

// A name that can go into a statement as it is: a letter, then letters,
// digits, "_" and "$".
bool IsPlainIdentifier(const QString& name);

} // namespace core::updates
