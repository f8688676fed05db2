// The check of the overlapping stays on a small year: one person with three
// overlapping stays, one of them at an institution the book lacks (99), and
// two people who share a policy number and whose stays overlap too.
#include "checks/BookChecks.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

namespace {

const char* const kTwoPeopleOnOnePolicy = R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (1, 'ЦРБ Первая', 'Р', 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (100, 1, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, POL_OBL, POLIS, IN_STAC, OUT_STAC) VALUES (1, 100, 'И1', 'Сидоров', 'Олег', 'Ильич', '01.01.1960', 'А', '77', '1137', '2778', '01.03.2025', '10.03.2025');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, POL_OBL, POLIS, IN_STAC, OUT_STAC) VALUES (2, 100, 'И2', 'Сидоров', 'Олег', 'Ильич', '01.01.1960', 'А', '77', '1137', '2778', '05.03.2025', '12.03.2025');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, POL_OBL, POLIS, IN_STAC, OUT_STAC) VALUES (3, 100, 'И3', 'Александров', 'Глеб', 'Фомич', '01.01.1951', 'Б', '88', '1137', '2778', '01.03.2025', '10.03.2025');
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, POL_OBL, POLIS, IN_STAC, OUT_STAC) VALUES (4, 100, 'И4', 'Миронова', 'Анна', 'Денисовна', '01.01.1957', 'Б', '88', '1137', '2778', '05.03.2025', '12.03.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (1, 1, 100, 1, 1, 9, 900);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (2, 2, 100, 1, 1, 7, 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (3, 3, 100, 1, 1, 9, 900);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (4, 4, 100, 1, 1, 7, 700);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (990, 99, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, NOMIB, FAMILY, NAME, FATHER, DR, SERIA, NUMBER, POL_OBL, POLIS, IN_STAC, OUT_STAC) VALUES (5, 990, 'И5', 'Сидоров', 'Олег', 'Ильич', '01.01.1960', 'А', '77', '1137', '2778', '08.03.2025', '15.03.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, OCNCOST) VALUES (5, 5, 990, 1, 1, 7, 700);
)";

} // namespace

// Сидоров's stays are one person's; Александров and Миронова are two people
// whatever their policy says, so no listed person may hold both.
TEST(OverlapCheck, FindsNoPersonWhoIsTwoPeople) {
    testsupport::YearDatabase year;
    year.run(QString::fromUtf8(kTwoPeopleOnOnePolicy));
    const checks::Findings found = checks::CheckOverlappingPersons(year.db(), 2025);
    QStringList lines;
    for (const checks::Disagreement& d : found) {
        lines << d.text();
    }
    EXPECT_EQ(lines, QStringList());
}
