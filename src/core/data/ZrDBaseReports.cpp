/*
 * Reads the register lists from table REPORTS, adds calculated columns to them, and edits or
 * deletes single registers. fetch runs two queries under one filter and joins their rows by REPN.
 * An edit keeps two copies of the row: buffer_ takes the changes and original_ holds what was
 * read, so post can write only the difference and can tell whether the acceptance changed.
 * Sanctions of a register also live in the acts database, which shares no transaction with the
 * main one. post and deleteCurrent therefore change the main database first, then the acts
 * database, and only then let the main change stand.
 */
#include "core/data/ZrDBaseReports.h"

#include "core/acts/ActsDatabase.h"
#include "core/data/CodeSets.h"
#include "core/data/CommonU.h"
#include "platform/acts/ActsError.h"
#include "platform/fb/Database.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"

#include <cmath>

namespace core {

using platform::fb::ColumnInfo;
using platform::fb::ColumnType;
using platform::fb::EngineError;
using platform::fb::Query;
using platform::fb::ResultTable;
using platform::fb::Transaction;

namespace {

// Title of the refusals that concern the acts database; trouble in the main database gets other
// titles.
const QString kConnectionTitle = QStringLiteral("Ошибка подключения!");

// Leaves the warning flag false, which is how the window tells a failure from a rule of the
// register.
ReportChange failed(const QString& text, const QString& title) {
    return ReportChange::refused(text, title);
}

// Rounds to the nearest whole hundredth instead of cutting off: 19.99 * 100 is slightly below 1999
// in binary, and a plain cast would give 1998.
qint64 cents(double value) {
    return std::llround(value * 100.0);
}

// Describes a column that has no counterpart in the query result. Only Number gets two decimals,
// as the sums are money; the other types keep the default scale of ColumnInfo.
ColumnInfo calculated(const QString& name, ColumnType type, int length = 0) {
    ColumnInfo info;
    info.name = name;
    info.type = type;
    info.length = length;
    if (type == ColumnType::Number) {
        info.scale = 2;
    }
    return info;
}

// The lookup columns of ReportsAll come with the rows.
const char* const kReportsAllSelect =
    "select r.*, l.NAME as LPUNAME, so.NAME as OMS, se.NAME as ECON, sx.NAME as EXP,\r\n"
    "v.NAIM as OPLATNAIM\r\n"
    "from (select * from reports %FILTER) r\r\n"
    "left join LPU l on l.ID=r.LPU\r\n"
    "left join SEEOMS so on so.ID=r.SEE1\r\n"
    "left join SEEECON se on se.ID=r.SEE2\r\n"
    "left join SEEEXP sx on sx.ID=r.SEE3\r\n"
    "left join VIDOPLAT v on v.OPLAT=r.OPLAT\r\n"
    "order by r.LPU, r.DATE_BEG, r.REPN";
// Local registers first, then the out-of-region ones (a register without an
// origin code among them), as the list's colours tell them apart.
const char* const kReportsSelect =
    "select r.* from (select * from reports %FILTER) r\r\n"
    "order by r.LPU, " SQL_OUT_OF_REGION_FLAG("r.INOGOR") ", r.INOGOR, r.DATE_BEG";

// Reads the 1 or 0 that the sanction queries make with iif; a null counts as no.
bool isTrue(const QVariant& value) {
    return value.isValid() && value.toInt() == 1;
}

// Takes a row map, not a table row, so post can ask the same question of the edited row and of the
// row as read. A missing status reads as 0.
bool accepted(const QVariantMap& row) {
    return isAcceptedRegister(row.value(QStringLiteral("SEE1")).toInt(),
                              row.value(QStringLiteral("SEE2")).toInt());
}

} // namespace

// Decides both what an edit copies from the table and what post compares and writes. A column left
// out here can be put into the buffer but would never reach the database.
QStringList ReportStoredColumns() {
    return {QStringLiteral("LPU"),       QStringLiteral("INOGOR"),   QStringLiteral("DATE_BEG"),
            QStringLiteral("DATE_END"),  QStringLiteral("DATE_PR"),  QStringLiteral("SUM_SF"),
            QStringLiteral("SUM_DBF"),   QStringLiteral("REPN"),     QStringLiteral("TIP_STAC"),
            QStringLiteral("SEE1"),      QStringLiteral("SEE2"),     QStringLiteral("SEE3"),
            QStringLiteral("OPLAT"),     QStringLiteral("N_ST"),     QStringLiteral("D_ST"),
            QStringLiteral("DATE_PRIN"), QStringLiteral("FILE_OSH"), QStringLiteral("WHO_PRIN"),
            QStringLiteral("SUMM"),      QStringLiteral("SUMM_FF"),  QStringLiteral("SUMM_TF"),
            QStringLiteral("N_ST_TF"),   QStringLiteral("N_ST_FF")};
}

QString ReportOriginText(const QString& inogor) {
    return patientOriginShortName(patientOriginOf(inogor));
}

QString ReportMonthText(const QDate& dateBeg) {
    return dateBeg.isValid() ? MonthNameOfDate(dateBeg) : QString();
}

// Every sum is rounded to whole hundredths before the subtraction, so binary fractions cannot add
// up. With sumDbf 1000.10, ffoms 200.05, zizad 100, train 0 and onechanel 50.05 it is 100010 -
// 20005 - 10000 - 0 - 5005 = 65000, which gives 650.00. The result is not held at zero: parts
// larger than the sum give a negative value.
double ReportTerritorialPart(double sumDbf, const ReportLineSums& sums) {
    const qint64 rest = cents(sumDbf) - cents(sums.ffoms) - cents(sums.zizad) - cents(sums.train) -
                        cents(sums.onechanel);
    return static_cast<double>(rest) / 100.0;
}

// A date already present is kept, so a second change of the status does not move the acceptance
// date, and setting the status back to 0 does not clear it.
void ApplyEconChange(QVariantMap& row, const QDateTime& now) {
    const QVariant see2 = row.value(QStringLiteral("SEE2"));
    const QVariant prin = row.value(QStringLiteral("DATE_PRIN"));
    if (see2.isValid() && !see2.isNull() && see2.toInt() != 0 &&
        (!prin.isValid() || prin.isNull())) {
        row.insert(QStringLiteral("DATE_PRIN"), now);
    }
}

// The kind is fixed for the life of the list: it picks the query here, and later the institution
// condition and the set of calculated columns.
ReportList::ReportList(Kind kind, QString name, QObject* parent)
    : SharedList(std::move(name),
                 QString::fromLatin1(kind == Kind::Reports ? kReportsSelect : kReportsAllSelect),
                 parent),
      kind_(kind) {}

// The text replaces %FILTER inside the inner select from REPORTS, so its conditions name the
// columns without a prefix. Institution 5 with the filter SEE1=1 gives "where LPU = 5 and
// (SEE1=1)"; with no conditions the text is empty and all rows come.
QString ReportList::filterLine() const {
    QStringList conditions;
    if (kind_ == Kind::Reports) {
        // A detail list: without an institution it lists nothing.
        conditions << (masterLpu_.isValid() && !masterLpu_.isNull()
                           ? QStringLiteral("LPU = ") + QString::number(masterLpu_.toLongLong())
                           : QStringLiteral("1=0"));
    }
    // The brackets keep an "or" in the filter from reaching past the institution condition and
    // bringing in registers of others.
    if (filtered() && !filter().trimmed().isEmpty()) {
        conditions << QStringLiteral("(") + filter() + QStringLiteral(")");
    }
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
}

ResultTable ReportList::fetch(platform::fb::Database& database) {
    // Remembered for context(), which falls back on this database when no rules context was set.
    lastDb_ = &database;
    const QString where = filterLine();
    Query rows(database, sql());
    rows.setMacro(QStringLiteral("FILTER"), where);
    const ResultTable stored = rows.open();

    Query sumsQuery(database, QString::fromLatin1(reportLineSumsSql));
    // The same filter as for the rows, so the sums are worked out for just the registers listed.
    sumsQuery.setMacro(QStringLiteral("FILTER"), where);
    const ResultTable sumRows = sumsQuery.open();
    // Keyed by REPN, which is unique here because the query groups by it.
    QHash<qint64, ReportLineSums> sums;
    for (int row = 0; row < sumRows.rowCount(); ++row) {
        ReportLineSums s;
        s.cases = sumRows.integer(row, QStringLiteral("CNT"));
        s.kdoms = sumRows.integer(row, QStringLiteral("KDOMS"));
        s.ocncost = sumRows.number(row, QStringLiteral("OCNCOST"));
        s.kdMod = sumRows.integer(row, QStringLiteral("KD_MOD"));
        s.ffoms = sumRows.number(row, QStringLiteral("FFOMS"));
        s.zizad = sumRows.number(row, QStringLiteral("ZIZAD"));
        s.train = sumRows.number(row, QStringLiteral("TRAIN"));
        s.onechanel = sumRows.number(row, QStringLiteral("ONECH_COST"));
        sums.insert(sumRows.integer(row, QStringLiteral("REPN")), s);
    }

    // The stored columns keep their places and the calculated ones follow them. The order in which
    // they are appended here must match the order in which the row loop below fills them, as the
    // values are set by position.
    QList<ColumnInfo> columns = stored.columns();
    const int firstCalculated = static_cast<int>(columns.size());
    columns << calculated(QStringLiteral("MONTH"), ColumnType::Text, 10)
            << calculated(QStringLiteral("INOG"), ColumnType::Text, 5);
    if (kind_ == Kind::Reports) {
        columns << calculated(QStringLiteral("SEE3COLOR"), ColumnType::Text, 1)
                << calculated(QStringLiteral("KDOMS"), ColumnType::Integer)
                << calculated(QStringLiteral("OCNCOST"), ColumnType::Number)
                << calculated(QStringLiteral("CNT_CASES"), ColumnType::Integer);
    } else {
        columns << calculated(QStringLiteral("ALLKDOMS"), ColumnType::Integer)
                << calculated(QStringLiteral("KD_MOD"), ColumnType::Integer)
                << calculated(QStringLiteral("FFOMS"), ColumnType::Number)
                << calculated(QStringLiteral("ZIZAD"), ColumnType::Number)
                << calculated(QStringLiteral("TRAIN"), ColumnType::Number)
                << calculated(QStringLiteral("ONECHANEL"), ColumnType::Number)
                << calculated(QStringLiteral("TER_PR"), ColumnType::Number);
    }
    ResultTable table(columns);
    const int repnColumn = stored.requireColumn(QStringLiteral("REPN"));
    for (int row = 0; row < stored.rowCount(); ++row) {
        table.appendRow();
        for (int column = 0; column < firstCalculated; ++column) {
            table.setValue(column, stored.value(row, column));
        }
        // A register without sheets of its own payment source has no row among the sums; value()
        // then gives a default ReportLineSums, so its counts and sums show as zeros.
        const ReportLineSums s = sums.value(stored.integer(row, repnColumn));
        int column = firstCalculated;
        table.setValue(column++, ReportMonthText(stored.date(row, QStringLiteral("DATE_BEG"))));
        table.setValue(column++, ReportOriginText(stored.text(row, QStringLiteral("INOGOR"))));
        // Mirrors the branch that declared the columns: a column added to one must be added to the
        // other at the same place.
        if (kind_ == Kind::Reports) {
            table.setValue(column++, expertStatusMark(stored.integer(row, QStringLiteral("SEE3"))));
            table.setValue(column++, s.kdoms);
            table.setValue(column++, s.ocncost);
            table.setValue(column++, s.cases);
        } else {
            table.setValue(column++, s.kdoms);
            table.setValue(column++, s.kdMod);
            table.setValue(column++, s.ffoms);
            table.setValue(column++, s.zizad);
            table.setValue(column++, s.train);
            table.setValue(column++, s.onechanel);
            table.setValue(column++,
                           ReportTerritorialPart(stored.number(row, QStringLiteral("SUM_DBF")), s));
        }
    }
    return table;
}

// Asked anew at each post or deletion, so a supplied function can report the present state of the
// acts connection. The fallback has actsConfigured false, which makes both operations skip the
// acts database. Its mainDb is null until the first fetch, and both operations dereference mainDb.
ReportRulesContext ReportList::context() const {
    if (context_) {
        return context_();
    }
    ReportRulesContext fallback;
    fallback.mainDb = lastDb_;
    return fallback;
}

QVariantMap ReportList::storedRow(int row) const {
    QVariantMap map;
    for (const QString& column : ReportStoredColumns()) {
        const int index = table().columnIndex(column);
        if (index >= 0) {
            // A null becomes an invalid QVariant, which ApplyEconChange takes as an empty
            // acceptance date. Columns the table lacks are left out of the map.
            map.insert(column, table().isNull(row, index) ? QVariant() : table().value(row, index));
        }
    }
    return map;
}

bool ReportList::edit() {
    // An edit already open is kept as it is: reading the row again would throw away the changes in
    // the buffer.
    if (editing_) {
        return true;
    }
    if (currentRow() < 0) {
        return false;
    }
    original_ = storedRow(currentRow());
    buffer_ = original_;
    editing_ = true;
    return true;
}

// Without a current row the value is dropped silently, since no edit can start.
void ReportList::setField(const QString& column, const QVariant& value) {
    if (!edit()) {
        return;
    }
    // The buffer is keyed by the upper-case names of ReportStoredColumns; a key in another case
    // would be a separate entry that post never looks at.
    const QString name = column.toUpper();
    buffer_.insert(name, value);
    if (name == QLatin1String("SEE2")) {
        ApplyEconChange(buffer_, QDateTime::currentDateTime());
    }
}

void ReportList::cancel() {
    editing_ = false;
    buffer_.clear();
    original_.clear();
}

// Checks the rules first, then writes the row and the acts marks together. With no edit open there
// is nothing to write and the result counts as done. A refusal leaves the edit open, except when
// the row turns out to have been changed by someone else.
ReportChange ReportList::post() {
    if (!editing_) {
        return {};
    }
    const ReportRulesContext ctx = context();
    platform::fb::Database& db = *ctx.mainDb;
    // Taken from the buffer, so the register written is the one the edit began with, even if the
    // current row has moved since.
    const QVariant repn = buffer_.value(QStringLiteral("REPN"));
    const bool nowAccepted = accepted(buffer_);

    // The check uses the edited values, so moving an accepted register to another month or
    // institution is tested against its new place. The query leaves out the register itself.
    if (nowAccepted) {
        Query check(db, QString::fromLatin1(reportsql::check_reports));
        check.setParam(QStringLiteral("repn"), repn);
        check.setParam(QStringLiteral("lpu"), buffer_.value(QStringLiteral("LPU")));
        check.setParam(QStringLiteral("ts"), buffer_.value(QStringLiteral("TIP_STAC")));
        check.setParam(QStringLiteral("oplat"), buffer_.value(QStringLiteral("OPLAT")));
        check.setParam(QStringLiteral("ingor"), buffer_.value(QStringLiteral("INOGOR")));
        check.setParam(QStringLiteral("db"), buffer_.value(QStringLiteral("DATE_BEG")));
        if (check.open().rowCount() > 0) {
            return ReportChange::refused(QStringLiteral("За данный месяц уже есть принятый отчет!"),
                                         QStringLiteral("Внимание"), true);
        }
    }

    Query presence(db, QString::fromLatin1(reportsql::sanctionPresence));
    presence.setParam(QStringLiteral("repn"), repn);
    const ResultTable kinds = presence.open();
    // Only a null sum counts as no sanction: the query turns null into -1 and tests the maximum
    // for >= 0, so a single case with a sum of 0 already gives 1.
    const bool hasSanctions =
        kinds.rowCount() > 0 && (isTrue(kinds.value(0, QStringLiteral("MEK"))) ||
                                 isTrue(kinds.value(0, QStringLiteral("MEE"))) ||
                                 isTrue(kinds.value(0, QStringLiteral("EKMP"))));
    const bool marksNeeded = hasSanctions && ctx.actsConfigured;
    const bool actsReachable = ctx.acts != nullptr && ctx.acts->isOpen();
    // Only a change of the acceptance needs the acts database. Other columns can be saved without
    // it, and the marks are then left alone.
    if (marksNeeded && !actsReachable && nowAccepted != accepted(original_)) {
        // The sanctions of the register would keep the mark of its old
        // acceptance: refuse rather than let the two databases disagree.
        return failed(QStringLiteral("Нельзя изменить статус отчёта без подключения к базе актов!"),
                      kConnectionTitle);
    }

    // Only the columns the user changed are written, and only while each
    // still holds what was read: another user's committed change of the
    // register is never overwritten, and an open one is waited for a short
    // while, not without limit.
    platform::fb::RowEdit change{
        QStringLiteral("REPORTS"), {{QStringLiteral("REPN"), repn}}, {}, {}};
    // REPN is the key that finds the row, so it is not among the changes. If SUMM goes from 100 to
    // 120, values gets 120 and read gets 100, the value the row must still hold.
    for (const QString& column : ReportStoredColumns()) {
        if (column != QLatin1String("REPN") && buffer_.value(column) != original_.value(column)) {
            change.values.insert(column, buffer_.value(column));
            change.read.insert(column, original_.value(column));
        }
    }

    const core::acts::RegisterRef report{repn.toInt(),
                                         buffer_.value(QStringLiteral("DATE_END")).toDate()};
    // The acts database refused its marks: the register is not written.
    struct ActsRefused {
        // A type of its own, so the handlers below can tell this refusal from errors of the main
        // database.
        QString message;
    };
    // Set only once the acts database has taken the marks, so unmark does nothing when the failure
    // came earlier.
    bool marked = false;
    // Reads original_, so it must run before cancel(), which empties that map. An error while
    // putting the marks back is swallowed, and the caller hears of the failure that led here.
    const auto unmark = [&] {
        if (marked) {
            // Puts the marks back as they were for the stored acceptance.
            try {
                ctx.acts->markFreeSanctions(report, accepted(original_));
            } catch (const platform::acts::ActsError&) {
            }
        }
    };
    try {
        platform::fb::runEdit(db, [&](Transaction& transaction) {
            // Written before the marks: if this throws, the acts database has not been touched.
            platform::fb::writeRowEdit(db, change, &transaction);
            if (marksNeeded && actsReachable) {
                try {
                    ctx.acts->markFreeSanctions(report, nowAccepted);
                    marked = true;
                } catch (const platform::acts::ActsError& error) {
                    throw ActsRefused{error.message()};
                }
            }
        });
    } catch (const ActsRefused& refused) {
        return failed(QStringLiteral("Отметки санкций отчёта в базе актов не изменены, отчёт не "
                                     "сохранён:\n") +
                          refused.message,
                      kConnectionTitle);
    } catch (const platform::fb::EditConflict& conflict) {
        unmark();
        // For other kinds of conflict the edit stays open, and the user can post the same changes
        // again.
        if (conflict.kind() == platform::fb::EditConflict::Kind::Changed) {
            // What the user saw is stale: show what is stored now.
            cancel();
            refresh(db);
        }
        return ReportChange::refused(conflict.text(), QStringLiteral("Внимание"), true);
    } catch (...) {
        // The marks are put back before the error goes on to the caller; the edit stays open.
        unmark();
        throw;
    }
    cancel();
    refresh(db);
    return {};
}

// Refuses early where it can, then removes the register in an open transaction, removes its
// sanctions from the acts database, and commits last.
ReportChange ReportList::deleteCurrent() {
    // An open edit is dropped whatever the deletion comes to, even if it is refused.
    cancel();
    if (currentRow() < 0) {
        return ReportChange::refused(QString(), QString());
    }
    const ReportRulesContext ctx = context();
    platform::fb::Database& db = *ctx.mainDb;
    const qint64 repn = table().integer(currentRow(), QStringLiteral("REPN"));

    Query presence(db, QString::fromLatin1(reportsql::sanctionPresenceForDelete));
    presence.setParam(QStringLiteral("repn"), repn);
    const ResultTable found = presence.open();
    // The query is grouped by register, so one without cases gives no row at all and counts as
    // having no sanctions.
    const bool hasSanctions =
        found.rowCount() > 0 && (isTrue(found.value(0, QStringLiteral("MEK"))) ||
                                 isTrue(found.value(0, QStringLiteral("MEE"))) ||
                                 isTrue(found.value(0, QStringLiteral("EKMP"))));
    const bool actsNeeded = ctx.actsConfigured && hasSanctions;
    // Tested before the transaction opens, so a refusal here has nothing to undo.
    if (actsNeeded && (ctx.acts == nullptr || !ctx.acts->isOpen())) {
        return failed(QStringLiteral("Нельзя удалять отчёт без подключения к базе актов!"),
                      kConnectionTitle);
    }

    // The register goes first, in a transaction kept open until the acts
    // database agrees: an act on its sanctions keeps the register, and a
    // register that cannot be deleted keeps its sanctions.
    // Waits for another user's open edit of the register a few seconds,
    // not without limit, as an edit of the history does.
    Transaction transaction(db, platform::fb::editTransactionOptions());
    try {
        Query remove(db, QString::fromLatin1(reportsql::deleteFromReestr));
        remove.setParam(QStringLiteral("P_REPN"), repn);
        remove.exec(&transaction);
    } catch (const EngineError& error) {
        transaction.rollback();
        // A lock held by another user is told apart from other errors because it passes: the
        // message names the holder and asks to try later.
        if (platform::fb::isLockConflict(error)) {
            return failed(QStringLiteral("Отчёт сейчас изменяет %1, и эти изменения ещё не "
                                         "сохранены. Отчёт не удалён; повторите позже.")
                              .arg(platform::fb::lockHolderText(db, error)),
                          QStringLiteral("Ошибка"));
        }
        return failed(
            QStringLiteral("Не возможно удалить реестр пролеченных больных за выбранный период"),
            QStringLiteral("Ошибка"));
    }

    if (actsNeeded) {
        // Row 0 is sure to exist here, since actsNeeded is true only when the query found one.
        const int condition = careCondition(found.integer(0, QStringLiteral("TIP_STAC")),
                                            found.integer(0, QStringLiteral("OPLAT")));
        const core::acts::RegisterRef report{static_cast<int>(repn),
                                             found.date(0, QStringLiteral("DATE_END"))};
        try {
            // False means that an act was already made on these sanctions. The rollback then
            // brings the register back.
            if (!ctx.acts->deleteRegisterSanctions(condition, report)) {
                transaction.rollback();
                return failed(
                    QStringLiteral("По этому отчёту был создан акт. Сначала удалите акт."),
                    kConnectionTitle);
            }
        } catch (const platform::acts::ActsError& error) {
            transaction.rollback();
            return failed(
                QStringLiteral("Санкции отчёта в базе актов не удалены, отчёт не удалён:\n") +
                    error.message(),
                kConnectionTitle);
        }
    }
    try {
        transaction.commit();
    } catch (const EngineError& error) {
        // By now the acts database may have dropped the sanctions, and the rollback of the main
        // database does not restore them. The text therefore differs by actsNeeded and tells the
        // user which half was done.
        return failed((actsNeeded
                           ? QStringLiteral("Санкции отчёта удалены из базы актов, но сам отчёт "
                                            "удалить не удалось:\n")
                           : QStringLiteral("Не возможно удалить реестр пролеченных больных за "
                                            "выбранный период\n")) +
                          platform::fb::engineErrorText(error),
                      QStringLiteral("Ошибка"));
    }
    // Reached only after the commit, so the list loses the row only when the register is really
    // gone.
    refresh(db);
    return {};
}

} // namespace core
