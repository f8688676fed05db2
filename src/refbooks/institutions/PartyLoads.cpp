#include "refbooks/institutions/PartyLoads.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/FolderFile.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "refbooks/lists/ListLoads.h"
#include "refbooks/lists/RecordLoop.h"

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

// Reads and stores the records of a file one by one, remembering where it
// is, so that a failure can say which record and field it met.
class Cursor {
public:
    Cursor(const DbfTable& file, const char* failure) : file_(file), failure_(failure) {}

    // The field as its column takes it (see fileValueAs).
    QVariant value(int record, const char* field, FieldKind kind) {
        record_ = record;
        field_ = QString::fromLatin1(field);
        const QVariant value = fileValueAs(file_.value(record, field_), kind);
        field_.clear();
        return value;
    }
    void at(int record) {
        record_ = record;
        field_.clear();
    }
    [[noreturn]] void fail(const QString& problem) const {
        throw LoadError(QString::fromUtf8(failure_),
                        recordPlaceText(QFileInfo(file_.path()).fileName(), record_, field_) +
                            QStringLiteral(": ") + problem);
    }

private:
    const DbfTable& file_;
    const char* failure_;
    int record_ = 0;
    QString field_;
};

// Runs `body`, turning a file or engine failure into the loader's message.
template <typename Body> void guarded(Cursor& cursor, Body body) {
    try {
        body();
    } catch (const LoadError&) {
        throw;
    } catch (const platform::fb::EngineError& error) {
        cursor.fail(failureReason(error));
    } catch (const std::exception& error) {
        cursor.fail(failureReason(error));
    }
}

QVariant orNull(const QVariant& value) {
    return value.isValid() ? value : QVariant();
}

} // namespace

BranchLoadResult loadBranches(platform::fb::Database& database, const QString& folder, int lpu,
                              const QDate& loadDate, const LoadProgress& progress) {
    const QString otdelPath = platform::dbf::fileInFolder(folder, QStringLiteral("otdel.dbf"));
    const QString nastrPath = platform::dbf::fileInFolder(folder, QStringLiteral("nastr.dbf"));
    if (!QFileInfo::exists(otdelPath) || !QFileInfo::exists(nastrPath)) {
        throw LoadError(QString::fromUtf8(partytext::branchFilesMissing));
    }
    const auto otdel = openFile(otdelPath, CodePage::Win1251, partytext::branchOpen);
    const auto nastr = openFile(nastrPath, CodePage::Win1251, partytext::branchOpen);

    Transaction transaction(database);
    BranchLoadResult result;
    Query newKey(database, QStringLiteral("select RID from GETID_BRANCH"));
    Query insertBranch(database,
                       QStringLiteral("insert into BRANCH (ID, ID_TIP, BR_NAME, ID_LPU, ACTVDATE) "
                                      "values (:ID, :ID_TIP, :BR_NAME, :ID_LPU, :ACTVDATE)"));
    Query insertProfile(
        database, QStringLiteral("insert into BRANCHPR (ID_LPU, ID_BRANCH, ID_PRF, ID_PROFILE) "
                                 "values (:ID_LPU, :ID_BRANCH, :ID_PRF, :ID_PROFILE)"));
    Query payment(database, QStringLiteral("select OMS from LST_KOIKI where TIP = :TIP"));
    try {
        Query del(database, QStringLiteral("delete from branch\r\nwhere id_lpu = :p_LPU"));
        del.setParam(QStringLiteral("p_LPU"), lpu);
        del.exec(&transaction);
        Query delPr(database, QStringLiteral("delete from branchpr\r\nwhere id_lpu = :p_LPU"));
        delPr.setParam(QStringLiteral("p_LPU"), lpu);
        delPr.exec(&transaction);
    } catch (const platform::fb::EngineError& error) {
        throw LoadError(QString::fromUtf8(partytext::branchInsert), failureReason(error));
    }

    // The bed profiles of each department type, read once.
    QMultiHash<qint64, QVariant> bedsOfType;
    Cursor nastrAt(*nastr, partytext::branchInsert);
    guarded(nastrAt, [&] {
        for (int record = 1; record <= nastr->recordCount(); ++record) {
            nastrAt.at(record);
            if (nastr->isDeleted(record)) {
                continue;
            }
            const QVariant type = nastrAt.value(record, "ID_OTDEL", FieldKind::Whole);
            const QVariant bed = nastrAt.value(record, "ID_KOIKI", FieldKind::Whole);
            bedsOfType.insert(type.toLongLong(), bed);
        }
    });

    Cursor otdelAt(*otdel, partytext::branchInsert);
    const int total = otdel->recordCount();
    guarded(otdelAt, [&] {
        for (int record = 1; record <= total; ++record) {
            otdelAt.at(record);
            if (otdel->isDeleted(record)) {
                continue;
            }
            const QVariant type = otdelAt.value(record, "TIP", FieldKind::Whole);
            const QVariant name = otdelAt.value(record, "NAME", FieldKind::Text);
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
            std::reverse(beds.begin(), beds.end());
            for (const QVariant& bed : beds) {
                payment.setParam(QStringLiteral("TIP"), orNull(bed));
                const auto oms = payment.open(&transaction);
                insertProfile.setParam(QStringLiteral("ID_LPU"), lpu);
                insertProfile.setParam(QStringLiteral("ID_BRANCH"), id);
                insertProfile.setParam(QStringLiteral("ID_PRF"), orNull(bed));
                insertProfile.setParam(QStringLiteral("ID_PROFILE"),
                                       oms.rowCount() > 0 ? oms.value(0, 0) : QVariant());
                insertProfile.exec(&transaction);
                ++result.profiles;
            }
            if (progress) {
                progress(record, total);
            }
        }
        transaction.commit();
    });
    return result;
}

