/*
 * Generates the year's registers by walking months, then institutions, then each institution's
 * register kinds. For each one, run() works out an expected number of cases and a status, and
 * makeRegister() has the CaseBuilder build the cases, adds up their money, fills the report row
 * from the sums and flushes the tables. The key counters and the random source are shared with the
 * builder, so an added or moved draw changes the data generated after it.
 */
#include "testdata/Registers.h"

#include "core/data/CodeSets.h"
#include "testdata/Books.h"
#include "testdata/CaseBuilder.h"
#include "testdata/Random.h"
#include "testdata/RegisterTables.h"

#include <QTime>

#include <array>
#include <cmath>

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;

namespace {

// More stays in autumn and spring, fewer in January and summer.
constexpr std::array<double, 12> kSeason = {0.85, 0.95, 1.05, 1.05, 0.95, 1.0,
                                            0.9,  0.95, 1.05, 1.1,  1.1,  1.05};

const std::array<QString, 3>& operators() {
    static const std::array<QString, 3> names = {QStringLiteral("Сидорова Е.А."),
                                                 QStringLiteral("Кузьмина Т.В."),
                                                 QStringLiteral("Панова Н.Г.")};
    return names;
}

} // namespace

// The books, tables, keys and random source are kept as references, so they must outlive the
// generator. people, activity and acts are only handed on to the builder.
RegisterGenerator::RegisterGenerator(const Books& books, PersonPool& people, RegisterTables& tables,
                                     RegisterKeys& keys, Activity& activity, ActRegistry& acts,
                                     Random& random)
    : books_(books), tables_(tables), keys_(keys), random_(random),
      builder_(books, people, tables, keys, activity, acts, random) {}

// Both draws are made before the month is looked at, so a status takes the same calls on the
// random source whichever branch returns. experts is used only when the register is accepted.
RegisterGenerator::Status RegisterGenerator::drawStatus(int month) {
    Random& r = random_;
    const double draw = r.unit();
    const int experts = r.weighted(std::array<double, 3>{0.55, 0.35, 0.10});
    if (month <= 10) {
        return draw < 0.99 ? Status{1, 1, experts} : Status{3, 0, 0}; // sent back for rework
    }
    // The two limits are cumulative. In November 85% are accepted, 10% wait for the second
    // decision and 5% have neither; in December the shares are 55%, 25% and 20%. A draw of 0.90
    // thus gives {1, 0, 0} in November but {0, 0, 0} in December.
    const double accepted = month == 11 ? 0.85 : 0.55;
    const double reviewed = month == 11 ? 0.95 : 0.80;
    if (draw < accepted) {
        return {1, 1, experts};
    }
    if (draw < reviewed) {
        return {1, 0, 0}; // the economists have not decided yet
    }
    return {0, 0, 0};
}

