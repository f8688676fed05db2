// The data module's shared lists and the routines other windows call.
#include "core/data/SharedLists.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RunState.h"

#include <QObject>

namespace core {

void SharedLists::createSharedLists(QObject* owner,
                                    const std::function<ReportRulesContext()>& rules) {
    const auto table = [owner](const char* name, const char* sql) {
        return new SharedList(QString::fromLatin1(name), QString::fromLatin1(sql), owner);
    };
    LPUSQL = table("LPUSQL", "");
    // Until the start knows the database's columns.
    LPUSQL->setSql(LpuSqlText(QString::fromLatin1(LpuWhereWithHospital), {}));
    SEEOMS = table("SEEOMS", "select * from SEEOMS order by ID");
    SEEECON = table("SEEECON", "select * from SEEECON order by ID");
    SEEEXP = table("SEEEXP", "select * from SEEEXP order by ID");
    TS = table("TS", "select * from STACIONAR order by ID");
    Kuracia = table("Kuracia", "select * from KURACIA order by MYKEY");
    MKB = table("MKB", "select * from NOZOLOG order by CODE");
    MONTH = table("MONTH", "select * from MONTHS order by ID");
    Profile = table("Profile", "select * from PROFIL order by TIP_PROF");
    ProfileLST = table("ProfileLST", "select * from LST_KOIKI order by TIP");
    Comp = table("Comp", "select * from COMPANY order by ID");
    Comp->setFilter(QStringLiteral("TERR_CODE = " SQL_HOME_TERRITORY));
    LpuGrps = table("LpuGrps", "select * from PRINAD order by PRIN_CODE");
    RAYON = table("RAYON", "select * from RAYON order by ID");
    LinkLPU = table("LinkLPU", "select * from LINKLPU order by ID");
    OwnerLPU = table("OwnerLPU", "select * from OWNERLPU order by ID");
    Spez = table("Spez", "select * from SPEZ order by KOD_ST");
    VIDOPLAT = table("VIDOPLAT", "select * from VIDOPLAT order by OPLAT");
    M_ZAK = table("M_ZAK", "select * from M_ZAK order by KOD");
    DAY_TYPE = table("DAY_TYPE", "select * from DAY_TYPE order by CODE");
    DBVers = table("DBVers", "select * from DBVERSIONS");

    Reports = new ReportList(ReportList::Kind::Reports, QStringLiteral("Reports"), owner);
    Reports->setFilter(QStringLiteral(SQL_ACCEPTED_REGISTER("") " and TIP_STAC = 1"));
    Reports->setFiltered(true);
    ReportsAll = new ReportList(ReportList::Kind::ReportsAll, QStringLiteral("ReportsAll"), owner);
    Reports->setRulesContext(rules);
    ReportsAll->setRulesContext(rules);

    // Reports is the detail of the institution list.
    QObject::connect(LPUSQL, &SharedList::scrolled, owner, [this] {
        const QVariant lpu = LPUSQL->value(QStringLiteral("ID"));
        if (lpu == Reports->masterLpu()) {
            return;
        }
        Reports->setMasterLpu(lpu);
        if (Reports->isOpen() && MainSDB.isAttached()) {
            Reports->open(MainSDB);
        }
    });
    QObject::connect(ReportsAll, &SharedList::scrolled, owner, [this] { ReportsAllAfterScroll(); });
}

QString SharedLists::LpuSqlFor(const QString& where) {
    LpuOptionalColumns columns;
    columns.oldGrps = FieldEx(MainSDB, QStringLiteral("LPU"), QStringLiteral("OLD_GRPS"));
    columns.lpuSelo = FieldEx(MainSDB, QStringLiteral("LPU"), QStringLiteral("LPU_SELO"));
    return LpuSqlText(where, columns);
}

QString SharedLists::LpuSqlOld() {
    return LpuSqlFor(QString());
}

void SharedLists::OpenSharedTables() {
    LPUSQL->setFiltered(!LPUSQL->filter().isEmpty());
    LPUSQL->open(MainSDB);
    for (SharedList* list :
         {SEEOMS, SEEECON, SEEEXP, TS, Kuracia, MKB, MONTH, Profile, ProfileLST, Comp, LpuGrps,
          RAYON, LinkLPU, OwnerLPU, Spez, VIDOPLAT, M_ZAK, DAY_TYPE, DBVers}) {
        list->open(MainSDB);
    }
}

void SharedLists::ReportsAllAfterScroll() {
    if (!HistoryVisible || !HistoryVisible()) {
        return;
    }
    const int oplat = ReportsAll->value(QStringLiteral("OPLAT")).toInt();
    if (SetHistoryCompanyButton) {
        SetHistoryCompanyButton(oplat == 1);
    }
    if (!ReportsAll->isEmpty()) {
        runState().switchPayMode(oplat);
    }
}

} // namespace core
