/*
 * Reads a case's sanctions, turns them into list entries and texts, and applies the limits on
 * sums, kinds and bases. Entries come from the acts database or from a DBF file, and both readers
 * fill rSank with basis texts looked up in the same result table. kindsOf tells which kinds were
 * read, and appendSharedEntries uses that to add entries for the filled sum columns of the
 * remaining kinds. totalOf then gives the figure that cappedSum needs as the sanctions so far. The
 * functions keep no state between calls, so the order rests with the caller.
 */
#include "register/sanctions/SanktRules.h"

#include "platform/fb/EngineErrorText.h"
#include "platform/widgets/NumberText.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/DbfLayouts.h"
#include "core/main/AppErrorHandler.h"
#include "platform/dbf/DbfQueries.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/FolderFile.h"
#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/os/SystemInfo.h"
#include "register/sanctions/SanktSql.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace reg {

using platform::fb::Query;
using platform::fb::ResultTable;

namespace {

// Treats -1 in the first row as "not filled". A stored 0 is a filled value and later still yields
// a list entry, so the two must not be merged.
std::optional<double> filled(const ResultTable& table, const char* column) {
    const double value = table.number(0, QString::fromLatin1(column));
    return value == -1 ? std::nullopt : std::optional<double>(value);
}

} // namespace

// Only row 0 is read. With no rows, found stays false and every sum stays empty.
CaseColumns caseColumnsOf(const ResultTable& table) {
    CaseColumns columns;
    if (table.rowCount() == 0) {
        return columns;
    }
    columns.found = true;
    columns.mek = filled(table, "MEK");
    columns.mee = filled(table, "MEE");
    columns.ekmp = filled(table, "EKMP");
    columns.smoMee = filled(table, "S_MEE");
    columns.smoEkmp = filled(table, "S_EKMP");
    return columns;
}

// nearbyint follows the current rounding mode, by default half to even: 0.125 becomes 12.5, then
// 12, giving 0.12, while 0.375 gives 0.38.
double roundToCents(double value) {
    // Sums are kept to kopecks, as NUMERIC(15,2) holds them.
    return std::nearbyint(value * 100.0) / 100.0;
}

double moneyFromText(const QString& text) {
    // The boxes show sums grouped ("22 082.50"); the user may type a comma.
    const std::optional<double> value = platform::widgets::typedNumber(text);
    // NaN has to stop here: both comparisons in cappedSum are false for it, so it would pass the
    // cap unchanged.
    return value && std::isfinite(*value) ? roundToCents(*value) : 0.0;
}

// The amount shown includes the penalty, unlike totalOf. An unknown kind leaves the name out and
// an unknown source drops the part after the semicolon, so the line is still built.
QString sanctionLine(const rSank& entry) {
    const auto kind = core::sanctionKindFromCode(entry.kind);
    QString line = kind ? core::sanctionKindName(*kind) : QString();
    if (entry.shared) {
        line += QStringLiteral(", общая");
    }
    line += QStringLiteral(" (") + platform::widgets::moneyText(entry.sum + entry.penalty);
    if (const auto source = core::sanctionSourceFromCode(entry.source)) {
        line += QStringLiteral("; ") + core::sanctionSourceName(*source);
    }
    return line + QLatin1Char(')');
}

// Shared entries count as well, so the kinds meant for appendSharedEntries have to be taken before
// it extends the list.
core::SanctionKinds kindsOf(const QList<rSank>& entries) {
    core::SanctionKinds kinds;
    for (const rSank& e : entries) {
        kinds.mek = kinds.mek || e.kind == 1;
        kinds.mee = kinds.mee || e.kind == 2;
        kinds.ekmp = kinds.ekmp || e.kind == 3;
    }
    return kinds;
}

double totalOf(const QList<rSank>& entries) {
    double total = 0;
    for (const rSank& e : entries) {
        total += e.sum;
    }
    // Rounding once after the loop removes binary drift: 0.1 + 0.2 adds up to slightly more than
    // 0.3 and comes back as 0.3.
    return roundToCents(total);
}

QString basisTextOf(const ResultTable& bases, int code) {
    const int kod = bases.columnIndex(QStringLiteral("KOD"));
    if (kod < 0) {
        return {};
    }
    for (int r = 0; r < bases.rowCount(); ++r) {
        // A null KOD is skipped first, so it cannot pass for code 0, which entries without a basis
        // carry. The first matching row wins.
        if (!bases.isNull(r, kod) && bases.integer(r, kod) == code) {
            return bases.text(r, QStringLiteral("OSN")).trimmed() + QLatin1Char(' ') +
                   bases.text(r, QStringLiteral("KOMMENT")).trimmed();
        }
    }
    return {};
}

