#include "refbooks/licences/LicenceFiles.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "refbooks/lists/ListLoads.h"
#include "refbooks/lists/RecordLoop.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace refbooks {

using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::fb::Transaction;
using platform::text::CodePage;

namespace {

const QStringList kHospitalFields{
    "LPU_CODE;N;11;0", "PROF_CODE;N;11;0", "VOZRAST;C;1;0", "DATE_BEG;D;8;0", "DATE_END;D;8;0",
    "TIP_STAC;N;11;0", "MZ;N;6;0",         "UR_B;C;1;0",    "VOZ_B;C;1;0",    "OPLAT;N;6;0"};
const QStringList kPaspFields{"KOD_LPU;C;3;0", "PROFIL;C;30;0", "VOZR;C;1;0",
                              "TIP;C;2;0",     "DATA_L;C;10;0", "OPLAT;C;2;0"};
const QStringList kPolyclinicFields{
    "OGPH;C;15;0",    "SPEZ_CODE;C;3;0", "KATEGOR;C;1;0", "UROV;C;1;0",  "VOZRAST;C;1;0",
    "DATE_BEG;D;8;0", "DATE_END;D;8;0",  "MZ;N;6;0",      "VOZ_B;C;1;0", "UR_B;C;1;0"};

QVariant orNull(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value : QVariant();
}

QString where(const QString& file, int record, const QString& field = {}) {
    return recordPlaceText(QFileInfo(file).fileName(), record, field);
}

platform::fb::ResultTable licencesOf(platform::fb::Database& database, const QString& sql, int lpu,
                                     const QDate& endingFrom) {
    Query query(
        database,
        sql + (endingFrom.isValid() ? QStringLiteral(" and p.DATE_END >= :FROM") : QString()) +
            QStringLiteral(" order by p.ID"));
    query.setParam(QStringLiteral("LPU"), lpu);
    if (endingFrom.isValid()) {
        query.setParam(QStringLiteral("FROM"), endingFrom);
    }
    return query.open();
}

std::unique_ptr<DbfTable> openLicenceFile(const QString& file) {
    return openLoadFile(file, CodePage::Win1251, QString::fromUtf8(lictext::openFailed));
}

QVariant read(const DbfTable& file, int record, const QString& field) {
    try {
        return file.value(record, field);
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(lictext::insertFailed),
                        recordFailureText(QFileInfo(file.path()).fileName(), record, field, error));
    }
}

} // namespace

int exportHospitalLicences(platform::fb::Database& database, int lpu, const LicenceExport& what) {
    const auto rows = licencesOf(
        database,
        QStringLiteral("select p.*, pr.NAME as PROFILENAME from PASS_LPU p left join PROFIL pr on "
                       "pr.TIP_PROF = p.PROF_CODE where p.LPU_CODE = :LPU"),
        lpu, what.endingFrom);
    try {
        DbfWriter file(what.file, kHospitalFields, CodePage::Win1251);
        std::unique_ptr<DbfWriter> pasp;
        if (what.withPasp) {
            try {
                pasp = std::make_unique<DbfWriter>(
                    QFileInfo(what.file).dir().filePath(QStringLiteral("pasp_lpu.dbf")),
                    kPaspFields, CodePage::Cp866);
            } catch (const platform::dbf::DbfError& error) {
                throw LoadError(QString::fromUtf8(lictext::paspFailed),
                                QString::fromUtf8(error.what()));
            }
        }
        for (int row = 0; row < rows.rowCount(); ++row) {
            QVariantMap values;
            for (const char* column : {"LPU_CODE", "PROF_CODE", "TIP_STAC", "MZ", "OPLAT"}) {
                values.insert(QString::fromLatin1(column),
                              orNull(rows.value(row, QString::fromLatin1(column))));
            }
            for (const char* column : {"DATE_BEG", "DATE_END"}) {
                const QVariant day = rows.value(row, QString::fromLatin1(column));
                values.insert(QString::fromLatin1(column),
                              day.isNull() ? QVariant() : QVariant(day.toDate()));
            }
            for (const char* column : {"VOZRAST", "UR_B", "VOZ_B"}) {
                values.insert(QString::fromLatin1(column),
                              rows.text(row, QString::fromLatin1(column)));
            }
            file.appendRecord(values);
            if (pasp && rows.integer(row, QStringLiteral("TIP_STAC")) == 1) {
                pasp->appendRecord(
                    QVariantMap{{"KOD_LPU", rows.text(row, QStringLiteral("LPU_CODE"))},
                                {"PROFIL", rows.text(row, QStringLiteral("PROFILENAME")).left(30)},
                                {"VOZR", rows.text(row, QStringLiteral("VOZRAST"))},
                                {"TIP", rows.text(row, QStringLiteral("PROF_CODE"))},
                                {"DATA_L", rows.date(row, QStringLiteral("DATE_END"))
                                               .toString(QStringLiteral("dd.MM.yyyy"))},
                                {"OPLAT", rows.text(row, QStringLiteral("OPLAT"))}});
            }
        }
        file.commit();
        if (pasp) {
            pasp->commit();
        }
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(lictext::createFailed), QString::fromUtf8(error.what()));
    }
    return rows.rowCount();
}

