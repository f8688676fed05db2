/*
 * Replaces whole reference tables with the records of dBase files and writes the holidays back to
 * such a file. The loads share one path: open the file with the columns they need, prepare the
 * insert, start a transaction, then hand storeRecords() one callback that empties the table and
 * one that stores a record or returns false to leave it out. The delete and the inserts use that
 * one transaction, so old and new rows stand or fall together. The export reads its rows first and
 * then builds the file from them.
 */
#include "refbooks/lists/BookFileLoads.h"

#include "refbooks/kit/RecordLoop.h"

#include "platform/dbf/DbfError.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/TableSet.h"
#include "platform/fb/Query.h"
#include "platform/fb/RowEdit.h"
#include "platform/fb/Transaction.h"
#include "platform/os/FileSet.h"

#include <QFileInfo>
#include <QSet>

#include <memory>

namespace refbooks {

using platform::dbf::DbfTable;
using platform::fb::Query;
using platform::fb::Transaction;

namespace {

// Used for reading the load files and for writing the exported one, so an exported file is read
// back in the same code page.
constexpr auto kFilePage = platform::text::CodePage::Win1251;

// A blank date read the way the fund's dBase programs read it: as day zero
// of their calendar. KSG_COST_2 keeps its open ends that way, and the
// book's query looks for exactly that value.
const QDate kZeroDate(1899, 12, 30);

std::unique_ptr<DbfTable> openSource(const QString& file, const QStringList& fields,
                                     const char* failure) {
    return openLoadFile(file, kFilePage, QString::fromUtf8(failure), fields);
}

// Marked as not returning, so callers can go on below the call as if the value were good. The text
// travels as UTF-8.
[[noreturn]] void badValue(const QString& problem) {
    throw std::runtime_error(problem.toStdString());
}

// For columns where a missing date must stop the record. loadExtraKsgCosts() treats a missing date
// differently and puts kZeroDate in its place.
QDate requiredDate(const QVariant& value) {
    if (!value.isValid()) {
        badValue(QStringLiteral("дата не указана"));
    }
    return value.toDate();
}

// A table name cannot be a statement parameter, so it is joined into the text; pass only fixed
// names from the code. The caller's transaction is used so that the delete is undone along with
// the inserts.
void deleteAll(platform::fb::Database& database, const char* table, Transaction& transaction) {
    Query(database, QStringLiteral("delete from ") + QString::fromLatin1(table)).exec(&transaction);
}

} // namespace

// "123-456-789 01" becomes "12345678901". Only hyphens and plain blanks are removed; length and
// digits are not checked.
QString strippedSnils(const QString& snils) {
    QString result = snils;
    result.remove(QLatin1Char('-'));
    result.remove(QLatin1Char(' '));
    return result;
}

// Three outcomes: a valid date with ok true, a null date with ok true for blank text, and a null
// date with ok false for text that fits no format. ok is written without a test, so it must not be
// null.
QDate birthdayFromText(const QString& text, bool* ok) {
    const QString trimmed = text.trimmed();
    *ok = true;
    if (trimmed.isEmpty()) {
        return {};
    }
    // The first format that fits wins. "05/04/1960" fails the four before it and is read day first
    // by the last, giving 5 April 1960; "19600405" gives the same day through "yyyyMMdd".
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "yyyyMMdd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(trimmed, QString::fromLatin1(format));
        if (date.isValid()) {
            return date;
        }
    }
    *ok = false;
    return {};
}

