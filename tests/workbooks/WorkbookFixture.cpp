/*
 * Builds a small hand-made year database and drives workbook generators against it, so that tests
 * can check the cells a generator wrote. The fixture's constructor fills the tables, run()
 * prepares the input for one institution and period, and generate() calls the generator, saves its
 * workbook to a numbered file and hands back the reopened copy. GeneratorTest adds a test's own
 * scripts on top of the same rows before the test body starts. ReportFormTest takes another path:
 * it does not use these rows but sets the global run state and opens a data module on rows the
 * test supplies.
 */
#include "WorkbookFixture.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"
#include "support/BuildPaths.h"
#include "support/RunScript.h"

#include <QStringList>

// Rows go in with the referenced ones first: institutions, profiles and insurers, then registers,
// cases and sheets, and last the operations and drugs that point at sheets. The ids are literal,
// so links can be followed by hand: LEKAR 4 has MTL_ID 5, which is the third sheet of case 3001 in
// register 300. Rows added by a test's script need ids not taken here.
WorkbookFixture::WorkbookFixture() {
    // Several rows are irregular on purpose of coverage, so keep them so when editing. COMPANY 1
    // and 3 share code 2778, so a plain join on the code yields a case twice, while policy 9999 of
    // case 3011 matches no insurer. The doctor of case 4002 differs from that of 4001 by letter
    // case and a trailing space. OPERAT 5 names sheet 2 of case 4005, which has a sheet 1 only,
    // and OPERAT 3 has no USLUG. MTL 3 has a NULL KDOMS and MTL 12 a NULL URMES.
    year_.run(QStringLiteral(R"(
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (3, 'ЦРБ Третья', 'Р', 1);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (9, 'Больница Девятая', 'Г', 2);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (10, 'Больница Десятая', 'Г', 2);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (25, 'Областная больница', 'К', 4);
INSERT INTO LPU (ID, NAME, UROV, LPU_GRPS) VALUES (27, 'Госпиталь ветеранов', 'Г', 4);
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (5, 'Терапевтические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (30, 'Хирургические');
INSERT INTO PROFIL (TIP_PROF, NAME) VALUES (120, 'Реабилитационные');
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (1, '2778', 'Первая СМО', 1137);
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (2, '2779', 'Вторая СМО', 1137);
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (3, '2778', 'Первая СМО', 1137);
INSERT INTO BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) VALUES (1, 27, 2, 'Кардиология');
INSERT INTO BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) VALUES (2, 27, 5, 'Хирургия');
INSERT INTO BRANCH (ID, ID_LPU, ID_TIP, BR_NAME) VALUES (3, 27, 8, 'Неврология');
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, GY, KY) VALUES (1, 3, 1, 1, 5, 1000, 10, 30);
INSERT INTO PLANINDEX (ID, LPU, OPLAT, TS, PROFILE, RY, GY, KY) VALUES (2, 3, 2, 1, 30, 120, NULL, 0);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (300, 3, 1, 1, '0', '01.01.2025', '31.01.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (301, 3, 1, 1, '1', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (302, 3, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 0);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (400, 27, 1, 1, '0', '01.02.2025', '28.02.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (900, 9, 2, 1, '0', '01.03.2025', '31.03.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, FIO, NOMIB, IN_STAC) VALUES (3001, 300, 'Орлов', 'Иван', 'Петрович', '01.02.1950', '2778', 'Смирнов А.А.', '11', '03.01.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, FIO, NOMIB, IN_STAC) VALUES (3002, 300, 'Зайцева', 'Анна', 'Ивановна', '05.06.1961', '2779', 'Смирнов А.А.', '12', '10.01.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, FIO, NOMIB, IN_STAC) VALUES (3011, 301, 'Орлов', 'Иван', 'Петрович', '01.02.1950', '9999', 'Смирнов А.А.', '13', '02.03.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, FIO) VALUES (3021, 302, 'Лисин', 'Олег', 'Олегович', '01.01.1970', '2778', 'Смирнов А.А.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (4001, 400, 'Белов', 'Павел', '01.01.1940', '2778', 'Иванов И.И.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (4002, 400, 'Гусев', 'Роман', '01.01.1941', '2778', 'иванов и.и. ');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (4003, 400, 'Дьяков', 'Семен', '01.01.1942', '2779', 'Петров П.П.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (4004, 400, 'Ежов', 'Тимур', '01.01.1943', '2779', 'Сидоров С.С.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (4005, 400, 'Жуков', 'Юрий', '01.01.1944', '2779', 'Сидоров С.С.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (9001, 900, 'Козлов', 'Ян', '01.01.1980', '2778', 'Врач Д.Д.');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, FIO) VALUES (9002, 900, 'Лебедев', 'Лев', '01.01.1981', '2778', 'Врач Д.Д.');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST, MOD_FFOMS_COST, STARTD, FINISH) VALUES (1, 3001, 300, 1, 1, 5, 3, 10, 10, 9, 10, 'K35.8', 1000, 100, '03.01.2025', '12.01.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (2, 3001, 300, 2, 1, 5, 3, 5, 5, 5, 5, 'K35.2', 500);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (3, 3002, 300, 1, 1, 5, 4, 4, 4, NULL, 4, 'I21.0', 3000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (4, 3002, 300, 2, 1, 120, 3, 7, 7, 7, 7, 'I25.1', 2000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (5, 3001, 300, 3, 2, 5, 2, 6, 6, 6, 6, 'K35.9', 600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (6, 3002, 300, 3, 2, 30, 5, 20, 20, 20, 20, 'S72.0', 4000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (7, 3011, 301, 1, 1, 5, 3, 1, 1, 1, 1, 'K80.1', 1600);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, URMES, KDGUZO, KD, KDOMS, KDFMTL, STAC_DIAG, OCNCOST) VALUES (8, 3021, 302, 1, 1, 5, 3, 100, 100, 100, 100, 'K35.1', 9000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, OTDELENIE, URMES, KD, KDOMS, INTENSIV, EXTREN, KOD_MES, STAC_DIAG, OCNCOST) VALUES (11, 4001, 400, 1, 1, 5, 2, 4, 10, 10, 2, 0, '1001', 'K35.3', 700);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, OTDELENIE, URMES, KD, KDOMS, INTENSIV, EXTREN, KOD_MES, STAC_DIAG, OCNCOST) VALUES (12, 4002, 400, 1, 1, 5, 2, NULL, 5, 4, 0, 1, '1001', 'J18.0', 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, OTDELENIE, URMES, KD, KDOMS, INTENSIV, EXTREN, KOD_MES, STAC_DIAG, OCNCOST) VALUES (13, 4003, 400, 1, 1, 5, 2, 5, 8, 8, 0, 1, '1002', 'J18.0', 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, OTDELENIE, URMES, KD, KDOMS, INTENSIV, EXTREN, KOD_MES, STAC_DIAG, OCNCOST) VALUES (14, 4004, 400, 1, 1, 30, 5, 3, 6, 6, 1, 0, '2001', 'J18.0', 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, OTDELENIE, URMES, KD, KDOMS, INTENSIV, EXTREN, KOD_MES, STAC_DIAG, OCNCOST) VALUES (15, 4005, 400, 1, 1, 30, 5, 3, 4, 4, 0, 1, '2001', 'J18.0', 1000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, STAC_DIAG, OCNCOST) VALUES (91, 9001, 900, 1, 1, 5, 3, 3, 'K35.1', 300);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, KD, KDOMS, STAC_DIAG, OCNCOST) VALUES (92, 9002, 900, 1, 1, 5, 3, 3, 'J18.1', 200);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, FIO, USLUG) VALUES (1, 4001, 400, 1, 'Иванов И.И.', 'A16.3');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, FIO, USLUG) VALUES (2, 4004, 400, 1, 'сидоров с.с.', 'A16.1');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, FIO, USLUG) VALUES (3, 4004, 400, 1, 'Сидоров С.С.', NULL);
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, FIO, USLUG) VALUES (4, 4005, 400, 1, 'Сидоров С.С.', 'A16.2');
INSERT INTO OPERAT (ID, ID_ILL, REPN, NOM_MTL, FIO, USLUG) VALUES (5, 4005, 400, 2, 'Сидоров С.С.', 'A16.9');
INSERT INTO SPR_LEKAR_MNN (ID, NAME_RUS) VALUES (1, 'Гепарин натрия');
INSERT INTO SPR_LEKAR_TRN (ID, NAME_RUS) VALUES (1, 'Гепарин');
INSERT INTO SPR_LEKAR_FORM (ID, NAME_FULL, NAME_SHORT) VALUES (1, 'Раствор для внутривенного и подкожного введения в ампулах', 'р-р д/ин');
INSERT INTO SPR_LEKAR_FORM (ID, NAME_FULL, NAME_SHORT) VALUES (2, 'Таблетки', 'табл');
INSERT INTO SPR_LEKAR_MEASURE (ID, NAME) VALUES (1, 'ЕД');
INSERT INTO SPR_LEKAR_MEASURE (ID, NAME) VALUES (2, 'мл');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, DEND) VALUES (1, 1, 1, 1, 1, 5000, 1, 2.5, 2, '04.01.2025', '06.01.2025');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DOZ_VAL, DOZ_ED, KOL_VAL, KOL_ED, DBEG, DEND) VALUES (2, 1, 1, 1, 2, 1, NULL, 10, NULL, '07.01.2025', '08.01.2025');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) VALUES (3, 2, 1, 1, 2, '09.01.2025', '09.01.2025');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) VALUES (4, 5, 1, 1, 2, '10.01.2025', '10.01.2025');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) VALUES (5, 7, 1, 1, 2, '03.03.2025', '04.03.2025');
INSERT INTO LEKAR (ID, MTL_ID, TNN, MNN, FORMA, DBEG, DEND) VALUES (6, 91, 1, 1, 2, '02.03.2025', '03.03.2025');
)"));
}

