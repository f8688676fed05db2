/*
 * Builds the list of checks to run over one year's database, each a title paired with a callable
 * that returns its findings. Building the list runs no query: the work, including the choice of
 * registers to sample, happens when a caller invokes an entry. The callables copy the templates
 * string, the year and the sample size but hold only a pointer to the database, so it must outlive
 * the list. Two entries loop over months or registers and join what the single calls find; the
 * others make one call each.
 */
#include "checks/BookChecks.h"

#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

namespace checks {

namespace {

// The accepted registers whose profile breakdown is checked: all of them,
// or the `sample` largest of each care kind and payment source.
std::vector<qint64> sampledRegisters(platform::fb::Database& db, int sample) {
    // The inner join drops registers without stacion rows. Sorting by kind keeps each group
    // together for the loop below, the fourth column (the row count) puts the largest first, and
    // repn settles ties, so the same data give the same sample.
    const platform::fb::ResultTable rows =
        platform::fb::Query(
            db, QStringLiteral("select r.repn, r.tip_stac, r.oplat, count(*) from reports r\n"
                               "join stacion s on s.repn = r.repn\n"
                               "where r.see1 = 1 and r.see2 = 1\n"
                               "group by r.repn, r.tip_stac, r.oplat\n"
                               "order by r.tip_stac, r.oplat, 4 desc, r.repn"))
            .open();
    std::vector<qint64> chosen;
    std::pair<qint64, qint64> kind{-1, -1};
    int taken = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const std::pair<qint64, qint64> rowKind{rows.integer(r, 1), rows.integer(r, 2)};
        if (rowKind != kind) {
            kind = rowKind;
            taken = 0;
        }
        // A sample of 0 takes every row. With 2, registers of 90, 50 and 10 rows in one kind yield
        // the first two, and the count restarts at the next kind.
        if (sample == 0 || taken < sample) {
            chosen.push_back(rows.integer(r, 0));
            ++taken;
        }
    }
    return chosen;
}

} // namespace

std::vector<NamedCheck> YearChecks(platform::fb::Database& db, const QString& templates,
                                   int workYear, int registerSample) {
    // Capturing db itself by [=] would copy the Database object; a pointer is copied instead and
    // still leads to the caller's database.
    platform::fb::Database* year = &db;
    std::vector<NamedCheck> checks;
    checks.push_back({QStringLiteral("register of invoices, month by month"), [=] {
                          Findings out;
                          for (int month = 1; month <= 12; ++month) {
                              const Findings found = CheckInvoiceRegister(
                                  *year, templates, workYear, month, month, false);
                              out.insert(out.end(), found.begin(), found.end());
                          }
                          return out;
                      }});
    checks.push_back({QStringLiteral("register of invoices with plans, the year"), [=] {
                          return CheckInvoiceRegister(*year, templates, workYear, 1, 12, true);
                      }});
    checks.push_back({QStringLiteral("profile breakdowns of registers"), [=] {
                          Findings out;
                          for (qint64 repn : sampledRegisters(*year, registerSample)) {
                              const Findings found = CheckProfileBreakdown(*year, templates, repn);
                              out.insert(out.end(), found.begin(), found.end());
                          }
                          return out;
                      }});
    checks.push_back(
        {QStringLiteral("ЭКОН7 and ЭКОН3"), [=] { return CheckBillAnalyses(*year, workYear); }});
    checks.push_back(
        {QStringLiteral("ЭКОН8"), [=] { return CheckCareIndicators(*year, workYear); }});
    checks.push_back(
        {QStringLiteral("ОМС2 and ОМС6"), [=] { return CheckStructureAnalyses(*year, workYear); }});
    checks.push_back(
        {QStringLiteral("Form 14-МЕД"), [=] { return CheckForm14(*year, templates, workYear); }});
    checks.push_back({QStringLiteral("patients by origin"),
                      [=] { return CheckPatientOrigins(*year, workYear); }});
    checks.push_back({QStringLiteral("local + out-of-region against both origins"),
                      [=] { return CheckOriginSplits(*year, templates, workYear); }});
    checks.push_back({QStringLiteral("territorial programme by payment source and care kind"),
                      [=] { return CheckProgrammeSplits(*year, templates, workYear); }});
    checks.push_back({QStringLiteral("ЭКСП6 persons"),
                      [=] { return CheckOverlappingPersons(*year, workYear); }});
    return checks;
}

} // namespace checks
