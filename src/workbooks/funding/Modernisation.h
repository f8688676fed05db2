#pragma once

#include "workbooks/kit/GeneratorRun.h"

#include <QString>

#include <utility>
#include <vector>

namespace platform::sheet {
class Worksheet;
}

// The summaries of the regional modernisation programme: the extra money of
// the federal and the territorial fund and the retraining money that sheets
// carry (analyses 30 to 35).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeModernSvod(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeModernGroups(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeModernVolumes(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeModernProfiles(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeModernRetraining(GeneratorRun& run);
std::unique_ptr<platform::sheet::Workbook> MakeModernSvod2(GeneratorRun& run);

// "За период: Январь - Март 2025. "
QString ModernPeriodTitle(const GeneratorRun& run);

// The fixed sheet row of an institution; 0 when it has none.
int ModernSvodRow(int lpu);   // the general summary, blocks of six rows
int ModernGroupsRow(int lpu); // the disease groups, pairs of rows
int ModernSvod2Row(int lpu);  // the second general summary, pairs of rows

// The first of the three columns (sheets, bed-days, money) of a kind of
// care and insurer in the general summary; 0 for another kind of care.
int ModernSvodColumn(int careType, const QString& polis);

// The first of the four columns of a disease group; 0 when the group has
// none.
int ModernGroupColumn(int group);

// The disease-group pairs in the order of the sheet: the first group's row
// holds both groups, the next row the second alone.
const std::vector<std::pair<int, int>>& ModernGroupPairs();

// Empties the cells of a rectangle that read as the number 0, so that the
// sheet shows blanks; texts and formulas stay.
void ClearZeroCells(platform::sheet::Worksheet& sheet, int row1, int col1, int row2, int col2,
                    const GeneratorRun* progress = nullptr);

// The statements of the summaries; the benchmarks run them too.
// Everyone's figures and the children's (_D) per institution, care type and
// insurer.
extern const char* const svodMAges;
// The sheets of each disease group per institution (a second group 0 of a
// pair means "none", never the group numbered 0).
extern const char* const svodM2Groups;
extern const char* const mod_vol;
extern const char* const mod2prof;
// The retraining money per institution in training and insurer, with the
// children's part (_D) beside it.
extern const char* const mod2perAges;
extern const char* const new_modern;

} // namespace workbooks
