/*
 * Copies rows from dBase tables into the database: departments with their bed profiles, insurers
 * and territories. Each load opens its source first, then starts a transaction, builds its queries
 * and hands storeRecords an optional step to run before the records and a callback that stores one
 * record. The queries live outside the callback and only get new parameters for each record.
 * Everything runs on that one transaction, so a lookup also sees rows inserted earlier in the same
 * load.
 */
#include "refbooks/institutions/PartyLoads.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/FolderFile.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/RecordLoop.h"

#include <QFileInfo>

#include <memory>

namespace refbooks {

using platform::dbf::DbfTable;
using platform::fb::Query;
using platform::fb::Transaction;
using platform::text::CodePage;

namespace {

std::unique_ptr<DbfTable> openFile(const QString& path, CodePage page, const char* message) {
    return openLoadFile(path, page, QString::fromUtf8(message));
}

// A field of the current record as its column takes it; the field is no
// longer blamed once read, so a refused insert names only the record.
QVariant valueAt(RecordPlace& at, const char* field, FieldKind kind) {
    // A read that throws never reaches clearField(), so the error can still name the field.
    const QVariant value = at.read(field, kind);
    at.clearField();
    return value;
}

QVariant orNull(const QVariant& value) {
    return value.isValid() ? value : QVariant();
}

} // namespace

// Joins the two files in memory: nastr gives the bed profiles by department type, otdel the
// departments, and each department gets all the profiles of its type. With types 1, 1 and 2 in
// otdel and two beds for type 1 in nastr, three departments and four profiles are inserted.
BranchLoadResult loadBranches(platform::fb::Database& database, const QString& folder, int lpu,
                              const QDate& loadDate, const LoadProgress& progress) {
    const QString otdelPath = platform::dbf::fileInFolder(folder, QStringLiteral("otdel.dbf"));
    const QString nastrPath = platform::dbf::fileInFolder(folder, QStringLiteral("nastr.dbf"));
    if (!QFileInfo::exists(otdelPath) || !QFileInfo::exists(nastrPath)) {
        throw LoadError(QString::fromUtf8(partytext::branchFilesMissing));
    }
    const auto otdel = openFile(otdelPath, CodePage::Win1251, partytext::branchOpen);
    const auto nastr = openFile(nastrPath, CodePage::Win1251, partytext::branchOpen);

    Transaction transaction(database, platform::fb::editTransactionOptions());
    BranchLoadResult result;
    Query newKey(database, QStringLiteral("select RID from GETID_BRANCH"));
    Query insertBranch(database,
                       QStringLiteral("insert into BRANCH (ID, ID_TIP, BR_NAME, ID_LPU, ACTVDATE) "
                                      "values (:ID, :ID_TIP, :BR_NAME, :ID_LPU, :ACTVDATE)"));
    Query insertProfile(
        database, QStringLiteral("insert into BRANCHPR (ID_LPU, ID_BRANCH, ID_PRF, ID_PROFILE) "
                                 "values (:ID_LPU, :ID_BRANCH, :ID_PRF, :ID_PROFILE)"));
    Query payment(database, QStringLiteral("select OMS from LST_KOIKI where TIP = :TIP"));
    // The bed profiles of each department type, read once.
    QMultiHash<qint64, QVariant> bedsOfType;
    // nastr is read to its end before storeRecords runs the deletions, so a field that cannot be
    // read here ends the load before any row is touched.
    for (const int record : liveRecords(*nastr)) {
        const QVariant type =
            readField(*nastr, record, QStringLiteral("ID_OTDEL"), FieldKind::Whole,
                      QString::fromUtf8(partytext::branchInsert));
        const QVariant bed = readField(*nastr, record, QStringLiteral("ID_KOIKI"), FieldKind::Whole,
                                       QString::fromUtf8(partytext::branchInsert));
        bedsOfType.insert(type.toLongLong(), bed);
    }

    storeRecords(
        transaction, *otdel, QString::fromUtf8(partytext::branchInsert),
        [&] {
            // Both deletions go by institution, so the others keep their rows, and BRANCHPR is
            // cleared without looking at BRANCH.
            Query del(database, QStringLiteral("delete from branch\r\nwhere id_lpu = :p_LPU"));
            del.setParam(QStringLiteral("p_LPU"), lpu);
            del.exec(&transaction);
            Query delPr(database, QStringLiteral("delete from branchpr\r\nwhere id_lpu = :p_LPU"));
            delPr.setParam(QStringLiteral("p_LPU"), lpu);
            delPr.exec(&transaction);
        },
        [&](RecordPlace& at) {
            const QVariant type = valueAt(at, "TIP", FieldKind::Whole);
            const QVariant name = valueAt(at, "NAME", FieldKind::Text);
            // Fetched before the insert because the value is needed twice: as BRANCH.ID here and
            // as ID_BRANCH of the profile rows below.
            const QVariant id = newKey.open(&transaction).value(0, 0);
            insertBranch.setParam(QStringLiteral("ID"), id);
            insertBranch.setParam(QStringLiteral("ID_TIP"), orNull(type));
            insertBranch.setParam(QStringLiteral("BR_NAME"), name.toString());
            insertBranch.setParam(QStringLiteral("ID_LPU"), lpu);
            insertBranch.setParam(QStringLiteral("ACTVDATE"), loadDate);
            insertBranch.exec(&transaction);
            ++result.departments;
            // The file lists them in its own order; keep it.
            QList<QVariant> beds = bedsOfType.values(type.toLongLong());
            // values() returns the latest inserted first: beds 3, 7, 9 read from nastr come back
            // as 9, 7, 3, and the reversal restores 3, 7, 9.
            std::reverse(beds.begin(), beds.end());
            for (const QVariant& bed : beds) {
                payment.setParam(QStringLiteral("TIP"), orNull(bed));
                // An empty bed type is bound as null, which equals nothing in SQL, so no row is
                // found and ID_PROFILE stays null. When several rows match, the first one counts.
                const auto oms = payment.open(&transaction);
                insertProfile.setParam(QStringLiteral("ID_LPU"), lpu);
                insertProfile.setParam(QStringLiteral("ID_BRANCH"), id);
                insertProfile.setParam(QStringLiteral("ID_PRF"), orNull(bed));
                insertProfile.setParam(QStringLiteral("ID_PROFILE"),
                                       oms.rowCount() > 0 ? oms.value(0, 0) : QVariant());
                insertProfile.exec(&transaction);
                ++result.profiles;
            }
            return true;
        },
        progress);
    return result;
}

// Code and territory together identify a company. Of ten records with seven already in COMPANY, a
// plain load inserts and returns three, a replacing load all ten.
int loadCompanies(platform::fb::Database& database, const QString& file, bool replaceAll, bool oem,
                  const LoadProgress& progress) {
    const auto source =
        openFile(file, oem ? CodePage::Cp866 : CodePage::Win1251, partytext::companyOpen);
    Transaction transaction(database, platform::fb::editTransactionOptions());
    Query find(database, QStringLiteral("select * from company\r\nwhere\r\n"
                                        "comp_code = :p_COMP_CODE and\r\n"
                                        "terr_code = :p_TERR_CODE"));
    Query insert(database, QStringLiteral("insert into COMPANY (COMP_CODE, COMP_NAME, TERR_CODE) "
                                          "values (:COMP_CODE, :COMP_NAME, :TERR_CODE)"));
    // Known companies are passed over but still step the progress, so the
    // records are counted here rather than by the loop.
    int added = 0;
    storeRecords(
        transaction, *source, QString::fromUtf8(partytext::companyInsert),
        // Only a replacement deletes; a file without records then asks first.
        replaceAll ? std::function<void()>([&] {
            Query(database, QStringLiteral("delete from COMPANY")).exec(&transaction);
        })
                   : std::function<void()>(),
        [&](RecordPlace& at) {
            // Trimmed before both the lookup and the insert, so that padding in the file neither
            // hides a known company nor reaches the table.
            const QString code = valueAt(at, "SHCOMPANY", FieldKind::Text).toString().trimmed();
            const QVariant territory = orNull(valueAt(at, "TERR", FieldKind::Whole));
            bool known = false;
            // After a full deletion there is nothing old to find, so the lookup is skipped and a
            // company listed twice reaches the insert twice. A plain load finds the first copy
            // through the shared transaction and passes over the second.
            if (!replaceAll) {
                find.setParam(QStringLiteral("p_COMP_CODE"), code);
                find.setParam(QStringLiteral("p_TERR_CODE"), territory);
                known = find.open(&transaction).rowCount() > 0;
            }
            if (!known) {
                // The name is read only for a company about to be inserted, so an unreadable name
                // in a known record does not stop the load.
                insert.setParam(QStringLiteral("COMP_CODE"), code);
                insert.setParam(QStringLiteral("COMP_NAME"),
                                valueAt(at, "COMPANY", FieldKind::Text).toString());
                insert.setParam(QStringLiteral("TERR_CODE"), territory);
                insert.exec(&transaction);
                ++added;
            }
            return true;
        },
        progress);
    return added;
}

// Works like the plain company load, with the code alone as the key. A file with codes 1, 2, 2 and
// a table that holds 1 gives one insert, because the second 2 finds the row just added.
int loadTerritories(platform::fb::Database& database, const QString& file,
                    const LoadProgress& progress) {
    const auto source = openFile(file, CodePage::Win1251, partytext::terrOpen);
    Transaction transaction(database, platform::fb::editTransactionOptions());
    Query find(database, QStringLiteral("select * from terr\r\nwhere terr_code=:tc"));
    Query insert(database, QStringLiteral("insert into TERR (TERR_CODE, TERR_NAME) "
                                          "values (:TERR_CODE, :TERR_NAME)"));
    // Known territories are passed over but still step the progress.
    int added = 0;
    storeRecords(
        transaction, *source, QString::fromUtf8(partytext::terrInsert), {},
        [&](RecordPlace& at) {
            const QVariant code = valueAt(at, "KOD_T", FieldKind::Whole);
            find.setParam(QStringLiteral("tc"), orNull(code));
            if (find.open(&transaction).rowCount() == 0) {
                insert.setParam(QStringLiteral("TERR_CODE"), orNull(code));
                insert.setParam(QStringLiteral("TERR_NAME"),
                                valueAt(at, "NAIM", FieldKind::Text).toString());
                insert.exec(&transaction);
                ++added;
            }
            return true;
        },
        progress);
    return added;
}

} // namespace refbooks
