/*
 * Pins how stored codes turn into enums, numbers, texts and yes/no answers. The cases are tables
 * of input and expected result that touch no database or shared state, so their order does not
 * matter. A code outside a set gives std::nullopt, 0 or an empty string, depending on the
 * function.
 */
#include "core/data/CodeSets.h"

#include <gtest/gtest.h>

#include <optional>

using namespace core;

TEST(CodeSets, CareConditionOfEveryKindAndSource) {
    struct Case {
        int careKind;
        int paymentSource;
        int expected;
    };
    // For kind 1 the source decides the condition: 1 gives 1, 6 gives 11, 7 gives 12 and another
    // source gives 0. Kind 4 gives 24 for both sources tried. AllDayCareKinds is a filter value,
    // not a kind, so it gives 0 like the unknown kinds 0 and 5.
    const Case cases[] = {
        {1, 1, 1},  {1, 6, 11}, {1, 7, 12}, {1, 2, 0}, {1, 0, 0}, {2, 1, 22},
        {3, 6, 23}, {4, 2, 24}, {4, 7, 24}, {0, 1, 0}, {5, 1, 0}, {AllDayCareKinds, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(careCondition(c.careKind, c.paymentSource), c.expected)
            << "kind " << c.careKind << " source " << c.paymentSource;
}

TEST(CodeSets, ExpertiseCodeOfEverySetOfKinds) {
    struct Case {
        SanctionKinds kinds;
        int code;
        const char* text;
    };
    // The first flag weighs 4, the second 1 and the third 2, so the first two together give 5. All
    // three would add up to 7, but the answer stays 6.
    const Case cases[] = {
        {{false, false, false}, 0, ""}, {{false, true, false}, 1, "1"},
        {{false, false, true}, 2, "2"}, {{false, true, true}, 3, "3"},
        {{true, false, false}, 4, "4"}, {{true, true, false}, 5, "5"},
        {{true, false, true}, 6, "6"},  {{true, true, true}, 6, "6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expertiseCode(c.kinds), c.code) << c.kinds.mek << c.kinds.mee << c.kinds.ekmp;
        EXPECT_EQ(expertiseCodeText(c.code), QString::fromLatin1(c.text));
    }
}

// No text is std::nullopt here, unlike code 0, whose text is empty but present.
TEST(CodeSets, ExpertiseCodeOutsideItsRangeHasNoText) {
    EXPECT_EQ(expertiseCodeText(7), std::nullopt);
    EXPECT_EQ(expertiseCodeText(-1), std::nullopt);
}

TEST(CodeSets, UnknownCodesGiveNoValue) {
    EXPECT_EQ(careKindFromCode(AllDayCareKinds), std::nullopt);
    EXPECT_EQ(careKindFromCode(0), std::nullopt);
    EXPECT_EQ(careKindFromCode(4), CareKind::DayHospital);
    EXPECT_EQ(paymentSourceFromCode(3), std::nullopt);
    EXPECT_EQ(paymentSourceFromCode(6), PaymentSource::HighTech);
    EXPECT_EQ(sanctionKindFromCode(4), std::nullopt);
    EXPECT_EQ(sanctionSourceFromCode(0), std::nullopt);
}

TEST(CodeSets, PatientOrigin) {
    EXPECT_EQ(patientOriginOf(QStringLiteral("0")), PatientOrigin::Local);
    for (const char* inogor : {"1", "2", "", " "})
        EXPECT_EQ(patientOriginOf(QString::fromLatin1(inogor)), PatientOrigin::OutOfRegion)
            << '"' << inogor << '"';
}

// A mark counts when it is exactly 1: the pair 2, 2 is refused although neither is zero.
TEST(CodeSets, AcceptanceNeedsBothDepartments) {
    EXPECT_TRUE(isAcceptedRegister(1, 1));
    EXPECT_FALSE(isAcceptedRegister(1, 0));
    EXPECT_FALSE(isAcceptedRegister(0, 1));
    EXPECT_FALSE(isAcceptedRegister(2, 2));
    EXPECT_EQ(expertStatusMark(1), QStringLiteral("V"));
    EXPECT_EQ(expertStatusMark(3), QString());
}
