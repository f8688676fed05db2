// The checks on small years built for one fault each: a group with more
// institutions than its block of the register of invoices has rows, a
// sheet without an extra cost in the billed-amount structure, and registers
// of every origin code in every kind of care and payment source.
#include "checks/BookChecks.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/TemplateDatabase.h"
#include "testdata/Generator.h"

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

// A small generated year whose registers of every kind of care and payment
// source come in all three origin codes: of the local registers, a third
// become code 2 and a third code 1 (where no register of that code exists
// for the same institution, month, kind and source). Every split report adds
// up, and the territorial programme adds up over payment sources and kinds.
TEST(SmallYearChecks, SplitsAddUpWithEveryOriginCode) {
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    testdata::Options options;
    options.scale = testdata::Scale::Test;
    testdata::Generator(options).run(year.db(), acts.db());
    for (const auto& [code, rest] : {std::pair{"2", 1}, {"1", 2}}) {
        year.run(QStringLiteral(
                     "update REPORTS r set INOGOR = '%1' where INOGOR = '0' and mod(REPN, 3) = %2 "
                     "and not exists (select 1 from REPORTS x where x.LPU = r.LPU "
                     "and x.DATE_BEG = r.DATE_BEG and x.TIP_STAC = r.TIP_STAC "
                     "and x.OPLAT = r.OPLAT and x.INOGOR = '%1');")
                     .arg(QLatin1String(code))
                     .arg(rest));
    }
    // Each kind and source the year has holds registers of code 2 now.
    const platform::fb::ResultTable kinds =
        platform::fb::Query(year.db(),
                            "select tip_stac, oplat, count(distinct inogor) from reports "
                            "where see1 = 1 and see2 = 1 group by 1, 2")
            .open();
    ASSERT_GT(kinds.rowCount(), 4);
    for (int r = 0; r < kinds.rowCount(); ++r) {
        EXPECT_EQ(kinds.integer(r, 2), 3)
            << "kind " << kinds.integer(r, 0) << ", source " << kinds.integer(r, 1);
    }
    core::ResetRunState();
    core::runState().setWorkYear(static_cast<std::uint16_t>(options.year));
    platform::sheet::Workbook::setDesktopOpening(false);
    EXPECT_EQ(texts(checks::CheckOriginSplits(year.db(), kTemplates, options.year)), QStringList());
    EXPECT_EQ(texts(checks::CheckProgrammeSplits(year.db(), kTemplates, options.year)),
              QStringList());
}
