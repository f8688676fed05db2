#include "testdata/SankFile.h"

#include "core/data/DbfLayouts.h"

#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/FolderFile.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;

int writeSankFile(platform::fb::Database& acts, const QString& folder) {
    const platform::fb::ResultTable sanctions =
        platform::fb::Query(acts, QStringLiteral("select idcase, usl_ok, date_report, s_tip, "
                                                 "s_sum, s_osn, s_com from sank order by s_code"))
            .open();
    const DbfFileLayout& layout = sankLayout();
    platform::dbf::DbfWriter writer(platform::dbf::fileInFolder(folder, layout.fileName),
                                    layout.dbfFields(), layout.codePage);
    for (int row = 0; row < sanctions.rowCount(); ++row) {
        const QDate reported = sanctions.date(row, QStringLiteral("DATE_REPORT"));
        writer.appendRecord(QVariantMap{
            {QStringLiteral("ID"), sanctions.value(row, QStringLiteral("IDCASE"))},
            {QStringLiteral("USL_OK"), sanctions.value(row, QStringLiteral("USL_OK"))},
            {QStringLiteral("DATEREP"), QDate(reported.year(), reported.month(), 1)},
            {QStringLiteral("S_TIP"), sanctions.value(row, QStringLiteral("S_TIP"))},
            {QStringLiteral("S_SUM"), sanctions.value(row, QStringLiteral("S_SUM"))},
            {QStringLiteral("S_OSN"), sanctions.value(row, QStringLiteral("S_OSN"))},
            {QStringLiteral("S_COM"), sanctions.value(row, QStringLiteral("S_COM"))},
        });
    }
    writer.commit();
    return sanctions.rowCount();
}

} // namespace testdata
