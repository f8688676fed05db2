#pragma once

// ГВВ: the war veterans' hospital (госпиталь ветеранов войн), whose menu offers these.

#include "workbooks/kit/GeneratorRun.h"

#include <optional>

// Workbooks of one hospital about its own departments and doctors: bed-days
// by department and level (11), cases and operations by doctor (12), cases
// and bed-days by doctor (13), sheets by level of the standard of care (14)
// and cases by bed profile and standard of care (15).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeOtdelPlanKD(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeOperCount(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeOtdelIndicators(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeMesLevels(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeProfMes(GeneratorRun& run);

// Fixed figures of the departments of institution 27: the divisor written
// into column 9 and the bases of the doctor rows and of the total row.
struct DepartmentNorm {
    double divisor = 0;
    double doctorBase = 0;
    double totalBase = 0;
};
// Nothing for a department the table does not list.
std::optional<DepartmentNorm> Hospital27Norm(int idTip);

extern const char* const PlanOtdel;
extern const char* const lstOtdel;
extern const char* const getFIO;
extern const char* const getOper;
extern const char* const AnUrMES;
extern const char* const Prof2MES;

} // namespace workbooks
