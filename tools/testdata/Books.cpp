/*
 * Generates the reference tables that the lookups below serve: institutions with departments and
 * doctors, then dated treatment standards, case groups and high-tech methods. The constructor
 * fills them from the catalog templates, scaling caseloads to the requested total, and every price
 * starts from the same base rate. Tables refer to one another by position in their vectors, so
 * entries must not be reordered or removed once indexed. Lookups return pointers into those
 * vectors, which stay valid only while the vectors are unchanged. Variation comes from the
 * caller's random source, so adding or moving a draw shifts what the later steps receive.
 */
#include "testdata/Books.h"

#include "testdata/NameCatalog.h"
#include "testdata/Random.h"

#include <cmath>
#include <numeric>

namespace testdata {

using namespace catalog;

// An empty name or patronymic leaves its dot without an initial. The three-argument arg()
// substitutes in one pass, so a percent sign inside a surname is not taken for a placeholder.
QString shortName(const QString& surname, const QString& name, const QString& patronymic) {
    return QStringLiteral("%1 %2.%3.").arg(surname, name.left(1), patronymic.left(1));
}

// The year is set in the initializer list because buildStandards derives its validity dates from
// it.
Books::Books(const Options& options, Random& random) : year_(options.year) {
    buildInstitutions(options, random);
    buildStandards(random);
}

void Books::buildInstitutions(const Options& options, Random& random) {
    const ScaleSpec spec = scaleSpec(options.scale);
    double totalSize = 0;
    for (int group = 1; group <= 5; ++group) {
        const std::vector<InstitutionTemplate> templates = institutionTemplates(group);
        // Takes the first templates of the group, and fewer than the scale asks for when the
        // catalog has no more.
        const int wanted = std::min<int>(spec.institutionsPerGroup[group - 1], templates.size());
        for (int i = 0; i < wanted; ++i) {
            Institution institution;
            institution.id = templates[i].id;
            institution.info = templates[i];
            // The id is zero-padded to four digits, so 27 becomes 0027 after the subject code; a
            // longer id is not cut.
            institution.mcod = QStringLiteral("%1%2")
                                   .arg(HomeSubject)
                                   .arg(institution.id, 4, 10, QLatin1Char('0'));
            const KindTraits& traits = kindTraits(institution.info.kind);
            institution.registers = traits.registers;
            institution.beds = traits.beds;
            // This is only a relative size until the second pass, which needs the total over all
            // institutions before it can scale them.
            institution.casesPerYear = traits.size * random.factor(0.2);
            totalSize += institution.casesPerYear;
            // The index is taken before push_back, so it is the position the institution is about
            // to occupy.
            if (group <= 3) {
                homes_.push_back(int(institutions_.size()));
            }
            institutions_.push_back(std::move(institution));
        }
    }

    int branchId = 0;
    const auto& men = maleNames();
    for (Institution& institution : institutions_) {
        // Turns relative sizes into shares of the requested cases: sizes 3 and 1 with 1000 cases
        // become 750 and 250.
        institution.casesPerYear *= double(spec.cases) / totalSize;
        const MaleName& chief = random.pick(men);
        institution.chief = shortName(random.pick(surnames()), chief.name, random.pick(men).sonOf);
        // The initial value must be 0.0, not 0, since accumulate keeps its running sum in that
        // type and an int would drop fractional weights.
        const double weightSum =
            std::accumulate(institution.beds.begin(), institution.beds.end(), 0.0,
                            [](double sum, const BedShare& b) { return sum + b.weight; });
        for (const BedShare& bed : institution.beds) {
            const Profile& profile = profileByBedType(bed.bedType);
            Department department;
            department.branchId = ++branchId;
            department.bedType = bed.bedType;
            department.code =
                QStringLiteral("%1-%2").arg(institution.id).arg(bed.bedType, 2, 10, QChar(u'0'));
            // Splits the cases by bed weight and multiplies by the average stay. With 1000 cases,
            // weight 1 of 4 and 10 days, this gives 2500 bed days, and dividing by 330 below
            // rounds to 8 beds.
            const double bedDays =
                institution.casesPerYear * bed.weight / weightSum * profile.averageDays;
            department.beds = std::max(5, int(std::lround(bedDays / 330.0)));
            institution.departments.push_back(department);

            // Two to four doctors a department, with a woman now and then.
            const int count = random.between(2, 4);
            for (int d = 0; d < count; ++d) {
                Doctor doctor;
                // Ids start at 1, whereas doctorsByBedType stores the zero-based position; the two
                // must not be mixed.
                doctor.id = int(doctors_.size()) + 1;
                doctor.speciality = profile.speciality;
                const QString surname = random.pick(surnames());
                // One record supplies both patronymic forms, so the branch below only picks the
                // one that agrees with the surname and first name.
                const MaleName& father = random.pick(men);
                if (random.chance(0.55)) {
                    doctor.surname = feminineSurname(surname);
                    doctor.name = random.pick(femaleNames());
                    doctor.patronymic = father.daughterOf;
                } else {
                    doctor.surname = surname;
                    doctor.name = random.pick(men).name;
                    doctor.patronymic = father.sonOf;
                }
                doctor.shortName = shortName(doctor.surname, doctor.name, doctor.patronymic);
                institution.doctorsByBedType[bed.bedType].push_back(int(doctors_.size()));
                doctors_.push_back(doctor);
            }
        }
    }
}

namespace {

// The first match in catalog order stands for the whole payment code. A code without a profile
// falls back to the first profile, so the catalog must not be empty.
const Profile& firstProfileOf(int payment) {
    for (const Profile& profile : profiles()) {
        if (profile.payment == payment) {
            return profile;
        }
    }
    return profiles().front();
}

// Surcharges add up before any multiplier is applied: payment 10 with a profile that is only
// surgical gives 2300 + 230 + 700 = 3230.
double baseRate(int payment) {
    const Profile& profile = firstProfileOf(payment);
    double rate = 2300 + payment * 23;
    if (profile.surgical) {
        rate += 700;
    }
    if (profile.highTech) {
        rate += 900;
    }
    if (profile.age == AgeClass::Newborn) {
        rate += 2600;
    }
    return rate;
}

} // namespace

// The letters must match those bedDayKopecks compares: blank lowers the rate, H raises it and G
// leaves it as it is.
QChar Books::rateVariant(const Institution& institution) {
    switch (institution.info.group) {
    case 1:
        return QChar(u' ');
    case 2:
    case 3:
        return QChar(u'G');
    default:
        return QChar(u'H');
    }
}

// Multiplies the base rate by one factor per attribute and rounds once at the end, so rounding
// errors do not build up. A base of 3230 with level К, a blank variant and no other adjustment
// gives 3230 × 1.2 × 0.97 = 3759.72, or 375972 kopecks.
qint64 Books::bedDayKopecks(const RateKey& key) {
    double rate = baseRate(key.payment);
    // The level letters are Cyrillic; a Latin look-alike would silently land in the 0.92 branch.
    if (key.level == QChar(u'К')) {
        rate *= 1.2;
    } else if (key.level != QChar(u'Г')) {
        rate *= 0.92;
    }
    if (key.variant == QChar(u' ')) {
        rate *= 0.97;
    } else if (key.variant == QChar(u'H')) {
        rate *= 1.03;
    }
    if (key.child) {
        rate *= 1.1;
    }
    if (key.outOfRegion) {
        rate *= 1.02;
    }
    switch (key.careKind) {
    case 2:
        rate *= 0.38;
        break;
    case 3:
        rate *= 0.3;
        break;
    case 4:
        rate *= 0.45;
        break;
    default:
        break;
    }
    if (key.intensive) {
        rate *= 1.7;
    }
    if (key.budget) {
        rate *= 0.8;
    }
    if (key.secondHalf) {
        rate *= 1.045;
    }
    return std::llround(rate * 100.0);
}

void Books::buildStandards(Random& random) {
    int id = 0;
    const QDate previousYear(year_ - 1, 1, 1);
    const QDate spring(year_, 4, 1);
    for (int payment = 1; payment <= 22; ++payment) {
        const Profile& profile = firstProfileOf(payment);
        int serial = 0;
        for (const QString& diagnosis : profile.diagnoses) {
            ++serial;
            // The random shift could take a short average stay to zero or below, so the term is
            // held at two days or more.
            const int term = std::max(2, profile.averageDays + random.between(-2, 2));
            const int curation = random.between(1, 3);
            const qint64 cost = std::llround(baseRate(payment) * term * 1.1 * 100.0);
            // Payment 7 and serial 3 give 1070003; the padding is what keeps the code at seven
            // digits.
            const QString numeric = QStringLiteral("1%1%2")
                                        .arg(payment, 2, 10, QChar(u'0'))
                                        .arg(serial, 4, 10, QChar(u'0'));
            const QString lettered = QStringLiteral("ST.%1.%2.00.01")
                                         .arg(profile.federal, 3, 10, QChar(u'0'))
                                         .arg(serial, 3, 10, QChar(u'0'));
            // The old seven-digit standard: one price until spring and a
            // higher one until midsummer; then the lettered standard,
            // open-ended.
            const std::vector<Standard> rows = {
                {++id, numeric, payment, diagnosis, term, curation, previousYear,
                 spring.addDays(-1), cost},
                {++id, numeric, payment, diagnosis, term, curation, spring,
                 indexation().addDays(-1), cost * 104 / 100},
                {++id, lettered, payment, diagnosis, term, curation, indexation(), QDate(),
                 cost * 109 / 100},
            };
            // Rows are appended in date order, and each period ends the day before the next
            // begins, because standardFor counts both end dates as valid. The indexed price
            // increases use integer division, which drops fractions of a kopeck.
            for (const Standard& row : rows) {
                standardsByDiagnosis_[{payment, diagnosis}].push_back(int(standards_.size()));
                standards_.push_back(row);
            }
        }
        // Every payment code gets a therapeutic group, which caseGroupFor relies on as its
        // fallback. A rate of 3230 and a 10-day stay cost 3,230,000 kopecks here, and 1.6 times
        // that in the surgical group.
        caseGroups_.push_back({int(caseGroups_.size()) + 1, payment, false,
                               QStringLiteral("st%1.%2 %3 (терапевтическая группа)")
                                   .arg(payment, 2, 10, QChar(u'0'))
                                   .arg(1, 3, 10, QChar(u'0'))
                                   .arg(profile.name),
                               profile.diagnoses,
                               std::llround(baseRate(payment) * profile.averageDays * 100.0)});
        if (profile.surgical) {
            caseGroups_.push_back(
                {int(caseGroups_.size()) + 1, payment, true,
                 QStringLiteral("st%1.%2 %3 (хирургическая группа)")
                     .arg(payment, 2, 10, QChar(u'0'))
                     .arg(2, 3, 10, QChar(u'0'))
                     .arg(profile.name),
                 profile.diagnoses,
                 std::llround(baseRate(payment) * profile.averageDays * 1.6 * 100.0)});
        }
        if (profile.highTech) {
            for (int m = 1; m <= 2; ++m) {
                // Numbering runs on across payment codes, while m restarts at 1 for each of them.
                const int number = int(highTech_.size()) + 1;
                highTech_.push_back(
                    {number,
                     QStringLiteral("%1.00.%2.%3")
                         .arg(payment, 2, 10, QChar(u'0'))
                         .arg(number, 3, 10, QChar(u'0'))
                         .arg(m, 3, 10, QChar(u'0')),
                     number, payment,
                     QStringLiteral("%1: высокотехнологичный метод %2").arg(profile.name).arg(m),
                     qint64(random.between(150, 450)) * 100000});
            }
        }
    }
}

// Returns null both when the payment and diagnosis pair is unknown and when no row covers the day,
// so callers must check.
const Standard* Books::standardFor(int payment, const QString& diagnosis, QDate day) const {
    const auto found = standardsByDiagnosis_.find({payment, diagnosis});
    if (found == standardsByDiagnosis_.end()) {
        return nullptr;
    }
    for (int index : found->second) {
        const Standard& standard = standards_[index];
        // An invalid end date marks an open-ended row, so it has to be tested before the
        // comparison.
        if (standard.from <= day && (!standard.to.isValid() || standard.to >= day)) {
            return &standard;
        }
    }
    return nullptr;
}

// A surgical request for a code without a surgical group gets the therapeutic one instead; null
// means the payment code has no group at all.
const CaseGroup* Books::caseGroupFor(int payment, bool surgical) const {
    const CaseGroup* therapeutic = nullptr;
    for (const CaseGroup& group : caseGroups_) {
        if (group.payment == payment) {
            if (group.surgical == surgical) {
                return &group;
            }
            therapeutic = &group;
        }
    }
    return therapeutic;
}

// Prefers methods of the given payment code, but otherwise draws from the whole table, so the
// result may belong to another code. Null comes back only when the table is empty, and then no
// random number is drawn.
const HighTechMethod* Books::highTechFor(int payment, Random& random) const {
    std::vector<const HighTechMethod*> fitting;
    for (const HighTechMethod& method : highTech_) {
        if (method.payment == payment) {
            fitting.push_back(&method);
        }
    }
    if (fitting.empty()) {
        return highTech_.empty() ? nullptr
                                 : &highTech_[random.between(0, int(highTech_.size()) - 1)];
    }
    return fitting[random.between(0, int(fitting.size()) - 1)];
}

} // namespace testdata