int loadPensioners(platform::fb::Database& database, const QString& file, const LoadStatus& status,
                   const LoadProgress& progress) {
    // The file is opened before the transaction begins and before the old rows are deleted.
    const auto source = openSource(file, {"SNILS", "FAMILY", "NAME", "FATHER", "BIRTHDAY"},
                                   listtext::pensionersOpen);
    Query insert(database, QStringLiteral("insert into NR_PENSION\r\n(SNILS,FAMILY, NAME, FATHER, "
                                          "DR)\r\nvalues\r\n(:p_SNILS,:p_FAMILY, :p_NAME, "
                                          ":p_FATHER, :p_DR)"));
    // The status callback may be left empty, and calling an empty one would throw, so it is tested
    // on each use.
    auto show = [&status](const char* text) {
        if (status) {
            status(QString::fromUtf8(text));
        }
    };
    Transaction transaction(database, platform::fb::editTransactionOptions());
    // The register repeats whole records; one of each is enough.
    QSet<QString> seen;
    return storeRecords(
        transaction, *source, QString::fromUtf8(listtext::pensionersInsert),
        [&] {
            show(listtext::deletingOld);
            deleteAll(database, "NR_PENSION", transaction);
            show(listtext::loadingBook);
        },
        [&](RecordPlace& at) {
            const QString snils = at.read("SNILS", FieldKind::Text).toString();
            const QString family = at.read("FAMILY", FieldKind::Text).toString();
            const QString name = at.read("NAME", FieldKind::Text).toString();
            const QString father = at.read("FATHER", FieldKind::Text).toString();
            const QDate born = at.read("BIRTHDAY", FieldKind::Date).toDate();
            at.clearField();
            // The separator keeps neighbouring values apart: without it, family "AB" with name "C"
            // and family "A" with name "BC" would give the same key. Two records count as one only
            // when all five values match as read, before SNILS is stripped.
            const QString key =
                QStringList{snils, family, name, father, born.toString(Qt::ISODate)}.join(
                    QChar(0x1f));
            // Returning false leaves the record out without an insert.
            if (seen.contains(key)) {
                return false;
            }
            seen.insert(key);
            insert.setParam(QStringLiteral("p_SNILS"), strippedSnils(snils));
            insert.setParam(QStringLiteral("p_FAMILY"), family);
            insert.setParam(QStringLiteral("p_NAME"), name);
            insert.setParam(QStringLiteral("p_FATHER"), father);
            // A record without a birthday is kept, with DR stored as NULL.
            insert.setParam(QStringLiteral("p_DR"), born.isValid() ? QVariant(born) : QVariant());
            insert.exec(&transaction);
            return true;
        },
        progress);
}