// Fills lines greedily, measuring each candidate line before a word is accepted. Runs of blanks
// collapse to one, since empty parts are skipped.
QString wrapWords(const QString& caption, const QString& text, const QFontMetrics& metrics,
                  int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The caption shares the first line.
        const QString measured = lines.isEmpty() ? caption + longer : longer;
        // An empty line takes its word whatever the width, which keeps an overlong word from
        // producing a blank line before it. Reaching the width already breaks: at 404, a line of
        // 403 pixels stays and one of 404 wraps.
        if (!line.isEmpty() && metrics.horizontalAdvance(measured) >= width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

int defaultSourceFor(int whoDetail) {
    return whoDetail <= 2 ? core::code(core::SanctionSource::FundToInstitution)
                          : core::code(core::SanctionSource::InsurerToInstitution);
}

bool mayHandleKind(int whoDetail, int kind) {
    return whoDetail != 1 || kind == core::code(core::SanctionKind::Mek);
}

CaseColumns readCaseColumns(platform::fb::Database& main, int idIll) {
    Query query(main, QString::fromLatin1(sanktsql::RxQuery3));
    query.setParam(QStringLiteral("id_ill"), idIll);
    return caseColumnsOf(query.open());
}

// A kind counts when either of its columns is filled, even with 0, matching the test in
// appendSharedEntries.
core::SanctionKinds kindsOfColumns(const CaseColumns& columns) {
    return {columns.mek.has_value(), columns.mee.has_value() || columns.smoMee.has_value(),
            columns.ekmp.has_value() || columns.smoEkmp.has_value()};
}

QList<rSank> sanctionsFromActs(core::acts::ActsDatabase& acts, const SanctionCase& c,
                               const ResultTable& bases) {
    QList<rSank> entries;
    for (const auto& listed : acts.sanctionsOfCase({c.IdIll, {c.Repn, c.DateEnd}})) {
        const auto& row = listed.row;
        rSank e;
        e.code = row.code;
        e.kind = row.kind;
        e.source = row.source;
        e.sum = row.sum;
        e.penalty = row.penalty;
        // A row without a basis gets code 0, and its text is then looked up under that code.
        e.basisCode = row.basis.value_or(0);
        e.basisText = basisTextOf(bases, e.basisCode);
        e.reasonGroup = listed.reasonGroupText;
        e.actNumber = listed.actNumber;
        e.comment = row.comment.trimmed();
        entries.append(e);
    }
    return entries;
}

// Entries from the file keep code, source and penalty at 0, as only kind, sum, basis and comment
// are read.
QList<rSank> sanctionsFromDbf(const QString& folder, const SanctionCase& c,
                              const ResultTable& bases) {
    const core::DbfFileLayout& layout = core::sankLayout();
    // The folder is a path and only ever names the file.
    const QString path =
        platform::dbf::fileInFolder(platform::os::mapWindowsPath(folder), layout.fileName);
    const platform::dbf::DbfTable table(path, layout.codePage);
    const int id = table.requireField(QStringLiteral("ID"));
    const int uslOk = table.requireField(QStringLiteral("USL_OK"));
    const int dateRep = table.requireField(QStringLiteral("DATEREP"));
    const int kind = table.requireField(QStringLiteral("S_TIP"));
    const int sum = table.requireField(QStringLiteral("S_SUM"));
    const int basis = table.requireField(QStringLiteral("S_OSN"));
    const int comment = table.requireField(QStringLiteral("S_COM"));
    // IDCASE is numbered per institution: where the file names the
    // institution, a row must be of the case's own; a file without the
    // column, or a row without a code, is read by the case number alone.
    const int mcod = table.fieldIndex(QStringLiteral("MCOD"));
    const QString caseMcod = c.Mcod.trimmed();
    // DATEREP is matched against the first day of the month in which the case ended: 17 March is
    // looked up as 1 March.
    const QDate monthStart(c.DateEnd.year(), c.DateEnd.month(), 1);
    const QList<int> records = platform::dbf::recordsWhere(table, [&](int record) {
        const QVariant recId = table.value(record, id);
        const QVariant recUslOk = table.value(record, uslOk);
        // An invalid QVariant converts to 0, so without the isValid tests a row lacking ID or
        // USL_OK could match a case whose number is 0.
        return recId.isValid() && recId.toLongLong() == c.IdCase && recUslOk.isValid() &&
               recUslOk.toLongLong() == c.UslOk &&
               table.value(record, dateRep).toDate() == monthStart &&
               (mcod < 0 || table.value(record, mcod).toString().trimmed().isEmpty() ||
                table.value(record, mcod).toString().trimmed() == caseMcod);
    });
    QList<rSank> entries;
    for (const int record : records) {
        rSank e;
        e.kind = table.value(record, kind).toInt();
        e.sum = roundToCents(table.value(record, sum).toDouble());
        e.basisCode = table.value(record, basis).toInt();
        e.basisText = basisTextOf(bases, e.basisCode);
        e.comment = table.value(record, comment).toString().trimmed();
        entries.append(e);
    }
    return entries;
}

// The kinds in read stay fixed while entries are added, so one kind can get two entries: with no
// MEE row read, filled MEE and S_MEE columns each add one. If a MEE row was read, neither does.
void appendSharedEntries(QList<rSank>& entries, const CaseColumns& columns,
                         core::SanctionKinds read) {
    const auto add = [&entries](int kind, int source, std::optional<double> sum, bool kindRead) {
        if (sum && !kindRead) {
            rSank e;
            e.kind = kind;
            e.source = source;
            e.sum = *sum;
            e.shared = true;
            entries.append(e);
        }
    };
    add(1, 0, columns.mek, read.mek);
    add(2, 0, columns.mee, read.mee);
    add(3, 0, columns.ekmp, read.ekmp);
    add(2, 3, columns.smoMee, read.mee);
    add(3, 3, columns.smoEkmp, read.ekmp);
}

// With 1000 paid and 850 already withheld, a request for 200 is cut to 150; with 1100 withheld the
// room is -100 and the result is 0. The room is rounded too, so that 0.3 - 0.1 does not fall just
// short of a requested 0.2.
double cappedSum(double wanted, double paidSum, double sanctionTotal) {
    double sum = roundToCents(wanted);
    const double room = roundToCents(paidSum - sanctionTotal);
    if (sum > room) {
        sum = room;
    }
    return std::max(sum, 0.0);
}

// Decides by exclusion: any other text, an empty one included, counts as a basis of this control.
// The dot in the prefix keeps "31.2" from being taken for section 3.
bool isMekBasis(const QString& osn) {
    const QString code = osn.trimmed();
    return !code.startsWith(QLatin1String("3.")) && !code.startsWith(QLatin1String("4."));
}

QString reasonOf(const std::exception& error) {
    const core::AppErrorReport report = core::DescribeAppError(error);
    // A refusal the user can act on (no grant) keeps its own words.
    if (!report.text.startsWith(QStringLiteral("Произошла ошибка"))) {
        return report.text;
    }
    return platform::fb::failureText(error).trimmed();
}

// Cases are counted against all outcomes: three added, one skipped and one failed read as 3 of 5.
// The first line appears even for an empty batch, the other sections only when they have cases.
QString batchReportText(const QList<CaseOutcome>& outcomes) {
    QStringList added;
    QStringList skipped;
    QStringList failed;
    for (const CaseOutcome& o : outcomes) {
        switch (o.outcome.status) {
        case AddOutcome::Status::Added:
            added.append(QString::number(o.idIll));
            break;
        case AddOutcome::Status::Skipped:
            skipped.append(QString::number(o.idIll));
            break;
        case AddOutcome::Status::Failed:
            // Only the message is listed, without idIll, so it must itself say which case it
            // concerns.
            failed.append(o.outcome.message);
            break;
        }
    }
    QStringList text;
    text.append(QStringLiteral("Санкция добавлена случаям: %1 из %2.")
                    .arg(added.size())
                    .arg(outcomes.size()));
    if (!added.isEmpty()) {
        text.append(QStringLiteral("Добавлена: ") + added.join(QStringLiteral(", ")) +
                    QLatin1Char('.'));
    }
    if (!skipped.isEmpty()) {
        text.append(QStringLiteral("Пропущены (уже есть санкция ЭКМП): ") +
                    skipped.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    if (!failed.isEmpty()) {
        text.append(QStringLiteral("Не добавлена:"));
        // Appending the list adds each message as its own element, so the final join puts each on
        // a separate line.
        text.append(failed);
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace reg
