#pragma once

#include "core/data/DataConnections.h"
#include "core/data/ZrDBaseLookups.h"
#include "core/data/ZrDBaseReports.h"

#include <functional>

class QObject;

namespace core {

// The lists the windows share (ZrDBaseLookups.h, ZrDBaseReports.h); each
// one's data source is list->dataSource(). The data module owns them.
class SharedLists : public virtual DataConnections {
public:
    SharedList* LPUSQL() const { return lpuSql_; }
    SharedList* SEEOMS() const { return seeOms_; }
    SharedList* SEEECON() const { return seeEcon_; }
    SharedList* SEEEXP() const { return seeExp_; }
    SharedList* TS() const { return ts_; }
    SharedList* Kuracia() const { return kuracia_; }
    SharedList* MKB() const { return mkb_; }
    SharedList* MONTH() const { return month_; }
    SharedList* Profile() const { return profile_; }
    SharedList* ProfileLST() const { return profileLst_; }
    // Filter "TERR_CODE = 1137", switched by its users.
    SharedList* Comp() const { return comp_; }
    SharedList* LpuGrps() const { return lpuGrps_; }
    SharedList* RAYON() const { return rayon_; }
    SharedList* LinkLPU() const { return linkLpu_; }
    SharedList* OwnerLPU() const { return ownerLpu_; }
    SharedList* Spez() const { return spez_; }
    SharedList* VIDOPLAT() const { return vidOplat_; }
    SharedList* M_ZAK() const { return mZak_; }
    SharedList* DAY_TYPE() const { return dayType_; }
    SharedList* DBVers() const { return dbVers_; }
    // The detail of LPUSQL by LPU.
    ReportList* Reports() const { return reports_; }
    // Every register; the report history edits it.
    ReportList* ReportsAll() const { return reportsAll_; }

    // The where line of the institution list ("where is_stac = 1" or empty).
    const QString& LpuWhere() const { return lpuWhere_; }
    // Lists the institutions of the where line from the next open of LPUSQL.
    void setLpuWhere(const QString& where);

    // The text of the institution list for a where line ("where is_stac = 1"
    // or empty) with the optional columns this database has.
    QString LpuSqlFor(const QString& where);
    // Years before 2016: no IS_STAC column, no where line.
    QString LpuSqlOld();
    // Opens the lists the windows share; an error goes to the caller after
    // "Ошибка открытия таблиц основной БД".
    void OpenSharedTables();

    // The report history tells the module whether it is shown, and the
    // module enables its "Реестр по компаниям" button, until it detaches.
    void attachHistoryWindow(std::function<bool()> visible,
                             std::function<void(bool)> setCompanyButton);
    void detachHistoryWindow();
    void ReportsAllAfterScroll();

protected:
    // The lists become children of owner; the register lists check their
    // changes in the context given.
    void createSharedLists(QObject* owner, const std::function<ReportRulesContext()>& rules);

private:
    SharedList* lpuSql_ = nullptr;
    SharedList* seeOms_ = nullptr;
    SharedList* seeEcon_ = nullptr;
    SharedList* seeExp_ = nullptr;
    SharedList* ts_ = nullptr;
    SharedList* kuracia_ = nullptr;
    SharedList* mkb_ = nullptr;
    SharedList* month_ = nullptr;
    SharedList* profile_ = nullptr;
    SharedList* profileLst_ = nullptr;
    SharedList* comp_ = nullptr;
    SharedList* lpuGrps_ = nullptr;
    SharedList* rayon_ = nullptr;
    SharedList* linkLpu_ = nullptr;
    SharedList* ownerLpu_ = nullptr;
    SharedList* spez_ = nullptr;
    SharedList* vidOplat_ = nullptr;
    SharedList* mZak_ = nullptr;
    SharedList* dayType_ = nullptr;
    SharedList* dbVers_ = nullptr;
    ReportList* reports_ = nullptr;
    ReportList* reportsAll_ = nullptr;
    QString lpuWhere_;
    std::function<bool()> historyVisible_;
    std::function<void(bool)> setHistoryCompanyButton_;
};

} // namespace core
