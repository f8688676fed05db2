// The monthly summary of accepted registers on a hand-made year.
#include "workbooks/summary/RegisterSummary.h"
#include "workbooks/summary/FormSvod.h"

#include "../WorkbookFixture.h"
#include "core/data/CommonU.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace workbooks;

namespace {

// January 2025, accepted: local 1 (institution 3, round-the-clock), 2
// (institution 3, day care at the polyclinic), 3 (institution 9,
// round-the-clock); out-of-region 4 (institution 3, "1"), 5 (institution
// 9, "2") and 6 (institution 9, at home, the only one of that type).
// 7 is not accepted. February has none.
const char* const kRows = R"(
insert into LPU (ID, NAME) values (3, 'ЦРБ Третья');
insert into LPU (ID, NAME) values (9, 'Больница Девятая');
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, DATE_PR, SUM_SF, SUM_DBF, SEE1, SEE2) values (1, 3, 1, 1, '0', '01.01.2025', '31.01.2025', '10.02.2025', 1000.5, 900, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, DATE_PR, SUM_SF, SUM_DBF, SEE1, SEE2) values (2, 3, 2, 1, '0', '01.01.2025', '31.01.2025', '11.02.2025', 200, 150.25, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SUM_SF, SEE1, SEE2) values (3, 9, 1, 1, '0', '01.01.2025', '31.01.2025', 300, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SUM_SF, SEE1, SEE2) values (4, 3, 1, 1, '1', '01.01.2025', '31.01.2025', 40, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SUM_SF, SEE1, SEE2) values (5, 9, 1, 1, '2', '01.01.2025', '31.01.2025', 50, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SUM_SF, SEE1, SEE2) values (6, 9, 3, 1, '1', '01.01.2025', '31.01.2025', 60, 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SUM_SF, SEE1, SEE2) values (7, 9, 2, 1, '0', '01.01.2025', '31.01.2025', 70, 1, 0);
)";

class RegisterSummaryTest : public ReportFormTest {
protected:
    void SetUp() override { openYear2025(QString::fromUtf8(kRows)); }

    QStringList lines(int month, int careKind) {
        RegisterSummaryOptions o;
        o.month = month;
        o.careKind = careKind;
        o.workYear = 2025;
        QStringList out;
        for (const QStringList& row : ReadRegisterSummary(zr->MainSDB(), o).rows) {
            out << row.join(u'|');
        }
        return out;
    }
};

TEST_F(RegisterSummaryTest, BlocksOfTheLocalAndTheOutOfRegionPopulation) {
    EXPECT_EQ(
        lines(1, 0),
        (QStringList{"Местное население||||",
                     "ЦРБ Третья|Круглосуточный стационар|1000.50|900.00|10.02.2025",
                     "ЦРБ Третья|Дневной стационар при поликлинике|200.00|150.25|11.02.2025",
                     "Больница Девятая|Круглосуточный стационар|300.00||",
                     "Иногороднее население||||", "ЦРБ Третья|Круглосуточный стационар|40.00||",
                     "Больница Девятая|Круглосуточный стационар|50.00||",
                     "Больница Девятая|Стационар на дому|60.00||"}));
    EXPECT_EQ(lines(2, 0), (QStringList{"Местное население||||", "Иногороднее население||||"}));
    EXPECT_EQ(lines(1, 2), (QStringList{"Местное население||||",
                                        "ЦРБ Третья|Дневной стационар при поликлинике|200.00|"
                                        "150.25|11.02.2025"}));
    EXPECT_EQ(lines(1, 3), (QStringList{"Иногороднее население||||",
                                        "Больница Девятая|Стационар на дому|60.00||"}));
    EXPECT_TRUE(lines(1, 4).isEmpty());
}

TEST_F(RegisterSummaryTest, PrintFollowsTheResultAndWritesTheWorkbook) {
    zr->setSetting("Params", "HeadOfDepartment", "Иванова И.И.");
    TSvodForm form(*zr);
    form.Enter();
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    form.BitBtn1->click();
    EXPECT_EQ(dialogs.lastText(), "Выберите отчётный месяц");

    form.Monthcb->setCurrentIndex(0);
    form.RadioButtonS[1]->setChecked(true); // day care: local registers only
    form.BitBtn1->click();
    EXPECT_EQ(form.SGSvod->rowCount(), 2);
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    form.RadioButtonS[3]->setChecked(true); // none of that type
    form.BitBtn1->click();
    EXPECT_EQ(form.SGSvod->rowCount(), 0);
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    form.Monthcb->setCurrentIndex(1);
    form.RadioButtonS[4]->setChecked(true); // all, February: labels only
    form.BitBtn1->click();
    EXPECT_EQ(form.SGSvod->rowCount(), 2);
    EXPECT_FALSE(form.BitBtn3->isEnabled());

    form.Monthcb->setCurrentIndex(0);
    form.BitBtn1->click();
    EXPECT_EQ(form.SGSvod->rowCount(), 8);
    ASSERT_TRUE(form.BitBtn3->isEnabled());
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/SvodForm.png"));
    // The print describes what was found, whatever is chosen since.
    form.RadioButtonS[0]->setChecked(true);
    form.Monthcb->setCurrentIndex(5);
    form.BitBtn3->click();
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    auto& s = book->sheet(1);
    EXPECT_TRUE(s.cell(1, 1).text().startsWith(
        "Сводная таблица принятых реестров по всем типам стационаров на состояние базы от "));
    // The date and the clock time of the run, no time zone.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(" \\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d$"))
            .match(s.cell(1, 1).text())
            .hasMatch())
        << s.cell(1, 1).text();
    EXPECT_EQ(s.cell(2, 1).text(), "за январь месяц 2025 года");
    EXPECT_EQ(sheetRow(s, 4, 1, 5), "Местное население||||");
    EXPECT_EQ(sheetRow(s, 5, 1, 5), "ЦРБ Третья|Круглосуточный стационар|1000.5|900|10.02.2025");
    EXPECT_EQ(s.cell(11, 1).text(), "Больница Девятая");
    EXPECT_TRUE(s.cell(12, 1).text().isEmpty());
    EXPECT_EQ(s.cell(13, 1).text(), "Начальник отдела ____________ Иванова И.И.");
}

} // namespace
