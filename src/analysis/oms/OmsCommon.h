#pragma once

// Oms: ОМС, the insurance-volume analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

#include <QString>

// What the ОМС tables share: their titles and the query conditions of the
// run's options.
namespace analysis {

// "по состоянию базы на 16.12.2026, 18:40:12": when the figures were read.
QString DatabaseStateStamp();
// name + ", январь - март, 2025, по состоянию базы на ...".
QString OmsTitle(const QString& name, const PassOptions& options);
// The same without the first ", " (the ОМС2 and ОМС6 group titles, whose
// prefixes end with ", " already).
QString OmsGroupTitle(const QString& prefix, const PassOptions& options);
// "and m.oplat=1" when the sheets carry their own payment source, else empty.
QString SheetPaymentCondition(const PassOptions& options);

} // namespace analysis
