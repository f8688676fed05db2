/*
 * Supplies the fixed tables of the synthetic region and assembles the list of institutions of one
 * group. The tables are function-local statics, built on the first call and handed out by const
 * reference, so a reference stays valid until the program ends. They are tied together by position
 * or code: an institution keeps an index into districts(), an insurer the code of a row in
 * territories(), and an institution's kind selects its case mix in kindTraits().
 * institutionTemplates() shares nothing: it builds a new list on each call from the district and
 * village tables and from rows written out in place.
 */
#include "testdata/RegionCatalog.h"

#include <stdexcept>

namespace testdata::catalog {

// Position is identity here: institutionTemplates() gives the hospital of entry d the id d + 1 and
// stores d as its district index, so entry 0 gets id 1 and entry 23 gets id 24. Inserting or
// sorting would renumber the hospitals, and a 25th entry would take id 25, which the regional
// clinical hospital already holds. The flag is true for the three centres written with "г."; a
// centre written with "р.п." counts as not a town, so its hospital is marked rural.
const std::vector<District>& districts() {
    static const std::vector<District> list = {
        {"Березовский", "Березовская", "с. Березово", false},
        {"Васильевский", "Васильевская", "с. Васильевка", false},
        {"Вознесенский", "Вознесенская", "с. Вознесенка", false},
        {"Городищенский", "Городищенская", "р.п. Городище", false},
        {"Дубровский", "Дубровская", "с. Дубровное", false},
        {"Заречный", "Заречная", "с. Заречное", false},
        {"Знаменский", "Знаменская", "с. Знаменское", false},
        {"Ильинский", "Ильинская", "с. Ильинка", false},
        {"Калиновский", "Калиновская", "с. Калиновка", false},
        {"Каменский", "Каменская", "г. Каменск", true},
        {"Луговской", "Луговская", "с. Луговое", false},
        {"Михайловский", "Михайловская", "с. Михайловка", false},
        {"Никольский", "Никольская", "с. Никольское", false},
        {"Озерный", "Озерная", "р.п. Озерный", false},
        {"Петровский", "Петровская", "г. Петровск", true},
        {"Покровский", "Покровская", "с. Покровка", false},
        {"Преображенский", "Преображенская", "с. Преображенка", false},
        {"Родниковский", "Родниковская", "р.п. Родники", false},
        {"Сосновский", "Сосновская", "с. Сосновка", false},
        {"Степной", "Степная", "р.п. Степной", false},
        {"Троицкий", "Троицкая", "г. Троицк", true},
        {"Успенский", "Успенская", "с. Успенка", false},
        {"Федоровский", "Федоровская", "с. Федоровка", false},
        {"Ясеневский", "Ясеневская", "с. Ясенево", false},
    };
    return list;
}

// The nominative form with its "г." prefix. The full names of the capital's hospitals need the
// genitive, which institutionTemplates() spells out itself, so a new name has to be entered in
// both places.
const QString& capitalCity() {
    static const QString name = QStringLiteral("г. Зауральск");
    return name;
}

// Renaming this city also touches group 3 of institutionTemplates(), where the genitive and the
// adjective in each hospital's name are written out by hand.
const QString& secondCity() {
    static const QString name = QStringLiteral("г. Заречинск");
    return name;
}

// These are not rows of districts(), and no index leads to them: the capital's institutions carry
// district -1.
const QStringList& capitalQuarters() {
    static const QStringList list = {"Центральный", "Заозерный", "Северный", "Железнодорожный",
                                     "Восточный"};
    return list;
}

// The order matters at the front: institutionTemplates() names its rural hospitals after the
// entries from the first on, one for every second district. With 24 districts that uses the first
// twelve, "с. Ивановка" to "с. Вишневое", so moving one of these renames a hospital. None of the
// names is also a district centre in districts().
const QStringList& villages() {
    static const QStringList list = {
        "с. Ивановка",   "с. Петровка",  "с. Александровка",  "с. Кировка",      "с. Каменка",
        "с. Степное",    "с. Заозерное", "с. Красная Звезда", "с. Первомайское", "с. Малиновка",
        "с. Новоселово", "с. Вишневое",  "с. Садовое",        "с. Октябрьское",  "с. Раздолье",
        "с. Чистое",     "с. Липовка",   "с. Ключи",          "д. Колос",        "д. Рассвет",
        "д. Заря",       "с. Лебяжье",   "д. Сосновый Бор",   "с. Медведево",
    };
    return list;
}

// Each entry carries its own street type, "ул." or "пр.", so the string is used whole. If an entry
// is chosen with Random::pick, the length of the list is the divisor of the draw, and adding a
// street changes which one a given seed yields even among the old entries.
const QStringList& streets() {
    static const QStringList list = {
        "ул. Ленина",       "ул. Советская",        "ул. Мира",
        "ул. Гагарина",     "ул. Пушкина",          "ул. Кирова",
        "ул. Пролетарская", "ул. Комсомольская",    "ул. Молодежная",
        "ул. Школьная",     "ул. Садовая",          "ул. Лесная",
        "ул. Набережная",   "ул. Центральная",      "ул. Октябрьская",
        "ул. Первомайская", "ул. Заводская",        "ул. Строителей",
        "ул. Чехова",       "ул. Горького",         "ул. Победы",
        "ул. Свердлова",    "пр. Машиностроителей", "ул. Куйбышева",
        "ул. Маяковского",  "ул. Зеленая",          "ул. Новая",
        "ул. Полевая",      "ул. Рабочая",          "пр. Конституции",
    };
    return list;
}

// Three numberings sit side by side and must not be mixed: Moscow is code 1145 but subject 77. In
// these rows the code is 1100 plus the first two digits of the OKATO value, as 1145 goes with
// 45000000000. The code is the key that territory() looks up and that insurers() refers to, so it
// has to be unique. The home row has an empty city, so it cannot supply the place of a local
// address.
const std::vector<Territory>& territories() {
    static const std::vector<Territory> list = {
        {HomeTerritory, "Зауральская область", HomeSubject, "37000000000", "", ""},
        {1145, "г. Москва", 77, "45000000000", "г. Москва", ""},
        {1140, "г. Санкт-Петербург", 78, "40000000000", "г. Санкт-Петербург", ""},
        {1165, "Свердловская область", 66, "65000000000", "г. Екатеринбург", ""},
        {1175, "Челябинская область", 74, "75000000000", "г. Челябинск", ""},
        {1171, "Тюменская область", 72, "71000000000", "г. Тюмень", ""},
        {1180, "Республика Башкортостан", 2, "80000000000", "г. Уфа", "Республика Башкортостан"},
        {1152, "Омская область", 55, "52000000000", "г. Омск", ""},
    };
    return list;
}

// A linear scan that returns a reference into the shared table, so the result can be kept without
// copying.
const Territory& territory(int code) {
    for (const Territory& t : territories()) {
        if (t.code == code) {
            return t;
        }
    }
    // An unknown code is treated as a programming error, not as an empty result: callers get no
    // null or default row to test for, and an insurer added without its territory shows up here at
    // the first lookup.
    throw std::logic_error("no territory " + std::to_string(code));
}

// Each territory in territories() has at least one insurer here, which a choice limited to one
// territory depends on; a new territory needs a row in both tables. The codes are strings because
// a leading zero counts, as in "0201". In these rows the federal code starts with the two-digit
// subject of the insurer's territory: 45001 belongs to subject 45 and 02001 to subject 2.
const std::vector<Insurer>& insurers() {
    static const std::vector<Insurer> list = {
        {"2778", "ООО СМО «Корвет-Медицина»", HomeTerritory, "45001"},
        {"2779", "АО СК «Траст-Полис»", HomeTerritory, "45002"},
        {"2989", "ООО «Велес-Мед»", HomeTerritory, "45003"},
        {"7701", "ООО «Столичная медицинская страховая компания»", 1145, "77011"},
        {"7702", "АО «МСК Москва-Полис»", 1145, "77012"},
        {"7801", "ООО «Невская МСК»", 1140, "78001"},
        {"6601", "Филиал ООО «Уральская МСК» в Свердловской области", 1165, "66001"},
        {"6602", "АО «Екатеринбургская страховая компания»", 1165, "66002"},
        {"7401", "ООО «Челябинская МСК»", 1175, "74001"},
        {"7201", "ООО «Тюменская МСК»", 1171, "72001"},
        {"0201", "ООО «Башкирская МСК»", 1180, "02001"},
        {"5501", "АО «Омская страховая медицинская компания»", 1152, "55001"},
    };
    return list;
}

// Picks the case mix for a kind. In each mix the register shares add up to 1 and the bed weights
// to 100, so a bed weight reads as a percentage: in the district mix 0.60 + 0.02 + 0.04 + 0.14 +
// 0.04 + 0.16 = 1. Changing one share means taking the difference from another. The initialisers
// are positional, so the order of the fields in RegisterKind and BedShare has to stay as it is.
const KindTraits& kindTraits(InstitutionKind kind) {
    using K = InstitutionKind;
    // care kind, payment source, origin, share
    static const KindTraits centralDistrict{{{1, 1, "0", 0.60},
                                             {1, 1, "1", 0.02},
                                             {1, 2, "0", 0.04},
                                             {2, 1, "0", 0.14},
                                             {3, 1, "0", 0.04},
                                             {4, 1, "0", 0.16}},
                                            {{1, 25},
                                             {4, 15},
                                             {8, 12},
                                             {6, 8},
                                             {7, 8},
                                             {3, 10},
                                             {2, 5},
                                             {5, 8},
                                             {9, 5},
                                             {16, 2},
                                             {14, 2}},
                                            1.0};
    // The size is relative to the 1.0 of the district hospital: where that one has 2000 cases a
    // year, 0.15 stands for 300.
    static const KindTraits rural{
        {{1, 1, "0", 0.8}, {2, 1, "0", 0.2}}, {{1, 70}, {8, 20}, {3, 10}}, 0.15};
    static const KindTraits cityGeneral{{{1, 1, "0", 0.70},
                                         {1, 1, "1", 0.03},
                                         {1, 2, "0", 0.04},
                                         {4, 1, "0", 0.15},
                                         {2, 1, "0", 0.08}},
                                        {{1, 20},
                                         {2, 10},
                                         {3, 12},
                                         {4, 15},
                                         {5, 10},
                                         {10, 6},
                                         {6, 8},
                                         {12, 4},
                                         {11, 4},
                                         {15, 5},
                                         {16, 3},
                                         {14, 3}},
                                        1.6};
    static const KindTraits cityChildren{{{1, 1, "0", 0.78}, {1, 1, "1", 0.02}, {4, 1, "0", 0.2}},
                                         {{8, 55}, {23, 15}, {20, 10}, {24, 10}, {9, 10}},
                                         1.0};
    // The one mix without care kind 1; its bed weights therefore apply to care kinds 2 and 3
    // alone.
    static const KindTraits polyclinic{{{2, 1, "0", 0.85}, {3, 1, "0", 0.15}},
                                       {{1, 35}, {3, 25}, {6, 10}, {16, 10}, {2, 10}, {15, 10}},
                                       0.5};
    static const KindTraits emergency{{{1, 1, "0", 0.9}, {1, 1, "1", 0.05}, {1, 2, "0", 0.05}},
                                      {{4, 30}, {5, 30}, {3, 20}, {2, 20}},
                                      1.8};
    static const KindTraits maternity{{{1, 1, "0", 0.9}, {1, 1, "1", 0.05}, {4, 1, "0", 0.05}},
                                      {{7, 70}, {6, 20}, {20, 10}},
                                      0.9};
    // Each row is a register of its own, so the same payment source appears once per origin:
    // source 6 has 0.08 with origin "0" and 0.01 with origin "1". Merging the two would lose the
    // out-of-region register. The size is the largest of all the kinds, twenty times that of a
    // rural hospital.
    static const KindTraits regionalClinical{{{1, 1, "0", 0.58},
                                              {1, 1, "1", 0.05},
                                              {1, 6, "0", 0.08},
                                              {1, 6, "1", 0.01},
                                              {1, 7, "0", 0.05},
                                              {1, 2, "0", 0.05},
                                              {4, 1, "0", 0.14},
                                              {4, 7, "0", 0.04}},
                                             {{2, 8},
                                              {21, 6},
                                              {3, 8},
                                              {22, 6},
                                              {4, 10},
                                              {5, 8},
                                              {10, 6},
                                              {11, 6},
                                              {12, 5},
                                              {15, 6},
                                              {14, 5},
                                              {16, 5},
                                              {19, 6},
                                              {6, 5},
                                              {17, 4},
                                              {1, 6}},
                                             3.0};
    // With a single bed type the weight has no influence on a proportional draw; 100 just keeps
    // the scale of the other mixes.
    static const KindTraits oncology{
        {{1, 1, "0", 0.55}, {1, 6, "0", 0.10}, {4, 1, "0", 0.30}, {1, 1, "1", 0.05}},
        {{13, 100}},
        1.2};
    static const KindTraits regionalChildren{
        {{1, 1, "0", 0.7}, {1, 6, "0", 0.05}, {4, 1, "0", 0.25}},
        {{8, 40}, {23, 20}, {20, 15}, {24, 15}, {19, 5}, {16, 5}},
        1.2};
    static const KindTraits cardiology{
        {{1, 1, "0", 0.7}, {1, 6, "0", 0.15}, {4, 1, "0", 0.15}}, {{2, 70}, {21, 30}}, 0.9};
    static const KindTraits infectious{
        {{1, 1, "0", 0.85}, {1, 2, "0", 0.10}, {1, 1, "1", 0.05}}, {{9, 100}}, 0.7};
    static const KindTraits veterans{
        {{1, 1, "0", 0.8}, {4, 1, "0", 0.2}}, {{1, 40}, {2, 25}, {3, 25}, {17, 10}}, 0.6};
    static const KindTraits rehabilitation{
        {{1, 7, "0", 0.75}, {4, 7, "0", 0.25}}, {{17, 100}}, 0.4};
    // Origin "2" occurs in this mix alone. A test for out-of-region cases has to compare with "0",
    // since a comparison with "1" would miss this register.
    static const KindTraits departmental{{{1, 1, "0", 0.8}, {1, 1, "2", 0.05}, {2, 1, "0", 0.15}},
                                         {{1, 40}, {4, 20}, {3, 20}, {2, 20}},
                                         0.5};
    static const KindTraits dermatology{{{1, 1, "0", 0.6}, {4, 1, "0", 0.4}}, {{18, 100}}, 0.3};
    // Most cataract surgery is done in the day hospital.
    static const KindTraits ophthalmology{
        {{1, 1, "0", 0.45}, {1, 1, "1", 0.05}, {4, 1, "0", 0.50}}, {{11, 100}}, 0.5};

    // There is no default label, so a compiler that checks switches over enums can report a kind
    // added without a mix.
    switch (kind) {
    case K::CentralDistrict:
        return centralDistrict;
    case K::Rural:
        return rural;
    case K::CityGeneral:
        return cityGeneral;
    case K::CityChildren:
        return cityChildren;
    case K::Polyclinic:
        return polyclinic;
    case K::Emergency:
        return emergency;
    case K::Maternity:
        return maternity;
    case K::RegionalClinical:
        return regionalClinical;
    case K::Oncology:
        return oncology;
    case K::RegionalChildren:
        return regionalChildren;
    case K::Cardiology:
        return cardiology;
    case K::Infectious:
        return infectious;
    case K::Veterans:
        return veterans;
    case K::Rehabilitation:
        return rehabilitation;
    case K::Departmental:
        return departmental;
    case K::Dermatology:
        return dermatology;
    case K::Ophthalmology:
        return ophthalmology;
    }
    // Reached just by a value outside the enumerators, for example one cast from an integer; it
    // gets the district mix instead of leaving the function without a result.
    return centralDistrict;
}

namespace {

// The letters are Cyrillic. "Р", "С" and "К" look like Latin letters but have other code points,
// so a comparison with a letter typed in Latin is false.
const QChar kDistrict(u'Р');
const QChar kRural(u'С');
const QChar kCity(u'Г');
const QChar kClinical(u'К');

// Builds a row for either city. The city comes in the genitive because it closes the full name:
// ГБУ «Городская больница №1» г. Зауральска. The group is passed in since it tells the two cities
// apart, while the level is the same for both. District -1 means that the row must not be used to
// index districts().
InstitutionTemplate inCity(int id, const QString& name, const QString& city, int group,
                           InstitutionKind kind) {
    return {id, name, QStringLiteral("ГБУ «%1» %2").arg(name, city), group, kCity, kind, -1, false};
}

// The group and level are fixed, so this helper suits group 4 alone. The full name has no city, as
// the institution serves the whole region.
InstitutionTemplate regional(int id, const QString& name, InstitutionKind kind) {
    return {id, name, QStringLiteral("ГБУ «%1»").arg(name), 4, kClinical, kind, -1, false};
}

// The full name is passed whole because the legal form differs from row to row (ЧУЗ, НУЗ, ФКУЗ,
// ООО) and cannot be put together from the short name. The level is the city one, although the
// group is 5.
InstitutionTemplate departmental(int id, const QString& name, const QString& fullName,
                                 InstitutionKind kind) {
    return {id, name, fullName, 5, kCity, kind, -1, false};
}

// The rural hospitals follow the last id the fund's layouts name.
constexpr int kFirstRuralId = 86;

} // namespace

// The ids do not repeat within a group or between groups, so the lists of several groups can be
// joined and still be keyed by id. The list is returned by value, and the caller may cut or
// reorder its copy freely.
std::vector<InstitutionTemplate> institutionTemplates(int group) {
    using K = InstitutionKind;
    std::vector<InstitutionTemplate> list;
    switch (group) {
    case 1: {
        // Two district hospitals to one rural hospital, district by district.
        int rural = 0;
        // The rural hospital follows directly after its district's hospital, so a shortened list
        // keeps the mix. The ids run 1, 86, 2, 3, 87, 4, 5, 88 and so on, and the first three
        // entries are two district hospitals and one rural one.
        for (int d = 0; d < int(districts().size()); ++d) {
            const District& district = districts()[d];
            const QString name = district.adjective + QStringLiteral(" ЦРБ");
            // The last field is the rural flag, the opposite of the district's town flag: entry 9,
            // with its centre "г. Каменск", gives false, while entry 0, "с. Березово", gives true.
            list.push_back(
                {d + 1, name,
                 QStringLiteral("ГБУ «%1 центральная районная больница»").arg(district.adjective),
                 1, kDistrict, K::CentralDistrict, d, !district.town});
            if (d % 2 == 0) {
                // The remainder keeps the index within the list if there are ever more rural
                // hospitals than villages; a village name would then come up twice, though under
                // different ids.
                const QString village = villages()[rural % villages().size()];
                const QString ruralName = QStringLiteral("Участковая больница %1").arg(village);
                // The id and the village follow the count of rural hospitals, not the district
                // index. District 2 is the second to get one, so rural is 1, the id 87 and the
                // village "с. Петровка". With 24 districts the ids end at 97, below the
                // departmental 115.
                list.push_back(
                    {kFirstRuralId + rural, ruralName,
                     QStringLiteral("ГБУ «%1» (%2 район)").arg(ruralName, districts()[d].name), 1,
                     kRural, K::Rural, d, true});
                // Advances just when a hospital was added, which keeps the rural ids free of gaps.
                ++rural;
            }
        }
        break;
    }
    case 2: {
        const QString city = QStringLiteral("г. Зауральска");
        // The order is deliberate and not by id. The first five rows are of five different kinds,
        // so even a short list has a general, a children's, an emergency and a maternity hospital
        // besides a polyclinic. Sorting by id would put 33 in front of 34.
        list = {
            inCity(34, "Городская больница №1", city, 2, K::CityGeneral),
            inCity(33, "Детская городская больница", city, 2, K::CityChildren),
            inCity(35, "Городская поликлиника №1", city, 2, K::Polyclinic),
            inCity(36, "Больница скорой медицинской помощи", city, 2, K::Emergency),
            inCity(37, "Городской родильный дом", city, 2, K::Maternity),
            inCity(38, "Городская больница №2", city, 2, K::CityGeneral),
            inCity(40, "Городская поликлиника №2", city, 2, K::Polyclinic),
            inCity(41, "Городская больница №3", city, 2, K::CityGeneral),
            inCity(42, "Городская поликлиника №3", city, 2, K::Polyclinic),
            inCity(43, "Городская поликлиника №4", city, 2, K::Polyclinic),
            inCity(44, "Городская больница №4", city, 2, K::CityGeneral),
            inCity(75, "Городская поликлиника №5", city, 2, K::Polyclinic),
            inCity(39, "Городская больница №5", city, 2, K::CityGeneral),
            inCity(46, "Городская поликлиника №6", city, 2, K::Polyclinic),
            inCity(47, "Детская городская больница №2", city, 2, K::CityChildren),
            inCity(49, "Городская поликлиника №7", city, 2, K::Polyclinic),
        };
        break;
    }
    case 3: {
        const QString city = QStringLiteral("г. Заречинска");
        // As in the capital, different kinds come first: the first four rows are general,
        // polyclinic, children's and maternity.
        list = {
            inCity(69, "Заречинская городская больница", city, 3, K::CityGeneral),
            inCity(50, "Заречинская городская поликлиника", city, 3, K::Polyclinic),
            inCity(51, "Заречинская детская больница", city, 3, K::CityChildren),
            inCity(52, "Заречинский родильный дом", city, 3, K::Maternity),
            inCity(53, "Заречинская городская больница №2", city, 3, K::CityGeneral),
            inCity(76, "Заречинская поликлиника №2", city, 3, K::Polyclinic),
            inCity(78, "Заречинская поликлиника №3", city, 3, K::Polyclinic),
            inCity(57, "Заречинская больница скорой помощи", city, 3, K::Emergency),
        };
        break;
    }
    case 4:
        // No kind repeats within this group, so each row dropped from the end removes a whole
        // speciality from the regional level. The perinatal centre shares its mix with the city
        // maternity hospitals, since the traits depend on the kind and not on the group.
        list = {
            regional(25, "Областная клиническая больница", K::RegionalClinical),
            regional(26, "Областной онкологический диспансер", K::Oncology),
            regional(27, "Областная офтальмологическая больница", K::Ophthalmology),
            regional(28, "Областная детская клиническая больница", K::RegionalChildren),
            regional(29, "Областной кардиологический диспансер", K::Cardiology),
            regional(30, "Областная инфекционная больница", K::Infectious),
            regional(31, "Областной центр медицинской реабилитации", K::Rehabilitation),
            regional(55, "Областной госпиталь для ветеранов войн", K::Veterans),
            regional(70, "Областной перинатальный центр", K::Maternity),
            regional(85, "Областной кожно-венерологический диспансер", K::Dermatology),
        };
        break;
    case 5:
        // 48 was a city hospital of the capital before it passed to a works
        // (its old group is 2).
        list = {
            departmental(48, "Медсанчасть АО «Зауралмаш»",
                         "ЧУЗ «Медико-санитарная часть АО «Зауралмаш»", K::Departmental),
            departmental(45, "Дорожная клиническая больница ОАО «РЖД»",
                         "НУЗ «Дорожная клиническая больница ОАО «РЖД»", K::Departmental),
            departmental(72, "Медсанчасть МВД по Зауральской области",
                         "ФКУЗ «Медико-санитарная часть МВД России по Зауральской области»",
                         K::Departmental),
            departmental(115, "Госпиталь МСЧ ФСИН",
                         "ФКУЗ «Медико-санитарная часть ФСИН», госпиталь", K::Departmental),
            departmental(116, "Санаторий «Сосновый бор»", "ООО «Санаторий «Сосновый бор»",
                         K::Rehabilitation),
        };
        break;
    // An unknown group gives an empty list, not an exception, so a caller that takes the first
    // element has to check for that.
    default:
        break;
    }
    return list;
}

} // namespace testdata::catalog
