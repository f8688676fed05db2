#pragma once

#include "workbooks/kit/GeneratorRun.h"

#include <QStringList>

// Persons removed from the insured-persons register because of death whose
// stay in hospital ended after the removal: every sheet of such a stay of
// the accepted local registers of the period (analysis 54).
namespace workbooks {

std::unique_ptr<platform::sheet::Workbook> MakeDeadSearch(GeneratorRun& run);

extern const char* const DeadSearchCases;

// The causes of removal that mean death, in the order they are searched:
// "Смерть", "Умерший".
const QStringList& DeathCauses();
// The place of a cause text among DeathCauses(), compared trimmed and
// without regard to case (the register writes "СМЕРТЬ"); -1 for any other.
int DeathCauseIndex(const QString& cause);

} // namespace workbooks
