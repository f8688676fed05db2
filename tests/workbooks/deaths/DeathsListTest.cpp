// The deaths list on a hand-made year: which cases it lists, the marks it
// raises, what it hands to the sanctions and what the sanctions then hold.
#include "workbooks/deaths/DeathsList.h"
#include "workbooks/deaths/FormAnSmert.h"
#include "workbooks/kit/ReportFormKit.h"

#include "../WorkbookFixture.h"
#include "app/ExpertiseThroughSanctions.h"
#include "core/acts/ActsBackend.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"
#include "platform/widgets/DataGrid.h"
#include "support/BuildPaths.h"
#include "support/DataModuleTest.h"
#include "support/TemplateDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace workbooks;
namespace ui = platform::ui;

namespace {

// Lpu 3 "ЦРБ Третья" (MCOD 450003) and 9 "Больница Девятая" (450009):
//   100 January, local, ОМС, accepted:
//     1001 died (SRES_LECHEN 6), mark 10, insurer 2778, МЭК 300 so EXPERT "4";
//          sheets 1 (ОМС, 1000), 2 (ОМС, 500, closes on 10.01) and 3 (budget,
//          600): cost 2100, paid by the register 1500
//     1002 died (SISHOD_LECE 9), mark 30, insurer 2779, one sheet of 800
//     1004 discharged alive: never listed
//   101 February, out-of-region, accepted: 1003 died, mark 40, insurer 9999
//   102 February, lpu 9, day care at the polyclinic: 1005 died, no mark
//   103 March, not accepted: 1006 died, never listed
//   104 January, ВМП (source 6): 1007 died, no mark
const char* const kRows = R"(
insert into LPU (ID, NAME, UROV) values (3, 'ЦРБ Третья', 'Р');
insert into LPU (ID, NAME, UROV) values (9, 'Больница Девятая', 'Г');
insert into LPU_MCOD (LPU_ID, MCOD) values (3, '450003');
insert into LPU_MCOD (LPU_ID, MCOD) values (9, '450009');
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (1, '2778', 'Первая СМО', 1137);
insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (2, '2779', 'Вторая СМО', 1137);
insert into PROFIL (TIP_PROF, NAME) values (5, 'Терапевтические');
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (100, 3, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (101, 3, 1, 1, '1', '01.02.2025', '28.02.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (102, 9, 2, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (103, 3, 1, 1, '0', '01.03.2025', '31.03.2025', 1, 0);
insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) values (104, 3, 1, 6, '0', '01.01.2025', '31.01.2025', 1, 1);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, FATHER, DR, VOZRAST, POLIS, SERIA, NUMBER, NOMIB, PUNCT, STRIT, HOUSE, FLAT, STAC_DIAGS, IN_STAC, OUT_STAC, SRES_LECHEN, VASEXP, SUM_MEK, EXPERT) values (1001, 100, 5001, 'Антонов', 'Иван', 'Петрович', '02.03.1940', 84, '2778', ' 45 ', ' 001 ', '11', 'Курган', 'Ленина', '5', '7', 'I21.0', '01.01.2025', '10.01.2025', 6, 10, 300, '4');
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, FATHER, DR, VOZRAST, POLIS, NOMIB, STAC_DIAGS, IN_STAC, OUT_STAC, SISHOD_LECE, VASEXP) values (1002, 100, 5002, 'Борисова', 'Анна', 'Ивановна', '05.06.1950', 74, '2779', '12', 'I63.5', '03.01.2025', '20.01.2025', 9, 30);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, SRES_LECHEN) values (1004, 100, 5004, 'Живой', 'Петр', '01.01.1960', '2778', '02.01.2025', '09.01.2025', 1);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, SRES_LECHEN, VASEXP) values (1003, 101, 5003, 'Волков', 'Олег', '01.01.1945', '9999', '01.02.2025', '05.02.2025', 6, 40);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, SRES_LECHEN) values (1005, 102, 5005, 'Гусев', 'Лев', '01.01.1955', '2778', '01.02.2025', '12.02.2025', 6);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, SRES_LECHEN) values (1006, 103, 5006, 'Дьяков', 'Ян', '01.01.1956', '2778', '01.03.2025', '12.03.2025', 6);
insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, SRES_LECHEN) values (1007, 104, 5007, 'Егоров', 'Ким', '01.01.1957', '2779', '02.01.2025', '15.01.2025', 6);
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (1, 1001, 100, 1, 1, 5, 0, 1000, '05.01.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (2, 1001, 100, 2, 1, 5, 0, 500, '10.01.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (3, 1001, 100, 3, 2, 5, 0, 600, '10.01.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (4, 1002, 100, 1, 1, 5, 0, 800, '20.01.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (5, 1004, 100, 1, 1, 5, 0, 400, '09.01.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (6, 1003, 101, 1, 1, 5, 0, 700, '05.02.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (7, 1005, 102, 1, 1, 5, 0, 300, '12.02.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (8, 1006, 103, 1, 1, 5, 0, 900, '12.03.2025');
insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) values (9, 1007, 104, 1, 6, 5, 0, 90000, '15.01.2025');
)";

// Each test on this fixture starts from the same hand-made year in zr, an acts database for the
// sanctions and scripted dialogs. It runs BuildDeathsList, ReadDeathCases or the form, then
// compares what came out: marks read from STACION, questions and notices from dialogs, cell text
// from the workbook. A hand-over shows up in handed when the hooks come from recording(), and as
// sanction rows behind zr->con1() when they come from ExpertiseThroughSanctions.
class DeathsListTest : public testsupport::DataModuleTest {
protected:
    testsupport::ActsDatabase acts;
    // Filled by the add hook of recording() in the order the list hands cases over, so positions
    // can be compared with the order of the rows.
    QList<ExpertiseCase> handed;
    // As the window does: notices and questions become the dialogs the
    // fixture's responder answers.
    UserTalk talk = TalkThroughDialogs(nullptr);

    // zr lives in the base class, whose members are destroyed after those of this class. Letting
    // it go here closes the data module while the acts database it was configured with still
    // exists.
    ~DeathsListTest() override { zr.reset(); }

    void SetUp() override {
        // The run state is shared by the whole process, so it is reset before the values of this
        // test are set; a reset after them would throw them away.
        core::ResetRunState();
        core::runState().setWorkYear(2025);
        core::runState().switchPayMode(1);
        core::runState().setExcelPath(testsupport::builtTemplates());
        openDataModule(QString::fromUtf8(kRows));
        // The only parameter group the fixture adds. Its ID 10 is what the tests expect as
        // ParamGroup of a handed case and as reasonGroup of a stored sanction.
        acts.run("insert into PARAMGROUPS (ID, FULLNAME) values (10, 'Летальные');");
        zr->configureActsDatabase(acts.path());
        // With 2 the sanctions accept an ЭКМП; the refusal test switches this to 1.
        zr->setWhoDetail(2);
        zr->setActsDatabase(core::acts::createActsDatabase(acts.path()));
        zr->con1()->open();
        // Finished books must not open on the desktop during a test. The list of shown files is
        // static, so it is emptied too, or files of an earlier test would count in the form test,
        // which expects exactly one.
        platform::sheet::Workbook::setDesktopOpening(false);
        platform::sheet::Workbook::clearShownFiles();
    }

    // January to February by default, which leaves the March register out by date as well as by
    // its missing acceptance. The month titles come from zr, so the data module has to be open.
    // Tests that need a bad month change the finished options instead of passing it here.
    DeathsOptions options(int from = 1, int to = 2) {
        DeathsOptions o;
        o.fromMonth = from;
        o.toMonth = to;
        o.fromTitle = MonthTitle(*zr, from);
        o.toTitle = MonthTitle(*zr, to);
        o.workYear = 2025;
        o.payMode = 1;
        o.allLpu = true;
        o.whoDetail = 2;
        o.excelPath = core::runState().excelPath();
        // A fixed moment instead of the clock: the sheet prints it as 02.04.2025 in row 3, column
        // 4.
        o.now = QDateTime(QDate(2025, 4, 2), QTime(9, 30));
        return o;
    }

    // Records what the list hands over and says it was added.
    ExpertiseHooks recording() {
        ExpertiseHooks hooks;
        hooks.mayAdd = [] { return true; };
        // The hook stores nothing itself; it only keeps a copy and reports success. That is why
        // the closing notice can say 4 of 4 were sent while no sanction row is looked for. It
        // captures the fixture, so the hooks must not outlive the test.
        hooks.add = [this](const ExpertiseCase& e) {
            handed << e;
            return ExpertiseOutcome{ExpertiseOutcome::Status::Added, {}};
        };
        return hooks;
    }

    // Saving and opening again makes the checks read what the xlsx file holds, not what the book
    // has in memory. The file name is fixed, so a second call in one test writes to the same path.
    std::unique_ptr<platform::sheet::Workbook> readBack(platform::sheet::Workbook& book) {
        return platform::sheet::Workbook::open(
            book.saveAs(folder.file(QStringLiteral("back.xlsx"))));
    }

    // A column name cannot be a bound parameter, so it is put into the text of the statement and
    // should be a literal of the test; the case ID is bound. A column without a value reads as an
    // empty string, for example VASEXP of 1004.
    QString caseField(int idIll, const char* field) {
        platform::fb::Query q(zr->MainSDB(), QStringLiteral("select %1 from STACION where ID_ILL = "
                                                            ":id")
                                                 .arg(QLatin1String(field)));
        q.setParam(QStringLiteral("id"), idIll);
        return q.open().text(0, 0).trimmed();
    }
    // One entry per seeded case in ID order, so a position stands for a case: index 3 is the
    // living 1004, 5 the unaccepted 1006, 6 the ВМП case 1007. Before a run the list is 10, 30, 40
    // and four empty strings.
    QStringList marks() {
        QStringList list;
        for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007}) {
            list << caseField(id, "VASEXP");
        }
        return list;
    }
};

