/*
 * Checks how a register row becomes the data of a sanction: the insurer code chosen from POLIS and
 * INOGOR, and the fields of SanctionCase and rZapList. Rows are plain maps wrapped in a lookup
 * function, so no database is needed, and each variation copies the base row and changes just the
 * columns under test.
 */
#include "register/reestr/ReestrSanctionCase.h"
#include "core/data/CodeSets.h"

#include <QVariantMap>
#include <gtest/gtest.h>

using namespace reg;

namespace {

// The map is captured by value, so the returned function may outlive its argument. Names are
// upper-cased before the lookup, and an absent field gives an invalid QVariant.
RowValue rowOf(const QVariantMap& values) {
    return [values](const QString& field) { return values.value(field.toUpper()); };
}

QVariantMap caseRow() {
    return {{"TIP_STAC", 1},
            {"OPLAT", 6},
            {"REPN", 12},
            {"IDCASE", 7001},
            {"EXPERT", "5 "},
            {"MCOD", "3401010 "},
            {"DATE_END", QDate(2025, 3, 31)},
            {"COST", 15250.5},
            {"ID_ILL", 900},
            {"POLIS", "2779"},
            {"INOGOR", "0"}};
}

} // namespace

TEST(ReestrSanctionCase, InsurerCodesOfTheActsDatabase) {
    const struct {
        const char* polis;
        const char* inogor;
        int single;
        int batch;
    } cases[] = {
        {"2778", "0", 45001, 45001},
        {"2779", "0", 45002, 45002},
        {"2989", "0", 45, 0},
        {"", "0", 45, 0},
        {"2778", "1", 45001, 45},
        {"2989", "1", 45, 45},
        // Any code but "0" is out of the region: "2" as well.
        {"2778", "2", 45001, 45},
        {"2989", "2", 45, 45},
    };
    for (const auto& c : cases) {
        // The single code ignores INOGOR, the batch code does not: 2778 gives 45001 both ways in
        // the region, but 45 in a batch once INOGOR is "1".
        EXPECT_EQ(SmoCodeForCase(QString::fromLatin1(c.polis)), c.single) << c.polis;
        EXPECT_EQ(SmoCodeForBatch(QString::fromLatin1(c.polis),
                                  core::patientOriginOf(QString::fromLatin1(c.inogor))),
                  c.batch)
            << c.polis << " inogor " << c.inogor;
    }
}

TEST(ReestrSanctionCase, CaseFieldsComeFromTheRegisterRow) {
    const SanctionCase c = SanctionCaseFromRow(rowOf(caseRow()));
    // The care condition needs both columns: with OPLAT 6, TIP_STAC 1 gives 11 and 3 gives 23,
    // while OPLAT 2 gives 0 below.
    EXPECT_EQ(c.UslOk, 11);
    EXPECT_EQ(c.Repn, 12);
    EXPECT_EQ(c.IdCase, 7001);
    EXPECT_EQ(c.ExpertCode, "5");
    EXPECT_EQ(c.Mcod, "340101") << "the acts database keeps six characters";
    EXPECT_EQ(c.DateEnd, QDate(2025, 3, 31));
    EXPECT_DOUBLE_EQ(c.PaidSum, 15250.5);
    EXPECT_EQ(c.IdIll, 900);
    EXPECT_EQ(c.SmoCode, 45002);

    QVariantMap outOfRegion = caseRow();
    outOfRegion["INOGOR"] = "1";
    outOfRegion["TIP_STAC"] = 3;
    const rZapList item = ZapItemFromRow(rowOf(outOfRegion));
    EXPECT_EQ(item.SmoCode, 45);
    EXPECT_EQ(item.UslOk, 23);
    EXPECT_EQ(item.IdIll, 900);
    EXPECT_DOUBLE_EQ(item.Cost, 15250.5);

    QVariantMap otherSource = caseRow();
    otherSource["OPLAT"] = 2;
    EXPECT_EQ(ZapItemFromRow(rowOf(otherSource)).UslOk, 0);
}
