/*
 * Invents the patients and brings some of them back for later stays. patientFor is the way in: it
 * settles sex and age group from the bed profile, then returns an earlier patient from the
 * matching pool or has make build a new one with policy, address and document. Policy numbers pass
 * through one shared set, so that none repeats. The dates of death and of last discharge on a
 * pooled person decide whether that person can be admitted again. Data depends on the order of the
 * random draws, so an added, removed or moved draw changes the people that follow.
 */
#include "testdata/People.h"

#include "testdata/Books.h"
#include "testdata/NameCatalog.h"
#include "testdata/Random.h"
#include "testdata/RegionCatalog.h"

#include <array>

namespace testdata {

using namespace catalog;

namespace {

// Who comes back to hospital: the share of stays of an earlier patient.
constexpr double kReturning = 0.15;

// Built digit by digit to keep leading zeros and to allow numbers of any length.
QString digitString(Random& random, int count) {
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        text += QChar(u'0' + random.between(0, 9));
    }
    return text;
}

// A temporary certificate serves until the single policy is issued.
constexpr int kTemporaryDays = 45;

// Tells a temporary certificate by its form alone, so it must match what drawPolicyNumber writes:
// no series, and 4500 followed by five digits. A policy with a series may also have nine digits,
// hence the test on the series.
bool isTemporaryPolicy(const Person& person) {
    return person.policySeries.isEmpty() && person.policyNumber.size() == 9 &&
           person.policyNumber.startsWith(QLatin1String("4500"));
}

} // namespace

// Full years on the given day: someone born on 10 September 1980 is 44 on 9 September 2025 and 45
// the day after. The result is negative when the birth lies in a later year, or later in the same
// year.
int ageOn(const Person& person, QDate day) {
    int age = day.year() - person.birth.year();
    if (day.month() < person.birth.month() ||
        (day.month() == person.birth.month() && day.day() < person.birth.day())) {
        --age;
    }
    return age;
}

PersonPool::PersonPool(const Books& books, int year) : books_(books), year_(year) {}

// Both bounds are inclusive. The payment codes are tested first and override the age class of the
// profile.
PersonPool::AgeRange PersonPool::agesFor(const Profile& profile) {
    if (profile.payment == 7) {
        return {18, 42}; // pregnancy and childbirth
    }
    if (profile.payment == 6) {
        return {16, 80};
    }
    switch (profile.age) {
    case AgeClass::Adult:
        return {18, 95};
    case AgeClass::Child:
        return {0, 17};
    case AgeClass::Newborn:
        return {0, 0};
    case AgeClass::Any:
        return {0, 95};
    }
    return {0, 95};
}

// Each band's weight shrinks to the share of its years that the range covers. For ages 18 to 42
// the band 18-39 keeps 0.18, the band 40-59 keeps 3 years of 20, 0.27 * 3 / 20 = 0.0405, and the
// others stay at 0. The range must overlap at least one band.
QDate PersonPool::birthFor(AgeRange ages, QDate admission, Random& random) const {
    // Older people are in hospital more often.
    struct Band {
        int low;
        int high;
        double weight;
    };
    static const std::array<Band, 7> bands = {{{0, 2, 0.05},
                                               {3, 6, 0.03},
                                               {7, 17, 0.06},
                                               {18, 39, 0.18},
                                               {40, 59, 0.27},
                                               {60, 79, 0.31},
                                               {80, 95, 0.10}}};
    std::array<double, 7> weights{};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const int low = std::max(bands[i].low, ages.low);
        const int high = std::min(bands[i].high, ages.high);
        if (low <= high) {
            weights[i] =
                bands[i].weight * double(high - low + 1) / double(bands[i].high - bands[i].low + 1);
        }
    }
    const Band& band = bands[random.weighted(weights)];
    const int age = random.between(std::max(band.low, ages.low), std::min(band.high, ages.high));
    // Going back 1 to 360 more days, less than a year, keeps the drawn age exact on admission: age
    // 40 on 10 March 2025 gives a birth between 15 March 1984 and 9 March 1985.
    return admission.addYears(-age).addDays(-random.between(1, 360));
}