int exportPolyclinicLicences(platform::fb::Database& database, int lpu, const LicenceExport& what) {
    const auto rows =
        licencesOf(database,
                   QStringLiteral("select p.*, l.OGPH from PASS_POL p left join LPU l on "
                                  "l.ID = p.LPU_CODE where p.LPU_CODE = :LPU"),
                   lpu, what.endingFrom);
    try {
        DbfWriter file(what.file, kPolyclinicFields, CodePage::Win1251);
        for (int row = 0; row < rows.rowCount(); ++row) {
            QVariantMap values;
            for (const char* column :
                 {"OGPH", "SPEZ_CODE", "KATEGOR", "UROV", "VOZRAST", "VOZ_B", "UR_B"}) {
                values.insert(QString::fromLatin1(column),
                              rows.text(row, QString::fromLatin1(column)).trimmed());
            }
            for (const char* column : {"DATE_BEG", "DATE_END"}) {
                const QVariant day = rows.value(row, QString::fromLatin1(column));
                values.insert(QString::fromLatin1(column),
                              day.isNull() ? QVariant() : QVariant(day.toDate()));
            }
            values.insert(QStringLiteral("MZ"), orNull(rows.value(row, QStringLiteral("MZ"))));
            file.appendRecord(values);
        }
        file.commit();
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(lictext::createFailed), QString::fromUtf8(error.what()));
    }
    return rows.rowCount();
}

namespace {

// A field as the licence tables keep it: blank text is no value.
QVariant storedValue(const DbfTable& source, int record, const QString& field) {
    QVariant value = orNull(read(source, record, field));
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
        value = QVariant();
    }
    return value;
}

// Replaces the institution's licences with the records of the file: first
// every record must be the institution's (`owned`), then `erase` and the
// inserts run in one transaction. `bind` sets the insert's parameters from
// a record.
int replaceLicences(platform::fb::Database& database, int lpu, const QString& file,
                    const std::function<bool(const DbfTable& source, int record)>& owned,
                    const QString& erase, Query& insert,
                    const std::function<void(const DbfTable& source, int record)>& bind) {
    const auto source = openLicenceFile(file);
    QList<int> records;
    for (int record = 1; record <= source->recordCount(); ++record) {
        if (source->isDeleted(record)) {
            continue;
        }
        if (!owned(*source, record)) {
            throw LoadError(QString::fromUtf8(lictext::otherLpu), where(file, record));
        }
        records.append(record);
    }
    Transaction transaction(database);
    int record = 0;
    try {
        Query eraser(database, erase);
        eraser.setParam(QStringLiteral("LPU"), lpu);
        eraser.exec(&transaction);
        for (int current : records) {
            record = current;
            bind(*source, current);
            insert.exec(&transaction);
        }
        transaction.commit();
    } catch (const platform::fb::EngineError& error) {
        throw LoadError(QString::fromUtf8(lictext::insertFailed),
                        where(file, record) + ": " + failureReason(error));
    }
    return static_cast<int>(records.size());
}

} // namespace

int loadHospitalLicences(platform::fb::Database& database, int lpu, const QString& file) {
    const QStringList names{"LPU_CODE", "PROF_CODE", "VOZRAST", "DATE_BEG", "DATE_END",
                            "TIP_STAC", "MZ",        "UR_B",    "VOZ_B",    "OPLAT"};
    Query insert(database,
                 platform::fb::sqltext::insertStatement(QStringLiteral("PASS_LPU"), names));
    return replaceLicences(
        database, lpu, file,
        [lpu](const DbfTable& source, int record) {
            return read(source, record, QStringLiteral("LPU_CODE")).toLongLong() == lpu;
        },
        QStringLiteral("delete from PASS_LPU where LPU_CODE = :LPU"), insert,
        [&](const DbfTable& source, int record) {
            for (const QString& name : names) {
                insert.setParam(name, storedValue(source, record, name));
            }
        });
}

int loadPolyclinicLicences(platform::fb::Database& database, int lpu, const QString& file) {
    Query owner(database, QStringLiteral("select ID from lpu\r\nwhere OGPH=:ogrn"));
    Query insert(
        database,
        QStringLiteral("insert into pass_pol (lpu_code, spez_code, urov, vozrast, date_beg, "
                       "date_end, kategor, mz, voz_b, ur_b) values (:p_lpu_code, "
                       ":p_spez_code, :p_urov, :p_vozrast, :p_date_beg, :p_date_end, "
                       ":p_kategor, :p_mz, :p_voz_b, :p_ur_b)"));
    return replaceLicences(
        database, lpu, file,
        [&](const DbfTable& source, int record) {
            owner.setParam(QStringLiteral("ogrn"),
                           read(source, record, QStringLiteral("OGPH")).toString().trimmed());
            const auto found = owner.open();
            return found.rowCount() > 0 && found.integer(0, 0) == lpu;
        },
        QStringLiteral("delete from PASS_POL\r\nwhere LPU_CODE=:lpu"), insert,
        [&](const DbfTable& source, int record) {
            insert.setParam(QStringLiteral("p_lpu_code"), lpu);
            for (const char* column : {"spez_code", "urov", "vozrast", "date_beg", "date_end",
                                       "kategor", "mz", "voz_b", "ur_b"}) {
                insert.setParam(QStringLiteral("p_") + QString::fromLatin1(column),
                                storedValue(source, record, QString::fromLatin1(column).toUpper()));
            }
        });
}

void removeBudgetPart(platform::fb::Database& database, int lpu, LicenceTable table) {
    const QString name =
        table == LicenceTable::Hospital ? QStringLiteral("PASS_LPU") : QStringLiteral("PASS_POL");
    Transaction transaction(database);
    for (const QString& sql :
         {QStringLiteral("delete from %1 where LPU_CODE = :LPU and MZ = 2"),
          QStringLiteral("update %1 set VOZ_B = null where LPU_CODE = :LPU and MZ = 3"),
          QStringLiteral("update %1 set MZ = 1 where LPU_CODE = :LPU and MZ = 3")}) {
        Query statement(database, sql.arg(name));
        statement.setParam(QStringLiteral("LPU"), lpu);
        statement.exec(&transaction);
    }
    transaction.commit();
}

} // namespace refbooks
