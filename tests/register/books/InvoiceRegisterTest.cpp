#include "register/books/InvoiceRegister.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/books/InvoiceRegisterMenu.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace reg;
namespace sheet = platform::sheet;
namespace ui = platform::ui;

namespace {

TEST(InvoiceRegisterRulesTest, RowsStepOverTheSubtotalRows) {
    const std::vector<std::pair<int, int>> cases{{11, 12}, {33, 34}, {34, 36}, {44, 46},
                                                 {52, 54}, {55, 56}, {56, 59}, {59, 60}};
    for (const auto& [row, next] : cases) {
        EXPECT_EQ(NextInvoiceRow(row), next) << row;
    }
    // The 25th institution lands on row 36, the 44th on row 59.
    int row = kInvoiceFirstRow;
    for (int n = 1; n < 25; ++n) {
        row = NextInvoiceRow(row);
    }
    EXPECT_EQ(row, 36);
    for (int n = 25; n < 44; ++n) {
        row = NextInvoiceRow(row);
    }
    EXPECT_EQ(row, 59);
}

TEST(InvoiceRegisterRulesTest, PeriodAndTitle) {
    EXPECT_EQ(InvoicePeriodText(3, 5, true), "март - май");
    EXPECT_EQ(InvoicePeriodText(3, 5, false), "март");
    EXPECT_EQ(InvoicePeriodText(12, 12, true), "декабрь - декабрь");
    EXPECT_EQ(InvoiceTitle("март", 2024),
              "Реестр счетов, предъявленных учреждениями здравоохранения за март 2024 г.");
    EXPECT_THROW(MonthCaption(13), std::out_of_range);
}

class InvoiceRegisterDbTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        core::ResetRunState();
        core::runState().setWorkYear(2024);
        core::runState().setExcelPath(testsupport::builtTemplates());
        sheet::Workbook::setDesktopOpening(false);
        sheet::Workbook::clearShownFiles();
    }

    // The one workbook shown since the start of the test.
    std::unique_ptr<sheet::Workbook> shown() {
        const QStringList files = sheet::Workbook::shownFiles();
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? nullptr : sheet::Workbook::open(files.last());
    }
};

// Institution codes 1 (LPU 10), 2 (LPU 20, no accepted register) and 3
// (LPU 30, day stays); LPU 40 has no code. Cases marked "away" are attached
// (STACION.MCOD) to an organisation other than their institution.
//   R1 LPU 10 round the clock, local, March: away 10 bd / 800 net (a budget
//      sheet beside it), attached 5 / 500
//   R2 LPU 10 round the clock, out-of-region, March: away 2 / 200
//   R3 LPU 30 day stay at a hospital, March: away 8 / 400, attached 3 / 150
//   R4 LPU 30 day stay at a polyclinic, March: attached 4 / 100
//   R5 LPU 30 day stay at a hospital, April: 6 / 60
//   R6 LPU 20 not accepted; R7 LPU 40 (no code); R8 LPU 10 budget
class InvoiceRegisterExportTest : public InvoiceRegisterDbTest {
protected:
    void SetUp() override {
        InvoiceRegisterDbTest::SetUp();
        year.run(
            "insert into LPU (ID, NAME, ID2) values (10, 'Первая', 1);"
            "insert into LPU (ID, NAME, ID2) values (20, 'Вторая', 2);"
            "insert into LPU (ID, NAME, ID2) values (30, 'Третья', 3);"
            "insert into LPU (ID, NAME) values (40, 'Без кода');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (20, '450020');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (30, '450030');"
            "insert into LPU_MCOD (LPU_ID, MCOD) values (40, '450040');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, N_ST, D_ST) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1, "
            "'15/А  ', '05.04.2024');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, N_ST, D_ST) values (2, 10, 1, 1, '1', '01.03.2024', '31.03.2024', 1, 1, '9', "
            "'01.04.2024');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, N_ST, D_ST) values (3, 30, 4, 1, '0', '01.03.2024', '31.03.2024', 1, 1, "
            "'Д-4', '06.04.2024');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2, N_ST, D_ST) values (4, 30, 2, 1, '0', '01.03.2024', '31.03.2024', 1, 1, "
            "'П-2', '07.04.2024');"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (5, 30, 4, 1, '0', '01.04.2024', '30.04.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (6, 20, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 0);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (7, 40, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
            "SEE2) values (8, 10, 1, 2, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN, MCOD) values (101, 1, '450099');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (102, 1, '450010');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (201, 2, '450099');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (301, 3, '450099');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (302, 3, '450030');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (401, 4, '450030');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (501, 5, '450030');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (601, 6, '450020');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (701, 7, '450099');"
            "insert into STACION (ID_ILL, REPN, MCOD) values (801, 8, '450099');"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST, MOD_FFOMS_COST, "
            "MOD_ZIZAD_COST, MOD_TRAIN_COST, ONECH_COST) values (1, 101, 1, 1, 1, 10, 1000, 100, "
            "20, 30, 50);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (2, 101, 1, "
            "2, 2, 7, 700);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (3, 102, 1, "
            "1, 1, 5, 500);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (4, 201, 2, "
            "1, 1, 2, 200);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (5, 301, 3, "
            "1, 1, 8, 400);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (6, 302, 3, "
            "1, 1, 3, 150);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (7, 401, 4, "
            "1, 1, 4, 100);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (8, 501, 5, "
            "1, 1, 6, 60);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (9, 601, 6, "
            "1, 1, 99, 990);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (10, 701, "
            "7, 1, 1, 1, 10);"
            "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (11, 801, "
            "8, 1, 2, 3, 30);");
        openDataModule();
    }

    static QString title(const QString& period) {
        return "Реестр счетов, предъявленных учреждениями здравоохранения за " + period +
               " 2024 г.";
    }
    // The texts of columns B.. of a row; "*" skips a column.
    static void expectRow(sheet::Worksheet& ws, int row, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i] == "*") {
                continue;
            }
            EXPECT_EQ(ws.cell(row, i + 2).text(), texts[i])
                << ws.name().toStdString() << " " << row << ":" << i + 2;
        }
    }
};

