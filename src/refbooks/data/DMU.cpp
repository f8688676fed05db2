/*
 * Keeps the SQL for the KSG and onech_cost tables and binds each statement to a query member of
 * TDM on the one database passed in. The two open methods set a query's parameters, run it and
 * hand the result to the matching dataset. Validity periods in the two selects include both end
 * days, and a null end date means the row is still in force.
 */
#include "refbooks/data/DMU.h"

namespace refbooks {

namespace dmsql {

// Both the KSG2016 row and its cost row must be valid on PDB, and the inner joins drop a row with
// no such cost. Costs are matched on ts as well as on the code. A KSG of 0 lifts the filter and
// lists every code.
const char* const qKSG =
    "select K.KSG_ID, K.NAME KSG_NAME, iif(K.TS = 1, 'Круглосуточный', 'Дневной') TIP_STAC, "
    "VOP.NAIM OPLAT, KC.R_UR, KC.G_UR, KC.K_UR, KC.F_UR\n"
    "from KSG2016 K\n"
    "join KSG16_COST KC on KC.KSG = K.KSG_ID and k.ts=kc.ts\n"
    "join VIDOPLAT VOP on VOP.OPLAT = K.OPLAT\n"
    "where ((KC.DBEG <= :PDB and\n"
    "KC.DEND >= :PDB) or (KC.DBEG <= :PDB and\n"
    "KC.DEND is null)) and\n"
    "((K.DBEG <= :PDB and\n"
    "K.DEND >= :PDB) or (K.DBEG <= :PDB and\n"
    "K.DEND is null)) and\n"
    "((K.KSG_ID = :KSG) or (:KSG = 0))\n"
    "order by K.KSG_ID";

const char* const qONEC = "select o.lpu,l.name,o.datefrom,o.dateto,o.cost,\n"
                          "case o.tip_stac\n"
                          "when 1 then 'Кр.стационар'\n"
                          "else 'Дн.стационар'\n"
                          "end tip_stac_name,tip_stac from  onech_cost o\n"
                          "join lpu l on o.lpu=l.id\n"
                          "where (o.datefrom<=:pDB and o.dateto>=:pDB) or\n"
                          "(o.datefrom<=:pDB and o.dateto is null)\n"
                          "order by o.lpu,o.tip_stac";

// Two aggregates without grouping, so exactly one row comes back even from an empty table; maxD is
// then null. Open rows count in CNT but do not affect maxD.
const char* const OnechMAXdateto = "select * from\n"
                                   "(select count(*) CNT from onech_cost o\n"
                                   "where o.dateto is null),\n"
                                   "(select max(o.dateto) maxD from onech_cost o)";

// A p_DE earlier than 01.01.1900 satisfies the end test for any dateto, leaving p_DB alone to
// decide. A row without an end date counts once it starts before p_DB, whatever p_DE is.
const char* const CheckONEC2Date =
    "select count(*) CNT from onech_cost o\n"
    "where\n"
    "(((:p_DB > datefrom)and(:p_DB < dateto))\n"
    "and (((:p_DE >= dateto))or(cast(:p_DE as date) < '01.01.1900'))) or\n"
    "(:p_DB > datefrom and dateto is null)";

// Only the rows of the institutions and kinds of care being loaded, and only
// those valid on the closing day: a row that starts later keeps its dates.
const char* const CloseONECOnDate = "update onech_cost set dateto = :p_DClose\n"
                                    "where lpu = :lpu and tip_stac = :tip_stac and\n"
                                    "datefrom <= :p_DClose and\n"
                                    "((dateto>:p_DClose)or(dateto is null))";

const char* const InsONEC = "insert into onech_cost (lpu,tip_stac,datefrom,dateto,cost)\n"
                            "values (:lpu,:tip_stac,:datefrom,:dateto,:cost)";

// Removes whole rows, their days before p_OnDate included, for every lpu and tip_stac.
const char* const DelOnDateONEC = "delete from onech_cost\n"
                                  "where\n"
                                  "datefrom <= :p_OnDate and\n"
                                  "(dateto >= :p_OnDate or dateto is null)";

} // namespace dmsql

namespace {
QString text(const char* sql) {
    // The statements hold Cyrillic literals, so they are decoded as UTF-8.
    return QString::fromUtf8(sql);
}
} // namespace

// The query members share their names with the constants, so the dmsql:: prefix is needed:
// unqualified, the name would mean the member itself.
TDM::TDM(platform::fb::Database& mainSDB, QObject* parent)
    : QObject(parent), qKSG(mainSDB, text(dmsql::qKSG)), qONEC(mainSDB, text(dmsql::qONEC)),
      OnechMAXdateto(mainSDB, text(dmsql::OnechMAXdateto)),
      CheckONEC2Date(mainSDB, text(dmsql::CheckONEC2Date)),
      CloseONECOnDate(mainSDB, text(dmsql::CloseONECOnDate)),
      InsONEC(mainSDB, text(dmsql::InsONEC)), DelOnDateONEC(mainSDB, text(dmsql::DelOnDateONEC)),
      database_(mainSDB) {
    setObjectName(QStringLiteral("DM"));
}

void TDM::openKSG(int ksg, const QDate& onDate) {
    // Parameters are set before open(), which runs the query with them; 0 asks for all codes.
    qKSG.setParam(QStringLiteral("KSG"), ksg);
    qKSG.setParam(QStringLiteral("PDB"), onDate);
    KSGDS.setTable(qKSG.open());
}

void TDM::openONEC(const QDate& onDate) {
    qONEC.setParam(QStringLiteral("pDB"), onDate);
    qONECDS.setTable(qONEC.open());
}

} // namespace refbooks
