#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The built-in medical lists the generator draws from: diagnoses, bed
// profiles, services, drugs, bases of sanctions. Small and plausible rather
// than complete.
namespace testdata::catalog {

struct Diagnosis {
    QString code; // ICD-10, up to 6 characters here
    QString name;
};

// Who a bed profile treats.
enum class AgeClass { Adult, Child, Newborn, Any };

struct Profile {
    int bedType;        // LST_KOIKI.TIP, MTL.PROFILE
    int payment;        // PROFIL.TIP_PROF, MTL.PR_OMS
    int federal;        // MTL.PR_FED, the federal profile inside a lettered standard code
    QString name;       // PROFIL.NAME / LST_KOIKI.PROFIL
    QString department; // BRANCH.BR_NAME
    AgeClass age;
    int sex; // 0 both, 1 men mostly, 2 women only
    int averageDays;
    double deathRate;     // of a round-the-clock stay
    double emergencyRate; // share of emergency admissions
    bool surgical;
    bool dayCare;   // offered by the day kinds of care
    bool homeCare;  // offered by the hospital at home
    bool highTech;  // paid from the high-tech source (ВМП)
    int speciality; // index into specialities()
    QStringList diagnoses;
    QStringList services; // operations (USLUG codes) of a surgical stay
};

struct Service {
    QString code; // USLUG / LST_USL.KOD
    QString name;
    qint64 costKopecks;
    bool dialysis; // priced per session in USL_COST
};

struct Speciality {
    QString code; // SPEZ.KOD_ST
    QString name;
    int federal; // V004.IDMSP
};

struct Drug {
    QString inn;   // SPR_LEKAR_MNN
    QString trade; // SPR_LEKAR_TRN
    QString latin;
    int form;      // index into drugForms()
    double dose;   // DOZ_VAL
    int doseUnit;  // index into measures()
    int countUnit; // index into measures()
};

struct DrugForm {
    QString full;
    QString shortName;
};

struct RefusalBasis {
    int kod;
    QString code; // the number of the violation, such as 5.1.4
    QString comment;
    int kind; // 1 МЭК, 2 МЭЭ, 3 ЭКМП
};

const std::vector<Diagnosis>& diagnoses();
// Diseases that accompany others, and complications.
const QStringList& accompanyingDiagnoses();
const QStringList& complicationDiagnoses();

const std::vector<Profile>& profiles();
const Profile& profileByBedType(int bedType);

const std::vector<Service>& services();
const Service* findService(const QString& code);
// Services of the sheets for a service (VIDMTL = 1): dialysis, and the
// phacoemulsification of the eye hospital, the chemotherapy of the oncology
// centre and the in-vitro fertilisation (two stages) of the maternity wards.
const QStringList& sheetServices();
const QStringList& dialysisServices();
inline const QString PhacoService = QStringLiteral("A1626093");
inline const QString ChemotherapyService = QStringLiteral("*");
inline const QString EcoService = QStringLiteral("A1120018");
inline constexpr int EcoStages = 2;

const std::vector<Speciality>& specialities();
const std::vector<Drug>& drugs();
const std::vector<DrugForm>& drugForms();
const QStringList& measures();
const std::vector<RefusalBasis>& refusalBases();
// Reason groups of МЭЭ and ЭКМП (acts database ParamGroups), from ID 0.
const QStringList& reasonGroups();
const QStringList& anaesthesiaKinds();
const QStringList& operationComplications();

} // namespace testdata::catalog
