/*
 * Turns insurer codes into the names a workbook shows. RegionalInsurerNames reads the names once
 * into an array indexed by RegionalInsurer, and InsurerText then picks from that array without
 * going back to the database.
 */
#include "workbooks/orders/Insurers.h"
#include "core/data/CodeSets.h"

#include "core/data/RegionalInsurers.h"
#include "platform/fb/Query.h"

namespace workbooks {

std::array<QString, 3> RegionalInsurerNames(platform::fb::Database& db) {
    std::array<QString, 3> names;
    platform::fb::Query query(db, QStringLiteral("select c.comp_code, c.comp_name from company c "
                                                 "where c.terr_code = " SQL_HOME_TERRITORY
                                                 " and c.comp_code in "
                                                 "(%1) order by c.id")
                                      .arg(core::insurerCodeList()));
    const platform::fb::ResultTable rows = query.open();
    // Rows come by ascending id and are walked backwards, so where an insurer has several named
    // entries the one with the lowest id is written last and stays. A blank name does not
    // overwrite one already found.
    for (int r = rows.rowCount() - 1; r >= 0; --r) {
        if (const auto insurer = core::regionalInsurerOf(rows.text(r, 0))) {
            const QString name = rows.text(r, 1).trimmed();
            if (!name.isEmpty()) {
                names[static_cast<size_t>(*insurer)] = name;
            }
        }
    }
    for (core::RegionalInsurer insurer : core::RegionalInsurers) {
        QString& name = names[static_cast<size_t>(insurer)];
        if (name.isEmpty()) {
            name = core::insurerCodeText(insurer);
        }
    }
    return names;
}

QString InsurerText(const std::array<QString, 3>& names, const QString& polis) {
    return core::byRegionalInsurer(polis, names, QStringLiteral("Иногор."));
}

} // namespace workbooks
