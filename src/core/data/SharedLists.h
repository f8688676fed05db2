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
    SharedList* LPUSQL = nullptr;
    SharedList* SEEOMS = nullptr;
    SharedList* SEEECON = nullptr;
    SharedList* SEEEXP = nullptr;
    SharedList* TS = nullptr;
    SharedList* Kuracia = nullptr;
    SharedList* MKB = nullptr;
    SharedList* MONTH = nullptr;
    SharedList* Profile = nullptr;
    SharedList* ProfileLST = nullptr;
    SharedList* Comp = nullptr; // filter "TERR_CODE = 1137", switched by its users
    SharedList* LpuGrps = nullptr;
    SharedList* RAYON = nullptr;
    SharedList* LinkLPU = nullptr;
    SharedList* OwnerLPU = nullptr;
    SharedList* Spez = nullptr;
    SharedList* VIDOPLAT = nullptr;
    SharedList* M_ZAK = nullptr;
    SharedList* DAY_TYPE = nullptr;
    SharedList* DBVers = nullptr;
    ReportList* Reports = nullptr;    // detail of LPUSQL by LPU
    ReportList* ReportsAll = nullptr; // every register; the report history edits it

    QString LpuWhere;

    // The text of the institution list for a where line ("where is_stac = 1"
    // or empty) with the optional columns this database has.
    QString LpuSqlFor(const QString& where);
    // Years before 2016: no IS_STAC column, no where line.
    QString LpuSqlOld();
    // Opens the lists the windows share; an error goes to the caller after
    // "Ошибка открытия таблиц основной БД".
    void OpenSharedTables();

    // The report history tells the module whether it is shown, and the
    // module enables its "Реестр по компаниям" button.
    std::function<bool()> HistoryVisible;
    std::function<void(bool)> SetHistoryCompanyButton;
    void ReportsAllAfterScroll();

protected:
    // The lists become children of owner; the register lists check their
    // changes in the context given.
    void createSharedLists(QObject* owner, const std::function<ReportRulesContext()>& rules);
};

} // namespace core