TEST_F(InvoiceRegisterExportTest, InvoicesOfAMonthPerInstitutionCode) {
    const InvoiceExport done = ExportInvoiceRegister(*zr, 3, 3, false, false);
    // R7's institution has no code, so no row takes it: the export says so.
    EXPECT_EQ(done.leftOut, QStringList{"Реестр 7 (ЛПУ 40) не учтён: у ЛПУ нет кода учреждения"});
    auto book = shown();
    ASSERT_TRUE(book);
    for (const char* name : {"СП", "СЗП", "Ст.стац.", "Ст.пол.", "Ст.дом"}) {
        EXPECT_EQ(book->sheet(name).cell(4, 1).text(), title("март")) << name;
    }
    // Code 1: the smallest invoice number and date of its two registers, the
    // net amount of its insurance sheets; code 2 has nothing accepted, and
    // the institution without a code gets no row.
    sheet::Worksheet& sp = book->sheet("СП");
    // Every row names its institution; the day-stay sheets give its code in B.
    EXPECT_EQ(sp.cell(11, 1).text(), "Первая");
    EXPECT_EQ(sp.cell(12, 1).text(), "Вторая");
    EXPECT_EQ(book->sheet("СЗП").cell(13, 1).text(), "Третья");
    expectRow(sp, 11, {"15/А", "*", "17", "1500"});
    EXPECT_EQ(sp.cell(11, 3).value().toDate(), QDate(2024, 4, 1));
    expectRow(sp, 12, {"", "", "", ""});
    expectRow(sp, 13, {"", "", "", ""});
    expectRow(sp, 14, {"", "", "", ""});

    sheet::Worksheet& hospital = book->sheet("Ст.стац.");
    expectRow(hospital, 11, {"450010", "", "", "", ""});
    expectRow(hospital, 13, {"450030", "Д-4", "*", "11", "550"});
    EXPECT_EQ(hospital.cell(13, 4).value().toDate(), QDate(2024, 4, 6));
    expectRow(book->sheet("Ст.пол."), 13, {"450030", "П-2", "*", "4", "100"});
    expectRow(book->sheet("Ст.дом"), 13, {"450030", "", "", "", ""});
    // Every day-stay kind together, without invoice columns.
    sheet::Worksheet& dayStay = book->sheet("СЗП");
    expectRow(dayStay, 13, {"450030", "15", "650", ""});
    expectRow(dayStay, 11, {"450010", "", "", ""});
}

