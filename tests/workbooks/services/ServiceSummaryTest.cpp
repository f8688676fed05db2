// The phacoemulsification and chemotherapy summaries of institution 27 on
// the rows of WorkbookFixture.h and the service sheets below.
#include "../WorkbookFixture.h"

#include "workbooks/services/ServiceSummary.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/RunScript.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

namespace {

// April: local register 402 and other regions' 403 of institution 27.
// Case 4021 has two sheets for a service, each with its own phaco row;
// case 4022 one sheet with two phaco services and a chemotherapy row; case
// 4031 (other region) one phaco row. Register 404 ends in May.
const char* const kServiceRows = R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (402, 27, 4, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (403, 27, 4, 1, '1', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (404, 27, 4, 1, '0', '01.04.2025', '31.05.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS) VALUES (4021, 402, 'Петров', 'Петр', 'Петрович', '01.02.1950', '2778');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS) VALUES (4022, 402, 'Сидорова', 'Анна', 'Ильинична', '15.07.1960', '2779');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS) VALUES (4031, 403, 'Гость', 'Олег', NULL, '03.03.1970', '9999');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS) VALUES (4041, 404, 'Поздний', 'Иван', NULL, '03.03.1971', '2778');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4021, 4021, 402, 1, 1, 1, 30000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4022, 4021, 402, 2, 1, 1, 25000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4023, 4022, 402, 1, 1, 1, 28000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4031, 4031, 403, 1, 1, 1, 27000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4041, 4041, 404, 1, 1, 1, 26000);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (1, 4021, 402, 1, 'A1626093', 1);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (2, 4021, 402, 2, 'A1626093', 1);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (3, 4022, 402, 1, 'A1626093', 2);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (4, 4022, 402, 1, '*', 3);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (5, 4031, 403, 1, 'A1626093', 1);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (6, 4041, 404, 1, 'A1626093', 1);
)";

// Generates the two service summaries for institution 27 on the service rows above. The base class
// loads the rows it is given and provides the database, the recorded dialogs and generate(); the
// tests vary the analysis number, the months and the origin choice through run().
class ServiceSummaryTest : public GeneratorTest {
protected:
    ServiceSummaryTest() : GeneratorTest({kServiceRows}) {}

    // The origin choice is 0 for all patients, 1 for local ones and 2 for those of other regions.
    // The institution is fixed at 27, the owner of the registers 402 to 404.
    GeneratorRun run(int number, int fromMonth, int toMonth, int rgIng) {
        GeneratorRun r = fixture.run(number, 27, fromMonth, toMonth);
        r.options.rgIng = rgIng;
        return r;
    }
};

// A service row must be matched to its sheet by case and sheet number. Matched by case alone, the
// two services and two sheets of case 4021 would give four rows instead of two, and the cost would
// double from 55000 to 110000.
TEST_F(ServiceSummaryTest, PhacoRowsOncePerServiceWithTheirSheetsCost) {
    auto book = generate(MakeFacoSvod, run(39, 4, 4, 0));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(1, 1).text(), QStringLiteral("Свод по факоэмульсификации"));
    EXPECT_EQ(s.cell(2, 1).text(),
              QStringLiteral("Госпиталь ветеранов местное+иногороднее население"));
    EXPECT_EQ(s.cell(3, 1).text(), QStringLiteral("За период: Апрель - Апрель 2025г."));
    // Each of 4021's services once, with the cost of its own sheet; 4022's
    // phaco row once; the other region's 4031; 4041's register ends in May.
    EXPECT_EQ(sheetRow(s, 7, 1, 4), QStringLiteral("1|Петров|Петр|Петрович"));
    // Read as a date and not as text, so the birth date has to be stored in the cell as a date
    // value.
    EXPECT_EQ(s.cell(7, 5).value().toDate(), QDate(1950, 2, 1));
    EXPECT_EQ(sheetRow(s, 7, 6, 7), QStringLiteral("1|30000"));
    EXPECT_EQ(sheetRow(s, 8, 1, 2), QStringLiteral("2|Петров"));
    // The second service of the same patient takes the 25000 of sheet 2, not the 30000 of sheet 1.
    EXPECT_EQ(sheetRow(s, 8, 6, 7), QStringLiteral("1|25000"));
    // The full row also holds the date; section() keeps just the first two fields for the
    // comparison.
    EXPECT_EQ(sheetRow(s, 9, 1, 7).section(u'|', 0, 1), QStringLiteral("3|Сидорова"));
    // A quantity of 2 does not multiply the cost: the sheet's 28000 is written once.
    EXPECT_EQ(sheetRow(s, 9, 6, 7), QStringLiteral("2|28000"));
    // The patronymic is NULL in the database and comes out as an empty cell, hence the trailing
    // separator.
    EXPECT_EQ(sheetRow(s, 10, 1, 4), QStringLiteral("4|Гость|Олег|"));
    // Quantities 1 + 1 + 2 + 1 = 5 and costs 30000 + 25000 + 28000 + 27000 = 110000. The total
    // directly follows the four data rows 7 to 10.
    EXPECT_EQ(sheetRow(s, 11, 1, 7), QStringLiteral("ИТОГО|||||5|110000"));
    // The total is a live formula with relative rows: seen from row 11, R[-4] is row 7 and R[-1]
    // is row 10. The span has to grow with the number of data rows.
    EXPECT_EQ(s.cell(11, 7).formulaR1C1(), QStringLiteral("=SUM(R[-4]C:R[-1]C)"));
    EXPECT_TRUE(s.cell(11, 1).format().font.bold);
}

TEST_F(ServiceSummaryTest, OriginChoiceSelectsRegisters) {
    // Register 405 of origin code 2 is out-of-region as much as 403.
    testsupport::runScript(fixture.db(), QStringLiteral(R"(
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (405, 27, 4, 1, '2', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS) VALUES (4051, 405, 'Приезжий', 'Ян', NULL, '03.03.1972', '9999');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, VIDMTL, OPLAT, OCNCOST) VALUES (4051, 4051, 405, 1, 1, 1, 24000);
INSERT INTO MTLUSL (ID, ID_ILL, REPN, NOM_MTL, USLUG, KOLVO) VALUES (7, 4051, 405, 1, 'A1626093', 1);
)"));
    // The expected number of data rows per choice: cases 4021 (two rows) and 4022 make 3 local
    // ones, cases 4031 and 4051 make 2 of other regions, together 5.
    struct Case {
        int rgIng;
        QString population;
        int rows;
    };
    for (const Case& c : {Case{0, QStringLiteral("местное+иногороднее население"), 5},
                          Case{1, QStringLiteral("местное население"), 3},
                          Case{2, QStringLiteral("иногороднее население"), 2}}) {
        auto book = generate(MakeFacoSvod, run(39, 4, 4, c.rgIng));
        Worksheet& s = book->sheet(1);
        // The combined heading also ends with the words expected for choice 2, so it is the row
        // count below that tells these two apart.
        EXPECT_TRUE(s.cell(2, 1).text().endsWith(c.population)) << c.rgIng;
        // Data starts in row 7, so the total marks the count: row 12 for 5 rows, row 10 for 3 and
        // row 9 for 2.
        EXPECT_EQ(s.cell(7 + c.rows, 1).text(), QStringLiteral("ИТОГО")) << c.rgIng;
    }
}

// The same layout with another service filter. Case 4022 has phaco and chemotherapy rows on one
// sheet; the quantity must be 3 from the chemotherapy row and not 5 from both.
TEST_F(ServiceSummaryTest, ChemotherapyHasItsOwnHeading) {
    auto book = generate(MakeHimSvod, run(41, 4, 4, 0));
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.cell(1, 1).text(), QStringLiteral("Свод по химиотерапии"));
    EXPECT_EQ(sheetRow(s, 7, 1, 3), QStringLiteral("1|Сидорова|Анна"));
    EXPECT_EQ(sheetRow(s, 7, 6, 7), QStringLiteral("3|28000"));
    EXPECT_EQ(sheetRow(s, 8, 1, 7), QStringLiteral("ИТОГО|||||3|28000"));
}

// The two empty outcomes need different texts, since one means that nothing was accepted for the
// period and the other that the accepted registers hold no such service.
TEST_F(ServiceSummaryTest, MessagesTellNoRegisterFromNoService) {
    // January: no register at all; February: register 400, no service row.
    for (const auto& [month, text] :
         {std::pair{1, QString::fromUtf8(kNoAcceptedRegisters)},
          std::pair{2, QStringLiteral("В принятых за выбранный период отчетах нет ни одной "
                                      "услуги факоэмульсификации")}}) {
        // Both months run within one test, so the messages of the first must be cleared for the
        // count of one to hold in the second.
        dialogs.clear();
        GeneratorRun r = run(39, month, month, 0);
        // The generator is called directly because its result is itself under test: with nothing
        // to show it must report failure as well as warn.
        EXPECT_FALSE(MakeFacoSvod(r));
        ASSERT_EQ(dialogs.messages().size(), 1) << month;
        EXPECT_EQ(dialogs.messages()[0].text, text);
        EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Внимание"));
        EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Warning);
    }
}

} // namespace
