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
    const Case cases[] = {
        {{false, false, false}, 0, ""}, {{false, true, false}, 1, "1"},
        {{false, false, true}, 2, "2"}, {{false, true, true}, 3, "3"},
        {{true, false, false}, 4, "4"}, {{true, true, false}, 5, "5"},
        {{true, false, true}, 6, "6"},  {{true, true, true}, 6, "6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expertiseCode(c.kinds), c.code) << c.kinds.mek << c.kinds.mee << c.kinds.ekmp;
        EXPECT_EQ(expertiseCodeText(c.code), QString::fromLatin1(c.text));
        EXPECT_EQ(expertiseCodeFromText(QString::fromLatin1(c.text)), c.code);
    }
}

TEST(CodeSets, ExpertiseCodeOutsideItsRangeHasNoText) {
    EXPECT_EQ(expertiseCodeText(7), std::nullopt);
    EXPECT_EQ(expertiseCodeText(-1), std::nullopt);
    for (const char* text : {"0", "7", "8", "A", " ", "12"})
        EXPECT_EQ(expertiseCodeFromText(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(CodeSets, SelectionMarkOnlyRises) {
    struct Case {
        int current;
        int proposed;
        int kept;
    };
    const Case cases[] = {
        {0, 10, 10},  {10, 10, 10}, {20, 10, 20}, {20, 21, 21},
        {21, 20, 21}, {30, 40, 40}, {40, 30, 40}, {40, 0, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raiseMark(c.current, c.proposed), c.kept) << c.current << " <- " << c.proposed;
}

TEST(CodeSets, UnknownCodesGiveNoValue) {
    EXPECT_EQ(careKindFromCode(AllDayCareKinds), std::nullopt);
    EXPECT_EQ(careKindFromCode(0), std::nullopt);
    EXPECT_EQ(careKindFromCode(4), CareKind::DayHospital);
    EXPECT_EQ(paymentSourceFromCode(3), std::nullopt);
    EXPECT_EQ(paymentSourceFromCode(6), PaymentSource::HighTech);
    EXPECT_EQ(selectionMarkFromCode(25), std::nullopt);
    EXPECT_EQ(selectionMarkFromCode(21), SelectionMark::RepeatedWithin28Days);
    EXPECT_EQ(sanctionKindFromCode(4), std::nullopt);
    EXPECT_EQ(sanctionSourceFromCode(0), std::nullopt);
    EXPECT_EQ(lpuGroupFromCode(6), std::nullopt);
    EXPECT_EQ(printKindFromCode(6), std::nullopt);
    EXPECT_EQ(mtlKindFromCode(2), std::nullopt);
    EXPECT_EQ(auditActionFromCode(QLatin1Char('p')), std::nullopt);
}

TEST(CodeSets, PatientOrigin) {
    EXPECT_EQ(patientOriginOf(QStringLiteral("0")), PatientOrigin::Local);
    for (const char* inogor : {"1", "2", "", " "})
        EXPECT_EQ(patientOriginOf(QString::fromLatin1(inogor)), PatientOrigin::OutOfRegion)
            << '"' << inogor << '"';

    EXPECT_TRUE(originMatches(OriginChoice::Local, PatientOrigin::Local));
    EXPECT_FALSE(originMatches(OriginChoice::Local, PatientOrigin::OutOfRegion));
    EXPECT_TRUE(originMatches(OriginChoice::OutOfRegion, PatientOrigin::OutOfRegion));
    EXPECT_FALSE(originMatches(OriginChoice::OutOfRegion, PatientOrigin::Local));
    EXPECT_TRUE(originMatches(OriginChoice::Both, PatientOrigin::Local));
    EXPECT_TRUE(originMatches(OriginChoice::Both, PatientOrigin::OutOfRegion));
}

TEST(CodeSets, CareLevelsByLetterNumberAndColumn) {
    struct Case {
        const char16_t* letter;
        int urCost;
        char column;
    };
    const Case cases[] = {
        {u"Р", 1, 'R'}, {u"С", 2, 'S'}, {u"Г", 3, 'G'}, {u"К", 4, 'K'}, {u"Ф", 5, 'F'},
    };
    for (const Case& c : cases) {
        const QString letter = QString::fromUtf16(c.letter);
        const std::optional<CareLevel> level = careLevelFromLetter(letter);
        ASSERT_TRUE(level.has_value()) << c.urCost;
        EXPECT_EQ(careLevelFromUrCost(c.urCost), level);
        EXPECT_EQ(careLevelLetter(*level), letter[0]);
        EXPECT_EQ(careLevelColumnLetter(*level), QLatin1Char(c.column));
    }
    // The level letters are Cyrillic; their Latin look-alikes are not levels.
    EXPECT_EQ(careLevelFromLetter(QStringLiteral("P")), std::nullopt);
    EXPECT_EQ(careLevelFromLetter(QStringLiteral("K")), std::nullopt);
    EXPECT_EQ(careLevelFromLetter(QString()), std::nullopt);
    EXPECT_EQ(careLevelFromLetter(QStringLiteral(" Г ")), CareLevel::City);
    EXPECT_EQ(careLevelFromUrCost(0), std::nullopt);
}

TEST(CodeSets, AcceptanceNeedsBothDepartments) {
    EXPECT_TRUE(isAcceptedRegister(1, 1));
    EXPECT_FALSE(isAcceptedRegister(1, 0));
    EXPECT_FALSE(isAcceptedRegister(0, 1));
    EXPECT_FALSE(isAcceptedRegister(2, 2));
    EXPECT_EQ(expertStatusMark(1), QStringLiteral("V"));
    EXPECT_EQ(expertStatusMark(3), QString());
}

TEST(CodeSets, DeathByResultOrOutcome) {
    EXPECT_TRUE(isDeathCase(6, std::nullopt));
    EXPECT_TRUE(isDeathCase(std::nullopt, 9));
    EXPECT_TRUE(isDeathCase(2, 9));
    EXPECT_FALSE(isDeathCase(9, 6));
    EXPECT_FALSE(isDeathCase(std::nullopt, std::nullopt));
}

TEST(CodeSets, AuditActionCodesRoundTrip) {
    for (AuditAction action : {AuditAction::Login, AuditAction::Logout, AuditAction::Print})
        EXPECT_EQ(auditActionFromCode(auditActionCode(action)), action);
    EXPECT_EQ(auditActionCode(AuditAction::Print), QLatin1Char('P'));
}