TEST_F(InvoiceRegisterExportTest, NotAttachedFromTheMainWindowsReport) {
    zr->Reports()->setMasterLpu(10);
    zr->Reports()->open(zr->MainSDB());
    ASSERT_TRUE(zr->Reports()->locate("REPN", 1));
    InvoiceRegisterClick(*zr, "N90");
    auto book = shown();
    ASSERT_TRUE(book);
    // Round-the-clock care is not part of this variant: the template's sheet
    // stays as it was.
    sheet::Worksheet& sp = book->sheet("СП");
    EXPECT_NE(sp.cell(4, 1).text(), title("март"));
    expectRow(sp, 11, {"", "", "", ""});
    // Only local patients attached elsewhere.
    EXPECT_EQ(book->sheet("Ст.стац.").cell(4, 1).text(), title("март"));
    expectRow(book->sheet("Ст.стац."), 13, {"450030", "Д-4", "*", "8", "400"});
    expectRow(book->sheet("Ст.пол."), 13, {"450030", "", "", "", ""});
    expectRow(book->sheet("СЗП"), 13, {"450030", "8", "400"});
}

// Code 5 (LPU 50) has no federal-code row: its invoices count as any
// other's, and only its code cell stays empty. R9 round the clock: 21 bd /
// 210; R10 day stay at a hospital: attached elsewhere 6 / 66, without an
// attachment code 1 / 11.
TEST_F(InvoiceRegisterExportTest, AnInstitutionWithoutAFederalCodeKeepsItsInvoices) {
    year.run("insert into LPU (ID, NAME, ID2) values (50, 'Пятая', 5);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2, N_ST, D_ST) values (9, 50, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1, "
             "'77', '03.04.2024');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (10, 50, 4, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, MCOD) values (901, 9, '450099');"
             "insert into STACION (ID_ILL, REPN, MCOD) values (1001, 10, '450099');"
             "insert into STACION (ID_ILL, REPN) values (1002, 10);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (12, 901, "
             "9, 1, 1, 21, 210);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (13, 1001, "
             "10, 1, 1, 6, 66);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (14, 1002, "
             "10, 1, 1, 1, 11);");
    ExportInvoiceRegister(*zr, 3, 3, false, false);
    auto book = shown();
    ASSERT_TRUE(book);
    sheet::Worksheet& sp = book->sheet("СП");
    EXPECT_EQ(sp.cell(14, 1).text(), "Пятая");
    expectRow(sp, 14, {"77", "*", "21", "210"});
    expectRow(book->sheet("Ст.стац."), 14, {"", "", "", "7", "77"});
    expectRow(book->sheet("СЗП"), 14, {"", "7", "77"});

    // Attached elsewhere: nobody is attached to an institution without a code.
    sheet::Workbook::clearShownFiles();
    ExportInvoiceRegister(*zr, 3, 3, true, false);
    book = shown();
    ASSERT_TRUE(book);
    expectRow(book->sheet("Ст.стац."), 14, {"", "", "", "6", "66"});
}

// Register 11 of institution code 99, which the institution book lacks, has
// no row to go into: the window names it beside R7, whose institution has
// no code; the not-attached variant, without round-the-clock care, has R11
// alone (day care at a hospital).
TEST_F(InvoiceRegisterExportTest, RegistersNoRowCanTakeAreNamed) {
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (11, 99, 4, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, MCOD) values (1101, 11, '450099');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (15, 1101, "
             "11, 1, 1, 2, 20);");
    ShowInvoiceRegister(*zr, 3, 3, false, false);
    EXPECT_EQ(dialogs.lastText(), "Реестр 7 (ЛПУ 40) не учтён: у ЛПУ нет кода учреждения\n"
                                  "Реестр 11 (ЛПУ 99) не учтён: ЛПУ нет в справочнике ЛПУ");
    EXPECT_EQ(dialogs.messages().last().title, "Информация");
    EXPECT_EQ(UnplacedInvoiceRegisters(zr->MainSDB(), 3, 3, true),
              QStringList{"Реестр 11 (ЛПУ 99) не учтён: ЛПУ нет в справочнике ЛПУ"});
    // Not in the months asked for.
    EXPECT_TRUE(UnplacedInvoiceRegisters(zr->MainSDB(), 4, 4, false).isEmpty());
}

