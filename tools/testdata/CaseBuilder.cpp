/*
 * Invents one treated case for a register and turns it into table rows. The public entry builds a
 * case in passes: the stay as a whole, its stages with their care and price, the sums over them,
 * the sanctions, and last the staging calls, so each pass may read what the one before it left. A
 * generator, a pool of people and the key counters are shared by reference between cases. A
 * patient's last stay is kept on the pooled person, and that is how a later case can become a
 * readmission. Adding or moving a random draw shifts the draws that follow it.
 */
#include "testdata/CaseBuilder.h"

#include "testdata/Activity.h"
#include "testdata/CaseSheet.h"
#include "testdata/NameCatalog.h"
#include "testdata/Random.h"
#include "testdata/RegisterTables.h"
#include "testdata/Sanctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

namespace testdata {

using namespace catalog;

namespace {

// Р, С and Г give 1, 2 and 3, and any other letter gives 4. A sheet can also carry 5, which
// priceSheet sets itself for some high-tech stages.
int levelNumber(QChar level) {
    if (level == QChar(u'Р')) {
        return 1;
    }
    if (level == QChar(u'С')) {
        return 2;
    }
    if (level == QChar(u'Г')) {
        return 3;
    }
    return 4;
}

// Scales the price of a case group only; bed-day rates take the level through their key instead. A
// letter not listed here, Г among them, leaves the price as it is.
double levelFactor(QChar level) {
    if (level == QChar(u'К')) {
        return 1.2;
    }
    if (level == QChar(u'Р')) {
        return 0.92;
    }
    if (level == QChar(u'С')) {
        return 0.85;
    }
    return 1.0;
}

// Whether a patient may be moved to the profile. The newborn limit counts days and includes the
// 28th, the other limits count full years. Only profiles for sex 2 restrict the sex, and payment
// profile 7 also needs an age of 16 to 45, both ends included.
bool fits(const Profile& profile, int age, int sex, int ageDays) {
    switch (profile.age) {
    case AgeClass::Adult:
        if (age < 18) {
            return false;
        }
        break;
    case AgeClass::Child:
        if (age >= 18) {
            return false;
        }
        break;
    case AgeClass::Newborn:
        if (ageDays > 28) {
            return false;
        }
        break;
    case AgeClass::Any:
        break;
    }
    if (profile.sex == 2 && sex != 2) {
        return false;
    }
    return profile.payment != 7 || (age >= 16 && age <= 45);
}

// Profiles whose patients may need intensive care.
bool severe(const Profile& profile) {
    // Raises the chance of intensive days in planCare from 2% to 10%.
    switch (profile.payment) {
    case 2:
    case 3:
    case 4:
    case 9:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

// The payment source and the care kind must both agree: the two source tests can only refuse, and
// a profile that passes them still has to offer day or home care when the register is for it.
bool offers(const Profile& profile, const RegisterKind& kind) {
    if (kind.paymentSource == 6 && !profile.highTech) {
        return false;
    }
    if (kind.paymentSource == 7 && profile.payment != 17) {
        return false;
    }
    switch (kind.careKind) {
    case 2:
    case 4:
        return profile.dayCare;
    case 3:
        return profile.homeCare;
    default:
        return true;
    }
}

} // namespace

// The references are kept, so the objects behind them must outlive the builder. The case counters
// start at zero, one per institution, and share their index with Books::institutions().
CaseBuilder::CaseBuilder(const Books& books, PersonPool& people, RegisterTables& tables,
                         RegisterKeys& keys, Activity& activity, ActRegistry& acts, Random& random)
    : books_(books), people_(people), tables_(tables), keys_(keys), activity_(activity),
      acts_(acts), random_(random), caseNumbers_(books.institutions().size(), 0) {}

CaseTotals CaseBuilder::build(const RegisterContext& context) {
    Stay stay = planStay(context);
    const std::vector<Sheet> sheets = planSheets(context, stay);
    const Sums sums = sumLines(context, stay, sheets);
    const int illness = ++keys_.illness;

    // The representative of a small child, on whose policy the child is
    // treated.
    std::optional<Person> parent;
    // stay.patient is a copy of the pooled person, so the parent's policy written over it below
    // holds for this case alone and the child keeps its own in the pool.
    if (stay.age < 2 && random_.chance(0.6)) {
        parent = people_.make(
            2,
            stay.patient.birth.addYears(-random_.between(19, 40)).addDays(-random_.between(0, 300)),
            context.kind.origin != QLatin1String("0"), context.institution, random_);
        // A boy's surname has to be put into its feminine form for his mother; a girl's already
        // has it.
        parent->surname =
            stay.patient.sex == 1 ? feminineSurname(stay.patient.surname) : stay.patient.surname;
        stay.patient.policySeries = parent->policySeries;
        stay.patient.policyNumber = parent->policyNumber;
        stay.patient.insurer = parent->insurer;
        stay.patient.territory = parent->territory;
    }

    // Sanctions only where the acts database knows the care condition.
    std::vector<Sanction> sanctions;
    // When no sanctions are drawn the list stays empty, and the calls below still run with zero
    // totals.
    if (context.careCondition != 0 && context.kind.paymentSource != 2) {
        sanctions = drawSanctions(sums.paid, stay.death, random_);
    }

    // The case row takes the sanction totals, which is why the sanctions are drawn before anything
    // is staged.
    stageCase(context, stay, sheets, sums, totalsOf(sanctions), illness);
    for (const Sheet& sheet : sheets) {
        stageSheet(context, sheet, illness);
    }
    if (parent) {
        stageParent(context, *parent, illness);
    }
    const qint64 withheld = stageSanctions(context, stay, sanctions, sums.paid, illness);
    return {sums.paid, withheld};
}

// Plans backwards: the discharge must fall in the register's period, so it is drawn first and the
// admission follows from the length. The patient is picked after that, as the choice depends on
// the admission day, and a readmission may then move both dates together.
CaseBuilder::Stay CaseBuilder::planStay(const RegisterContext& context) {
    const int careKind = context.kind.careKind;
    Random& r = random_;
    Stay stay;

    // Discharges bunch on working days, fewest on Sundays.
    std::vector<double> dayWeights;
    for (QDate day = context.begin; day <= context.end; day = day.addDays(1)) {
        const int weekday = day.dayOfWeek();
        // One weight per day of the period, in order, so the index drawn from them is also the
        // offset from the first day.
        dayWeights.push_back(weekday == 7 ? 0.3 : weekday == 6 ? 0.6 : weekday == 5 ? 1.3 : 1.0);
    }
    stay.discharge = context.begin.addDays(r.weighted(dayWeights));

    stay.firstBed = chooseBed(context);
    const Profile& profile = profileByBedType(stay.firstBed);
    if (profile.age == AgeClass::Newborn) {
        stay.sheets = r.chance(0.8) ? 1 : 2;
    } else if (careKind == 1) {
        static const std::array<double, 6> counts = {0.62, 0.22, 0.09, 0.04, 0.02, 0.01};
        // The draw is an index from 0, hence the added one: 62% of these stays have a single sheet
        // and 1% have six.
        stay.sheets = 1 + r.weighted(counts);
    } else {
        static const std::array<double, 3> counts = {0.93, 0.06, 0.01};
        stay.sheets = 1 + r.weighted(counts);
    }
    double typical = careKind == 1 ? profile.averageDays : careKind == 3 ? 10 : 9;
    // Each further sheet lengthens the stay by a quarter of the typical time: an average of 10
    // days becomes 15 with three sheets, before the random spread.
    typical *= 1.0 + 0.25 * (stay.sheets - 1);
    stay.span = int(std::lround(typical * r.factor(0.4) * (r.chance(0.03) ? 2.2 : 1.0)));
    // Round-the-clock care lasts at least a night, while other care may begin and end on the same
    // day with a span of 0.
    stay.span = std::max(careKind == 1 ? 1 : 0, stay.span);
    stay.admission = stay.discharge.addDays(-stay.span);
    // A stay never reaches back into the year before. The span is counted again after the cut and
    // can become 0 even in round-the-clock care.
    if (stay.admission < books_.yearStart()) {
        stay.admission = books_.yearStart();
        stay.span = int(stay.admission.daysTo(stay.discharge));
    }
    // Each stage takes a night round the clock, a day of its own otherwise.
    const int minimumSpan = careKind == 1 ? stay.sheets : 2 * stay.sheets - 1;
    // Too short a stay loses sheets, not gains days. Three sheets need 3 nights round the clock,
    // or a span of 5 otherwise; a day-care span of 4 leaves two. planSheets relies on this: with
    // too few days its search for distinct cuts would never end.
    if (stay.span < minimumSpan) {
        stay.sheets = std::max(1, careKind == 1 ? stay.span : (stay.span + 1) / 2);
    }

    // A reference, not a copy: the last bed, diagnosis, discharge and death written through it
    // below are what the next case of the same person finds.
    Person& patient = people_.patientFor(
        profile, stay.admission, context.kind.origin != QLatin1String("0"), context.institution, r);
    // Readmissions bunch in the first weeks after a discharge, most often
    // with the illness of the last stay where the institution treats it.
    stay.firstDiagnosis = r.pick(profile.diagnoses);
    // Now and then the new stay opens before the last one closed, as when a
    // day hospital bills days its patient spent in another hospital: the
    // overlapping stays the expertise looks for.
    if (patient.lastDischarge.isValid() && r.chance(0.35)) {
        // The overlap goes back up to 3 days, so the last discharge must lie at least 3 days into
        // the period for the new admission not to fall before it.
        const bool overlapping =
            patient.lastDischarge >= context.begin.addDays(3) && r.chance(0.25);
        const QDate again = overlapping ? patient.lastDischarge.addDays(-r.between(1, 3))
                                        : patient.lastDischarge.addDays(r.between(2, 32));
        const QDate out = again.addDays(stay.span);
        // The new dates are taken only when they fit the period and the year; otherwise the
        // planned ones stand. The length is the same either way, so the span and the number of
        // sheets remain valid.
        if (out >= context.begin && out <= context.end && again >= books_.yearStart()) {
            stay.admission = again;
            stay.discharge = out;
            const Institution& institution = books_.institutions()[context.institution];
            // The institution must have doctors for the old bed, because planSheets looks them up
            // with at(), which throws for a missing bed type.
            if (patient.lastBed != 0 && institution.doctorsByBedType.count(patient.lastBed) > 0 &&
                offers(profileByBedType(patient.lastBed), context.kind) && r.chance(0.7)) {
                stay.firstBed = patient.lastBed;
                stay.firstDiagnosis = patient.lastDiagnosis;
            }
        }
    }
    patient.lastBed = stay.firstBed;
    patient.lastDiagnosis = stay.firstDiagnosis;
    // The interval and the first-this-year flag need the previous discharge, so both are worked
    // out before it is overwritten. An overlapping stay gives a negative interval, which
    // selectionMark ignores just as it does the default -1.
    if (patient.lastDischarge.isValid()) {
        stay.daysSinceLast = int(patient.lastDischarge.daysTo(stay.admission));
    }
    stay.firstThisYear =
        !patient.lastDischarge.isValid() || patient.lastDischarge < books_.yearStart();
    patient.lastDischarge = stay.discharge;
    // Copied before the date of death is set below, so that date reaches only the pooled person;
    // the stay tells of a death by its own flag.
    stay.patient = patient;
    stay.age = ageOn(patient, stay.admission);
    stay.ageDays = int(patient.birth.daysTo(stay.admission));

    stay.emergency =
        careKind == 1 && profile.age != AgeClass::Newborn && r.chance(profile.emergencyRate);
    // Only round-the-clock stays can end in death, and the rate doubles from the age of 75.
    double deathRate = careKind == 1 ? profile.deathRate : 0.0;
    if (stay.age >= 75) {
        deathRate *= 2;
    }
    stay.death = r.chance(deathRate);
    if (stay.death) {
        patient.died = stay.discharge;
    }
    return stay;
}

// Beds the register can't use get a weight of zero instead of being left out, so the drawn index
// still points into institution.beds. If none can be used, all are drawn by their plain weights.
// The list of beds must not be empty.
int CaseBuilder::chooseBed(const RegisterContext& context) {
    const Institution& institution = books_.institutions()[context.institution];
    std::vector<double> weights;
    double offered = 0;
    for (const BedShare& bed : institution.beds) {
        const double w = offers(profileByBedType(bed.bedType), context.kind) ? bed.weight : 0.0;
        weights.push_back(w);
        offered += w;
    }
    if (offered <= 0) {
        weights.clear();
        for (const BedShare& bed : institution.beds) {
            weights.push_back(bed.weight);
        }
    }
    return institution.beds[random_.weighted(weights)].bedType;
}

// The patient stays in the same bed type 55% of the time, and also when no other one suits. The
// others are equally likely here, whatever their share of beds.
int CaseBuilder::nextBed(const RegisterContext& context, const Stay& stay, int current) {
    if (random_.chance(0.55)) {
        return current;
    }
    const Institution& institution = books_.institutions()[context.institution];
    std::vector<int> candidates;
    for (const BedShare& bed : institution.beds) {
        const Profile& profile = profileByBedType(bed.bedType);
        if (bed.bedType != current && fits(profile, stay.age, stay.patient.sex, stay.ageDays) &&
            (context.kind.careKind == 1 || profile.dayCare)) {
            candidates.push_back(bed.bedType);
        }
    }
    return candidates.empty() ? current
                              : candidates[random_.between(0, int(candidates.size()) - 1)];
}

// Cuts the stay into consecutive stages and fills each in order, since a stage may take over the
// bed and diagnosis of the one before it.
std::vector<CaseBuilder::Sheet> CaseBuilder::planSheets(const RegisterContext& context,
                                                        const Stay& stay) {
    const Institution& institution = books_.institutions()[context.institution];
    const int careKind = context.kind.careKind;
    Random& r = random_;

    // The stages split the stay at distinct days.
    std::vector<int> cuts = {0};
    std::set<int> inner;
    // The set drops repeated days, so the loop draws until it has enough distinct ones. They come
    // out sorted: a span of 7 with inner days 2 and 5 gives the cuts 0, 2, 5, 7.
    while (int(inner.size()) < stay.sheets - 1) {
        inner.insert(r.between(1, std::max(1, stay.span - 1)));
    }
    cuts.insert(cuts.end(), inner.begin(), inner.end());
    cuts.push_back(stay.span);

    // A later stage is now and then paid from another source the
    // institution has.
    std::set<int> otherSources;
    for (const RegisterKind& other : institution.registers) {
        if (other.paymentSource != context.kind.paymentSource) {
            otherSources.insert(other.paymentSource);
        }
    }

    std::vector<Sheet> sheets(stay.sheets);
    int bed = stay.firstBed;
    for (int i = 0; i < stay.sheets; ++i) {
        Sheet& sheet = sheets[i];
        sheet.number = i + 1;
        if (i > 0) {
            bed = nextBed(context, stay, bed);
        }
        sheet.profile = &profileByBedType(bed);
        sheet.source = context.kind.paymentSource;
        // The first stage always keeps the register's own source, so every case has at least one
        // line in its register.
        if (i > 0 && !otherSources.empty() && r.chance(0.1)) {
            auto it = otherSources.begin();
            std::advance(it, r.between(0, int(otherSources.size()) - 1));
            sheet.source = *it;
        }
        // With the cuts 0, 2, 5, 7, round-the-clock stages share the day of transfer and count 2,
        // 3 and 2 bed-days, 7 in all. In other care a later stage starts a day after the cut, and
        // both end days count: 3, 3 and 2, or 8 in all.
        sheet.start = stay.admission.addDays(cuts[i] + (careKind != 1 && i > 0 ? 1 : 0));
        sheet.finish = std::max(sheet.start, stay.admission.addDays(cuts[i + 1]));
        sheet.bedDays =
            std::max(1, int(sheet.start.daysTo(sheet.finish)) + (careKind == 1 ? 0 : 1));
        // Only stages of 3 days or more lose days, so at least one is left to pay for.
        if (sheet.bedDays > 2 && r.chance(0.03)) {
            sheet.unpaidDays = r.between(1, 2);
        }
        if (i == 0) {
            sheet.diagnosis = stay.firstDiagnosis;
        } else {
            sheet.diagnosis = (sheet.profile == sheets[i - 1].profile && r.chance(0.5))
                                  ? sheets[i - 1].diagnosis
                                  : r.pick(sheet.profile->diagnoses);
        }
        sheet.emergency = stay.emergency;
        sheet.last = i == stay.sheets - 1;
        sheet.death = sheet.last && stay.death;
        const auto& doctors = institution.doctorsByBedType.at(bed);
        sheet.doctor = doctors[r.between(0, int(doctors.size()) - 1)];
        // The price depends on the operations, sessions and intensive days, so the care is planned
        // first. planCare in turn reads the last and death flags set above.
        planCare(context, stay, sheet);
        priceSheet(context, stay, sheet);
        if (sheet.source == 1 && careKind == 1 && r.chance(0.01)) {
            // A note of part of the cost, not an addition: sumLines doesn't count it.
            sheet.modernisation = sheet.cost / 10;
        }
    }
    return sheets;
}

void CaseBuilder::planCare(const RegisterContext& context, const Stay& stay, Sheet& sheet) {
    const int careKind = context.kind.careKind;
    const Profile& profile = *sheet.profile;
    Random& r = random_;

    int extra = r.weighted(std::array<double, 4>{0.45, 0.30, 0.15, 0.10});
    if (stay.age >= 60 && extra < 3 && r.chance(0.3)) {
        ++extra;
    }
    // For the young this replaces the number drawn above, leaving one accompanying diagnosis at
    // most.
    if (stay.age < 18 || profile.age == AgeClass::Newborn) {
        extra = r.chance(0.15) ? 1 : 0;
    }
    // Repeats and the main diagnosis are drawn again, so the catalogue must hold more codes than
    // are asked for. Each accepted code gets an action at the same index, and the two lists must
    // grow together.
    while (sheet.accompanying.size() < extra) {
        const QString code = r.pick(accompanyingDiagnoses());
        if (code != sheet.diagnosis && !sheet.accompanying.contains(code)) {
            sheet.accompanying << code;
            sheet.actions.push_back(r.between(1, 7));
        }
    }
    if (r.chance(0.06)) {
        sheet.complications << r.pick(complicationDiagnoses());
        const QString second = r.pick(complicationDiagnoses());
        if (r.chance(0.15) && !sheet.complications.contains(second)) {
            sheet.complications << second;
        }
    }
    if (careKind == 1 && r.chance(severe(profile) ? 0.10 : 0.02)) {
        sheet.intensiveDays = r.between(1, std::min(5, sheet.bedDays));
    }
    sheet.curation = 1 + r.weighted(std::array<double, 3>{0.3, 0.55, 0.15});
    sheet.examination = 1 + r.weighted(std::array<double, 4>{0.85, 0.10, 0.03, 0.02});
    sheet.treatment = 1 + r.weighted(std::array<double, 4>{0.85, 0.10, 0.03, 0.02});
    // Result 6 and outcome 9 are kept for a death, and outcome 7 for a sheet that isn't the last;
    // the draws for a living patient's last sheet can't produce them.
    if (!sheet.last) {
        sheet.result = r.chance(0.8) ? 2 : 3;
        sheet.outcome = 7; // moved to another department
    } else if (sheet.death) {
        sheet.result = 6;
        sheet.outcome = 9;
    } else {
        sheet.result = 1 + r.weighted(std::array<double, 5>{0.30, 0.55, 0.10, 0.03, 0.02});
        if (careKind != 1) {
            sheet.outcome = r.chance(0.3) ? 6 : r.chance(0.03) ? 3 : 1;
        } else {
            // The zero weights rule out 2 and 3, leaving outcomes 1, 4, 5 and 6.
            sheet.outcome = 1 + r.weighted(std::array<double, 6>{0.9, 0, 0, 0.05, 0.01, 0.04});
        }
    }

    // Operations, dialysis, and the sheets for a service: dialysis of the
    // kidney wards, cataract surgery at the eye hospital, chemotherapy
    // courses at the oncology centre and in-vitro fertilisation (now and then
    // with its second stage) in the maternity wards, all in day care.
    const InstitutionKind kind = books_.institutions()[context.institution].info.kind;
    // The first branch that matches wins. A service sheet is priced by its operations alone, and
    // the branches that make one are all outside round-the-clock care, where no intensive days are
    // planned.
    if (profile.payment == 19 && careKind != 1) {
        sheet.serviceSheet = true;
        sheet.operations.push_back(r.pick(dialysisServices()));
        // Two sessions in five days, rounded down but at least one: 12 bed-days give 4 and 2 give
        // 1.
        sheet.sessions = std::max(1, sheet.bedDays * 2 / 5);
    } else if (careKind != 1 && kind == InstitutionKind::Ophthalmology && r.chance(0.6)) {
        sheet.serviceSheet = true;
        sheet.operations.push_back(PhacoService);
        sheet.sessions = 1;
    } else if (careKind != 1 && kind == InstitutionKind::Oncology && r.chance(0.5)) {
        sheet.serviceSheet = true;
        sheet.operations.push_back(ChemotherapyService);
        sheet.sessions = std::max(1, sheet.bedDays / 3);
    } else if (careKind != 1 && kind == InstitutionKind::Maternity && r.chance(0.4)) {
        sheet.serviceSheet = true;
        // The same service is listed once per stage, and priceSheet charges each entry.
        sheet.operations.assign(r.chance(0.4) ? EcoStages : 1, EcoService);
        sheet.sessions = 1;
    } else if (profile.payment == 19 && r.chance(0.4)) {
        sheet.operations.assign(r.between(1, 3), QStringLiteral("A18.05.002"));
    } else if (!profile.services.isEmpty() && r.chance(profile.payment == 7 ? 0.22
                                                       : profile.surgical   ? 0.55
                                                                            : 0.0)) {
        sheet.operations.push_back(r.pick(profile.services));
        if (r.chance(0.15)) {
            sheet.operations.push_back(r.pick(profile.services));
        }
    }
    // A parent stays with a small child in round-the-clock care, for an
    // extra payment per day.
    if (careKind == 1 && stay.age < 4 && r.chance(0.7)) {
        // 250 roubles a day in kopecks, so 4 days add 100000. The extra is kept apart from the
        // cost and joins it only in the paid sum.
        sheet.jointDays = sheet.bedDays;
        sheet.extra = qint64(sheet.jointDays) * 25000;
    } else if (r.chance(0.02)) {
        sheet.extra = qint64(r.between(1000, 5000)) * 100;
    }
}

// Sets the cost by the first rule that applies: services, high-tech method, then case group,
// standard or bed-days. The standard is looked up in every case, since the sheet may show it
// without being priced by it.
void CaseBuilder::priceSheet(const RegisterContext& context, const Stay& stay, Sheet& sheet) {
    const Institution& institution = books_.institutions()[context.institution];
    const Profile& profile = *sheet.profile;
    const int careKind = context.kind.careKind;
    // Filled by position, so the values must follow the order of the fields in RateKey. The last
    // day of the stage picks the tariff: one that runs from 28 June to 2 July is priced wholly at
    // the second half's rate.
    Books::RateKey key{profile.payment,
                       institution.info.level,
                       stay.age < 18,
                       context.kind.origin != QLatin1String("0"),
                       careKind,
                       Books::rateVariant(institution),
                       false,
                       sheet.source == 2,
                       sheet.finish >= books_.indexation()};
    const qint64 rate = Books::bedDayKopecks(key);
    // The same key with only this flag changed gives the intensive rate; without intensive days
    // the cost is 0.
    key.intensive = true;
    sheet.intensiveCost = Books::bedDayKopecks(key) * sheet.intensiveDays;
    sheet.careLevel = levelNumber(institution.info.level);
    sheet.standard = books_.standardFor(profile.payment, sheet.diagnosis, context.end);
    const double kindFactor = careKind == 1 ? 1.0 : 0.4;
    const int paidDays = sheet.bedDays - sheet.unpaidDays;

    if (sheet.serviceSheet) {
        qint64 total = 0;
        for (const QString& code : sheet.operations) {
            // The result is used without a check, so each code planCare puts on a service sheet
            // must be in the catalogue.
            total += findService(code)->costKopecks;
        }
        sheet.cost = total * sheet.sessions;
        return;
    }
    if (sheet.source == 6) {
        sheet.method = books_.highTechFor(profile.payment, random_);
        // Without a method for the profile the stage falls back to paid bed-days.
        sheet.cost = sheet.method ? sheet.method->costKopecks : rate * paidDays;
        if (random_.chance(0.1)) {
            sheet.careLevel = 5; // the federal level
        }
        sheet.standardShown = sheet.standard && random_.chance(0.5);
        return;
    }
    // Half the stages are priced by diagnosis-related group, a third by
    // standard, the rest (and the budget's) by bed-days.
    const double method = sheet.source == 2 ? 1.0 : random_.unit();
    if (method < 0.5) {
        sheet.group = books_.caseGroupFor(profile.payment, !sheet.operations.empty());
        // A group of 1000000 kopecks at level Р costs 920000 round the clock, 460000 if the stage
        // is under 4 days, and 368000 in day care.
        double cost =
            double(sheet.group->costKopecks) * levelFactor(institution.info.level) * kindFactor;
        if (careKind == 1 && sheet.bedDays < 4) {
            cost *= 0.5; // a short stay is paid half the group
        }
        sheet.cost = std::llround(cost) + sheet.intensiveCost;
        sheet.standardShown = sheet.standard && random_.chance(0.5);
    } else if (method < 0.85 && sheet.standard) {
        // The share of the term that was paid for, held between a half and the whole: for a term
        // of 10 days, 3 paid days give 0.5, 8 give 0.8 and 14 give 1.0.
        const double share = std::clamp(double(paidDays) / double(sheet.standard->term), 0.5, 1.0);
        sheet.cost = std::llround(double(sheet.standard->costKopecks) * share * kindFactor) +
                     sheet.intensiveCost;
        sheet.standardShown = true;
    } else {
        // No kindFactor here, because the care kind is already part of the rate's key. A stage
        // that drew the standard but has none valid ends up here too.
        sheet.cost = rate * paidDays + sheet.intensiveCost;
        sheet.standardShown = sheet.standard && random_.chance(0.3);
    }
    // Dialysis is paid on top, once per entry, so three entries add its price three times. Other
    // operations add nothing themselves, though having any asks for a surgical group above.
    for (const QString& code : sheet.operations) {
        if (const Service* service = findService(code); service && service->dialysis) {
            sheet.cost += service->costKopecks;
        }
    }
}

CaseBuilder::Sums CaseBuilder::sumLines(const RegisterContext& context, const Stay& stay,
                                        const std::vector<Sheet>& sheets) {
    Sums sums;
    bool counted = false;
    for (const Sheet& sheet : sheets) {
        // The case's bed-days and cost are those of its lines in this
        // register, so that the two agree; KDF keeps all its sheets.
        sums.allBedDays += sheet.bedDays;
        if (sheet.source != context.kind.paymentSource) {
            continue; // a line of another register
        }
        sums.bedDays += sheet.bedDays;
        sums.paid += sheet.cost + sheet.extra;
        sums.cost += sheet.cost;
        // Only accepted registers count towards the activity. The last argument is true for the
        // case's first line alone, so a case with two lines here adds the bed-days of both but
        // counts as one case.
        if (context.accepted) {
            activity_.addLine({context.institution, context.kind.careKind,
                               context.kind.paymentSource, sheet.profile->payment, 0},
                              context.begin.month(), sheet.bedDays, stay.age < 18, sheet.cost,
                              !counted);
        }
        counted = true;
    }
    return sums;
}

int CaseBuilder::selectionMark(const Stay& stay, const Sheet& last) {
    // Only some of the cases that qualify were selected; a case keeps the
    // highest mark.
    Random& r = random_;
    int mark = 0;
    if (stay.death && r.chance(0.5)) {
        mark = 40;
    }
    if (last.standard) {
        const int term = last.standard->term;
        // Doubling both sides keeps the test in whole numbers: for a term of 10 days a stay of 4
        // is short and one of 16, more than one and a half terms, is long.
        if (mark < 30 && last.bedDays * 2 < term && r.chance(0.2)) {
            mark = 30;
        }
        if (mark < 10 && last.bedDays * 2 > term * 3 && r.chance(0.3)) {
            mark = 10;
        }
    }
    // A return within 28 days replaces a mark of 10 but not 30 or 40. The two ranges of days don't
    // meet, so a case that misses the draw for 21 can't get 20 instead.
    if (mark < 21 && stay.daysSinceLast >= 0 && stay.daysSinceLast <= 28 && r.chance(0.4)) {
        mark = 21;
    } else if (mark < 20 && stay.daysSinceLast >= 29 && stay.daysSinceLast <= 30 && r.chance(0.4)) {
        mark = 20;
    }
    return mark;
}

} // namespace testdata
