/*
 * Writes the sanctions of the acts database to a DBF file, one record per sanction. The case
 * number and institution code the file needs are in the year database, so they are first read into
 * a hash by ID_ILL and looked up there for each sanction, in place of a join across two databases.
 */
#include "testdata/SankFile.h"

#include "core/data/DbfLayouts.h"

#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/FolderFile.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <QHash>

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;

namespace {

// idCase stays a QVariant so that the value goes to the file as the database returned it.
struct CaseKey {
    QVariant idCase;
    QString mcod;
};

// The acts database knows a case by ID_ILL; the file by the register's own
// case number and the institution's code.
QHash<qint64, CaseKey> caseKeys(platform::fb::Database& year) {
    // The left join keeps cases whose institution has no entry in lpu_mcod, while a case without
    // its report is dropped.
    const platform::fb::ResultTable cases =
        platform::fb::Query(year,
                            QStringLiteral("select s.id_ill, s.idcase, lm.mcod from stacion s "
                                           "join reports r on r.repn = s.repn "
                                           "left join lpu_mcod lm on lm.lpu_id = r.lpu"))
            .open();
    QHash<qint64, CaseKey> keys;
    keys.reserve(cases.rowCount());
    for (int row = 0; row < cases.rowCount(); ++row) {
        // The columns are read by position, so the order of the select list matters. insert()
        // replaces an earlier entry, leaving one key per case even if the join returns it more
        // than once.
        keys.insert(cases.integer(row, 0), {cases.value(row, 1), cases.text(row, 2).trimmed()});
    }
    return keys;
}

} // namespace

int writeSankFile(platform::fb::Database& year, platform::fb::Database& acts,
                  const QString& folder) {
    const QHash<qint64, CaseKey> keys = caseKeys(year);
    const platform::fb::ResultTable sanctions =
        platform::fb::Query(acts, QStringLiteral("select idcase, usl_ok, date_report, s_tip, "
                                                 "s_sum, s_osn, s_com from sank order by s_code"))
            .open();
    const DbfFileLayout& layout = sankLayout();
    platform::dbf::DbfWriter writer(platform::dbf::fileInFolder(folder, layout.fileName),
                                    layout.dbfFields(), layout.codePage);
    for (int row = 0; row < sanctions.rowCount(); ++row) {
        const QDate reported = sanctions.date(row, QStringLiteral("DATE_REPORT"));
        // IDCASE in sank holds the case's ID_ILL, not the IDCASE of stacion. For an unknown case
        // value() returns an empty CaseKey, and the sanction is still written, without case number
        // or code.
        const CaseKey key = keys.value(sanctions.integer(row, QStringLiteral("IDCASE")));
        // DATEREP keeps only the month: a report of 17 May is stored as 1 May.
        writer.appendRecord(QVariantMap{
            {QStringLiteral("ID"), key.idCase},
            {QStringLiteral("MCOD"), key.mcod},
            {QStringLiteral("USL_OK"), sanctions.value(row, QStringLiteral("USL_OK"))},
            {QStringLiteral("DATEREP"), QDate(reported.year(), reported.month(), 1)},
            {QStringLiteral("S_TIP"), sanctions.value(row, QStringLiteral("S_TIP"))},
            {QStringLiteral("S_SUM"), sanctions.value(row, QStringLiteral("S_SUM"))},
            {QStringLiteral("S_OSN"), sanctions.value(row, QStringLiteral("S_OSN"))},
            {QStringLiteral("S_COM"), sanctions.value(row, QStringLiteral("S_COM"))},
        });
    }
    writer.commit();
    // Each sanction read was appended once, so the row count of the query is also that of the
    // file.
    return sanctions.rowCount();
}

} // namespace testdata