TEST_F(InvoiceRegisterExportTest, MainWindowItemWithoutReportDoesNothing) {
    zr->Reports()->setMasterLpu(20); // no accepted register
    zr->Reports()->open(zr->MainSDB());
    InvoiceRegisterClick(*zr, "N76");
    EXPECT_TRUE(sheet::Workbook::shownFiles().isEmpty());
}

TEST_F(InvoiceRegisterExportTest, MonthsWithoutInvoicesWriteNoBook) {
    // Every coded institution still has a row, but none has a figure.
    const QString none =
        "За июль 2024 г. не найдено ни одного принятого счета. Реестр счетов не сформирован.";
    const InvoiceExport done = ExportInvoiceRegister(*zr, 7, 7, false, false);
    EXPECT_FALSE(done.shown);
    EXPECT_EQ(done.refusal.text, none);
    EXPECT_TRUE(sheet::Workbook::shownFiles().isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The window's way in tells it.
    ShowInvoiceRegister(*zr, 7, 7, false, false);
    EXPECT_EQ(dialogs.lastText(), none);
    EXPECT_EQ(dialogs.messages().last().title, "Информация");
}

TEST_F(InvoiceRegisterExportTest, PlanColumnsForAMonthRange) {
    year.run(
        "insert into PLANINDEX (ID, LPU, OPLAT, TS) values (1, 10, 1, 1);"
        "insert into PLANINDEX (ID, LPU, OPLAT, TS) values (2, 30, 1, 4);"
        "insert into PLANINDEX (ID, LPU, OPLAT, TS) values (3, 30, 1, 2);"
        "insert into PLANINDEX (ID, LPU, OPLAT, TS) values (4, 30, 2, 4);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, RY_M, SY_M, "
        "GY_M, KY_M) values (1, 1, 3, 100, 10, 1, 0, 5, 1, 0, 0);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, RY_M, SY_M, "
        "GY_M, KY_M) values (2, 1, 6, 1000, 0, 0, 0, 50, 0, 0, 0);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, RY_M, SY_M, "
        "GY_M, KY_M) values (3, 2, 4, 200, NULL, NULL, NULL, 20, NULL, NULL, NULL);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, RY_M, SY_M, "
        "GY_M, KY_M) values (4, 3, 5, 50, 0, 0, 0, 5, 0, 0, 0);"
        "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, RY_M, SY_M, "
        "GY_M, KY_M) values (5, 4, 3, 999, 0, 0, 0, 99, 0, 0, 0);");
    ExportInvoiceRegister(*zr, 3, 5, false, true);
    auto book = shown();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->sheet("СП").cell(4, 1).text(), title("март - май"));
    // Plan bed-days and roubles of the months 3 to 5, then what was presented.
    expectRow(book->sheet("СП"), 11, {"6", "111", "17", "1500"});
    expectRow(book->sheet("СП"), 13, {"", "", "", ""});
    expectRow(book->sheet("Ст.стац."), 11, {"450010", "", "", "", ""});
    // A plan with no figure at some levels still counts those it has.
    expectRow(book->sheet("Ст.стац."), 13, {"450030", "20", "200", "17", "610"});
    expectRow(book->sheet("Ст.пол."), 13, {"450030", "5", "50", "4", "100"});
    // The day-stay summary's plan takes every plan that is not round the clock.
    expectRow(book->sheet("СЗП"), 13, {"450030", "25", "250", "21", "710"});
}

