// The address list of one institution on a hand-made year.
#include "workbooks/address/AddressList.h"
#include "workbooks/address/FormAdresRegZ.h"

#include "../WorkbookFixture.h"
#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// Institution 3, January 2025:
//   100 local, accepted: 1 "Антонов" with three sheets (ОМС profile 5, ОМС
//       profile 30, budget profile 5), 2 "Белов" without sheets
//   101 out-of-region: 3 never listed
//   102 February, local: 4 listed only when February is in the period
const char* const kRows = R"(
insert into LPU (ID, NAME, FNAME) values (3, 'ЦРБ Третья', 'ГБУ Третья центральная районная больница');
insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапевтические');
insert into PROFIL (TIP_PROF, NAME) values (30, 'Хирургические');
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (100, 3, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (101, 3, 1, 1, '1', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (102, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, VOZRAST, SERIA, NUMBER, RAION, PUNCT, STRIT, HOUSE, COURP, FLAT, STAC_DIAGS, KDMTL) values (1, 100, 'Антонов', 'Иван', 'Петрович', '02.03.1940', 84, ' 45 ', ' 001 ', 'Березовский', 'с. Березово', 'Мира', '3', 'а', '1', 'I21.0', 15);
insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, VOZRAST, RAION, STAC_DIAGS, KDMTL) values (2, 100, 'Белов', 'Олег', '01.01.1960', 65, 'Березовский', 'J18.0', 4);
insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR) values (3, 101, 'Волков', 'Ян', '01.01.1970');
insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR) values (4, 102, 'Гусев', 'Лев', '01.01.1971');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (1, 1, 100, 1, 1, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (2, 1, 100, 2, 1, 30);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (3, 1, 100, 3, 2, 5);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS) values (4, 4, 102, 1, 1, 5);
)";

// Each test gets its own year from SetUp. The tests reach the filling function directly through
// run(), or go through the form, which uses the same data module.
class AddressListTest : public ReportFormTest {
protected:
    void SetUp() override { openYear2025(QString::fromUtf8(kRows)); }

    AddressListOptions options(int from, int to, int lpu = 3) {
        AddressListOptions o;
        o.fromMonth = from;
        o.toMonth = to;
        o.fromTitle = core::CapitalizeFirst(core::MonthName(from));
        o.toTitle = core::CapitalizeFirst(core::MonthName(to));
        o.workYear = 2025;
        o.lpuId = lpu;
        // The clock is fixed so that the date printed on the sheet can be compared: it appears as
        // "04.03.2025" in row 3.
        o.now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        return o;
    }

    // Fills the template found through the run state that openYear2025 set, then returns the saved
    // and reopened copy. The two output pointers are optional and are left alone when null.
    std::unique_ptr<platform::sheet::Workbook> run(const AddressListOptions& o, int* rows = nullptr,
                                                   QList<int>* steps = nullptr) {
        auto book =
            platform::sheet::Workbook::openTemplate(core::runState().excelPath(), "t26.xlt");
        // The callback gets the number of rows done so far; the total is ignored here. The return
        // value is the number of rows written.
        const int n = FillAddressList(*zr, *book, o, [steps](int done, int) {
            if (steps) {
                *steps << done;
            }
        });
        if (rows) {
            *rows = n;
        }
        // The file name is the same each time, so a second run within one test replaces the first
        // run's file.
        return platform::sheet::Workbook::open(book->saveAs(folder.file("address.xlsx")));
    }
};

