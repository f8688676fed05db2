// The data module's shared lists and the routines other windows call.
#include "core/data/SharedLists.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RunState.h"

#include <QObject>

namespace core {

// Must run before the other methods here, since they use the list pointers without a null check.
// Every list gets owner as its QObject parent, so Qt deletes it along with owner.
void SharedLists::createSharedLists(QObject* owner,
                                    const std::function<ReportRulesContext()>& rules) {
    const auto table = [owner](const char* name, const char* sql) {
        return new SharedList(QString::fromLatin1(name), QString::fromLatin1(sql), owner);
    };
    // The empty text is replaced by the next statement. Finding out which optional columns exist
    // takes a query, so a default column set stands in until setLpuWhere() builds the text again.
    lpuSql_ = table("LPUSQL", "");
    // Until the start knows the database's columns.
    lpuSql_->setSql(LpuSqlText(QString::fromLatin1(LpuWhereWithHospital), {}));
    seeOms_ = table("SEEOMS", "select * from SEEOMS order by ID");
    seeEcon_ = table("SEEECON", "select * from SEEECON order by ID");
    seeExp_ = table("SEEEXP", "select * from SEEEXP order by ID");
    ts_ = table("TS", "select * from STACIONAR order by ID");
    kuracia_ = table("Kuracia", "select * from KURACIA order by MYKEY");
    mkb_ = table("MKB", "select * from NOZOLOG order by CODE");
    month_ = table("MONTH", "select * from MONTHS order by ID");
    profile_ = table("Profile", "select * from PROFIL order by TIP_PROF");
    profileLst_ = table("ProfileLST", "select * from LST_KOIKI order by TIP");
    comp_ = table("Comp", "select * from COMPANY order by ID");
    // This only stores the condition. Filtering stays off, so Comp lists all companies until a
    // user calls setFiltered(true) and opens it again.
    comp_->setFilter(QStringLiteral("TERR_CODE = " SQL_HOME_TERRITORY));
    lpuGrps_ = table("LpuGrps", "select * from PRINAD order by PRIN_CODE");
    rayon_ = table("RAYON", "select * from RAYON order by ID");
    linkLpu_ = table("LinkLPU", "select * from LINKLPU order by ID");
    ownerLpu_ = table("OwnerLPU", "select * from OWNERLPU order by ID");
    spez_ = table("Spez", "select * from SPEZ order by KOD_ST");
    vidOplat_ = table("VIDOPLAT", "select * from VIDOPLAT order by OPLAT");
    mZak_ = table("M_ZAK", "select * from M_ZAK order by KOD");
    dayType_ = table("DAY_TYPE", "select * from DAY_TYPE order by CODE");
    dbVers_ = table("DBVers", "select * from DBVERSIONS");

    reports_ = new ReportList(ReportList::Kind::Reports, QStringLiteral("Reports"), owner);
    reports_->setFilter(QStringLiteral(SQL_ACCEPTED_REGISTER("") " and TIP_STAC = 1"));
    reports_->setFiltered(true);
    reportsAll_ = new ReportList(ReportList::Kind::ReportsAll, QStringLiteral("ReportsAll"), owner);
    reports_->setRulesContext(rules);
    reportsAll_->setRulesContext(rules);

    // Reports is the detail of the institution list.
    QObject::connect(lpuSql_, &SharedList::scrolled, owner, [this] {
        const QVariant lpu = lpuSql_->value(QStringLiteral("ID"));
        // LPUSQL also signals when it is opened, closed or refreshed. A refresh that stays on the
        // same ID ends here and costs no second read of the registers. A reopen closes the list
        // first, so the ID turns invalid in between and the registers are read again.
        if (lpu == reports_->masterLpu()) {
            return;
        }
        // The new master is handed over even while Reports is closed; only the reading needs an
        // open list and an attached database.
        reports_->setMasterLpu(lpu);
        if (reports_->isOpen() && MainSDB().isAttached()) {
            reports_->open(MainSDB());
        }
    });
    QObject::connect(reportsAll_, &SharedList::scrolled, owner,
                     [this] { ReportsAllAfterScroll(); });
}

// Runs two queries on the main database at each call, so the database has to be attached first.
QString SharedLists::LpuSqlFor(const QString& where) {
    LpuOptionalColumns columns;
    columns.oldGrps = FieldEx(MainSDB(), QStringLiteral("LPU"), QStringLiteral("OLD_GRPS"));
    columns.lpuSelo = FieldEx(MainSDB(), QStringLiteral("LPU"), QStringLiteral("LPU_SELO"));
    return LpuSqlText(where, columns);
}

QString SharedLists::LpuSqlOld() {
    return LpuSqlFor(QString());
}

// Reports and ReportsAll are not opened here. If one list throws, those before it stay open and
// those after it are not reached.
void SharedLists::OpenSharedTables() {
    lpuSql_->setFiltered(!lpuSql_->filter().isEmpty());
    lpuSql_->open(MainSDB());
    for (SharedList* list :
         {seeOms_, seeEcon_, seeExp_, ts_, kuracia_, mkb_, month_, profile_, profileLst_, comp_,
          lpuGrps_, rayon_, linkLpu_, ownerLpu_, spez_, vidOplat_, mZak_, dayType_, dbVers_}) {
        list->open(MainSDB());
    }
}

void SharedLists::setLpuWhere(const QString& where) {
    lpuWhere_ = where;
    lpuSql_->setSql(LpuSqlFor(where));
}

void SharedLists::attachHistoryWindow(std::function<bool()> visible,
                                      std::function<void(bool)> setCompanyButton) {
    historyVisible_ = std::move(visible);
    setHistoryCompanyButton_ = std::move(setCompanyButton);
}

void SharedLists::detachHistoryWindow() {
    historyVisible_ = nullptr;
    setHistoryCompanyButton_ = nullptr;
}

// Runs on each scrolled signal of ReportsAll. While no history window is attached, or it is
// hidden, moving through the list must not switch the pay mode of the run.
void SharedLists::ReportsAllAfterScroll() {
    if (!historyVisible_ || !historyVisible_()) {
        return;
    }
    // Without a current row the value is invalid and toInt() gives 0, so the button is disabled;
    // OPLAT 1 enables it and 2 disables it.
    const int oplat = reportsAll_->value(QStringLiteral("OPLAT")).toInt();
    if (setHistoryCompanyButton_) {
        setHistoryCompanyButton_(oplat == 1);
    }
    // On an empty list the 0 comes from the absent row and not from a register, so the pay mode
    // stays as it was.
    if (!reportsAll_->isEmpty()) {
        runState().switchPayMode(oplat);
    }
}

} // namespace core
