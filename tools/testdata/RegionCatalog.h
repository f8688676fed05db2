#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

// The built-in geography of the synthetic region: districts and towns,
// territories and insurers, and the institutions that can be drawn.
namespace testdata::catalog {

// The region's own territory code (POL_OBL of a local policy, TERR_CODE of
// the region's insurers).
inline constexpr int HomeTerritory = 1137;
inline constexpr int HomeSubject = 45;

struct District {
    QString name;      // "Березовский" (RAYON.NAME, STACION.RAION)
    QString adjective; // "Березовская", for the hospital's name
    QString centre;    // "с. Березово"
    bool town;         // the centre is a town
};

struct Territory {
    int code; // TERR_CODE, POL_OBL
    QString name;
    int subject; // STACION.OBL, the first digits of a policy number
    QString okato;
    QString city;     // the place of an address there
    QString republic; // STACION.RESP, empty for a region
};

struct Insurer {
    QString code; // COMP_CODE = STACION.POLIS
    QString name;
    int territory;
    QString federalCode; // SMO.SMOCOD
};

enum class InstitutionKind {
    CentralDistrict,
    Rural,
    CityGeneral,
    CityChildren,
    Polyclinic,
    Emergency,
    Maternity,
    RegionalClinical,
    Oncology,
    RegionalChildren,
    Cardiology,
    Infectious,
    Veterans,
    Rehabilitation,
    Departmental,
    Dermatology,
    Ophthalmology,
};

// One register kind an institution submits every month: care kind,
// payment source and patient origin, with its share of the cases.
struct RegisterKind {
    int careKind;
    int paymentSource;
    QString origin; // "0" local, anything else out-of-region
    double share;
};

struct BedShare {
    int bedType;
    double weight;
};

struct KindTraits {
    std::vector<RegisterKind> registers;
    std::vector<BedShare> beds;
    double size; // cases of a year relative to a district hospital
};

struct InstitutionTemplate {
    int id; // LPU.ID: the fund's numbering, which fixed layouts and presets name
    QString name;
    QString fullName;
    int group;   // LPU_GRPS
    QChar level; // UROV: Р, С, Г, К
    InstitutionKind kind;
    int district; // index into districts(), -1 for the two cities and the region
    bool rural;   // LPU_SELO
};

const std::vector<District>& districts();
const QString& capitalCity();         // "г. Зауральск"
const QString& secondCity();          // "г. Заречинск"
const QStringList& capitalQuarters(); // RAION of an address in the capital
const QStringList& villages();
const QStringList& streets();

const std::vector<Territory>& territories(); // the home territory first
const Territory& territory(int code);
const std::vector<Insurer>& insurers(); // the three regional insurers first

const KindTraits& kindTraits(InstitutionKind kind);
// The institutions of a group in the order a scale takes them. Their ids
// are the fund's: the district hospitals 1 to 24 by district, the regional
// hospitals from 25 (the regional clinical hospital, whose population is the
// region's; the oncology centre 26; the eye hospital 27), the capital's from
// 33 with 34 first (it carries the capital's population), the second city's
// with 69 first (its population), the departmental with 48 first (counted in
// its old group). The rural hospitals have no fixed row and come after 85.
std::vector<InstitutionTemplate> institutionTemplates(int group);
// The institutions whose population columns hold that of the region, the
// capital and the second city.
inline constexpr int RegionPopulationId = 25;
inline constexpr int CapitalPopulationId = 34;
inline constexpr int SecondCityPopulationId = 69;
// The departmental institution counted in its old group.
inline constexpr int RegroupedId = 48;

} // namespace testdata::catalog