TEST(DeathsListRules, CodesAndTextsOfACase) {
    // The code is translated, not passed through: 2 stays 2, but 3 becomes 1.
    EXPECT_EQ(ExpertiseSource(2), 2);
    EXPECT_EQ(ExpertiseSource(3), 1);
    const QList<std::pair<int, QString>> payments{
        {1, "ОМС"}, {2, "бюджет"},       {3, "платные услуги"}, {4, "в т.ч. ДМС"},
        {6, "ВМП"}, {7, "реабилитация"}, {5, "другое"}};
    for (const auto& [code, text] : payments) {
        EXPECT_EQ(PaymentText(code), text) << code;
    }
    // Blanks around a part are trimmed, but an empty part keeps its separator. The missing fourth
    // part therefore leaves two blanks between 5 and 7, as in the address of case 1001 on the
    // sheet.
    EXPECT_EQ(JoinAddress(" Курган ", "Ленина", "5", "", "7"), "Курган Ленина 5  7");
    EXPECT_EQ(PeriodProblem(0, 2), QString::fromUtf8(kChoosePeriod));
    EXPECT_EQ(PeriodProblem(3, 2), QString::fromUtf8(kCheckMonthOrder));
    // A period of a single month is valid; no problem is returned as an empty optional.
    EXPECT_FALSE(PeriodProblem(2, 2));
}

