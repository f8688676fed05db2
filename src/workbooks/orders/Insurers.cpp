#include "workbooks/orders/Insurers.h"

#include "platform/fb/Query.h"

namespace workbooks {

namespace {
const char* const kCodes[3] = {"2778", "2779", "2989"};
}

std::array<QString, 3> RegionalInsurerNames(platform::fb::Database& db) {
    std::array<QString, 3> names;
    platform::fb::Query query(db, QStringLiteral("select c.comp_code, c.comp_name from company c "
                                                 "where c.terr_code = 1137 and c.comp_code in "
                                                 "('2778', '2779', '2989') order by c.id"));
    const platform::fb::ResultTable rows = query.open();
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < rows.rowCount() && names[k].isEmpty(); ++r) {
            if (rows.text(r, 0).trimmed() == QLatin1String(kCodes[k])) {
                names[k] = rows.text(r, 1).trimmed();
            }
        }
        if (names[k].isEmpty()) {
            names[k] = QString::fromLatin1(kCodes[k]);
        }
    }
    return names;
}

QString InsurerText(const std::array<QString, 3>& names, const QString& polis) {
    const QString code = polis.trimmed();
    for (int k = 0; k < 3; ++k) {
        if (code == QLatin1String(kCodes[k])) {
            return names[k];
        }
    }
    return QStringLiteral("Иногор.");
}

} // namespace workbooks