// Fills everything a generator reads from its run, without starting one. The run is returned by
// value, so a test can still change single fields before passing it to generate(). It holds this
// fixture's database, so the fixture has to stay alive while the run is used.
workbooks::GeneratorRun WorkbookFixture::run(int number, int lpu, int fromMonth, int toMonth) {
    workbooks::GeneratorRun run(db());
    // As the analysis window does: the generator's notices and questions
    // become dialogs, which the tests' responder answers.
    run.talk = workbooks::TalkThroughDialogs(nullptr);
    // The result is dereferenced at once, so the months passed in must form a period that
    // CheckedPeriod accepts. The year has to agree with workYear below and with the register dates
    // inserted by the constructor, or the generator would look for cases where there are none.
    const auto period = workbooks::CheckedPeriod(fromMonth, toMonth, 2025);
    run.context.analysisNumber = number;
    run.context.periodStart = period->start;
    run.context.periodEnd = period->end;
    run.context.periodMonths = period->months;
    // Registers 300 to 302 and 400 have TIP_STAC 1, register 900 has 2. A test aimed at register
    // 900 can set another care type on the returned run.
    run.context.analysisCareType = 1;
    run.options.fromMonth = fromMonth;
    run.options.toMonth = toMonth;
    // The titles are capitalized because they stand as separate words in headings: month 1 becomes
    // "Январь".
    run.options.fromText = core::CapitalizeFirst(core::MonthName(fromMonth));
    run.options.toText = core::CapitalizeFirst(core::MonthName(toMonth));
    run.options.rgTS = 0;
    run.workYear = 2025;
    run.payMode = 1;
    run.excelPath = testsupport::builtTemplates();
    run.lpuId = lpu;
    // The names repeat the LPU rows 3 and 27, the two institutions this helper is written for. For
    // another id, set lpuName on the returned run.
    run.lpuName = lpu == 3 ? QStringLiteral("ЦРБ Третья") : QStringLiteral("Госпиталь ветеранов");
    return run;
}