TEST_F(DeathsListTest, ListsMarksAndHandsOverEveryValueFromTheCase) {
    // The answer has to be in place before the build, because the question is asked in the middle
    // of it.
    dialogs.answer(ui::Button::Yes);
    DeathsOptions o = options();
    o.toExpertise = true;
    auto book = BuildDeathsList(*zr, o, recording(), talk);
    ASSERT_TRUE(book);

    // Marks 10 and 30 rise to 40, 40 stays, the day-care case gets one; the
    // living, the unaccepted and the other source's cases keep theirs.
    EXPECT_EQ(marks(), (QStringList{"40", "40", "40", "", "40", "", ""}));
    // All four listed cases are handed over, also 1003, whose mark was already 40: sending does
    // not depend on a mark being raised. The size is asserted because the lines below index into
    // the list.
    ASSERT_EQ(handed.size(), 4);
    const ExpertiseCase& first = handed.at(0); // 1001: lpu 3, "Антонов"
    EXPECT_EQ(first.IdIll, 1001);
    EXPECT_EQ(first.IdCase, 5001);
    // Insurer 2778 becomes 45001 and 2779 becomes 45002. Insurer 9999 of the out-of-region
    // register has no row in COMPANY, and its case is handed over with plain 45.
    EXPECT_EQ(first.SmoCode, 45001);
    EXPECT_EQ(first.Repn, 100);
    // The end of the register's period, not the discharge on 10.01.
    EXPECT_EQ(first.DateEnd, QDate(2025, 1, 31));
    EXPECT_EQ(first.UslOk, 1);
    EXPECT_EQ(first.Mcod, "450003");
    EXPECT_DOUBLE_EQ(first.PaidSum, 1500); // the ОМС sheets, not the budget one
    EXPECT_EQ(first.ExpertCode, "4");
    EXPECT_EQ(first.Source, 2);
    EXPECT_EQ(first.ParamGroup, 10);
    EXPECT_EQ(handed.at(1).IdIll, 1002);
    EXPECT_EQ(handed.at(1).SmoCode, 45002);
    // A case without an earlier expertise hands over an empty code, not a zero.
    EXPECT_EQ(handed.at(1).ExpertCode, "");
    EXPECT_EQ(handed.at(2).IdIll, 1003);
    EXPECT_EQ(handed.at(2).SmoCode, 45);
    EXPECT_EQ(handed.at(3).IdIll, 1005);
    EXPECT_EQ(handed.at(3).UslOk, 22); // day care at the polyclinic
    EXPECT_EQ(handed.at(3).Mcod, "450009");

    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(0).text,
              "Найдено случаев: 4. Отметить их как летальные (отметка 40) и направить на ЭКМП?");
    // Three marks are raised: 1001 from 10, 1002 from 30 and 1005 from none. Case 1003 already had
    // 40 and is the one counted as not lower.
    EXPECT_EQ(
        dialogs.messages().at(1).text,
        "Формирование завершено\nНайдено случаев: 4.\nОтметка 40 (летальный случай) "
        "поставлена: 3, у остальных 1 отметка уже была не ниже.\nНаправлено на ЭКМП: 4 из 4.");

    auto back = readBack(*book);
    auto& sheet = back->sheet(1);
    EXPECT_EQ(sheet.cell(1, 1).text(),
              "Список умерших граждан прошедших в отчетах за период Январь-Февраль 2025 года");
    EXPECT_EQ(sheet.cell(2, 1).text(), "по всем ЛПУ"); // every institution: the template's text
    EXPECT_EQ(sheet.cell(3, 4).text(), "02.04.2025");
    // Row 7 is the first row of cases. The policy series and number are seeded with blanks around
    // them and must arrive trimmed, as 45 and 001. The date of death is the discharge date,
    // 10.01.2025.
    EXPECT_EQ(sheetRow(sheet, 7, 1, 13),
              "1|45|001|11|Антонов|Иван|Петрович|02.03.1940|10.01.2025|84|январь|январь|ОМС");
    // The cost column adds up every sheet of the case, 1000 + 500 + 600 = 2100, unlike the 1500
    // handed to the sanctions, which leaves out the budget sheet. The last column turns EXPERT 4
    // into МЭК.
    EXPECT_EQ(sheetRow(sheet, 7, 14, 23),
              "Курган Ленина 5  7|ЦРБ Третья|Круглосуточный стационар|Терапевтические|I21.0|"
              "Первая СМО|01.01.2025|10.01.2025|2100|МЭК");
    EXPECT_EQ(sheet.cell(8, 19).text(), "Вторая СМО");
    EXPECT_EQ(sheet.cell(9, 19).text(), "Иног.");
    EXPECT_EQ(sheet.cell(9, 12).text(), "февраль");
    EXPECT_EQ(sheet.cell(10, 15).text(), "Больница Девятая");
    EXPECT_TRUE(sheet.cell(11, 1).text().isEmpty()) << "the model row is gone";
}

