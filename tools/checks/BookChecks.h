#pragma once

#include "checks/Totals.h"

#include "analysis/grid/CommonPass.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::fb {
class Database;
}

// Consistency checks that hold for any year: every subtotal and total of a
// produced book equals the rows it covers, a book equals the register for
// the same selection, and no person an analysis lists is two people. Each
// builds its book the way the program does, without a window, and says
// every figure that disagrees.
namespace checks {

// The register of invoices of the months ("t48.xlt", or "t48M.xlt" with
// the plan columns), every sheet: each block's subtotal and the grand total
// add the rows they cover, every institution of a group with a block stands
// in its block, and each sheet adds up to the register's accepted
// compulsory-insurance sheets of its care kind (the grand total to those of
// the grouped institutions).
Findings CheckInvoiceRegister(platform::fb::Database& db, const QString& templates, int workYear,
                              int monthFrom, int monthTo, bool planned);

// The profile breakdown of a register printed into "t38.xlt": the total
// row adds the profile rows, and equals the register's sheets of the
// register's own payment source.
Findings CheckProfileBreakdown(platform::fb::Database& db, const QString& templates, qint64 repn);

// The billed-amount structure (ЭКОН7) and the cost of a bed-day (ЭКОН3) of
// the year's local round-the-clock care, every institution and the whole
// region: the blocks add up within themselves, the region's block adds the
// institutions', each figure equals the register, and the two analyses
// agree where they count the same sheets.
Findings CheckBillAnalyses(platform::fb::Database& db, int workYear);

// The medical-care indicators (ЭКОН8) of the year's local round-the-clock
// care, by profile, every institution and the whole region: each block's
// "ИТОГО" adds its profiles' cost, paid bed-days and cases, and the region's
// block adds the institutions'.
Findings CheckCareIndicators(platform::fb::Database& db, int workYear);

// The structure and volumes of the year's local round-the-clock care by
// profile (ОМС2) and by institution (ОМС6), the whole region: each block's
// total adds its rows, and both analyses add up to the same beds, patients
// and bed-days.
Findings CheckStructureAnalyses(platform::fb::Database& db, int workYear);

// Form 14-МЕД of the year, every institution: the group subtotals and the
// total add their rows on both sheets, and on the day-care sheet every
// "всего" column adds its part columns.
Findings CheckForm14(platform::fb::Database& db, const QString& templates, int workYear);

// The patients of the year's accepted compulsory-insurance registers of
// each care kind, per institution (GET_KOL_BOL, read by the archive forms):
// the local and the out-of-region ones add up to all of them.
Findings CheckPatientOrigins(platform::fb::Database& db, int workYear);

// The overlapping stays (ЭКСП6) of the year: the stays listed under one
// person are all of one surname, initials and birth date.
Findings CheckOverlappingPersons(platform::fb::Database& db, int workYear);

// Where a split report keeps its figures: rows are matched across the runs
// by the texts of `keyColumns` (by their number where there are none) under
// the title of their section (a text in `sectionColumn` on a row without a
// figure; 0: no sections), from `firstRow`; `columns` are the figures that
// add up.
struct SplitLayout {
    std::vector<int> keyColumns;
    int sectionColumn = 0;
    int firstRow = 1;
    std::vector<int> columns;
};

// Every figure of `whole` in `columns` equals the same figure of the parts
// added, cell by cell; a row only some of them have counts 0 in the others.
Findings CheckSplit(const Table& whole, const std::vector<Table>& parts, const SplitLayout& layout);

// A report with the origin choice, and how one run of it for an origin is
// made into a table.
struct SplitReport {
    QString name;
    SplitLayout layout;
    std::function<Table(platform::fb::Database&, const QString& templates, int workYear,
                        analysis::Origin)>
        make;
};
// ЭКОН1 from 2010 and ЭКОН11 (plan execution), ОМС2, ОМС6 and ЭКОН8 of the
// analysis window, and the analyses 51 (extra financing by standard), 79
// (territorial programme), 80 (ВМП) and 128 (abortions).
std::vector<SplitReport> OriginSplitReports();
// Each of them for the whole year: both origins against the local and the
// out-of-region patients, cell by cell.
Findings CheckOriginSplits(platform::fb::Database& db, const QString& templates, int workYear);
// The territorial programme (79) of the year: ОМС, ВМП and rehabilitation
// together against each alone, and the four kinds of care together against
// each alone.
Findings CheckProgrammeSplits(platform::fb::Database& db, const QString& templates, int workYear);

// A check by name, ready to run on a year.
struct NamedCheck {
    QString name;
    std::function<Findings()> run;
};
// Every check of a year. `registerSample` limits the registers whose
// profile breakdown is checked (the largest of each care kind and payment
// source first); 0 checks them all.
std::vector<NamedCheck> YearChecks(platform::fb::Database& db, const QString& templates,
                                   int workYear, int registerSample = 0);

} // namespace checks