TEST_F(AddressListTest, OneRowPerSheetOfEveryLocalCase) {
    int rows = 0;
    QList<int> steps;
    auto book = run(options(1, 1), &rows, &steps);
    auto& s = book->sheet(1);
    // Three rows come from the sheets of case 1 and one from case 2, which has none. Case 3 is
    // out-of-region and case 4 belongs to February, so neither counts.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(
        s.cell(1, 1).text(),
        "Выборка для анализа МЗ по адресу регистрации застрахованного Январь-Январь 2025 года");
    EXPECT_EQ(s.cell(2, 1).text(), "по ГБУ Третья центральная районная больница");
    EXPECT_EQ(s.cell(3, 3).text(), "04.03.2025");
    // The sheets of case 1 repeat the patient, each with its own payment and
    // profile (their order within the case is the server's).
    QStringList sheets;
    for (int r = 7; r <= 9; ++r) {
        // The policy series and number are stored as ' 45 ' and ' 001 ': the spaces are trimmed,
        // yet the leading zeros must stay.
        EXPECT_EQ(sheetRow(s, r, 2, 9), "45|001|Антонов|Иван|Петрович|02.03.1940|84|1");
        // The address is joined with spaces from PUNCT, STRIT, HOUSE, COURP and FLAT, and the
        // institution appears under its FNAME, not the shorter NAME.
        EXPECT_EQ(sheetRow(s, r, 11, 16),
                  "Березовский|с. Березово Мира 3 а 1|ГБУ Третья центральная районная "
                  "больница|Круглосуточный стационар|I21.0|15");
        sheets << s.cell(r, 10).text() + '/' + s.cell(r, 17).text();
    }
    // Sorting makes the check independent of the server's order. Strings compare by character
    // code, so the capital "О" of "ОМС" goes before the small "б" of "бюджет".
    sheets.sort();
    EXPECT_EQ(sheets,
              (QStringList{"ОМС/Терапевтические", "ОМС/Хирургические", "бюджет/Терапевтические"}));
    // Column 1 numbers rows, not cases: rows 7 and 9 both belong to case 1 but show 1 and 3.
    EXPECT_EQ(sheetRow(s, 7, 1, 1) + sheetRow(s, 9, 1, 1), "13");
    // A case without sheets still shows, without payment and profile.
    EXPECT_EQ(sheetRow(s, 10, 1, 5), "4|||Белов|Олег");
    EXPECT_EQ(sheetRow(s, 10, 10, 10) + sheetRow(s, 10, 17, 17), "");
    // Data starts at row 7, so four rows end at row 10 and row 11 must be blank.
    EXPECT_TRUE(s.cell(11, 1).text().isEmpty());

    // Widening the period to February adds the single sheet of case 4 as the fifth row, at row 11.
    auto both = run(options(1, 2));
    EXPECT_EQ(both->sheet(1).cell(11, 4).text(), "Гусев");
}

// No register of the test's rows falls in March, so the list is empty. The institution line then
// keeps its placeholder, and the column headings in row 6 stay.
TEST_F(AddressListTest, AnInstitutionWithoutCasesKeepsTheTemplateText) {
    auto book = run(options(3, 3));
    auto& s = book->sheet(1);
    EXPECT_EQ(s.cell(2, 1).text(), "по ЛПУ");
    EXPECT_EQ(s.cell(6, 2).text(), "Серия полиса");
    EXPECT_TRUE(s.cell(7, 1).text().isEmpty()) << "the model row is gone";
}

TEST_F(AddressListTest, TheFormShowsProgressAndTheWorkbook) {
    // The form receives only the data module, so the institution is chosen by placing the LPUSQL
    // cursor on 3. The tables must be open before the cursor can be moved.
    zr->OpenSharedTables();
    zr->LPUSQL()->locate("ID", 3);
    TfAdresRegZ form(*zr);
    form.show();
    EXPECT_FALSE(form.AllLPU->isEnabled());
    // No months are chosen yet, so this click has to end in the prompt and produce no workbook.
    form.BitBtn2->click();
    EXPECT_EQ(dialogs.lastText(), "Выберите период формирования данных");
    // Index 0 is January in both lists, which gives the same four rows as the direct run above.
    form.DBLCBFrom->setCurrentIndex(0);
    form.DBLCBTo->setCurrentIndex(0);
    form.BitBtn2->click();
    EXPECT_EQ(dialogs.lastText(), "Формирование завершено");
    EXPECT_EQ(form.Label1->text(), "Обработано 4 из 4 записей");
    // Exactly one file shows that the refused click added nothing; the list was emptied in SetUp.
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    // The picture is for looking at only: the result of save is not checked, so it cannot fail the
    // test.
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/fAdresRegZ.png"));

    // The test's own folder holds no t26.xlt. The months are still selected, so the next click
    // passes the period check and stops at the missing template, whose full path the message must
    // give.
    core::runState().setExcelPath(folder.path());
    form.BitBtn2->click();
    EXPECT_EQ(dialogs.lastText(),
              "Не найден файл " + QDir::toNativeSeparators(folder.file("t26.xlt")));
}

} // namespace