TEST_F(DeathsListTest, TheSanctionsHoldTheBatchAndASecondRunAddsNothing) {
    // January and local patients only, which leaves 1001 and 1002. Here the real sanctions hooks
    // are used, so the results are read from the databases and handed stays empty.
    DeathsOptions o = options(1, 1);
    o.toExpertise = true;
    o.local = true;
    o.outOfRegion = false;
    dialogs.answer(ui::Button::Yes);
    ASSERT_TRUE(BuildDeathsList(*zr, o, app::ExpertiseThroughSanctions(*zr), talk));
    // 1001 had a МЭК: МЭК + ЭКМП is 6; 1002 had nothing: ЭКМП alone is 2.
    EXPECT_EQ(caseField(1001, "EXPERT"), "6");
    EXPECT_EQ(caseField(1002, "EXPERT"), "2");
    // Adding the ЭКМП brings no sum of its own and leaves the 300 of the earlier МЭК as it was.
    EXPECT_EQ(caseField(1001, "SUM_EKMP").toDouble(), 0.0);
    EXPECT_EQ(caseField(1001, "SUM_MEK").toDouble(), 300.0);
    const auto rows = zr->con1()->sanctionsOfCaseKey(1001);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().kind, 3);
    EXPECT_EQ(rows.first().careCondition, 1);
    EXPECT_EQ(rows.first().source, 2);
    EXPECT_EQ(rows.first().insurer, 45001);
    EXPECT_EQ(rows.first().reasonGroup, 10);
    // A missing cost turns into -1 and fails the comparison, where reading an empty optional would
    // be undefined.
    EXPECT_DOUBLE_EQ(rows.first().caseCost.value_or(-1), 1500);
    EXPECT_EQ(dialogs.lastText(), "Формирование завершено\nНайдено случаев: 2.\nОтметка 40 "
                                  "(летальный случай) поставлена: 2, у остальных 0 отметка уже "
                                  "была не ниже.\nНаправлено на ЭКМП: 2 из 2.");

    // The first run's messages are dropped and the question gets a new answer, since the second
    // run asks again.
    dialogs.clear();
    dialogs.answer(ui::Button::Yes);
    ASSERT_TRUE(BuildDeathsList(*zr, o, app::ExpertiseThroughSanctions(*zr), talk));
    // The second run still makes the list, but both cases now carry mark 40 and an ЭКМП. So no
    // mark is raised, both cases are counted as skipped, and the case keeps its single sanction
    // row.
    EXPECT_EQ(zr->con1()->sanctionsOfCaseKey(1001).size(), 1);
    EXPECT_EQ(caseField(1001, "EXPERT"), "6");
    EXPECT_EQ(dialogs.lastText(), "Формирование завершено\nНайдено случаев: 2.\nОтметка 40 "
                                  "(летальный случай) поставлена: 0, у остальных 2 отметка уже "
                                  "была не ниже.\nНаправлено на ЭКМП: 0 из 2.\nПропущено (ЭКМП "
                                  "уже есть): 2.");
}

