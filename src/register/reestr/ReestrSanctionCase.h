#pragma once

// What the register hands the sanctions dialogs about its cases.

#include "core/data/CodeSets.h"
#include "register/sanctions/SanktRules.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace reg {

// A field of the register's current row by name (ID_ILL, POLIS, cost, ...).
using RowValue = std::function<QVariant(const QString& field)>;

// The insurer code the acts database knows a case by. The two regional
// insurers have codes of their own; a single case of any other insurer goes
// under the fund's own code 45, while a batch sends local cases of other
// insurers as 0 and out-of-region cases as 45.
int SmoCodeForCase(const QString& polis);
int SmoCodeForBatch(const QString& polis, core::PatientOrigin origin);

// The sanctions dialog's case fields from a register row.
SanctionCase SanctionCaseFromRow(const RowValue& row);
// One item of a batch over the marked cases.
rZapList ZapItemFromRow(const RowValue& row);

} // namespace reg