// Going through a real file means the tests see what survives saving, not just what the generator
// left in memory. The workbook passed in stays with the caller; the result is a separate object.
std::unique_ptr<platform::sheet::Workbook>
WorkbookFixture::readBack(platform::sheet::Workbook& book) {
    // The counter is raised before use, so the first file is book1.xlsx and the next book2.xlsx. A
    // test may therefore read back several workbooks and compare them without one save replacing
    // the file of another. The file is reopened under the path that saveAs returns.
    const QString saved = book.saveAs(dir_.file(QStringLiteral("book%1.xlsx").arg(++saved_)));
    return platform::sheet::Workbook::open(saved);
}

// The run is taken by value, so whatever the generator changes in it stays in this copy and the
// caller's run can be used again.
std::unique_ptr<platform::sheet::Workbook>
WorkbookFixture::generate(const workbooks::Generator& generator, workbooks::GeneratorRun run) {
    std::unique_ptr<platform::sheet::Workbook> book = generator(run);
    // A generator may decline to make a workbook, and the null is passed on because readBack needs
    // a real one. The generator's own workbook is destroyed on return; only the reopened copy
    // leaves.
    return book ? readBack(*book) : nullptr;
}

// Both ends are included, and an empty cell still takes its place between the bars, so columns
// cannot shift unnoticed: "4|||Белов|Олег" is five cells with the second and third empty. A single
// cell comes back without a bar, and first greater than last gives an empty string.
QString sheetRow(platform::sheet::Worksheet& sheet, int row, int first, int last) {
    QStringList cells;
    for (int c = first; c <= last; ++c) {
        cells << sheet.cell(row, c).text();
    }
    return cells.join(u'|');
}

// The fixture member is complete before this body runs, so a script can refer to the institutions,
// registers and cases already inserted. The responder scope is in place by then too. Scripts run
// in list order, so a later one may build on rows of an earlier one. They are read as UTF-8
// because they may hold Cyrillic text.
GeneratorTest::GeneratorTest(std::initializer_list<const char*> scripts) {
    for (const char* script : scripts) {
        testsupport::runScript(fixture.db(), QString::fromUtf8(script));
    }
}

std::unique_ptr<platform::sheet::Workbook>
GeneratorTest::generate(const workbooks::Generator& generator, workbooks::GeneratorRun run) {
    std::unique_ptr<platform::sheet::Workbook> book = fixture.generate(generator, std::move(run));
    // A null is recorded as a failure but does not stop the test, since the ASSERT macros cannot
    // be used in a function that returns a value. The null still reaches the caller, who must
    // check it before dereferencing.
    EXPECT_TRUE(book);
    return book;
}

// The reset comes first so that it cannot wipe the year and template path set after it, and both
// are in place before the data module opens.
void ReportFormTest::openYear2025(const QString& rows) {
    core::ResetRunState();
    core::runState().setWorkYear(2025);
    core::runState().setExcelPath(testsupport::builtTemplates());
    openDataModule(rows);
    // These two are static, so they outlast a single test. Clearing the list lets a test expect an
    // exact number of shown files, whatever ran before it.
    platform::sheet::Workbook::setDesktopOpening(false);
    platform::sheet::Workbook::clearShownFiles();
}