// Sets territory and subject, which the address and the document series are built from later. The
// first entry of territories() is the home one; the seven weights belong to the entries after it,
// in their order.
void PersonPool::fillPolicy(Person& person, bool outOfRegion, Random& random) {
    const Territory* territory = &territories().front();
    if (outOfRegion) {
        static const std::array<double, 7> weights = {0.12, 0.06, 0.26, 0.22, 0.16, 0.1, 0.08};
        territory = &territories()[1 + random.weighted(weights)];
    }
    person.territory = territory->code;
    person.subject = territory->subject;
    std::vector<const Insurer*> choices;
    for (const Insurer& insurer : insurers()) {
        if (insurer.territory == territory->code) {
            choices.push_back(&insurer);
        }
    }
    if (outOfRegion) {
        person.insurer = choices[random.between(0, int(choices.size()) - 1)]->code;
    } else {
        // The shares go to the home territory's insurers in the order insurers() lists them, so
        // reordering that list shifts the shares.
        static const std::array<double, 3> shares = {0.45, 0.35, 0.20};
        person.insurer = choices[random.weighted(shares)]->code;
    }
    // The registers find a person by the number alone, so no number is
    // handed out twice, whatever its series.
    do {
        // A repeat is drawn again from the start, so the kind of policy may change as well as the
        // digits.
        drawPolicyNumber(person, *territory, outOfRegion, random);
    } while (!policies_.insert(person.policyNumber).second);
}

void PersonPool::drawPolicyNumber(Person& person, const Territory& territory, bool outOfRegion,
                                  Random& random) const {
    // Clears what a rejected earlier draw may have left, since only the last of the three kinds
    // has a series.
    person.policySeries.clear();
    const double kind = random.unit();
    // For local people 80% get a single policy, 10% a temporary certificate and 10% an older
    // policy with a series. People from elsewhere always get a single policy. Subject 5 is padded
    // to 05, so the number stays at sixteen digits.
    if (kind < 0.8 || outOfRegion) {
        // A single policy number: sixteen digits, the subject first.
        person.policyNumber = QStringLiteral("%1").arg(territory.subject, 2, 10, QChar(u'0')) +
                              digitString(random, 14);
    } else if (kind < 0.9) {
        person.policyNumber = QStringLiteral("4500") + digitString(random, 5); // temporary
    } else {
        static const QStringList series = {"45 01", "45 02", "ЗУО", "ЗУР", "ТФ45"};
        person.policySeries = random.pick(series);
        person.policyNumber = digitString(random, random.between(6, 10));
    }
}

// A person with two policies over the years: one who comes back after a
// temporary certificate has run out holds a single policy by then, so the
// same person is found under two numbers.
void PersonPool::replaceTemporaryPolicy(Person& person, Random& random) {
    const Territory& territory = catalog::territory(person.territory);
    // The old number stays in policies_, so nobody else can receive it. Territory and insurer do
    // not change.
    do {
        person.policySeries.clear();
        person.policyNumber = QStringLiteral("%1").arg(territory.subject, 2, 10, QChar(u'0')) +
                              digitString(random, 14);
    } while (!policies_.insert(person.policyNumber).second);
}

void PersonPool::fillAddress(Person& person, int institution, Random& random) const {
    person.street = random.pick(streets());
    person.house = QString::number(random.between(1, 150));
    if (random.chance(0.12)) {
        person.building = QString::number(random.between(1, 3));
    }
    // People from elsewhere have no home institution, which -1 marks; their address is the city of
    // their territory.
    if (person.territory != HomeTerritory) {
        const Territory& territory = catalog::territory(person.territory);
        person.home = -1;
        person.republic = territory.republic;
        person.place = territory.city;
        person.flat = QString::number(random.between(1, 240));
        person.settlement = 1;
        return;
    }
    const std::vector<Institution>& all = books_.institutions();
    int home = institution;
    // By default a patient lives near the institution that treats them. One in five, and everyone
    // treated in groups 4 and 5 or without a given institution, is assigned a home institution at
    // random. The sign test must come first, as it guards the index.
    if (home < 0 || all[home].info.group > 3 || random.chance(0.2)) {
        home = books_.homeInstitutions().empty()
                   ? institution
                   : books_.homeInstitutions()[random.between(
                         0, int(books_.homeInstitutions().size()) - 1)];
    }
    person.home = home;
    const InstitutionTemplate& info = all[home].info;
    // The home institution decides the address: its district if it has one, the second city for
    // group 3 without a district, otherwise the capital. Settlement is 1 for a town or city and 2
    // for other places, and only addresses with 1 can get a flat.
    if (info.district >= 0) {
        const District& district = districts()[info.district];
        person.district = district.name;
        if (district.town || random.chance(0.4)) {
            person.place = district.centre;
            person.settlement = district.town ? 1 : 2;
        } else {
            person.place = random.pick(villages());
            person.settlement = 2;
        }
        if (person.settlement == 1 && random.chance(0.7)) {
            person.flat = QString::number(random.between(1, 120));
        }
    } else if (info.group == 3) {
        person.district = secondCity();
        person.place = secondCity();
        person.settlement = 1;
        person.flat = QString::number(random.between(1, 200));
    } else {
        person.district = random.pick(capitalQuarters());
        person.place = capitalCity();
        person.settlement = 1;
        person.flat = QString::number(random.between(1, 240));
    }
}

