// Every workbook the register produces, filled from a generated year and
// printed to PDF by a real spreadsheet program (LibreOffice run headless):
// each prints on the pages it should, legibly (the print-layout check) and
// no number is too wide for its column ("###").
#include "core/data/CostCertificate.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/os/OfficeProfile.h"
#include "platform/sheet/Workbook.h"
#include "register/books/InvoiceRegister.h"
#include "register/books/Umid_KD.h"
#include "register/breakdowns/BreakdownRules.h"
#include "support/BuildPaths.h"
#include "support/PrintLayoutChecks.h"
#include "support/TemplateDatabase.h"
#include "testdata/Generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using platform::fb::Query;
using platform::fb::ResultTable;
using platform::sheet::Workbook;

namespace {

const QString kTemplates = testsupport::builtTemplates();

// One generated year serves the whole suite, so a test here must only read it: whatever it wrote
// would reach the tests after it. The temporary directory, by contrast, is new for each test.
class PrintsOnPaper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        year_ = std::make_unique<testsupport::YearDatabase>();
        acts_ = std::make_unique<testsupport::ActsDatabase>();
        testdata::Options options;
        options.scale = testdata::Scale::Test;
        options.seed = 13;
        testdata::Generator(options).run(year_->db(), acts_->db());
    }
    static void TearDownTestSuite() {
        acts_.reset();
        year_.reset();
    }

    // A skip in SetUp leaves the test body unrun. Only the path of soffice is kept: pdfinfo and
    // pdftotext are later started by name from PATH, and both belong to poppler-utils.
    void SetUp() override {
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice_.isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            GTEST_SKIP() << "LibreOffice (soffice) and poppler-utils are needed to print";
        }
        // The run state outlives a test, so it is reset before the year is set; the other order
        // would lose the year.
        core::ResetRunState();
        core::runState().setWorkYear(2025);
    }

    static platform::fb::Database& db() { return year_->db(); }

    // The defaults are what a failed conversion leaves: 0 pages and empty text, which the callers'
    // checks then report.
    struct Printed {
        int pages = 0;
        QString text;
        QStringList layoutFaults;
    };

    // Saves the workbook, prints it to PDF and reads the pages back.
    Printed print(Workbook& book, const QString& name) {
        const QString saved = book.saveAs(dir_.file(name + QStringLiteral(".xlsx")));
        QProcess calc;
        // LibreOffice lets one running instance hold a user profile. A profile inside the test's
        // own directory keeps the conversion from being handed to, or blocked by, an office
        // already open on the machine.
        calc.start(soffice_,
                   {platform::os::officeProfileArgument(dir_.file(QStringLiteral("profile"))),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                    QStringLiteral("--outdir"), dir_.path(), saved});
        // Four minutes, against QProcess's default of 30 seconds. The expectation does not end the
        // function: after a timeout it goes on and returns whatever can be read.
        EXPECT_TRUE(calc.waitForFinished(240000)) << "LibreOffice did not finish";
        // The converter names its output after the input with the last suffix replaced, so
        // t38.xlsx becomes t38.pdf in the output directory.
        const QString pdf = dir_.file(QFileInfo(saved).completeBaseName() + ".pdf");
        // To look at the prints: TRELLANT_PRINTS_DIR keeps a copy of each.
        if (const QString keep = qEnvironmentVariable("TRELLANT_PRINTS_DIR"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            // QFile::copy does not overwrite, so the copy kept from an earlier run has to go
            // first.
            QFile::remove(keep + u'/' + name + ".pdf");
            QFile::copy(pdf, keep + u'/' + name + ".pdf");
            QFile::remove(keep + u'/' + name + ".xlsx");
            QFile::copy(saved, keep + u'/' + name + ".xlsx");
        }
        Printed printed;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        // Without a match captured(1) is empty and toInt gives 0.
        const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        printed.pages =
            pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
        QProcess text;
        // The layout option keeps text side by side as on the page, and the dash sends it to
        // standard output instead of a file.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
        text.waitForFinished();
        printed.text = QString::fromUtf8(text.readAllStandardOutput());
        printed.layoutFaults = testsupport::printLayoutFaults(saved, pdf);
        return printed;
    }

    // An empty text contains no "###" either, so without the second expectation a print that never
    // came about would pass the first.
    static void expectClean(const Printed& printed, const char* what) {
        EXPECT_FALSE(printed.text.contains(QStringLiteral("###"))) << what;
        EXPECT_FALSE(printed.text.isEmpty()) << what;
        EXPECT_TRUE(printed.layoutFaults.isEmpty())
            << what << ": " << printed.layoutFaults.join(u'\n').toStdString();
    }

    // The accepted round-the-clock insurance register with the most cases.
    static qint64 largestRegister() {
        // The inner join leaves out registers without cases. Rows of stacion are counted per
        // register and the first after the descending sort is taken; between equal counts the
        // choice is up to the database.
        return Query(db(), "select first 1 r.repn from reports r join stacion s on s.repn = r.repn "
                           "where r.tip_stac = 1 and r.oplat = 1 and r.see1 = 1 and r.see2 = 1 "
                           "group by r.repn order by count(*) desc")
            .open()
            .integer(0, 0);
    }

    static std::unique_ptr<testsupport::YearDatabase> year_;
    static std::unique_ptr<testsupport::ActsDatabase> acts_;
    QString soffice_;
    testsupport::TempDir dir_;
};

