/*
 * Replaces the nozology book from a dBase file and rebuilds MES2NOZ, the table that pairs nozology
 * codes with standards. Each job deletes the old rows and inserts the new ones in a single
 * transaction, so a failure leaves the former contents in place. The two are separate: a load does
 * not touch MES2NOZ, so a recalculation has to follow it. Engine errors and malformed code lists
 * in the recalculation reach the caller as LoadError.
 */
#include "refbooks/nozologies/NozologyBook.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/RecordLoop.h"
#include "refbooks/nozologies/NozInCodeList.h"

namespace refbooks {

using platform::dbf::DbfTable;
using platform::fb::Query;
using platform::fb::Transaction;

namespace {
// Each name serves both as a field of the file and as a parameter of the insert, so a change here
// needs the same change in the statement.
const char* const kFields[] = {"CODE", "NAIM", "OMS", "OMS_VZ", "OMS_D", "M",
                               "F",    "BUD",  "D_0", "B_VZ",   "B_D"};
}

int loadNozologies(platform::fb::Database& database, const QString& file, bool oem,
                   const LoadProgress& progress) {
    const auto source = openLoadFile(
        file, oem ? platform::text::CodePage::Cp866 : platform::text::CodePage::Win1251,
        QString::fromUtf8(noztext::openFailed));
    Query insert(database, QStringLiteral("insert into NOZOLOG\r\n"
                                          "(CODE, NAIM, OMS, OMS_VZ, OMS_D, M, F, BUD, D_0, B_VZ, "
                                          "B_D)\r\nvalues (:CODE, :NAIM, :OMS, :OMS_VZ, :OMS_D, "
                                          ":M, :F, :BUD, :D_0, :B_VZ, :B_D)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    // The delete is handed over with the same transaction as the inserts, so a bad record also
    // brings the old book back.
    return storeRecords(
        transaction, *source, QString::fromUtf8(noztext::insertFailed),
        [&] { Query(database, QStringLiteral("delete from NOZOLOG")).exec(&transaction); },
        [&](RecordPlace& at) {
            for (const char* name : kFields) {
                insert.setParam(QString::fromLatin1(name), at.read(name, FieldKind::Text));
            }
            // By now all the fields have been read, so a failing insert concerns the whole record
            // and not B_D, the last field read.
            at.clearField();
            insert.exec(&transaction);
            return true;
        },
        progress);
}

// Goes through the book code by code and tests each against the lists of the standards valid on
// the date. The progress callback runs while the transaction is still open.
MatchResult recalcCorrespondence(platform::fb::Database& database, const QDate& onDate,
                                 const MatchProgress& progress) {
    Transaction transaction(database, platform::fb::editTransactionOptions());
    MatchResult result;
    // Declared outside the try block so that the handler can name the code being matched.
    QString current;
    try {
        Query(database, QStringLiteral("delete from MES2NOZ")).exec(&transaction);
        const auto nozologies =
            Query(database, QStringLiteral("select CODE from NOZOLOG order by ID"))
                .open(&transaction);
        if (nozologies.rowCount() == 0) {
            // Commits the deletion alone, so an empty book leaves an empty correspondence.
            transaction.commit();
            return result;
        }
        // CONTAINING is only a coarse filter that ignores case: the letter may stand anywhere in
        // the list. It loses no match, because an item can cover a code only if it begins with the
        // same letter. A standard without DATETO has no end date.
        Query standards(database, QStringLiteral("select kod, nozolog, kuracia, srok from mes\r\n"
                                                 "where\r\n"
                                                 "DATEFROM <= :p_OnDate AND (DATETO >= :p_OnDate "
                                                 "OR DATETO IS NULL) AND\r\n"
                                                 "nozolog CONTAINING :p_L"));
        Query insert(database, QStringLiteral("insert into MES2NOZ (CODE, MES, SROK, KURACIA) "
                                              "values (:p_CODE, :p_MES, :p_SROK, :p_KURACIA)"));
        platform::fb::ResultTable candidates;
        QChar letter;
        const int total = nozologies.rowCount();
        for (int row = 0; row < total; ++row) {
            const QString stored = nozologies.text(row, 0);
            current = stored;
            // The standards are read once per first letter of the codes.
            const QChar first = stored.isEmpty() ? QChar() : stored.at(0);
            // The reading is repeated at each change of letter, and rows come by ID: A00, A01,
            // B15, A02 cause three reads. The test for row 0 matters when the first code is empty,
            // since its null letter equals the initial value of `letter`.
            if (row == 0 || first != letter) {
                letter = first;
                standards.setParam(QStringLiteral("p_OnDate"), onDate);
                standards.setParam(QStringLiteral("p_L"), QString(first));
                candidates = standards.open(&transaction);
            }
            for (int candidate = 0; candidate < candidates.rowCount(); ++candidate) {
                // Column 1 is the standard's list. For "I20.0-I25", the code I25.2 is covered,
                // because the upper bound includes its subcodes. A range with a non-digit in a
                // number position throws and ends the whole recalculation.
                if (!NozInCodeList(stored, candidates.text(candidate, 1))) {
                    continue;
                }
                insert.setParam(QStringLiteral("p_CODE"), stored);
                insert.setParam(QStringLiteral("p_MES"), candidates.value(candidate, 0));
                insert.setParam(QStringLiteral("p_SROK"), candidates.value(candidate, 3));
                insert.setParam(QStringLiteral("p_KURACIA"), candidates.value(candidate, 2));
                insert.exec(&transaction);
                ++result.pairs;
            }
            // Counts codes without a standard too, so zero means an empty book and not a lack of
            // matches.
            ++result.nozologies;
            if (progress) {
                progress(stored, row + 1, total);
            }
        }
        transaction.commit();
    } catch (const NozListError& error) {
        throw LoadError(QString::fromUtf8(noztext::matchFailed),
                        QStringLiteral("Нозология %1: %2").arg(current, error.text()));
    } catch (const platform::fb::EngineError& error) {
        throw LoadError(QString::fromUtf8(noztext::matchFailed), failureReason(error, &database));
    }
    return result;
}

} // namespace refbooks