// The cases are built first because the report row needs their sums. The flush at the end starts
// with the reports, so the parent row still goes ahead of the case rows flushed with it.
void RegisterGenerator::makeRegister(int institutionIndex, int kindIndex, int month, Status status,
                                     double volume) {
    const Institution& institution = books_.institutions()[institutionIndex];
    const catalog::RegisterKind& kind = institution.registers[kindIndex];
    Random& r = random_;
    const QDate begin(books_.year(), month, 1);
    // Going to the next month and one day back gives the right last day for months of any length,
    // leap-year February included.
    const QDate end = begin.addMonths(1).addDays(-1);
    const bool accepted = isAcceptedRegister(status.see1, status.see2);
    // A small institution's volume can round to 0, as 0.3 would; the lower limit of 1 keeps a
    // register from being empty.
    const int count = std::max(1, int(std::lround(volume * r.factor(0.15))));

    // The key is raised before use, so counters starting at 0 give the first register REPN 1. The
    // builder gets the same number through the context that the report row stores below.
    RegisterContext context{++keys_.report,
                            institutionIndex,
                            kind,
                            begin,
                            end,
                            accepted,
                            careCondition(kind.careKind, kind.paymentSource)};
    qint64 paid = 0;
    qint64 withheld = 0;
    for (int i = 0; i < count; ++i) {
        const CaseTotals totals = builder_.build(context);
        paid += totals.paidKopecks;
        withheld += totals.withheldKopecks;
    }

    // Dates counted from the end of the month can run past the year, as December's do, and are
    // pulled back to the year's end.
    const auto inYear = [this](QDate day) { return std::min(day, books_.yearEnd()); };
    TableWriter& w = tables_.reports;
    w.set("REPN", context.repn);
    w.set("LPU", institution.id);
    w.set("TIP_STAC", kind.careKind);
    w.set("OPLAT", kind.paymentSource);
    w.set("INOGOR", kind.origin);
    w.set("DATE_BEG", begin);
    w.set("DATE_END", end);
    w.set("DATE_PR", inYear(end.addDays(r.between(3, 8))));
    // The institution bills a little more than the acceptance program
    // allows now and then.
    const qint64 billed = r.chance(0.1) ? paid + paid * r.between(5, 30) / 1000 : paid;
    // One register in ten bills 0.5% to 3% more than was paid: 1,000,000 kopecks at 10 per mille
    // become 1,010,000.
    w.set("SUM_SF", Kopecks{billed});
    w.set("SUM_DBF", Kopecks{paid});
    const qint64 payable = paid - withheld;
    w.set("SUMM", Kopecks{payable});
    w.set("SUMM_FF", Kopecks{payable * 62 / 100});
    // The second share is the remainder, not 38% worked out separately, so rounding loses nothing:
    // 101 kopecks split into 62 and 39.
    w.set("SUMM_TF", Kopecks{payable - payable * 62 / 100});
    w.set("SEE1", status.see1);
    w.set("SEE2", status.see2);
    w.set("SEE3", status.see3);
    // Only a register with a second decision gets this date, and that includes the rejected {1, 2,
    // 0}. The other statuses leave it unset.
    if (status.see2 != 0) {
        w.set("DATE_PRIN", QDateTime(inYear(end.addDays(r.between(10, 25))),
                                     QTime(r.between(9, 17), r.between(0, 59))));
    }
    w.set("WHO_PRIN", operators()[r.between(0, 2)]);
    if (r.chance(0.3)) {
        // Each arg() fills the lowest marker left, so the calls must follow the order of the
        // markers. The month is padded to two digits, March giving 03.
        w.set("FILE_OSH", QStringLiteral("C:\\KAVEL\\ERR\\%1\\%2%3_%4%5%6.txt")
                              .arg(institution.id)
                              .arg(books_.year())
                              .arg(month, 2, 10, QChar(u'0'))
                              .arg(kind.careKind)
                              .arg(kind.paymentSource)
                              .arg(kind.origin));
    }
    if (accepted && r.chance(0.9)) {
        w.set("N_ST", QStringLiteral("%1/%2-%3%4")
                          .arg(institution.id)
                          .arg(month, 2, 10, QChar(u'0'))
                          .arg(kind.careKind)
                          .arg(kind.paymentSource));
        w.set("D_ST", inYear(end.addDays(5)));
    }
    w.stage();
    tables_.flush();
    ++registers_;
    cases_ += count;
}

void RegisterGenerator::run(const std::function<void(int)>& progress) {
    const std::vector<Institution>& institutions = books_.institutions();
    for (int month = 1; month <= 12; ++month) {
        for (int i = 0; i < int(institutions.size()); ++i) {
            const Institution& institution = institutions[i];
            for (int k = 0; k < int(institution.registers.size()); ++k) {
                // The twelve season factors add up to 12, so they move cases between months
                // without changing the expected yearly total. With 1200 cases a year and a share
                // of 0.5, January expects 1200 * 0.5 / 12 * 0.85 = 42.5.
                const double volume = institution.casesPerYear * institution.registers[k].share /
                                      12.0 * kSeason[month - 1];
                // Now and then a register was rejected and submitted again:
                // the rejected one stays beside the accepted one.
                if (month <= 10 && random_.chance(0.02)) {
                    // The rejected register is made first and so has the lower REPN. It shares
                    // only the expected volume with its successor; the case count and the cases
                    // are drawn afresh, and both registers enter the totals.
                    makeRegister(i, k, month,
                                 random_.chance(0.5) ? Status{2, 0, 0} : Status{1, 2, 0}, volume);
                }
                makeRegister(i, k, month, drawStatus(month), volume);
            }
        }
        // The default callback is empty, and calling an empty std::function would throw.
        if (progress) {
            progress(month);
        }
    }
}

} // namespace testdata