int loadCompanies(platform::fb::Database& database, const QString& file, bool replaceAll, bool oem,
                  const LoadProgress& progress) {
    const auto source =
        openFile(file, oem ? CodePage::Cp866 : CodePage::Win1251, partytext::companyOpen);
    Transaction transaction(database);
    Query find(database, QStringLiteral("select * from company\r\nwhere\r\n"
                                        "comp_code = :p_COMP_CODE and\r\n"
                                        "terr_code = :p_TERR_CODE"));
    Query insert(database, QStringLiteral("insert into COMPANY (COMP_CODE, COMP_NAME, TERR_CODE) "
                                          "values (:COMP_CODE, :COMP_NAME, :TERR_CODE)"));
    int added = 0;
    Cursor at(*source, partytext::companyInsert);
    const int total = source->recordCount();
    guarded(at, [&] {
        if (replaceAll) {
            Query(database, QStringLiteral("delete from COMPANY")).exec(&transaction);
        }
        for (int record = 1; record <= total; ++record) {
            at.at(record);
            if (!source->isDeleted(record)) {
                const QString code =
                    at.value(record, "SHCOMPANY", FieldKind::Text).toString().trimmed();
                const QVariant territory = orNull(at.value(record, "TERR", FieldKind::Whole));
                bool known = false;
                if (!replaceAll) {
                    find.setParam(QStringLiteral("p_COMP_CODE"), code);
                    find.setParam(QStringLiteral("p_TERR_CODE"), territory);
                    known = find.open(&transaction).rowCount() > 0;
                }
                if (!known) {
                    insert.setParam(QStringLiteral("COMP_CODE"), code);
                    insert.setParam(QStringLiteral("COMP_NAME"),
                                    at.value(record, "COMPANY", FieldKind::Text).toString());
                    insert.setParam(QStringLiteral("TERR_CODE"), territory);
                    insert.exec(&transaction);
                    ++added;
                }
            }
            if (progress) {
                progress(record, total);
            }
        }
        transaction.commit();
    });
    return added;
}

int loadTerritories(platform::fb::Database& database, const QString& file,
                    const LoadProgress& progress) {
    const auto source = openFile(file, CodePage::Win1251, partytext::terrOpen);
    Transaction transaction(database);
    Query find(database, QStringLiteral("select * from terr\r\nwhere terr_code=:tc"));
    Query insert(database, QStringLiteral("insert into TERR (TERR_CODE, TERR_NAME) "
                                          "values (:TERR_CODE, :TERR_NAME)"));
    int added = 0;
    Cursor at(*source, partytext::terrInsert);
    const int total = source->recordCount();
    guarded(at, [&] {
        for (int record = 1; record <= total; ++record) {
            at.at(record);
            if (!source->isDeleted(record)) {
                const QVariant code = at.value(record, "KOD_T", FieldKind::Whole);
                find.setParam(QStringLiteral("tc"), orNull(code));
                if (find.open(&transaction).rowCount() == 0) {
                    insert.setParam(QStringLiteral("TERR_CODE"), orNull(code));
                    insert.setParam(QStringLiteral("TERR_NAME"),
                                    at.value(record, "NAIM", FieldKind::Text).toString());
                    insert.exec(&transaction);
                    ++added;
                }
            }
            if (progress) {
                progress(record, total);
            }
        }
        transaction.commit();
    });
    return added;
}

} // namespace refbooks