TEST_F(DeathsListTest, NothingIsWrittenWithoutConsentOrRight) {
    // Declined: the list is made, no mark and no sanction.
    dialogs.answer(ui::Button::No);
    DeathsOptions o = options();
    o.toExpertise = true;
    // Declining stops only the writing: the book is still returned.
    EXPECT_TRUE(BuildDeathsList(*zr, o, recording(), talk));
    EXPECT_EQ(marks(), (QStringList{"10", "30", "40", "", "", "", ""}));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(dialogs.lastText().contains("Отметки случаев не изменены"));

    // An insurance installation may not add an ЭКМП: stopped before anything.
    dialogs.clear();
    // The mode is held both by the data module and by the options, so both are changed.
    zr->setWhoDetail(1);
    o.whoDetail = 1;
    // The real hooks are needed here, because mayAdd of recording() agrees in every mode. The
    // single message shows that the refusal comes before the question about marks.
    EXPECT_FALSE(BuildDeathsList(*zr, o, app::ExpertiseThroughSanctions(*zr), talk));
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.lastText(), "Добавлять санкции МЭЭ и ЭКМП в этом режиме нельзя.");
    EXPECT_EQ(marks(), (QStringList{"10", "30", "40", "", "", "", ""}));

    // Bad options and a missing template: a message each, nothing written.
    const QList<std::pair<std::function<void(DeathsOptions&)>, QString>> stops{
        {[](DeathsOptions& d) { d.fromMonth = 0; }, "Выберите период формирования данных"},
        {[](DeathsOptions& d) { d.fromMonth = 3; }, "Проверьте порядок заданных месяцев"},
        {[](DeathsOptions& d) { d.local = d.outOfRegion = false; },
         "Отметьте местных и (или) иногородних пациентов"},
        {[](DeathsOptions& d) { d.excelPath = "/nonexistent"; },
         "Не найден файл /nonexistent/t22_15.xlt"},
    };
    for (const auto& [change, text] : stops) {
        dialogs.clear();
        // Fresh options for each stop, so that one bad value does not carry over into the next.
        // The second change, for example, sets month 3 against the default end month 2.
        DeathsOptions bad = options();
        change(bad);
        EXPECT_FALSE(BuildDeathsList(*zr, bad, recording(), talk)) << text.toStdString();
        EXPECT_EQ(dialogs.lastText(), text);
    }
    EXPECT_EQ(marks(), (QStringList{"10", "30", "40", "", "", "", ""}));
}

