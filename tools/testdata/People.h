#pragma once

#include "testdata/MedicalCatalog.h"

#include <QDate>
#include <QString>

#include <unordered_set>
#include <vector>

namespace testdata {

class Books;
class Random;
namespace catalog {
struct Territory;
}

// A patient. People come back: the pool hands out an earlier patient now
// and then, so the repeated-stay analyses and the patient search find
// something.
struct Person {
    QString surname;
    QString name;
    QString patronymic;
    int sex; // 1 men, 2 women
    QDate birth;
    int territory;   // TERR_CODE of the policy
    int subject;     // OBL
    QString insurer; // POLIS
    QString policySeries;
    QString policyNumber;
    int document; // DOKUM: 3 birth certificate, 14 passport
    QString documentSeries;
    QString documentNumber;
    int home; // index of the institution the person is attached to, -1 outside the region
    QString republic;
    QString district; // RAION
    QString place;    // PUNCT
    QString street;
    QString house;
    QString building;
    QString flat;
    int settlement; // G_S: 1 town, 2 village
    bool working;
    QDate lastDischarge;
    int lastBed = 0;       // the bed profile of the last stay's first sheet
    QString lastDiagnosis; // and its diagnosis, which a readmission often repeats
    QDate died;            // a death ends the person's stays
};

int ageOn(const Person& person, QDate day);

class PersonPool {
public:
    PersonPool(const Books& books, int year);

    // A patient for a stay from the given day in a bed profile: someone who
    // was here before (discharged earlier) or a new person. outOfRegion
    // chooses a policy of another territory; institution is where the stay
    // is (a new local patient mostly lives near it).
    Person& patientFor(const catalog::Profile& profile, QDate admission, bool outOfRegion,
                       int institution, Random& random);

    // A new person of the given sex and birth date, local to an institution
    // (a representative of a child, a newborn).
    Person make(int sex, QDate birth, bool outOfRegion, int institution, Random& random);

private:
    enum Bucket { Children, Men, Women, BucketCount };
    struct AgeRange {
        int low;
        int high;
    };
    static AgeRange agesFor(const catalog::Profile& profile);
    QDate birthFor(AgeRange ages, QDate admission, Random& random) const;
    void fillPolicy(Person& person, bool outOfRegion, Random& random);
    void drawPolicyNumber(Person& person, const catalog::Territory& territory, bool outOfRegion,
                          Random& random) const;
    void replaceTemporaryPolicy(Person& person, Random& random);
    void fillAddress(Person& person, int institution, Random& random) const;

    const Books& books_;
    int year_;
    std::vector<Person> local_[BucketCount];
    std::vector<Person> outside_[BucketCount];
    Person newborn_;
    // Every policy number handed out: a policy identifies one person.
    std::unordered_set<QString> policies_;
};

} // namespace testdata
