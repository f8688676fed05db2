#pragma once

#include "workbooks/kit/MonthPeriod.h"

#include <QList>
#include <QMap>
#include <QString>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// The sheets of local patients paid from the compulsory insurance, per
// institution and insurer of the region, in numbers and in shares.
namespace workbooks {

struct PerInsurerOptions : MonthPeriod {};

struct PerInsurerData {
    struct Insurer {
        QString code;
        QString name;
    };
    struct Institution {
        int id = 0;
        QString name;
    };
    QList<Insurer> insurers;                 // the region's, one per code
    QList<Institution> institutions;         // every institution, by id
    QMap<int, QMap<QString, qint64>> sheets; // institution -> insurer code -> sheets
};

PerInsurerData ReadPerInsurer(platform::fb::Database& db, const PerInsurerOptions& options);

// Fills the workbook of "t23.xlt" (or a new one): the first sheet "Стат. в
// %" with the shares, the second "Стат. в абс" with the numbers.
void WritePerInsurerWorkbook(platform::sheet::Workbook& book, const PerInsurerData& data,
                             const PerInsurerOptions& options);

} // namespace workbooks