TEST_F(DeathsListTest, ADeathAtAnInstitutionMissingFromTheBookIsListed) {
    // Register 199 of institution code 99, which neither book holds.
    year.run("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (199, 99, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);"
             "insert into STACION (ID_ILL, REPN, IDCASE, FAMILY, NAME, DR, POLIS, IN_STAC, "
             "OUT_STAC, SRES_LECHEN) values (1099, 199, 5099, 'Яковлев', 'Ян', '01.01.1950', "
             "'2778', '02.01.2025', '11.01.2025', 6);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, VIDMTL, OCNCOST, FINISH) "
             "values (99, 1099, 199, 1, 1, 5, 0, 100, '11.01.2025');");
    // Reading alone is enough here: no book, no question. The rows were added after the data
    // module was opened, and the read still finds them.
    const QList<DeathCase> cases = ReadDeathCases(*zr, options());
    // Last, as the list goes by institution code.
    ASSERT_EQ(cases.size(), 5);
    const DeathCase& c = cases.last();
    EXPECT_EQ(c.idIll, 1099);
    EXPECT_EQ(c.lpu, 99);
    // The code stands in for the name, and the MCOD stays empty, so a case is not lost when its
    // institution has no row in LPU or LPU_MCOD.
    EXPECT_EQ(c.lpuName, "ЛПУ 99 (нет в справочнике ЛПУ)");
    EXPECT_EQ(c.mcod, "");
    EXPECT_DOUBLE_EQ(c.cost, 100);
}

TEST_F(DeathsListTest, OneInstitutionSourceSixAndInsurerOrder) {
    // High-tech care (source 6) of round-the-clock care is condition 11 and
    // its own payment text.
    dialogs.answer(ui::Button::Yes);
    DeathsOptions o = options(1, 1);
    // Source 6 selects register 104 in place of 100, though both are January registers of
    // institution 3, so 1007 is the only case.
    o.payMode = 6;
    o.allLpu = false;
    o.lpuId = 3;
    o.toExpertise = true;
    auto book = BuildDeathsList(*zr, o, recording(), talk);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().IdIll, 1007);
    EXPECT_EQ(handed.first().UslOk, 11);
    EXPECT_DOUBLE_EQ(handed.first().PaidSum, 90000);
    EXPECT_EQ(book->sheet(1).cell(2, 1).text(), "по ЦРБ Третья");
    EXPECT_EQ(book->sheet(1).cell(7, 13).text(), "ВМП");

    // Ordered by insurer first: 2779 before 9999 before 2778 would be wrong;
    // by code: 2778 (Антонов), 2779 (Борисова), 9999 (Волков).
    const QString before = zr->qSmert().sql();
    DeathsOptions sorted = options();
    sorted.smoSort = true;
    sorted.allLpu = false;
    // Institution 3 alone leaves out 1005 of institution 9, so three of the four cases remain.
    sorted.lpuId = 3;
    const QList<DeathCase> cases = ReadDeathCases(*zr, sorted);
    ASSERT_EQ(cases.size(), 3);
    EXPECT_EQ(cases.at(0).polis, "2778");
    EXPECT_EQ(cases.at(1).polis, "2779");
    EXPECT_EQ(cases.at(2).polis, "9999");
    EXPECT_EQ(zr->qSmert().sql(), before) << "the data module's text is back";
}

TEST_F(DeathsListTest, TheFormRunsFromItsControls) {
    zr->OpenSharedTables();
    TfAnSmert form(*zr, recording());
    // The month boxes count from zero: index 0 is January and index 1 is February.
    form.DBLCBFrom->setCurrentIndex(0);
    form.DBLCBTo->setCurrentIndex(1);
    form.AllLPU->click();
    EXPECT_FALSE(form.DBGridLPU1->isEnabled());
    dialogs.answer(ui::Button::Yes);
    // One click does the whole run, question included, before it returns, so marks and files can
    // be checked at once. The marks match those of the direct call with the same period.
    form.BitBtn2->click();
    EXPECT_EQ(marks(), (QStringList{"40", "40", "40", "", "40", "", ""}));
    ASSERT_EQ(platform::sheet::Workbook::shownFiles().size(), 1);
    auto book = platform::sheet::Workbook::open(platform::sheet::Workbook::shownFiles().first());
    // The fourth case stands in row 10, as cases start in row 7.
    EXPECT_EQ(book->sheet(1).cell(10, 5).text(), "Гусев");
    form.show();
    form.grab().save(testsupport::binaryDir() + QStringLiteral("/fAnSmert.png"));
}

} // namespace
