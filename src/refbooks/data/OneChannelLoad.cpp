/*
 * Decides whether one-channel costs may be loaded for a period, and loads them from a DBF file.
 * judgeOneChannelLoad only queries; its verdict tells the caller whether to pass closeBefore to
 * loadOneChannel, which does not judge the period again. The load reads the whole file into memory
 * first, then ends older rows if asked and inserts the new ones under one transaction, committed
 * at the very end.
 */
#include "refbooks/data/OneChannelLoad.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "refbooks/data/DMU.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/LoadError.h"
#include "refbooks/kit/RecordLoop.h"

#include <QFileInfo>
#include <QSet>

namespace refbooks {

using platform::fb::Query;

namespace {
const QString kCloseFailed =
    QStringLiteral("Программе не удалорсь закрыть стоимости. Операция отменена");
const QString kInsertFailed =
    QStringLiteral("Не возможно добавить стоимость в таблицу одноканального финансирования. "
                   "Операция отменена");
} // namespace

OneChannelVerdict judgeOneChannelLoad(platform::fb::Database& database, const QDate& start,
                                      const QDate& end) {
    const auto latest = Query(database, QString::fromUtf8(dmsql::OnechMAXdateto)).open();
    const qint64 open = latest.integer(0, QStringLiteral("CNT"));
    const QDate maxEnd = latest.date(0, QStringLiteral("MAXD"));
    // With CNT 0 and MAXD 31.12.2023, a start of 01.01.2024 loads at once, while a start of
    // 31.12.2023 goes on to the second query because the comparison is strict. An invalid MAXD
    // does not block the load.
    if (open == 0 && (!maxEnd.isValid() || maxEnd < start)) {
        return OneChannelVerdict::Load;
    }
    Query check(database, QString::fromUtf8(dmsql::CheckONEC2Date));
    check.setParam(QStringLiteral("p_DB"), start);
    // The zero date stands for "no end", as the condition expects.
    check.setParam(QStringLiteral("p_DE"), end.isValid() ? end : QDate(1899, 12, 30));
    // Here a count of zero is the refusal: the first query found rows in the way, and this one
    // found none that could be ended to make room.
    return check.open().integer(0, 0) == 0 ? OneChannelVerdict::Forbidden
                                           : OneChannelVerdict::CloseAndLoad;
}

int loadOneChannel(platform::fb::Database& database, const QString& file, const QDate& start,
                   const QDate& end, bool closeBefore, const LoadProgress& progress) {
    const auto source =
        openLoadFile(file, platform::text::CodePage::Win1251,
                     QStringLiteral("Невозможно открыть файл стоимостей (onech_cost.dbf)"));
    struct Row {
        // The record's number in the file, kept so that a failed insert can name it; the place in
        // the list may differ, as only live records are read.
        int record;
        QVariant lpu, careKind, cost;
    };
    QList<Row> rows;
    // A set, so each pair of institution and kind of care is closed once however many rows the
    // file has for it.
    QSet<QPair<qint64, qint64>> scope;
    // Reading ends before the transaction is opened, so an exception here leaves the database
    // untouched.
    for (const int record : liveRecords(*source)) {
        const auto read = [&](const char* field, FieldKind kind) {
            return readField(*source, record, QString::fromLatin1(field), kind, kInsertFailed);
        };
        Row row{record, read("LPU", FieldKind::Whole), read("TIP_STAC", FieldKind::Whole),
                read("COST", FieldKind::Number)};
        rows.append(row);
        scope.insert({row.lpu.toLongLong(), row.careKind.toLongLong()});
    }

    platform::fb::Transaction transaction(database, platform::fb::editTransactionOptions());
    if (closeBefore) {
        Query close(database, QString::fromUtf8(dmsql::CloseONECOnDate));
        try {
            for (const auto& [lpu, careKind] : scope) {
                // The old rows end the day before the new ones begin: a start of 01.03.2024 gives
                // 29.02.2024.
                close.setParam(QStringLiteral("p_DClose"), start.addDays(-1));
                close.setParam(QStringLiteral("lpu"), lpu);
                close.setParam(QStringLiteral("tip_stac"), careKind);
                close.exec(&transaction);
            }
        } catch (const platform::fb::EngineError& error) {
            // The throw skips the commit below, as does a failed insert, so neither the closings
            // nor the inserts are committed by halves.
            throw LoadError(kCloseFailed, failureReason(error, &database));
        }
    }
    Query insert(database, QString::fromUtf8(dmsql::InsONEC));
    const int total = static_cast<int>(rows.size());
    int done = 0;
    for (const Row& row : rows) {
        try {
            insert.setParam(QStringLiteral("lpu"), row.lpu);
            insert.setParam(QStringLiteral("tip_stac"), row.careKind);
            insert.setParam(QStringLiteral("datefrom"), start);
            // An open end is stored as null here, unlike the zero date that the check query takes.
            insert.setParam(QStringLiteral("dateto"), end.isValid() ? QVariant(end) : QVariant());
            insert.setParam(QStringLiteral("cost"), row.cost);
            insert.exec(&transaction);
        } catch (const platform::fb::EngineError& error) {
            throw LoadError(kInsertFailed, recordPlaceText(QFileInfo(file).fileName(), row.record) +
                                               QStringLiteral(": ") +
                                               failureReason(error, &database));
        }
        if (progress) {
            // The last call, with done equal to total, still comes before the commit. An empty
            // file makes no call at all.
            progress(++done, total);
        }
    }
    transaction.commit();
    return total;
}

} // namespace refbooks