std::unique_ptr<testsupport::YearDatabase> PrintsOnPaper::year_;
std::unique_ptr<testsupport::ActsDatabase> PrintsOnPaper::acts_;

// These headings are fixed text. Only the rows of the sheets come from the chosen register, so the
// month and institution need not be its own.
const reg::BreakdownHeader kHeader{QStringLiteral("Областная клиническая больница"),
                                   QStringLiteral("Круглосуточный стационар"),
                                   QStringLiteral("март"), QStringLiteral("местные")};

// The profile sheet is written into a template, while the insurer sheet starts from a new
// workbook, so both ways of making a book are held to one page.
TEST_F(PrintsOnPaper, RegisterBreakdownsPrintOnOnePageEach) {
    const qint64 repn = largestRegister();
    auto profile = Workbook::openTemplate(kTemplates, QStringLiteral("t38.xlt"));
    reg::WriteProfileSheet(*profile, kHeader, reg::LoadProfileBreakdown(db(), repn, 0, 1).rows);
    const Printed byProfile = print(*profile, QStringLiteral("t38"));
    expectClean(byProfile, "t38");
    EXPECT_EQ(byProfile.pages, 1);

    auto company = Workbook::create();
    reg::WriteCompanySheet(*company, QStringLiteral("Реестр по страховым компаниям"), kHeader, 2025,
                           reg::LoadCompanyBreakdown(db(), repn, 0, 1).rows);
    const Printed byInsurer = print(*company, QStringLiteral("company"));
    expectClean(byInsurer, "company");
    EXPECT_EQ(byInsurer.pages, 1);
}

TEST_F(PrintsOnPaper, RegisterOfInvoicesNamesEveryInstitutionOnAPagePerSheet) {
    for (const bool planned : {false, true}) {
        auto book = Workbook::openTemplate(kTemplates, planned ? QStringLiteral("t48M.xlt")
                                                               : QStringLiteral("t48.xlt"));
        for (const reg::InvoiceSheet& sheet : reg::InvoiceSheets()) {
            reg::FillInvoiceSheet(*book, db(), QString::fromUtf8(sheet.name), 3, planned ? 5 : 3,
                                  false, planned, 2025);
        }
        const Printed printed = print(*book, planned ? QStringLiteral("t48M") : "t48");
        expectClean(printed, planned ? "t48M" : "t48");
        // Five sheets of 64 rows, one page each.
        EXPECT_EQ(printed.pages, 5);
        const ResultTable names = Query(db(), "select name from lpu").open();
        // The search wants the name unbroken: one cut off or wrapped over two lines in its cell
        // would not be found. Trimming drops padding around the stored name.
        for (int row = 0; row < names.rowCount(); ++row) {
            EXPECT_TRUE(printed.text.contains(names.text(row, 0).trimmed()))
                << names.text(row, 0).toStdString();
        }
    }
}

