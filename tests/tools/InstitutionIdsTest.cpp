// The generated region numbers its institutions as the fund does, because
// the analyses' fixed layouts and presets name them by those ids.
#include "testdata/Books.h"
#include "testdata/Random.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

using testdata::catalog::InstitutionKind;

// Builds the books with the default seed and indexes copies of the institutions, so the map stays
// valid after the books are gone. emplace keeps the first of two equal ids and reports the second,
// so a repeated id fails the test and also makes the map smaller than the list.
std::map<int, testdata::Institution> institutionsOf(testdata::Scale scale) {
    testdata::Options options;
    options.scale = scale;
    testdata::Random random(options.seed);
    const testdata::Books books(options, random);
    std::map<int, testdata::Institution> byId;
    for (const testdata::Institution& institution : books.institutions()) {
        EXPECT_TRUE(byId.emplace(institution.id, institution).second)
            << "id " << institution.id << " twice";
    }
    return byId;
}

} // namespace

// Checks the full region first and then the reduced demo. ASSERT on count comes before at()
// throughout, because at() would throw on a missing id and hide which one it was.
TEST(InstitutionIds, AreUniqueAndNameTheInstitutionsTheLayoutsExpect) {
    const auto region = institutionsOf(testdata::Scale::Region);
    EXPECT_EQ(region.size(), 75u);
    EXPECT_EQ(institutionsOf(testdata::Scale::Demo).size(), 19u);
    for (int id = 1; id <= 24; ++id) {
        ASSERT_EQ(region.count(id), 1u) << id;
        EXPECT_EQ(region.at(id).info.kind, InstitutionKind::CentralDistrict) << id;
    }
    // The regional hospitals' block of the diagnosis summary.
    for (int id : {25, 26, 27, 28, 29, 30, 31, 55, 70}) {
        ASSERT_EQ(region.count(id), 1u) << id;
        EXPECT_EQ(region.at(id).info.group, 4) << id;
    }
    // An id with the group and kind it must have, since the group alone does not tell hospitals
    // 25, 26 and 27 apart.
    struct Role {
        int id;
        int group;
        InstitutionKind kind;
    };
    for (const Role& role :
         {Role{25, 4, InstitutionKind::RegionalClinical}, Role{26, 4, InstitutionKind::Oncology},
          Role{27, 4, InstitutionKind::Ophthalmology}, Role{34, 2, InstitutionKind::CityGeneral},
          Role{69, 3, InstitutionKind::CityGeneral}, Role{48, 5, InstitutionKind::Departmental}}) {
        ASSERT_EQ(region.count(role.id), 1u) << role.id;
        EXPECT_EQ(region.at(role.id).info.group, role.group) << role.id;
        EXPECT_EQ(region.at(role.id).info.kind, role.kind) << role.id;
    }
    // The demo keeps every preset institution.
    const auto demo = institutionsOf(testdata::Scale::Demo);
    // Presence is enough here, as group and kind were checked on the region.
    for (int id : {1, 25, 26, 27, 34, 48, 69}) {
        EXPECT_EQ(demo.count(id), 1u) << id;
    }
}
