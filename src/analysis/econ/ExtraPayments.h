#pragma once

#include "analysis/grid/CommonPass.h"

#include <QStringList>

#include <vector>

namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// The extra payments on top of the inpatient tariffs: a parent's stay with a
// child (by level Р, Г, К and bed profile) and war veterans' check-ups (by
// bed profile), one block per institution and per ticked group, written
// straight into the workbook.
namespace analysis {

struct ExtraPaymentOptions {
    PassOptions pass;
    // The institution list in the window's order (marked ones are taken in
    // this order).
    std::vector<Institution> lpus;
};

// The institutions of a run: the marked ones in list order, then every
// institution code of an accepted register that belongs to a ticked group
// ("Вся область": all, codes the book lacks included), each once.
std::vector<int> ExtraPaymentInstitutions(platform::fb::Database& db,
                                          const ExtraPaymentOptions& options);

// A sheet without a cost level takes its institution's level, so where the
// book lacks the institution the sheet has no column: returns a line for
// each register the book leaves out so (UnplacedRegisterLine).
QStringList CalcParentStay(platform::fb::Database& db, const ExtraPaymentOptions& options,
                           platform::sheet::Workbook& book);
void CalcVeteranCheckups(platform::fb::Database& db, const ExtraPaymentOptions& options,
                         platform::sheet::Workbook& book);

} // namespace analysis
