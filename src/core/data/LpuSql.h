#pragma once

// Lpu: ЛПУ, a medical institution.

#include <QString>
#include <QStringList>

// The text of the shared institution list. A plain function, so that the
// main window, the data module and the tests build it the same way.
namespace core {

// The optional columns of LPU: older year databases lack them.
struct LpuOptionalColumns {
    bool oldGrps = true; // LPU.OLD_GRPS
    bool lpuSelo = true; // LPU.LPU_SELO
};

// The columns the list selects, in order: ID, NAME, UROV, LPU_GRPS and the
// optional ones the database has.
QStringList LpuSqlColumns(const LpuOptionalColumns& columns);

// The institution list: one row per institution, ordered by ID. `where` is
// a whole where line ("where is_stac = 1") or empty for every institution;
// the list of years before 2016 passes an empty one, since those databases
// have no IS_STAC. The group-by is built from the same column list as the
// select, so a database without an optional column still opens the list.
QString LpuSqlText(const QString& where, const LpuOptionalColumns& columns);

// How a report names an institution whose registers it counts but which the
// institution book lacks: by its code, so that its row is still told apart.
QString MissingLpuCaption(qint64 id);

// How a report that has no place for such an institution names each of its
// registers it left out, a line each.
QString UnplacedRegisterLine(qint64 repn, qint64 lpu);

// The where line of the list when only institutions with a hospital are shown.
inline constexpr const char* LpuWhereWithHospital = "where is_stac = 1";

// Whether a relation has a column (exact upper-case names), as the list's
// optional columns are told apart.
inline constexpr const char* FieldExSql =
    "SELECT * FROM RDB$RELATION_FIELDS\r\n"
    "WHERE RDB$RELATION_NAME=:RELATION_NAME and RDB$FIELD_NAME=:FIELD_NAME";

} // namespace core
