#include "refbooks/data/DMU.h"

namespace refbooks {

namespace dmsql {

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

const char* const OnechMAXdateto = "select * from\n"
                                   "(select count(*) CNT from onech_cost o\n"
                                   "where o.dateto is null),\n"
                                   "(select max(o.dateto) maxD from onech_cost o)";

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

const char* const DelOnDateONEC = "delete from onech_cost\n"
                                  "where\n"
                                  "datefrom <= :p_OnDate and\n"
                                  "(dateto >= :p_OnDate or dateto is null)";

const char* const list_lpu = "select r.lpu,l.name from reports r\n"
                             "join lpu l on r.lpu=l.id\n"
                             "where r.tip_stac=:ts and r.date_beg between :pDB and :pDE\n"
                             "and r.oplat=:oplat and r.see1=1 and r.see2=1\n"
                             "group by r.lpu,l.name\n"
                             "order by r.lpu";

const char* const q230 =
    "select extract(month from r.date_beg) months, s.polis POLIS, count(distinct s.id_ill) CNT\n"
    "from reports r\n"
    "join stacion s on s.repn=r.repn\n"
    "where r.lpu=:lpu and r.tip_stac=:ts and r.date_beg between :pDB and :pDE\n"
    "and r.see1=1 and r.see2=1 and r.oplat=1\n"
    "and exists (select 1 from mtl m where m.id_ill=s.id_ill and m.oplat=1)\n"
    "group by 1, 2\n"
    "order by 1";

const char* const svodM =
    "select r.lpu, r.tip_stac, s.polis, count(*) cnt, sum(m.kdoms) kdoms,\n"
    "sum(m.mod_ffoms_cost) ffoms, sum(m.mod_zizad_cost) zizad\n"
    "from reports r\n"
    "join mtl m on m.repn=r.repn\n"
    "join stacion s on s.id_ill=m.id_ill\n"
    "where r.date_beg between :pDB and :pDE and r.see1=1 and r.see2=1\n"
    "and r.oplat=1 and m.oplat=1 and (m.mod_ffoms_cost>0 or m.mod_zizad_cost>0)\n"
    "and %VOZ\n"
    "group by r.lpu, r.tip_stac, s.polis\n"
    "order by r.lpu, r.tip_stac, s.polis";

const char* const svodM2 =
    "select r.lpu, count(*) cnt, sum(m.kdoms) kdoms, sum(m.mod_ffoms_cost) costff,\n"
    "sum(m.mod_zizad_cost) costtf\n"
    "from reports r\n"
    "join mtl m on m.repn=r.repn\n"
    "join fmes f on m.kod_mes=f.kod\n"
    "where r.date_beg between :pDB and :pDE and r.tip_stac=1 and r.see1=1 and r.see2=1\n"
    "and r.oplat=1 and m.oplat=1 and (m.mod_ffoms_cost>0 or m.mod_zizad_cost>0)\n"
    "and ((f.datefrom<=:pDB and f.dateto>=:pDE) or (f.datefrom<=:pDB and f.dateto is null))\n"
    "and f.mgroup in (%MGROUP)\n"
    "group by r.lpu\n"
    "order by r.lpu";

const char* const mod_vol = "select * from modern_vol(:lpu, :db, :de)";
const char* const mod2prof = "select * from modern2profile(:lpu, :ts, :pDB, :pDE)";

const char* const mod2per = "select l.id lpu, l.name, s.polis, sum(m.mod_train_cost) train,\n"
                            "sum(m.kdoms) kdoms\n"
                            "from reports r\n"
                            "join lpu l on l.id=r.lpu\n"
                            "join mtl m on m.repn=r.repn\n"
                            "join stacion s on s.id_ill=m.id_ill\n"
                            "where r.date_beg between :pDB and :pDE and r.see1=1 and r.see2=1\n"
                            "and r.oplat=1 and r.inogor='0' and l.in_trainig=1\n"
                            "and m.mod_train_cost>0\n"
                            "group by l.id, l.name, s.polis\n"
                            "order by l.id, s.polis";

const char* const mod2per_c = "select s.polis, sum(m.mod_train_cost) train, sum(m.kdoms) kdoms\n"
                              "from reports r\n"
                              "join mtl m on m.repn=r.repn\n"
                              "join stacion s on s.id_ill=m.id_ill\n"
                              "where r.lpu=:lpu and r.date_beg between :pDB and :pDE\n"
                              "and r.see1=1 and r.see2=1 and r.oplat=1 and r.inogor='0'\n"
                              "and m.mod_train_cost>0 and s.vozrast<18\n"
                              "group by s.polis\n"
                              "order by s.polis";

const char* const new_modern = "select * from new_modern(:ts, :pdb, :pde)";
const char* const SVOD_ONECH = "select * from svod_onech(:pdb, :pde, :i1, :i2)";
const char* const SVOD_ONECH2 = "select * from svod_onech2(:pdb, :pde, :i1, :i2)";
const char* const ORDER146 =
    "select * from order_146(:lpu, :mon, :inogor, :inogor1, :polis, :alls)";
const char* const ORDER146_ALL =
    "select * from order_146_all(:mon, :inogor, :inogor1, :polis, :alls)";
const char* const ORDER146_SVOD = "select * from order_146_svod(:mon, :inogor1, :inogor2)";

} // namespace dmsql

namespace {
QString text(const char* sql) {
    return QString::fromUtf8(sql);
}
TDM*& current() {
    static TDM* module = nullptr;
    return module;
}
} // namespace

TDM::TDM(platform::fb::Database& mainSDB, QObject* parent)
    : QObject(parent), qKSG(mainSDB, text(dmsql::qKSG)), qONEC(mainSDB, text(dmsql::qONEC)),
      OnechMAXdateto(mainSDB, text(dmsql::OnechMAXdateto)),
      CheckONEC2Date(mainSDB, text(dmsql::CheckONEC2Date)),
      CloseONECOnDate(mainSDB, text(dmsql::CloseONECOnDate)),
      InsONEC(mainSDB, text(dmsql::InsONEC)), DelOnDateONEC(mainSDB, text(dmsql::DelOnDateONEC)),
      list_lpu(mainSDB, text(dmsql::list_lpu)), q230(mainSDB, text(dmsql::q230)),
      svodM(mainSDB, text(dmsql::svodM)), svodM2(mainSDB, text(dmsql::svodM2)),
      mod_vol(mainSDB, text(dmsql::mod_vol)), mod2prof(mainSDB, text(dmsql::mod2prof)),
      mod2per(mainSDB, text(dmsql::mod2per)), mod2per_c(mainSDB, text(dmsql::mod2per_c)),
      new_modern(mainSDB, text(dmsql::new_modern)), SVOD_ONECH(mainSDB, text(dmsql::SVOD_ONECH)),
      SVOD_ONECH2(mainSDB, text(dmsql::SVOD_ONECH2)), ORDER146(mainSDB, text(dmsql::ORDER146)),
      ORDER146_ALL(mainSDB, text(dmsql::ORDER146_ALL)),
      ORDER146_SVOD(mainSDB, text(dmsql::ORDER146_SVOD)), database_(mainSDB) {
    setObjectName(QStringLiteral("DM"));
    // The design values of the macros: no condition.
    svodM.setMacro(QStringLiteral("VOZ"), QStringLiteral("0=0"));
    svodM2.setMacro(QStringLiteral("MGROUP"), QStringLiteral("0=0"));
}

void TDM::openKSG(int ksg, const QDate& onDate) {
    qKSG.setParam(QStringLiteral("KSG"), ksg);
    qKSG.setParam(QStringLiteral("PDB"), onDate);
    KSGDS.setTable(qKSG.open());
}

void TDM::openONEC(const QDate& onDate) {
    qONEC.setParam(QStringLiteral("pDB"), onDate);
    qONECDS.setTable(qONEC.open());
}

TDM* DM() {
    return current();
}

void SetDM(TDM* module) {
    current() = module;
}

} // namespace refbooks
