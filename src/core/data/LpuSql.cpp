/*
 * Builds the SQL of the institution list and the texts that name institutions absent from it. The
 * column names go in unqualified beside a joined table, so a column added to the list must not
 * exist in reports too, or its name becomes ambiguous.
 */
#include "core/data/LpuSql.h"
#include "core/data/CodeSets.h"

namespace core {

QStringList LpuSqlColumns(const LpuOptionalColumns& columns) {
    QStringList list{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("UROV"),
                     QStringLiteral("LPU_GRPS")};
    if (columns.oldGrps) {
        list << QStringLiteral("OLD_GRPS");
    }
    if (columns.lpuSelo) {
        list << QStringLiteral("LPU_SELO");
    }
    return list;
}

QString LpuSqlText(const QString& where, const LpuOptionalColumns& columns) {
    const QString list = LpuSqlColumns(columns).join(QStringLiteral(", "));
    // The join with the accepted registers keeps the list's historical shape;
    // grouping by the selected columns leaves one row per institution.
    QString text = QStringLiteral("select ") + list + QStringLiteral(" from LPU\r\n") +
                   QStringLiteral("left join reports r on r.lpu=lpu.id and " SQL_ACCEPTED_REGISTER(
                       "r.") "\r\n");
    // The filter applies after the left join, so a condition on r here would also drop
    // institutions without an accepted register.
    if (!where.trimmed().isEmpty()) {
        text += where.trimmed() + QStringLiteral("\r\n");
    }
    text += QStringLiteral("group by ") + list + QStringLiteral("\r\norder by ID");
    return text;
}

QString MissingLpuCaption(qint64 id) {
    return QStringLiteral("ЛПУ %1 (нет в справочнике ЛПУ)").arg(id);
}

// Each arg fills the lowest marker left, so the register number must come first.
QString UnplacedRegisterLine(qint64 repn, qint64 lpu) {
    return QStringLiteral("- реестр %1 (ЛПУ %2) не учтён: ЛПУ нет в справочнике ЛПУ")
        .arg(repn)
        .arg(lpu);
}

} // namespace core
