#pragma once

#include "testdata/MedicalCatalog.h"
#include "testdata/Options.h"
#include "testdata/RegionCatalog.h"
#include "testdata/TableWriter.h"

#include <QDate>
#include <QString>

#include <map>
#include <vector>

namespace testdata {

class BookSink;
class Random;

struct Doctor {
    int id; // VRACHI.EMP_ID, MTL.IDDOKT
    int speciality;
    QString surname;
    QString name;
    QString patronymic;
    QString shortName; // "Петров А.В."
};

struct Department {
    int branchId; // BRANCH.ID
    int bedType;  // BRANCH.ID_TIP = STACION.OTDELENIE = MTL.OTDELENIE
    QString code; // DEPARTAMENT.DEP_CODE = MTL.PODR
    int beds;
};

struct Institution {
    int id; // LPU.ID
    catalog::InstitutionTemplate info;
    QString mcod;
    double casesPerYear; // expected, before the monthly draw
    std::vector<catalog::RegisterKind> registers;
    std::vector<catalog::BedShare> beds;
    std::vector<Department> departments;
    std::map<int, std::vector<int>> doctorsByBedType; // indexes into Books::doctors
    QString chief;                                    // GL_VR
};

// A standard of care (MES row): one code may have several rows with
// consecutive validity periods.
struct Standard {
    int id;
    QString code;
    int payment; // PROFIL.TIP_PROF it belongs to
    QString diagnosis;
    int term;     // SROK
    int curation; // KURACIA
    QDate from;
    QDate to; // invalid: open-ended
    qint64 costKopecks;
};

struct CaseGroup { // KSG
    int id;
    int payment;
    bool surgical;
    QString name;
    QStringList diagnoses;
    qint64 costKopecks; // at the city level
};

struct HighTechMethod { // VMP
    int id;
    QString code;
    int group;
    int payment;
    QString name;
    qint64 costKopecks;
};

// Everything a year's registers refer to, built once from the catalogues.
class Books {
public:
    Books(const Options& options, Random& random);

    int year() const { return year_; }
    QDate yearStart() const { return QDate(year_, 1, 1); }
    QDate yearEnd() const { return QDate(year_, 12, 31); }
    // Tariffs change from this day (the second half of the year).
    QDate indexation() const { return QDate(year_, 7, 1); }

    const std::vector<Institution>& institutions() const { return institutions_; }
    const std::vector<Doctor>& doctors() const { return doctors_; }
    const std::vector<Standard>& standards() const { return standards_; }
    // Institutions where a patient of the region may live nearby (groups 1-3).
    const std::vector<int>& homeInstitutions() const { return homes_; }

    // The standard of the payment profile and diagnosis valid on the day;
    // nullptr when none is.
    const Standard* standardFor(int payment, const QString& diagnosis, QDate day) const;
    const CaseGroup* caseGroupFor(int payment, bool surgical) const;
    const HighTechMethod* highTechFor(int payment, Random& random) const;

    // The cost of one bed-day: the KOIKI rows hold the same values.
    struct RateKey {
        int payment;      // PROFIL.TIP_PROF (KOIKI.TIP_KOIKI)
        QChar level;      // Р and С use the district columns
        bool child;       // VOZR "Д"
        bool outOfRegion; // INOGOR other than "0"
        int careKind;     // TIP_STAC
        QChar variant;    // ' ' rural, 'G' city, 'H' hospital
        bool intensive;   // the I columns
        bool budget;      // the _B columns
        bool secondHalf;  // from the indexation day
    };
    static qint64 bedDayKopecks(const RateKey& key);
    // The variant an institution's stays are priced by.
    static QChar rateVariant(const Institution& institution);

    // Writes the reference books, lookups and tariffs of the year database
    // and the lookups of the acts database.
    void write(platform::fb::Database& year, platform::fb::Transaction& yearTransaction,
               platform::fb::Database& acts, platform::fb::Transaction& actsTransaction,
               Random& random, std::map<QString, qint64>& rowsByTable) const;

private:
    void writeTariffs(BookSink& sink) const;
    void writeExtraStandardPayments(BookSink& sink) const;
    void buildInstitutions(const Options& options, Random& random);
    void buildStandards(Random& random);

    int year_;
    std::vector<Institution> institutions_;
    std::vector<Doctor> doctors_;
    std::vector<Standard> standards_;
    std::map<std::pair<int, QString>, std::vector<int>> standardsByDiagnosis_;
    std::vector<CaseGroup> caseGroups_;
    std::vector<HighTechMethod> highTech_;
    std::vector<int> homes_;
};

// "Петров А.В."
QString shortName(const QString& surname, const QString& name, const QString& patronymic);

} // namespace testdata