TEST_F(PrintsOnPaper, CostCertificatePrintsOnOnePortraitPage) {
    // The person with the most stays, so that the list is as long as it gets.
    const ResultTable person =
        Query(db(), "select first 1 s.number from stacion s join reports r on r.repn = s.repn "
                    "where r.see1 = 1 and r.see2 = 1 group by s.number order by count(*) desc")
            .open();
    // This takes the person's stays without the see1 and see2 conditions used to pick the person,
    // so it can return more than were counted. The alias lpu_name keeps the institution's name
    // apart from s.name.
    Query stays(db(), "select s.family, s.name, s.father, s.dr, s.in_stac, s.out_stac, "
                      "s.mtlcostmtl, r.lpu, r.tip_stac, l.name lpu_name from stacion s "
                      "join reports r on r.repn = s.repn join lpu l on l.id = r.lpu "
                      "where s.number = :n order by r.lpu, s.in_stac");
    stays.setParam("n", person.value(0, 0));
    const ResultTable found = stays.open();
    QList<core::CostCertificateRow> rows;
    for (int row = 0; row < found.rowCount(); ++row) {
        core::CostCertificateRow stay;
        stay.family = found.text(row, "FAMILY");
        stay.name = found.text(row, "NAME");
        stay.father = found.text(row, "FATHER");
        stay.dr = found.date(row, "DR");
        stay.inStac = found.date(row, "IN_STAC");
        stay.outStac = found.date(row, "OUT_STAC");
        stay.cost = found.number(row, "MTLCOSTMTL");
        stay.lpu = int(found.integer(row, "LPU"));
        stay.tipStac = int(found.integer(row, "TIP_STAC"));
        stay.lpuName = found.text(row, "LPU_NAME");
        stay.check = true;
        rows.append(stay);
    }
    // A single stay would say little about a list fitting the page, so the test stops if nobody in
    // the generated data has two.
    ASSERT_GE(rows.size(), 2);
    auto book = Workbook::openTemplate(kTemplates, QStringLiteral("CostSpr.xlt"));
    core::WriteCostCertificate(*book, 0, "01.01.2025", "31.12.2025", rows, QDate(2026, 1, 15));
    const Printed printed = print(*book, QStringLiteral("CostSpr"));
    expectClean(printed, "CostSpr");
    EXPECT_EQ(printed.pages, 1);

    // Certificates of marked cases go on copies of the template's sheet,
    // which print as the template does: one page each, the template's own
    // sheet the last.
    auto copies = Workbook::openTemplate(kTemplates, QStringLiteral("CostSpr.xlt"));
    for (int sheet = 1; sheet <= 2; ++sheet) {
        core::WriteCostCertificate(*copies, sheet, "01.01.2025", "31.12.2025", rows,
                                   QDate(2026, 1, 15));
    }
    const Printed onCopies = print(*copies, QStringLiteral("CostSprCopies"));
    expectClean(onCopies, "CostSprCopies");
    EXPECT_EQ(onCopies.pages, 3);
    // Two certificates were written, yet the heading is expected three times: it belongs to the
    // template and so also prints on the sheet left without a certificate.
    EXPECT_EQ(onCopies.text.count(QStringLiteral("Вид медицинской помощи")), 3);
}

TEST_F(PrintsOnPaper, AverageStayBookPrintsItsNumbersWhole) {
    const reg::MidKdMonth march = reg::MidKdMonthBounds(3, 2025);
    Query month(db(), reg::midkdsql::showMonth);
    month.setParam("dbeg", march.first);
    month.setParam("dend", march.last);
    auto book = Workbook::openTemplate(kTemplates, QStringLiteral("tm1504.xlt"));
    reg::WriteMidKdBook(*book, month.open());
    const Printed printed = print(*book, QStringLiteral("tm1504"));
    expectClean(printed, "tm1504");
    // A range is accepted, not one exact count. The lower bound also catches a PDF that could not
    // be read, which counts as 0 pages.
    EXPECT_GE(printed.pages, 1);
    EXPECT_LE(printed.pages, 3);
}

} // namespace
