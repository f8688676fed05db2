/*
 * Maps each analysis number to the routine that produces its workbook. built() fills the map, and
 * FindGenerator() builds it on first use and returns a pointer to the stored entry. The lookup
 * goes by number alone; the generator names in the analysis table are text and take no part in it,
 * so a new analysis needs an entry in both tables under the same number.
 */
#include "workbooks/form/Generators.h"

#include "workbooks/funding/DopCostMes.h"
#include "workbooks/funding/Modernisation.h"
#include "workbooks/funding/SingleChannel.h"
#include "workbooks/funding/VolumesCosts.h"
#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/ksgsum/KsgSummary.h"
#include "workbooks/services/DrugSummary.h"
#include "workbooks/services/ServiceSummary.h"
#include "workbooks/sheets/Departments.h"
#include "workbooks/statutory/ArchiveForms.h"
#include "workbooks/statutory/FormMpp.h"
#include "workbooks/statutory/Order146.h"

// Analyses 25 to 29 and 128.
#include "workbooks/funding/DopTariff.h"
#include "workbooks/guzo/PlanAndStay.h"
#include "workbooks/orders/Orders.h"
#include "workbooks/patients/DeadSearch.h"
#include "workbooks/patients/RepeatGosp.h"
#include "workbooks/plans/KsgPlan.h"
#include "workbooks/plans/PlanSummary.h"
#include "workbooks/plans/TerritorialProgramme.h"
#include "workbooks/services/AbortSvod.h"
#include "workbooks/services/GemoSvod.h"
#include "workbooks/services/PaidServices.h"
#include "workbooks/services/VmpSummary.h"
#include "workbooks/sheets/Departments.h"
#include "workbooks/statutory/Form14.h"
#include "workbooks/statutory/FormF62.h"

#include "platform/sheet/Workbook.h"

#include <QMap>

namespace workbooks {

namespace {

// The entries are grouped by subject, not by number; QMap keeps its keys sorted, so their order
// here has no effect. Inserting a number twice would silently replace the earlier routine.
QMap<int, Generator> built() {
    QMap<int, Generator> table;
    table.insert(1, MakePlanKD);
    table.insert(2, MakeAvgStay);
    table.insert(11, MakeOtdelPlanKD);
    table.insert(12, MakeOperCount);
    table.insert(13, MakeOtdelIndicators);
    table.insert(14, MakeMesLevels);
    table.insert(15, MakeProfMes);
    table.insert(20, MakeOms10);
    table.insert(21, MakeEcon10);
    table.insert(22, MakeEcon12);
    table.insert(23, MakeEcon13);
    table.insert(77, MakeGosZadanie);
    table.insert(81, MakeLekSvod);
    // Modernisation, single-channel financing, order 146, phaco and chemo.
    table.insert(30, MakeModernSvod);
    table.insert(31, MakeModernGroups);
    table.insert(32, MakeModernVolumes);
    table.insert(33, MakeModernProfiles);
    table.insert(34, MakeModernRetraining);
    table.insert(35, MakeModernSvod2);
    table.insert(36, MakeOnechSvod);
    table.insert(37, MakeOrder146Form);
    table.insert(38, MakeOrder146Svod);
    table.insert(39, MakeFacoSvod);
    table.insert(41, MakeHimSvod);
    // volumes and costs, КСГ summary, МЭС extra financing, Ф-МПП
    table.insert(24, MakeVolCost);
    // Numbers 24 and 50 run the same routine, so a change to MakeVolCost affects both analyses.
    table.insert(50, MakeVolCost);
    table.insert(40, MakeKsgSvod);
    table.insert(51, MakeDopCostMes);
    table.insert(52, MakeFmpp);
    table.insert(58, MakeFmpp2017);
    // Analyses 25 to 29 and 128.
    table.insert(25, MakeForm14);
    table.insert(26, MakeMunOrder);
    table.insert(27, MakeGemoSvod);
    table.insert(28, MakeRepeatGosp);
    table.insert(29, MakeOrder230);
    table.insert(128, MakeAbortSvod);
    table.insert(53, MakeKsgPlan);
    table.insert(55, MakeDopTarifSvod);
    table.insert(80, MakeVmpSvod);
    table.insert(56, MakeF62);
    table.insert(57, MakeUslPlan);
    table.insert(78, MakePlanSvod);
    table.insert(79, MakeTpgg);
    table.insert(54, MakeDeadSearch);
    return table;
}

} // namespace

// Gives nullptr for a number without an entry, so the caller must check before calling through the
// pointer. The map is static and const, which keeps the returned address valid for later runs.
const Generator* FindGenerator(int number) {
    static const QMap<int, Generator> table = built();
    // constFind gives access to the stored entry itself; operator[] on a const map returns a copy,
    // whose address couldn't be handed out.
    const auto it = table.constFind(number);
    return it == table.constEnd() ? nullptr : &it.value();
}

} // namespace workbooks
