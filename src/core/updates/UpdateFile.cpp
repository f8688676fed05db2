/*
 * Turns the lines of an update file into an ordered list of steps plus the facts its header
 * states. Command lines are collected first, then the leading comment lines are read, and last the
 * body is cut into blocks at the version markers and each block into statements. Statements keep
 * their line numbers so that a failure can be traced back to the file. Restart names that fail the
 * identifier check come back as line numbers for the caller to act on.
 */
#include "core/updates/UpdateFile.h"

#include <QRegularExpression>

namespace core::updates {

namespace {

const QString kMarker = QStringLiteral("/*ZrUpd!_");
const QString kNeedVer = QStringLiteral("/*needVer=");
const QString kRestart = QStringLiteral("/*d_ver");

bool isCommandLine(const QString& line) {
    return line.startsWith(QLatin1String("/*$"));
}

// The header is the leading run of blank and comment lines; the first SQL line or command ends it.
bool isHeaderLine(const QString& line) {
    if (line.trimmed().isEmpty()) {
        return true;
    }
    return line.startsWith(QLatin1String("/*")) &&
           !line.mid(2).trimmed().startsWith(QLatin1Char('$'));
}

QString withoutComment(const QString& line) {
    const qsizetype at = line.indexOf(QLatin1String("/*"));
    return at < 0 ? line : line.left(at);
}

bool parseRestart(const QString& line, SequenceRestart& restart) {
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return false;
    }
    const QString inside = line.mid(open + 1, close - open - 1);
    const qsizetype first = inside.indexOf(QLatin1Char(','));
    const QString rest = first < 0 ? QString() : inside.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(','));
    // With a comma missing, left(-1) returns the whole text and the later parts stay empty, so the
    // identifier check fails; a third comma stays in the sequence name and fails it too.
    restart.table = inside.left(first).trimmed();
    restart.field = rest.left(second).trimmed();
    restart.sequence = second < 0 ? QString() : rest.mid(second + 1).trimmed();
    return IsPlainIdentifier(restart.table) && IsPlainIdentifier(restart.field) &&
           IsPlainIdentifier(restart.sequence);
}

// Cuts the lines of a block into statements at the terminator lines.
QList<UpdateStatement> statementsOf(const QList<QPair<int, QString>>& lines) {
    QList<UpdateStatement> statements;
    UpdateStatement current;
    const auto flush = [&] {
        current.text = current.text.trimmed();
        if (!current.text.isEmpty()) {
            statements.append(current);
        }
        current = {};
    };
    for (const auto& [number, text] : lines) {
        if (text.trimmed() == QLatin1String("@")) {
            flush();
            continue;
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        if (current.text.isEmpty()) {
            current.line = number;
        } else {
            current.text += QLatin1Char('\n');
        }
        current.text += text;
    }
    // The last statement needs no terminator after it.
    flush();
    return statements;
}

} // namespace

QString MarkerVersion(const QString& line) {
    const qsizetype at = line.indexOf(kMarker);
    // Skips the comment opener but keeps the marker's prefix: 7 characters of prefix, 10 of date,
    // an underscore and 7 digits make the 25 taken.
    return at < 0 ? QString() : line.mid(at + 2, kVersionLength);
}

void SplitCommand(const QString& commandText, QString& message, QString& name) {
    const qsizetype percent = commandText.indexOf(QLatin1Char('%'));
    if (percent < 0) {
        name = commandText.mid(1);
        message.clear();
        return;
    }
    name = commandText.mid(1, percent - 1).trimmed();
    const qsizetype from = percent + 2;
    message = commandText.mid(from, std::max<qsizetype>(0, commandText.size() - 3 - from));
}

bool IsPlainIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return plain.match(name).hasMatch();
}

UpdateFile ParseUpdateFile(const QStringList& lines) {
    UpdateFile file;
    for (const QString& line : lines) {
        if (isCommandLine(line)) {
            file.commands.append(line.mid(2).trimmed());
        }
    }

    // The header and what it says.
    qsizetype headerEnd = 0;
    while (headerEnd < lines.size() && isHeaderLine(lines[headerEnd])) {
        ++headerEnd;
    }
    qsizetype bodyStart = headerEnd;
    for (qsizetype i = 0; i < headerEnd; ++i) {
        const QString& line = lines[i];
        if (line.contains(kMarker)) {
            // Only the first marker sets where the body starts. The loop goes on, so a minimum
            // version or a restart below that marker still counts.
            if (bodyStart == headerEnd) {
                bodyStart = i + 1;
                file.headerVersion = MarkerVersion(line);
            }
            continue;
        }
        if (line.contains(kNeedVer)) {
            const qsizetype from = line.indexOf(kNeedVer) + kNeedVer.size();
            file.needVer = line.mid(from, std::max<qsizetype>(0, line.size() - 2 - from));
        } else if (line.contains(kRestart) && line.contains(QLatin1Char('(')) &&
                   line.contains(QLatin1Char(')'))) {
            SequenceRestart restart;
            restart.line = int(i + 1);
            if (parseRestart(line, restart)) {
                file.restarts.append(restart);
            } else {
                file.badRestartLines.append(restart.line);
            }
        }
    }

    // The body, block by block.
    QString version = file.headerVersion;
    QList<QPair<int, QString>> block;
    int blockLine = int(bodyStart + 1);
    bool hasContent = false;
    const auto endBlock = [&] {
        UpdateStep step;
        step.kind = UpdateStep::Kind::Block;
        step.statements = statementsOf(block);
        step.version = version;
        step.line = blockLine;
        file.steps.append(step);
        block.clear();
    };
    for (qsizetype i = bodyStart; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (isCommandLine(line)) {
            UpdateStep step;
            step.kind = UpdateStep::Kind::Command;
            step.command = line.mid(2).trimmed();
            step.line = int(i + 1);
            // A command becomes a step at once, its block only when the block ends; this puts the
            // command ahead of statements written above it.
            file.steps.append(step);
            continue;
        }
        if (line.contains(kMarker)) {
            // The block must be closed before version changes, because endBlock reads the version
            // by reference.
            endBlock();
            version = MarkerVersion(line);
            blockLine = int(i + 2);
        }
        const QString text = withoutComment(line);
        block.append({int(i + 1), text});
        hasContent = hasContent || !text.trimmed().isEmpty();
    }
    // hasContent covers the whole body: once any line had text, even an empty last block becomes a
    // step, so that its version is reached.
    if (hasContent) {
        endBlock();
    }
    file.finalVersion = version;
    return file;
}

} // namespace core::updates