Person PersonPool::make(int sex, QDate birth, bool outOfRegion, int institution, Random& random) {
    Person person;
    person.sex = sex;
    person.birth = birth;
    const QString surname = random.pick(surnames());
    const MaleName& father = random.pick(maleNames());
    if (sex == 1) {
        person.surname = surname;
        person.name = random.pick(maleNames()).name;
        person.patronymic = father.sonOf;
    } else {
        person.surname = feminineSurname(surname);
        person.name = random.pick(femaleNames());
        person.patronymic = father.daughterOf;
    }
    // The fund's files and registers hold names in capitals.
    person.surname = person.surname.toUpper();
    person.name = person.name.toUpper();
    person.patronymic = person.patronymic.toUpper();
    // The policy comes first because fillAddress reads the territory it sets, and the document
    // series below reads the subject.
    fillPolicy(person, outOfRegion, random);
    fillAddress(person, institution, random);
    // Age is taken on 1 July of the working year, not on admission, so document and work status do
    // not depend on the stay. A baby born after that day counts as -1, which still falls under the
    // birth certificate.
    const int age = ageOn(person, QDate(year_, 7, 1));
    if (age < 14) {
        static const QStringList certificate = {"I-БС", "II-БС", "III-ЖН", "IV-ЖН", "I-ЖН"};
        person.document = 3;
        person.documentSeries = random.pick(certificate);
    } else {
        // The series is four digits, the region and then 00 to 24: subject 5 with a draw of 7
        // gives 0507. The home subject is written as 37.
        person.document = 14;
        person.documentSeries =
            QStringLiteral("%1%2")
                .arg(person.subject == HomeSubject ? 37 : person.subject, 2, 10, QChar(u'0'))
                .arg(random.between(0, 24), 2, 10, QChar(u'0'));
    }
    person.documentNumber = digitString(random, 6);
    const int retirement = sex == 1 ? 63 : 58;
    // The retirement age itself is excluded: a man of 62 may work, one of 63 does not. The draw is
    // made only for people of working age.
    person.working = age >= 18 && age < retirement && random.chance(0.65);
    return person;
}

// The reference points into a pool or to newborn_. A later call may grow the pool and move its
// people, or overwrite the newborn, so finish with it or copy it before asking for the next
// patient.
Person& PersonPool::patientFor(const Profile& profile, QDate admission, bool outOfRegion,
                               int institution, Random& random) {
    const AgeRange ages = agesFor(profile);
    // Newborns are made afresh and never enter a pool, so none of them returns for another stay.
    if (profile.age == AgeClass::Newborn) {
        newborn_ = make(random.chance(0.52) ? 1 : 2, admission.addDays(-random.between(0, 20)),
                        outOfRegion, institution, random);
        return newborn_;
    }
    // Women is what remains when no test below picks another bucket. A profile for any age sends
    // 15% to the children; of the adults, 85% are men where the profile is mostly for men and 45%
    // where it is for both sexes.
    Bucket bucket = Women;
    int sex = 2;
    if (profile.age == AgeClass::Child || (profile.age == AgeClass::Any && random.chance(0.15))) {
        bucket = Children;
        sex = random.chance(0.52) ? 1 : 2;
    } else if (profile.sex == 2) {
        bucket = Women;
    } else if (random.chance(profile.sex == 1 ? 0.85 : 0.45)) {
        bucket = Men;
        sex = 1;
    }
    // Adult buckets start at 18 even if the profile allows less, so a range of 16 to 80 becomes 18
    // to 80.
    const AgeRange range = bucket == Children
                               ? AgeRange{0, 17}
                               : AgeRange{std::max(18, ages.low), std::max(18, ages.high)};

    std::vector<Person>& pool = outOfRegion ? outside_[bucket] : local_[bucket];
    if (!pool.empty() && random.chance(kReturning)) {
        // Three random candidates are tried before a new person is made, so actual returns are
        // somewhat rarer than kReturning. A candidate must be alive, of fitting age on admission
        // and discharged on an earlier day, which keeps stays from overlapping.
        for (int attempt = 0; attempt < 3; ++attempt) {
            Person& candidate = pool[random.between(0, int(pool.size()) - 1)];
            const int age = ageOn(candidate, admission);
            if (!candidate.died.isValid() && age >= range.low && age <= range.high &&
                (!candidate.lastDischarge.isValid() || candidate.lastDischarge < admission)) {
                // Counted from the last discharge: after one on 1 March, an admission on 15 April
                // is 45 days later and keeps the certificate, while 16 April brings a new policy.
                if (isTemporaryPolicy(candidate) && candidate.lastDischarge.isValid() &&
                    candidate.lastDischarge.daysTo(admission) > kTemporaryDays) {
                    replaceTemporaryPolicy(candidate, random);
                }
                return candidate;
            }
        }
    }
    pool.push_back(make(sex, birthFor(range, admission, random), outOfRegion, institution, random));
    return pool.back();
}

} // namespace testdata
