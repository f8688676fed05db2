#pragma once

#include "platform/fb/Database.h"
#include "workbooks/kit/GeneratorRun.h"

// Planned and treated cases of round-the-clock and day care per institution
// of the territorial programme, in the programme's own order (analysis 79).
// It reads through a second connection of its own.
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeTpgg(GeneratorRun& run);

// The second connection: the main one's database, user and password, and
// the user's role.
platform::fb::ConnectParams TpggConnection(const GeneratorRun& run);
// MakeTpgg through the given connection; one that cannot be made is told.
std::unique_ptr<platform::sheet::Workbook>
MakeTpggThrough(GeneratorRun& run, const platform::fb::ConnectParams& params);

// "Спец.+НСЗ(Спец.)" of the ticked payment boxes; "мест.+иногор." of the
// origin boxes.
QString TpggPaymentLabel(const AnalysisOptions& options);
QString TpggOriginLabel(const AnalysisOptions& options);

extern const char* const TpggPlan;
extern const char* const TpggFact;

} // namespace workbooks
