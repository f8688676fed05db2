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
#include "platform/fb/Transaction.h"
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
using platform::fb::Transaction;

namespace {

std::optional<double> filled(const ResultTable& table, const char* column) {
    const double value = table.number(0, QString::fromLatin1(column));
    return value == -1 ? std::nullopt : std::optional<double>(value);
}

CaseColumns columnsOf(const ResultTable& table) {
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

QVariant nullableMoney(std::optional<double> value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

double roundToCents(double value) {
    // Sums are kept to kopecks, as NUMERIC(15,2) holds them.
    return std::nearbyint(value * 100.0) / 100.0;
}

double moneyFromText(const QString& text) {
    // The boxes show sums grouped ("22 082.50"); the user may type a comma.
    const std::optional<double> value = platform::widgets::typedNumber(text);
    return value && std::isfinite(*value) ? roundToCents(*value) : 0.0;
}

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
    return roundToCents(total);
}

QString basisTextOf(const ResultTable& bases, int code) {
    const int kod = bases.columnIndex(QStringLiteral("KOD"));
    if (kod < 0) {
        return {};
    }
    for (int r = 0; r < bases.rowCount(); ++r) {
        if (!bases.isNull(r, kod) && bases.integer(r, kod) == code) {
            return bases.text(r, QStringLiteral("OSN")).trimmed() + QLatin1Char(' ') +
                   bases.text(r, QStringLiteral("KOMMENT")).trimmed();
        }
    }
    return {};
}

QString wrapWords(const QString& caption, const QString& text, const QFontMetrics& metrics,
                  int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The caption shares the first line.
        const QString measured = lines.isEmpty() ? caption + longer : longer;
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
    return columnsOf(query.open());
}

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
        e.basisCode = row.basis.value_or(0);
        e.basisText = basisTextOf(bases, e.basisCode);
        e.reasonGroup = listed.reasonGroupText;
        e.actNumber = listed.actNumber;
        e.comment = row.comment.trimmed();
        entries.append(e);
    }
    return entries;
}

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
    const QDate monthStart(c.DateEnd.year(), c.DateEnd.month(), 1);
    const QList<int> records = platform::dbf::recordsWhere(table, [&](int record) {
        const QVariant recId = table.value(record, id);
        const QVariant recUslOk = table.value(record, uslOk);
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

void syncCaseSum(platform::fb::Database& main, core::acts::ActsDatabase& acts,
                 const SanctionCase& c, int kind) {
    const auto sanctionKind = core::sanctionKindFromCode(kind);
    if (!sanctionKind) {
        throw std::invalid_argument("unknown sanction kind");
    }
    const std::optional<double> sum = acts.sumsOfCase({c.IdIll, {c.Repn, c.DateEnd}}).ofKind(kind);

    Transaction transaction(main);
    Query setSum(main, QString::fromLatin1(sanktsql::RxQuery2SetSum));
    setSum.setMacro(QStringLiteral("COLUMN"), core::sanctionSumColumn(*sanctionKind));
    setSum.setParam(QStringLiteral("s_sum"), nullableMoney(sum));
    setSum.setParam(QStringLiteral("id_ill"), c.IdIll);
    if (setSum.exec(&transaction) == 0) {
        throw std::runtime_error(
            QStringLiteral("случая %1 нет в основной базе").arg(c.IdIll).toStdString());
    }

    Query read(main, QString::fromLatin1(sanktsql::RxQuery3));
    read.setParam(QStringLiteral("id_ill"), c.IdIll);
    const CaseColumns columns = columnsOf(read.open(&transaction));
    Query expert(main, QString::fromLatin1(sanktsql::upExpert));
    expert.setParam(
        QStringLiteral("exp"),
        core::expertiseCodeText(core::expertiseCode(kindsOfColumns(columns))).value_or(QString()));
    expert.setParam(QStringLiteral("id_ill"), c.IdIll);
    expert.exec(&transaction);
    transaction.commit();
}

double cappedSum(double wanted, double paidSum, double sanctionTotal) {
    double sum = roundToCents(wanted);
    const double room = roundToCents(paidSum - sanctionTotal);
    if (sum > room) {
        sum = room;
    }
    return std::max(sum, 0.0);
}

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

AddOutcome addSanctionToCase(platform::fb::Database& main, core::acts::ActsDatabase* acts,
                             const SanctionCase& c, NewSanction sanction, bool checkExisting) {
    AddOutcome outcome;
    const auto failed = [&outcome](const QString& message) {
        outcome.status = AddOutcome::Status::Failed;
        outcome.message = message;
        return outcome;
    };
    if (acts == nullptr || !acts->isOpen()) {
        return failed(
            QStringLiteral("Нет подключения к базе актов: санкция случаю %1 не добавлена.")
                .arg(c.IdIll));
    }
    const auto kind = core::sanctionKindFromCode(sanction.kind);
    if (!kind) {
        return failed(QStringLiteral("Неизвестный вид санкции %1.").arg(sanction.kind));
    }
    const QString column = core::sanctionSumColumn(*kind);
    try {
        if (checkExisting && acts->hasSanctionOfKind(c.IdIll, c.DateEnd, c.UslOk,
                                                     core::code(core::SanctionKind::Ekmp))) {
            outcome.status = AddOutcome::Status::Skipped;
            return outcome;
        }
        const CaseColumns columns = c.IdIll > 0 ? readCaseColumns(main, c.IdIll) : CaseColumns{};
        if (!columns.found) {
            return failed(
                QStringLiteral("Случай %1 не найден в основной базе: санкция не добавлена.")
                    .arg(c.IdIll));
        }
        // The cap counts this case's own sanctions, whoever calls.
        QList<rSank> entries = sanctionsFromActs(*acts, c, ResultTable());
        appendSharedEntries(entries, columns, kindsOf(entries));
        sanction.sum = cappedSum(sanction.sum, c.PaidSum, totalOf(entries));
    } catch (const std::exception& e) {
        return failed(
            QStringLiteral("Санкция случаю %1 не добавлена: %2").arg(c.IdIll).arg(reasonOf(e)));
    }

    core::acts::SanctionRow row;
    row.careCondition = c.UslOk;
    row.reportNo = c.Repn;
    row.reportDate = c.DateEnd;
    row.caseId = c.IdIll;
    row.mcod = c.Mcod;
    row.insurer = c.SmoCode;
    row.sum = sanction.sum;
    row.penalty = std::max(roundToCents(sanction.penalty), 0.0);
    row.kind = sanction.kind;
    row.basis = sanction.basis;
    row.comment = sanction.comment.trimmed();
    row.source = sanction.source;
    row.caseCost = c.PaidSum;
    row.reasonGroup = sanction.reasonGroup;
    try {
        outcome.code = acts->addSanction(row);
    } catch (const std::exception& e) {
        return failed(
            QStringLiteral("Санкция случаю %1 не добавлена: %2").arg(c.IdIll).arg(reasonOf(e)));
    }

    try {
        syncCaseSum(main, *acts, c, sanction.kind);
    } catch (const std::exception& e) {
        const QString why = reasonOf(e);
        try {
            if (acts->deleteFreeSanction(outcome.code)) {
                return failed(
                    QStringLiteral("Сумма %1 случая %2 в основной базе не изменена (%3). "
                                   "Санкция не добавлена: её запись удалена из базы актов.")
                        .arg(column)
                        .arg(c.IdIll)
                        .arg(why));
            }
            throw std::runtime_error("запись уже включена в акт или удалена");
        } catch (const std::exception& undo) {
            return failed(QStringLiteral("Сумма %1 случая %2 в основной базе не изменена (%3), а "
                                         "запись санкции %4 удалить из базы актов не удалось (%5). "
                                         "В базе актов у случая есть санкция, которой нет в его "
                                         "сумме %1.")
                              .arg(column)
                              .arg(c.IdIll)
                              .arg(why)
                              .arg(outcome.code)
                              .arg(reasonOf(undo)));
        }
    }
    outcome.status = AddOutcome::Status::Added;
    outcome.sum = sanction.sum;
    return outcome;
}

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
        text.append(failed);
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace reg