int loadSpecialities(platform::fb::Database& database, const QString& file,
                     const LoadProgress& progress) {
    const auto source = openSource(file, {"KOD_ST", "NAME_ST"}, listtext::specialitiesOpen);
    Query insert(database, QStringLiteral("insert into SPEZ\r\n(KOD_ST, NAME_ST)\r\nvalues\r\n(:p_"
                                          "KOD_ST, :p_NAME_ST)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    return storeRecords(
        transaction, *source, QString::fromUtf8(listtext::specialitiesInsert),
        [&] { deleteAll(database, "spez", transaction); },
        [&](RecordPlace& at) {
            // Read without a fixed kind, so the type from the file is kept until the conversion
            // below; a missing code goes in as NULL. No set of seen codes is kept here, so each
            // record that is read reaches the insert.
            const QVariant code = at.read("KOD_ST");
            const QString name = at.read("NAME_ST", FieldKind::Text).toString();
            at.clearField();
            // A numeric code is stored as its digits, as the engine would
            // convert it.
            insert.setParam(QStringLiteral("p_KOD_ST"),
                            code.isValid() ? fileValueAs(code, FieldKind::Text) : QVariant());
            insert.setParam(QStringLiteral("p_NAME_ST"), name);
            insert.exec(&transaction);
            return true;
        },
        progress);
}

int loadHolidays(platform::fb::Database& database, const QString& file,
                 const LoadProgress& progress) {
    const auto source = openSource(file, {"HOLIDAY", "HOLINAME"}, listtext::holidaysOpen);
    Query insert(database, QStringLiteral("insert into HOLIDAY\r\n(HOLIDAY, HOLINAME)\r\nvalues\r\n"
                                          "(:p_HOLIDAY, :p_HOLINAME)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    return storeRecords(
        transaction, *source, QString::fromUtf8(listtext::holidaysInsert),
        [&] { Query(database, QStringLiteral("delete\r\nfrom holiday")).exec(&transaction); },
        [&](RecordPlace& at) {
            // A holiday without its day is refused with an error, unlike a pensioner without a
            // birthday, who is stored.
            const QDate day = requiredDate(at.read("HOLIDAY", FieldKind::Date));
            const QString name = at.read("HOLINAME", FieldKind::Text).toString();
            at.clearField();
            insert.setParam(QStringLiteral("p_HOLIDAY"), day);
            insert.setParam(QStringLiteral("p_HOLINAME"), name);
            insert.exec(&transaction);
            return true;
        },
        progress);
}

int exportHolidays(platform::fb::Database& database, const QString& file) {
    // Runs outside the try block, so an error of the query reaches the caller as it is and is not
    // turned into a LoadError.
    const auto rows =
        Query(database, QStringLiteral("select h.holiday, h.holiname from holiday h order by "
                                       "h.holiday"))
            .open();
    try {
        const QFileInfo target(file);
        platform::dbf::replaceTables(target.absolutePath(), [&](platform::os::FileSet& set) {
            // Written under the staging path the set gives and not straight under the target name.
            // The two columns have the names loadHolidays() asks for, so the file can be loaded
            // back.
            platform::dbf::DbfWriter writer(
                set.stagingPath(target.fileName()),
                QStringList{QStringLiteral("HOLIDAY;D;8;0"), QStringLiteral("HOLINAME;C;40;0")},
                kFilePage);
            for (int row = 0; row < rows.rowCount(); ++row) {
                // The values must stand in the order of the field list above: the date, then the
                // name.
                writer.appendRecord(QVariantList{rows.date(row, 0), rows.text(row, 1)});
            }
            // Comes after the last record and still inside the callback, while the set and its
            // staging path are in use.
            writer.commit();
        });
    } catch (const platform::dbf::DbfError& error) {
        throw LoadError(QString::fromUtf8(listtext::holidaysCreate),
                        QString::fromUtf8(error.what()));
    }
    return rows.rowCount();
}

int loadExtraKsgCosts(platform::fb::Database& database, const QString& file,
                      const LoadProgress& progress) {
    const auto source =
        openSource(file, {"ID", "KOD_MESS", "STAC_DIAGS", "COST", "START_DATE", "END_DATE"},
                   listtext::ksgOpen);
    Query insert(database, QStringLiteral("insert into KSG_COST_2 (\r\nID,\r\nKOD_MESS,\r\nSTAC_"
                                          "DIAGS,\r\nCOST,\r\nSTART_DATE,\r\nEND_DATE)\r\nvalues "
                                          "(\r\n:ids, :kod_mes, :stac_diag, :costs, :start_d, "
                                          ":end_d)"));
    Transaction transaction(database, platform::fb::editTransactionOptions());
    // The book is emptied first, so the IDs stored by this run are all the
    // book holds.
    QSet<qint64> storedIds;
    // A blank END_DATE is stored as 30.12.1899 and not as NULL, which the book's query relies on
    // to recognise an open end.
    auto dateOrZero = [](const QVariant& value) {
        return value.isValid() ? value.toDate() : kZeroDate;
    };
    return storeRecords(
        transaction, *source, QString::fromUtf8(listtext::ksgInsert),
        [&] { deleteAll(database, "ksg_cost_2", transaction); },
        [&](RecordPlace& at) {
            const QVariant id = at.read("ID", FieldKind::Whole);
            // A missing ID would turn into 0 in toLongLong() and pass for a real one, so it is
            // refused first.
            if (!id.isValid()) {
                badValue(QStringLiteral("код не указан"));
            }
            const QString ksg = at.read("KOD_MESS", FieldKind::Text).toString();
            const QString diagnosis = at.read("STAC_DIAGS", FieldKind::Text).toString();
            const QVariant cost = at.read("COST", FieldKind::Number);
            const QDate start = dateOrZero(at.read("START_DATE", FieldKind::Date));
            const QDate end = dateOrZero(at.read("END_DATE", FieldKind::Date));
            at.clearField();
            // The first record with an ID wins: if two carry ID 7 with different costs, the second
            // is left out and its cost is not stored.
            if (storedIds.contains(id.toLongLong())) {
                return false;
            }
            insert.setParam(QStringLiteral("ids"), id.toLongLong());
            insert.setParam(QStringLiteral("kod_mes"), ksg);
            insert.setParam(QStringLiteral("stac_diag"), diagnosis);
            // A missing cost is stored as 0, not as NULL.
            insert.setParam(QStringLiteral("costs"), cost.isValid() ? cost.toDouble() : 0.0);
            insert.setParam(QStringLiteral("start_d"), start);
            insert.setParam(QStringLiteral("end_d"), end);
            insert.exec(&transaction);
            // Noted only after the insert has gone through, so the set holds just the IDs that
            // were really stored.
            storedIds.insert(id.toLongLong());
            return true;
        },
        progress);
}

} // namespace refbooks
