/*
 * Moves an institution's licences between the database tables PASS_LPU and PASS_POL and DBF files,
 * and strips the budget part from either table. An export reads its rows first and then writes the
 * files through a staged set. A load reads and checks its whole file before it opens a
 * transaction, so a wrong file is refused while the table is untouched. The hospital load matches
 * file records with stored rows and updates them in place; the polyclinic load deletes and inserts
 * anew. Failures of the file or the engine reach the caller as LoadError.
 */
#include "refbooks/licences/LicenceFiles.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/TableSet.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/SqlText.h"
#include "platform/fb/Transaction.h"
#include "platform/os/FileSet.h"
#include "refbooks/kit/ListLoads.h"
#include "refbooks/kit/LoadQuestions.h"
#include "refbooks/kit/RecordLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>
#include <QSet>

#include <functional>
#include <memory>

namespace refbooks {

using platform::dbf::DbfTable;
using platform::dbf::DbfWriter;
using platform::fb::Query;
using platform::fb::Transaction;
using platform::text::CodePage;

namespace {

// An entry gives name, type, length and decimals. The names must match the keys of the value maps
// the export builds.
const QStringList kHospitalFields{
    "LPU_CODE;N;11;0", "PROF_CODE;N;11;0", "VOZRAST;C;1;0", "DATE_BEG;D;8;0", "DATE_END;D;8;0",
    "TIP_STAC;N;11;0", "MZ;N;6;0",         "UR_B;C;1;0",    "VOZ_B;C;1;0",    "OPLAT;N;6;0"};
// This file holds its codes and its date as text, so the export formats them itself. The 30 places
// of PROFIL are why the profile name is cut there.
const QStringList kPaspFields{"KOD_LPU;C;3;0", "PROFIL;C;30;0", "VOZR;C;1;0",
                              "TIP;C;2;0",     "DATA_L;C;10;0", "OPLAT;C;2;0"};
// There is no LPU_CODE here: the institution is named by OGPH, which the polyclinic load compares.
const QStringList kPolyclinicFields{
    "OGPH;C;15;0",    "SPEZ_CODE;C;3;0", "KATEGOR;C;1;0", "UROV;C;1;0",  "VOZRAST;C;1;0",
    "DATE_BEG;D;8;0", "DATE_END;D;8;0",  "MZ;N;6;0",      "VOZ_B;C;1;0", "UR_B;C;1;0"};

QVariant orNull(const QVariant& value) {
    // A typed null from the engine becomes a plain empty QVariant; a zero passes through as a
    // value.
    return value.isValid() && !value.isNull() ? value : QVariant();
}

QString where(const QString& file, int record, const QString& field = {}) {
    return recordPlaceText(QFileInfo(file).fileName(), record, field);
}

platform::fb::ResultTable licencesOf(platform::fb::Database& database, const QString& sql, int lpu,
                                     const QDate& endingFrom) {
    // The date condition is appended as text, so `sql` must call the licence table p and already
    // end in a where clause. An invalid date means no limit. With a limit, licences without
    // DATE_END drop out, since a null never satisfies the comparison.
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

// A load replaces every licence of the institution, so a file without a
// record is asked about first.
std::unique_ptr<DbfTable> openLicenceFile(const QString& file) {
    // No fields are named here, so a missing one is met at its first readField. Both loads read
    // their records before changing a row, so that is still early enough.
    auto source = openLoadFile(file, CodePage::Win1251, QString::fromUtf8(lictext::openFailed));
    confirmEmptyFile(*source, QString::fromUtf8(lictext::openFailed));
    return source;
}

} // namespace

int exportHospitalLicences(platform::fb::Database& database, int lpu, const LicenceExport& what) {
    const auto rows = licencesOf(
        database,
        QStringLiteral("select p.*, pr.NAME as PROFILENAME from PASS_LPU p left join PROFIL pr on "
                       "pr.TIP_PROF = p.PROF_CODE where p.LPU_CODE = :LPU"),
        lpu, what.endingFrom);
    // The licences and their passport file go in together or not at all.
    const QFileInfo target(what.file);
    try {
        platform::dbf::replaceTables(target.absolutePath(), [&](platform::os::FileSet& set) {
            DbfWriter file(set.stagingPath(target.fileName()), kHospitalFields, CodePage::Win1251);
            std::unique_ptr<DbfWriter> pasp;
            if (what.withPasp) {
                // The passport file gets its own handler because the outer one could no longer
                // tell which of the two files failed to open. It covers creation alone; a later
                // DbfError in either file is reported as createFailed.
                try {
                    pasp =
                        std::make_unique<DbfWriter>(set.stagingPath(QStringLiteral("pasp_lpu.dbf")),
                                                    kPaspFields, CodePage::Cp866);
                } catch (const platform::dbf::DbfError& error) {
                    throw LoadError(
                        QString::fromUtf8(lictext::paspFailed),
                        QDir(target.absolutePath()).filePath(QStringLiteral("pasp_lpu.dbf")) +
                            QStringLiteral(": ") + error.problem());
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
                    // A null date is passed on as no value. Otherwise toDate also drops the time
                    // that the engine returns with a date column.
                    values.insert(QString::fromLatin1(column),
                                  day.isNull() ? QVariant() : QVariant(day.toDate()));
                }
                for (const char* column : {"VOZRAST", "UR_B", "VOZ_B"}) {
                    values.insert(QString::fromLatin1(column),
                                  rows.text(row, QString::fromLatin1(column)));
                }
                file.appendRecord(values);
                // The passport file takes the licences with TIP_STAC 1, so it may hold fewer
                // records than the main file. The returned count is that of the main file.
                if (pasp && rows.integer(row, QStringLiteral("TIP_STAC")) == 1) {
                    pasp->appendRecord(QVariantMap{
                        {"KOD_LPU", rows.text(row, QStringLiteral("LPU_CODE"))},
                        {"PROFIL", rows.text(row, QStringLiteral("PROFILENAME")).left(30)},
                        {"VOZR", rows.text(row, QStringLiteral("VOZRAST"))},
                        {"TIP", rows.text(row, QStringLiteral("PROF_CODE"))},
                        {"DATA_L", rows.date(row, QStringLiteral("DATE_END"))
                                       .toString(QStringLiteral("dd.MM.yyyy"))},
                        {"OPLAT", rows.text(row, QStringLiteral("OPLAT"))}});
                }
            }
            // Both writers are committed before the callback returns, so replaceTables gets
            // finished files to put in place.
            file.commit();
            if (pasp) {
                pasp->commit();
            }
        });
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(lictext::createFailed), QString::fromUtf8(error.what()));
    }
    return rows.rowCount();
}

// OGPH comes from the institution's own row through a left join, so a licence is still exported
// when that row is not found. The load later recognises its institution by this number.
int exportPolyclinicLicences(platform::fb::Database& database, int lpu, const LicenceExport& what) {
    const auto rows =
        licencesOf(database,
                   QStringLiteral("select p.*, l.OGPH from PASS_POL p left join LPU l on "
                                  "l.ID = p.LPU_CODE where p.LPU_CODE = :LPU"),
                   lpu, what.endingFrom);
    const QFileInfo target(what.file);
    try {
        platform::dbf::replaceTables(target.absolutePath(), [&](platform::os::FileSet& set) {
            DbfWriter file(set.stagingPath(target.fileName()), kPolyclinicFields,
                           CodePage::Win1251);
            for (int row = 0; row < rows.rowCount(); ++row) {
                QVariantMap values;
                for (const char* column :
                     {"OGPH", "SPEZ_CODE", "KATEGOR", "UROV", "VOZRAST", "VOZ_B", "UR_B"}) {
                    // The text is trimmed so that blanks padding a fixed-width column do not reach
                    // the file.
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
        });
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(lictext::createFailed), QString::fromUtf8(error.what()));
    }
    return rows.rowCount();
}

namespace {

// One field of a licence file and the kind of its column.
struct LicenceField {
    // The same name serves as the file's field, the table's column and, for hospital licences, the
    // statement's parameter.
    const char* name;
    FieldKind kind;
};

// This list drives three things: the fields read, the columns selected and stored, and the key of
// the first matching pass. A field added here needs a column of the same name in PASS_LPU.
const QList<LicenceField> kHospitalLoad{
    {"LPU_CODE", FieldKind::Whole}, {"PROF_CODE", FieldKind::Whole}, {"VOZRAST", FieldKind::Text},
    {"DATE_BEG", FieldKind::Date},  {"DATE_END", FieldKind::Date},   {"TIP_STAC", FieldKind::Whole},
    {"MZ", FieldKind::Whole},       {"UR_B", FieldKind::Text},       {"VOZ_B", FieldKind::Text},
    {"OPLAT", FieldKind::Whole}};

// The institution is not among these fields: the load checks OGPH separately and stores the code
// its caller passed.
const QList<LicenceField> kPolyclinicLoad{
    {"SPEZ_CODE", FieldKind::Text}, {"UROV", FieldKind::Text},     {"VOZRAST", FieldKind::Text},
    {"DATE_BEG", FieldKind::Date},  {"DATE_END", FieldKind::Date}, {"KATEGOR", FieldKind::Text},
    {"MZ", FieldKind::Whole},       {"VOZ_B", FieldKind::Text},    {"UR_B", FieldKind::Text}};

// A field as the licence tables keep it: blank text is no value.
QVariant storedValue(const DbfTable& source, int record, const LicenceField& field) {
    QVariant value = readField(source, record, QString::fromLatin1(field.name), field.kind,
                               QString::fromUtf8(lictext::insertFailed));
    // Trimming serves the test alone; a text with content keeps its blanks.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
        value = QVariant();
    }
    return value;
}

// A licence read from a file: its record and its values by column.
struct FileLicence {
    // Kept so that a refusal during storing, long after the file was read, can still name the
    // record.
    int record = 0;
    QVariantMap values;
};

QList<FileLicence> readLicences(const DbfTable& source, const QList<LicenceField>& fields) {
    QList<FileLicence> licences;
    // The first field that cannot be read ends the load here, before a transaction exists.
    for (const int record : liveRecords(source)) {
        FileLicence licence{record, {}};
        for (const LicenceField& field : fields) {
            licence.values.insert(QString::fromLatin1(field.name),
                                  storedValue(source, record, field));
        }
        licences.append(licence);
    }
    return licences;
}

// A licence the engine would not store: the record it stood at, if any, and why.
[[noreturn]] void refuseStoring(platform::fb::Database& database, const QString& file, int record,
                                const platform::fb::EngineError& error) {
    throw LoadError(QString::fromUtf8(lictext::insertFailed),
                    (record > 0 ? where(file, record) + ": " : QString()) +
                        failureReason(error, &database));
}

[[noreturn]] void refuseFile(const char* text, const QString& detail) {
    throw LoadError(QString::fromUtf8(text), detail);
}

// A column's value in a form that compares equal whether it came from the
// file or from the table (a date column is read back with its time).
QString comparable(const QVariant& value, FieldKind kind) {
    if (!value.isValid() || value.isNull()) {
        // The marker keeps a missing value apart from a real one such as 0. Blank text gets the
        // same marker below, so it equals a null.
        return QStringLiteral("\x01");
    }
    switch (kind) {
    case FieldKind::Date:
        return (value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate())
            .toString(Qt::ISODate);
    case FieldKind::Whole:
        return QString::number(value.toLongLong());
    case FieldKind::Number:
        // Seventeen significant digits are enough to keep two different doubles from giving the
        // same text.
        return QString::number(value.toDouble(), 'g', 17);
    case FieldKind::Text:
        break;
    }
    // A fixed-width column comes back padded, so blanks at the ends must not make equal values
    // differ.
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QStringLiteral("\x01") : text;
}

QString keyOf(const QVariantMap& values, const QList<LicenceField>& fields) {
    QStringList parts;
    for (const LicenceField& field : fields) {
        parts.append(comparable(values.value(QString::fromLatin1(field.name)), field.kind));
    }
    // The separator keeps neighbouring values apart: without it 1 and 23 would give the same key
    // as 12 and 3.
    return parts.join(QChar(0x1f));
}

// Pairs each licence of the file with a stored licence of the institution:
// first those equal in every column the file carries, then those of the
// same profile, type of care and age. Returns the stored ID for each
// licence of the file, 0 for one that has no pair.
QList<qint64> pairWithStored(const QList<FileLicence>& licences,
                             const platform::fb::ResultTable& stored) {
    // Zero stands for no pair, which relies on stored IDs never being 0.
    QList<qint64> pairs(licences.size(), 0);
    QList<bool> taken(stored.rowCount(), false);
    const QList<LicenceField> sameLicence{{"PROF_CODE", FieldKind::Whole},
                                          {"TIP_STAC", FieldKind::Whole},
                                          {"VOZRAST", FieldKind::Text}};
    // The exact pass must run first, or a changed licence could take the row of an unchanged one.
    // Say rows 10 and 11 share profile, type and age, and the file holds a copy of 11 and one with
    // new dates. The copy takes 11 in the first pass, and the other takes 10 in the second.
    for (const QList<LicenceField>& fields : {kHospitalLoad, sameLicence}) {
        QMultiHash<QString, int> free;
        // QMultiHash finds the latest inserted of equal keys first. Going from the last row to the
        // first therefore hands out the lowest ID first, as the rows are ordered by ID.
        for (int row = stored.rowCount() - 1; row >= 0; --row) {
            if (!taken.at(row)) {
                QVariantMap values;
                for (const LicenceField& field : fields) {
                    const QString name = QString::fromLatin1(field.name);
                    values.insert(name, stored.value(row, name));
                }
                free.insert(keyOf(values, fields), row);
            }
        }
        for (qsizetype i = 0; i < licences.size(); ++i) {
            if (pairs.at(i) != 0) {
                continue;
            }
            const QString key = keyOf(licences.at(i).values, fields);
            const auto found = free.find(key);
            if (found != free.end()) {
                const int row = found.value();
                // A row is given away once, so two identical records in the file need two stored
                // rows. If there is just one, the second record stays at 0 and is inserted.
                free.erase(found);
                taken[row] = true;
                pairs[i] = stored.integer(row, QStringLiteral("ID"));
            }
        }
    }
    return pairs;
}

} // namespace

int loadHospitalLicences(platform::fb::Database& database, int lpu, const QString& file) {
    const auto source = openLicenceFile(file);
    const QList<FileLicence> licences = readLicences(*source, kHospitalLoad);
    // The owners are checked in a loop of their own, before any statement runs, so one foreign or
    // unnamed licence refuses the whole file.
    for (const FileLicence& licence : licences) {
        const QVariant owner = licence.values.value(QStringLiteral("LPU_CODE"));
        if (!owner.isValid()) {
            refuseFile(lictext::insertFailed,
                       where(file, licence.record, QStringLiteral("LPU_CODE")) +
                           QStringLiteral(": код ЛПУ не указан"));
        }
        if (owner.toLongLong() != lpu) {
            refuseFile(lictext::otherLpu,
                       where(file, licence.record) +
                           QStringLiteral(": лицензия ЛПУ с кодом %1").arg(owner.toLongLong()));
        }
    }
    QStringList columns;
    for (const LicenceField& field : kHospitalLoad) {
        columns.append(QString::fromLatin1(field.name));
    }
    // The file does not carry every column (UROV, say): a licence that is
    // still in the file keeps its row, updated in place, so that nothing
    // the file cannot say is lost.
    Query stored(database, QStringLiteral("select ID, %1 from PASS_LPU where LPU_CODE = :LPU "
                                          "order by ID")
                               .arg(columns.join(QStringLiteral(", "))));
    // Besides the ID, the query returns the columns pairWithStored needs for both of its keys.
    stored.setParam(QStringLiteral("LPU"), lpu);
    Query insert(database,
                 platform::fb::sqltext::insertStatement(QStringLiteral("PASS_LPU"), columns));
    Query update(database,
                 platform::fb::sqltext::updateStatement(QStringLiteral("PASS_LPU"), columns));
    Query erase(database, QStringLiteral("delete from PASS_LPU where ID = :ID"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    int record = 0;
    try {
        // The stored rows are read in the transaction that changes them, so matching, deletion and
        // storing belong to one unit of work.
        const auto rows = stored.open(&transaction);
        const QList<qint64> pairs = pairWithStored(licences, rows);
        // The set may also hold the 0 of unpaired licences, which matches no stored ID. With an
        // empty file it is empty, and the loop below deletes all of the institution's rows.
        QSet<qint64> kept(pairs.cbegin(), pairs.cend());
        for (int row = 0; row < rows.rowCount(); ++row) {
            const qint64 id = rows.integer(row, QStringLiteral("ID"));
            if (!kept.contains(id)) {
                erase.setParam(QStringLiteral("ID"), id);
                erase.exec(&transaction);
            }
        }
        for (qsizetype i = 0; i < licences.size(); ++i) {
            // Set before the statement runs, so that the handler below names the record being
            // stored.
            record = licences.at(i).record;
            // Both statements take the same column parameters; the update needs the ID as well. A
            // licence that matched exactly is written again too, with equal values.
            Query& statement = pairs.at(i) != 0 ? update : insert;
            for (const QString& column : columns) {
                statement.setParam(column, licences.at(i).values.value(column));
            }
            if (pairs.at(i) != 0) {
                statement.setParam(QStringLiteral("ID"), pairs.at(i));
            }
            statement.exec(&transaction);
        }
        transaction.commit();
    } catch (const platform::fb::EngineError& error) {
        refuseStoring(database, file, record, error);
    }
    return static_cast<int>(licences.size());
}

int loadPolyclinicLicences(platform::fb::Database& database, int lpu, const QString& file) {
    const auto source = openLicenceFile(file);
    // The file names its institution only by the state registration
    // number: it is the current institution's when the numbers agree and
    // no other institution has the same number.
    Query own(database, QStringLiteral("select OGPH from LPU where ID = :LPU"));
    own.setParam(QStringLiteral("LPU"), lpu);
    const auto ownRow = own.open();
    // An institution that is not found, or has no number, gives an empty text here, and the first
    // record of the file is then refused.
    const QString ogph = ownRow.rowCount() > 0 ? ownRow.text(0, 0).trimmed() : QString();
    QList<int> records;
    for (const int record : liveRecords(*source)) {
        const QString named = readField(*source, record, QStringLiteral("OGPH"), FieldKind::Text,
                                        QString::fromUtf8(lictext::insertFailed))
                                  .toString()
                                  .trimmed();
        // This test has to precede the comparison: two empty numbers would agree, and the licences
        // would be taken for the current institution's.
        if (named.isEmpty()) {
            refuseFile(lictext::insertFailed, where(file, record, QStringLiteral("OGPH")) +
                                                  QStringLiteral(": ОГРН ЛПУ не указан"));
        }
        if (named != ogph) {
            refuseFile(lictext::otherLpu,
                       where(file, record) + QStringLiteral(": ОГРН ") + named +
                           (ogph.isEmpty() ? QStringLiteral(", а у текущего ЛПУ ОГРН не указан")
                                           : QStringLiteral(", а у текущего ЛПУ ") + ogph));
        }
        records.append(record);
    }
    // Past the loop any record proves that `ogph` is not empty. A file without records named no
    // institution, so there is nothing to be ambiguous about.
    if (!records.isEmpty()) {
        Query sharing(database,
                      QStringLiteral("select ID from LPU where OGPH = :OGPH and ID <> :LPU "
                                     "order by ID"));
        sharing.setParam(QStringLiteral("OGPH"), ogph);
        sharing.setParam(QStringLiteral("LPU"), lpu);
        const auto others = sharing.open();
        if (others.rowCount() > 0) {
            QStringList codes;
            for (int row = 0; row < others.rowCount(); ++row) {
                codes.append(QString::number(others.integer(row, 0)));
            }
            refuseFile(lictext::ambiguousLpu,
                       QStringLiteral("ОГРН %1 указан у ЛПУ с кодом %2 и у ЛПУ с кодами %3")
                           .arg(ogph)
                           .arg(lpu)
                           .arg(codes.join(QStringLiteral(", "))));
        }
    }
    QList<FileLicence> licences;
    // The values are read after the institution is settled, so a file of another institution is
    // refused for that reason and not for a bad value in it.
    for (int record : records) {
        FileLicence licence{record, {}};
        for (const LicenceField& field : kPolyclinicLoad) {
            licence.values.insert(QString::fromLatin1(field.name),
                                  storedValue(*source, record, field));
        }
        licences.append(licence);
    }
    Query insert(
        database,
        QStringLiteral("insert into pass_pol (lpu_code, spez_code, urov, vozrast, date_beg, "
                       "date_end, kategor, mz, voz_b, ur_b) values (:p_lpu_code, "
                       ":p_spez_code, :p_urov, :p_vozrast, :p_date_beg, :p_date_end, "
                       ":p_kategor, :p_mz, :p_voz_b, :p_ur_b)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    int record = 0;
    try {
        Query eraser(database, QStringLiteral("delete from PASS_POL\r\nwhere LPU_CODE=:lpu"));
        eraser.setParam(QStringLiteral("lpu"), lpu);
        // The deletion shares the transaction with the inserts, so the old licences are not
        // committed away without the new ones. For an empty file this is the only change.
        eraser.exec(&transaction);
        for (const FileLicence& licence : licences) {
            record = licence.record;
            insert.setParam(QStringLiteral("p_lpu_code"), lpu);
            for (const LicenceField& field : kPolyclinicLoad) {
                const QString name = QString::fromLatin1(field.name);
                // The parameter name is built to fit the statement above: SPEZ_CODE becomes
                // p_spez_code. A field added to kPolyclinicLoad must be added to that statement as
                // well.
                insert.setParam(QStringLiteral("p_") + name.toLower(), licence.values.value(name));
            }
            insert.exec(&transaction);
        }
        transaction.commit();
    } catch (const platform::fb::EngineError& error) {
        refuseStoring(database, file, record, error);
    }
    return static_cast<int>(licences.size());
}

// Rows with MZ 2 are deleted, and rows with MZ 3 lose VOZ_B and become MZ 1. The order matters:
// VOZ_B is cleared while MZ is still 3, since after the last statement those rows could not be
// told from the ones that had 1 before.
void removeBudgetPart(platform::fb::Database& database, int lpu, LicenceTable table) {
    const QString name =
        table == LicenceTable::Hospital ? QStringLiteral("PASS_LPU") : QStringLiteral("PASS_POL");
    Transaction transaction(database, platform::fb::editTransactionOptions());
    for (const QString& sql :
         {QStringLiteral("delete from %1 where LPU_CODE = :LPU and MZ = 2"),
          QStringLiteral("update %1 set VOZ_B = null where LPU_CODE = :LPU and MZ = 3"),
          QStringLiteral("update %1 set MZ = 1 where LPU_CODE = :LPU and MZ = 3")}) {
        // A table name cannot be a query parameter, so it is put into the text; it is one of the
        // two literals above.
        Query statement(database, sql.arg(name));
        statement.setParam(QStringLiteral("LPU"), lpu);
        statement.exec(&transaction);
    }
    // One commit after the three statements keeps a half-converted table from being stored.
    transaction.commit();
}

} // namespace refbooks