TEST_F(InvoiceRegisterDbTest, ManyInstitutionsLeaveTheSubtotalRowsToTheTemplate) {
    QString script;
    for (int code = 1; code <= 45; ++code) {
        const QString n = QString::number(code);
        script += "insert into LPU (ID, NAME, ID2) values (" + n + ", 'МО', " + n + ");";
        script += "insert into LPU_MCOD (LPU_ID, MCOD) values (" + n + ", '45" +
                  QString("%1").arg(code, 4, 10, QChar('0')) + "');";
        script += "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                  "SEE1, SEE2) values (" +
                  n + ", " + n + ", 4, 1, '0', '01.03.2024', '31.03.2024', 1, 1);";
        script += "insert into STACION (ID_ILL, REPN) values (" + n + ", " + n + ");";
        script += "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (" +
                  n + ", " + n + ", " + n + ", 1, 1, " + n + ", 0);";
    }
    openDataModule(script);
    ExportInvoiceRegister(*zr, 3, 3, false, false);
    auto book = shown();
    ASSERT_TRUE(book);
    sheet::Worksheet& ws = book->sheet("Ст.стац.");
    const std::vector<std::pair<int, QString>> cells{{11, "1"},  {34, "24"}, {36, "25"}, {44, "33"},
                                                     {46, "34"}, {52, "40"}, {54, "41"}, {56, "43"},
                                                     {59, "44"}, {60, "45"}};
    for (const auto& [row, kdoms] : cells) {
        EXPECT_EQ(ws.cell(row, 5).text(), kdoms) << row;
    }
    for (int row : {35, 45, 53, 57, 58}) {
        EXPECT_TRUE(ws.cell(row, 5).hasFormula()) << row;
    }
    EXPECT_EQ(ws.cell(35, 5).number(), 300);
}

// Institutions of every group, in an order of codes that mixes the groups:
// the second city's group (3) has one more institution than its block of
// seven rows, the regional one (4) two more than its three; code 6 is
// departmental (5), which no block takes. Code n presents n bed-days and
// 100 n roubles in March and plans n bed-days and 10 n roubles.
class InvoiceRegisterGroupsTest : public InvoiceRegisterDbTest {
protected:
    struct Institution {
        int code;
        int group;
    };
    const std::vector<Institution> institutions{
        {1, 2},  {2, 1},  {3, 4},  {4, 3},  {5, 4},  {6, 5},  {7, 4},  {8, 1}, {9, 4},
        {10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 3}, {17, 4}};

    void SetUp() override {
        InvoiceRegisterDbTest::SetUp();
        QString script;
        for (const Institution& i : institutions) {
            const QString n = QString::number(i.code);
            script += "insert into LPU (ID, NAME, ID2, LPU_GRPS) values (" + n + ", 'МО " + n +
                      "', " + n + ", " + QString::number(i.group) + ");";
            script += "insert into LPU_MCOD (LPU_ID, MCOD) values (" + n + ", '45" +
                      QString("%1").arg(i.code, 4, 10, QChar('0')) + "');";
            script += "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                      "DATE_END, SEE1, SEE2) values (" +
                      n + ", " + n + ", 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);";
            script += "insert into STACION (ID_ILL, REPN) values (" + n + ", " + n + ");";
            script +=
                "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KDOMS, OCNCOST) values (" + n +
                ", " + n + ", " + n + ", 1, 1, " + n + ", " + n + "00);";
            script +=
                "insert into PLANINDEX (ID, LPU, OPLAT, TS) values (" + n + ", " + n + ", 1, 1);";
            script += "insert into PLAN2MONTH (ID, PLAN_IDX, N_MONTH, SUM_R, SUM_S, SUM_G, SUM_K, "
                      "RY_M, SY_M, GY_M, KY_M) values (" +
                      n + ", " + n + ", 3, " + n + "0, 0, 0, 0, " + n + ", 0, 0, 0);";
        }
        openDataModule(script);
    }

    // What the fixture holds for a group: the sum of its codes.
    int codesOfGroup(int group) const {
        int sum = 0;
        for (const Institution& i : institutions) {
            sum += i.group == group ? i.code : 0;
        }
        return sum;
    }
};

