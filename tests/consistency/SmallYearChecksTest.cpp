// The checks on small years built for one fault each: a group with more
// institutions than its block of the register of invoices has rows, and a
// sheet without an extra cost in the billed-amount structure.
#include "checks/BookChecks.h"
#include "support/BuildPaths.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

namespace {

const QString kTemplates = testsupport::builtTemplates();

QStringList texts(const checks::Findings& found) {
    QStringList lines;
    for (const checks::Disagreement& d : found) {
        lines << d.text();
    }
    return lines;
}

} // namespace

// 26 central district hospitals against the 24 rows of their block: each
// with a March register of 10 paid bed-days and 100 roubles.
TEST(SmallYearChecks, InvoiceRegisterKeepsEveryInstitutionOfABlockInIt) {
    testsupport::YearDatabase year;
    QString script;
    for (int code = 1; code <= 26; ++code) {
        const QString n = QString::number(code);
        script += "insert into LPU (ID, NAME, ID2, LPU_GRPS) values (" + n + ", 'ЦРБ " + n + "', " +
                  n + ", 1);\n";
        script += "insert into LPU_MCOD (LPU_ID, MCOD) values (" + n + ", '45" +
                  QString("%1").arg(code, 4, 10, QChar('0')) + "');\n";
        script += "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                  "SEE1, SEE2) values (" +
                  n + ", " + n + ", 1, 1, '0', '01.03.2025', '31.03.2025', 1, 1);\n";
        script += "insert into STACION (ID_ILL, REPN) values (" + n + ", " + n + ");\n";
        script += "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (" +
                  n + ", " + n + ", " + n + ", 1, 1, 10, 100);\n";
    }
    year.run(script);
    EXPECT_EQ(texts(checks::CheckInvoiceRegister(year.db(), kTemplates, 2025, 3, 3, false)),
              QStringList());
}

// Two sheets of 1000 + 200 and 500 + nothing: the register bills 1700.
TEST(SmallYearChecks, BillStructureCountsASheetWithoutExtraCost) {
    testsupport::YearDatabase year;
    year.run(QStringLiteral(R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (1, 'ЦРБ Первая', 'Р', 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (100, 1, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY) VALUES (1, 100, 'Орлов');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST, DOPCOST) VALUES (1, 1, 100, 1, 1, 10, 10, 1000, 200);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD, KDOMS, OCNCOST, DOPCOST) VALUES (2, 1, 100, 2, 1, 5, 5, 500, NULL);
)"));
    EXPECT_EQ(texts(checks::CheckBillAnalyses(year.db(), 2025)), QStringList());
}