TEST_F(InvoiceRegisterGroupsTest, AGroupLargerThanItsBlockGrowsTheBlockAndItsSubtotal) {
    // Rows after the growth: the second city's block runs over 46-53 with its
    // subtotal on 54, the regional block over 55-59 with its subtotal on 60,
    // the grand total on 61 and the departmental institution after it.
    struct Block {
        int first;
        int subtotal;
        int group;
        QStringList names;
    };
    const std::vector<Block> blocks{
        {11, 35, 1, {"МО 2", "МО 8"}},
        {36, 45, 2, {"МО 1"}},
        {46, 54, 3, {"МО 4", "МО 10", "МО 11", "МО 12", "МО 13", "МО 14", "МО 15", "МО 16"}},
        {55, 60, 4, {"МО 3", "МО 5", "МО 7", "МО 9", "МО 17"}}};
    const int grandTotal = 61;
    const int municipalAndRegional =
        codesOfGroup(1) + codesOfGroup(2) + codesOfGroup(3) + codesOfGroup(4);

    for (const bool planned : {false, true}) {
        SCOPED_TRACE(planned ? "t48M" : "t48");
        sheet::Workbook::clearShownFiles();
        ExportInvoiceRegister(*zr, 3, 3, false, planned);
        auto book = shown();
        ASSERT_TRUE(book);
        sheet::Worksheet& ws = book->sheet("СП");
        // Column and the factor of the code it holds per institution.
        std::vector<std::pair<int, int>> measures{{4, 1}, {5, 100}};
        if (planned) {
            measures.insert(measures.end(), {{2, 1}, {3, 10}});
        }
        for (const Block& block : blocks) {
            const int last = block.subtotal - 1;
            for (int row = block.first; row <= last; ++row) {
                const int k = row - block.first;
                EXPECT_EQ(ws.cell(row, 1).text(), k < block.names.size() ? block.names[k] : "")
                    << row;
            }
            EXPECT_TRUE(ws.cell(block.subtotal, 1).text().startsWith("Итого по")) << block.subtotal;
            for (const auto& [column, factor] : measures) {
                double rows = 0;
                for (int row = block.first; row <= last; ++row) {
                    rows += ws.cell(row, column).number();
                }
                EXPECT_TRUE(ws.cell(block.subtotal, column).hasFormula()) << block.subtotal;
                EXPECT_DOUBLE_EQ(ws.cell(block.subtotal, column).number(), rows)
                    << block.subtotal << ":" << column;
                EXPECT_DOUBLE_EQ(rows, codesOfGroup(block.group) * factor)
                    << block.subtotal << ":" << column;
            }
        }
        EXPECT_TRUE(ws.cell(grandTotal, 1).text().startsWith("Всего по"))
            << ws.cell(grandTotal, 1).text().toStdString();
        for (const auto& [column, factor] : measures) {
            EXPECT_DOUBLE_EQ(ws.cell(grandTotal, column).number(), municipalAndRegional * factor)
                << column;
        }
        // Only the departmental institution, which no block takes, lies below
        // the grand total.
        EXPECT_EQ(ws.cell(grandTotal + 1, 1).text(), "МО 6");
        EXPECT_EQ(ws.cell(grandTotal + 2, 1).text(), "");
        // The inserted rows (52, 57 and 58) look like the blocks' other rows.
        for (const auto& [inserted, model] : {std::pair{52, 47}, {57, 55}, {58, 55}}) {
            const sheet::CellFormat grown = ws.cell(inserted, 5).format();
            const sheet::CellFormat other = ws.cell(model, 5).format();
            EXPECT_EQ(grown.numberFormat, other.numberFormat) << inserted;
            EXPECT_EQ(grown.left, other.left) << inserted;
            EXPECT_EQ(grown.fill, other.fill) << inserted;
        }
    }
}

TEST_F(InvoiceRegisterDbTest, TemplateProblems) {
    openDataModule();
    testsupport::TempDir templates;
    core::runState().setExcelPath(templates.path());
    // No template: the open error goes to the caller.
    EXPECT_THROW(ExportInvoiceRegister(*zr, 3, 3, false, false), sheet::SheetError);

    // A template without a sheet the register fills: nothing is shown, and
    // the user is told.
    auto partial = sheet::Workbook::create(1);
    partial->sheet(1).setName("СЗП");
    partial->addSheet("Ст.стац.");
    partial->saveAsTemplate(templates.file("t48.xltx"));
    InvoiceExport done;
    EXPECT_NO_THROW(done = ExportInvoiceRegister(*zr, 3, 3, false, false));
    EXPECT_TRUE(sheet::Workbook::shownFiles().isEmpty());
    EXPECT_FALSE(done.shown);
    EXPECT_EQ(done.refusal.icon, platform::ui::Icon::Error);
    EXPECT_TRUE(done.refusal.text.startsWith("Реестр счетов не сформирован: "))
        << done.refusal.text.toStdString();
}

} // namespace
