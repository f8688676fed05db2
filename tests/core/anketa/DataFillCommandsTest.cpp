/*
 * Checks three commands that fill in missing data: case costs of sanctions, the questionnaire
 * table, and address codes of cases. The fixture joins a year database with registers and cases, a
 * database of acts, and a data module connected to both; each test inserts a few rows, runs one
 * command and reads the written columns back. The address test also builds DBF files with NTX
 * indexes as a second source. Each command is tried on a refusal too, which is reported through
 * its return value or an output string. The small questionnaire dialog is tested without being
 * shown.
 */
#include "core/acts/ActsBackend.h"
#include "core/anketa/AnketFill.h"
#include "core/anketa/uAnket.h"
#include "core/data/DbfLayouts.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/updates/MyCommandU.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfWriter.h"
#include "platform/dbf/NtxIndex.h"
#include "platform/fb/Query.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace core;
namespace ui = platform::ui;
using platform::fb::Query;

namespace {

// The two databases play different parts: year holds registers, cases and sheets, while acts
// receives the sanctions and the questionnaire rows.
class DataFillTest : public ::testing::Test {
protected:
    testsupport::YearDatabase year;
    testsupport::ActsDatabase acts;
    testsupport::TempDir folder;
    testsupport::NoMainWindowHooks hooks;
    ui::ScriptedResponder dialogs;
    ui::ScopedResponder scope{dialogs};
    // Declared last and so destroyed first, while the databases, the folder and the hooks that it
    // uses still exist.
    std::unique_ptr<TZrDBase> zr;

    void SetUp() override {
        ResetRunState();
        // The same year that the questionnaire test asks for and that the refusal text names.
        runState().setWorkYear(2024);
        zr = std::make_unique<TZrDBase>(hooks, folder.path());
        platform::fb::ConnectParams params;
        params.path = year.path();
        zr->MainSDB().attach(params);
        // The second connection gets its own copy of the parameters; the case cost command must
        // leave that connection closed when it ends.
        zr->setIbDBParams(params);
        zr->configureActsDatabase(acts.path());
        zr->setWhoDetail(2);
        zr->setActsDatabase(core::acts::createActsDatabase(acts.path()));
    }
    // The run state outlives the fixture, so the year and version set by a test must not leak into
    // the next one.
    void TearDown() override { ResetRunState(); }

    // The result is returned by value and can be read after the local query is gone.
    platform::fb::ResultTable rows(platform::fb::Database& db, const QString& sql) {
        Query q(db, sql);
        return q.open();
    }
};

} // namespace

// Sanctions of 2023 and 2024 without a case cost: each year's case cost
// comes from that year's database, from accepted sheets of the report's
// payment kind only.
TEST_F(DataFillTest, CaseCostsOfSanctionsComeFromTheirYearsDatabase) {
    // A second year database beside the fixture's own, so that the command has to choose between
    // two files.
    testsupport::YearDatabase older;
    // Register numbers and case keys restart every year: both years have a
    // register 1 with a case 500, told apart by the year of the register date.
    const char* const cases =
        "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2)"
        " values (%3, 10, 1, 1, '0', '01.03.%1', '31.03.%1', 1, 1);"
        "insert into STACION (ID_ILL, REPN) values (500, %3);"
        "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) values (1, 500, %3, 1, 1, %2);"
        "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, OCNCOST) values (2, 500, %3, 2, 2, "
        "99);";
    // QString::arg fills the lowest-numbered marker first, in every place where it occurs: 2023
    // becomes the year, 300 the cost and 1 the register number. The second sheet, with payment
    // kind 2 and cost 99, would turn 300 into 399 if it were counted.
    older.run(QString::fromLatin1(cases).arg(2023).arg(300).arg(1));
    year.run(QString::fromLatin1(cases).arg(2024).arg(700).arg(1));
    // The year beside each path is what a sanction's DATE_REPORT is matched with: '31.03.2023'
    // leads to the older file.
    zr->setDataBaseList({{older.path(), 2023}, {year.path(), 2024}});
    // The first two sanctions name the same register and case and differ only in code and date, so
    // a wrong choice of database would give both the same cost. The third already has SUMV 5 and
    // must not be recalculated to 700.
    acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
             "S_IST) values (1, 1, 1, '31.03.2023', 500, 10, 1, 2);"
             "insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
             "S_IST) values (2, 1, 1, '31.03.2024', 500, 10, 1, 2);"
             "insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
             "S_IST, SUMV) values (3, 1, 1, '31.03.2024', 500, 10, 1, 2, 5);");
    QString failure;
    ASSERT_TRUE(updates::UpdActSum2016(*zr, failure)) << failure.toStdString();
    const auto sums = rows(acts.db(), "select S_CODE, SUMV from SANK order by S_CODE");
    EXPECT_DOUBLE_EQ(sums.number(0, 1), 300);
    EXPECT_DOUBLE_EQ(sums.number(1, 1), 700);
    EXPECT_DOUBLE_EQ(sums.number(2, 1), 5) << "a sanction with a cost keeps it";
    // The connection used to visit the year databases is closed again once the command is done.
    EXPECT_FALSE(zr->ibDB().isAttached());

    // A year without a database stops the command with its name.
    acts.run("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, S_SUM, S_TIP, "
             "S_IST) values (4, 1, 3, '31.03.2022', 500, 10, 1, 2);");
    // Sanction 4 has no cost and is dated 2022, a year that is missing from the list given to
    // setDataBaseList.
    EXPECT_FALSE(updates::UpdActSum2016(*zr, failure));
    EXPECT_EQ(failure, "Отсутствует подключение к базе экспертизы стационаров 2022 года");
}

TEST_F(DataFillTest, QuestionnaireCountsPersonsByGroupAndRefusesBeforeDeleting) {
    // The second argument is the sex, 1 for a man and 2 for a woman. The result is the number that
    // stands for the group, here never above the age itself: 57 gives 55 for a woman but 18 for a
    // man.
    EXPECT_EQ(QuestionnaireAgeGroup(60, 1), 60);
    EXPECT_EQ(QuestionnaireAgeGroup(57, 2), 55);
    EXPECT_EQ(QuestionnaireAgeGroup(57, 1), 18);
    EXPECT_EQ(QuestionnaireAgeGroup(13, 1), 0);
    EXPECT_EQ(QuestionnaireAgeGroup(17, 2), 14);

    // A row of the requested year that serves as a marker: it must survive both refusals below and
    // disappear with the successful fill.
    acts.run("insert into SELECTIONS (AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK, SEL_YEAR) "
             "values (0, 9, '1', 0, '1', 1, 2024);");
    // No accepted register yet: nothing is deleted and no success is claimed.
    const AnketFillResult none = FillQuestionnaire(*zr, 2024);
    EXPECT_EQ(none.outcome, AnketOutcome::NoData);
    EXPECT_EQ(none.notice.text, "За указанный период данных не найдено");
    EXPECT_EQ(none.notice.icon, ui::Icon::Information);
    // 2016 is not the year of the connected database, so the outcome is Refused, which callers can
    // tell apart from NoData.
    const AnketFillResult otherYear = FillQuestionnaire(*zr, 2016);
    EXPECT_EQ(otherYear.outcome, AnketOutcome::Refused);
    EXPECT_EQ(otherYear.notice.text, "Таблица заполняется по базе 2024 года. Укажите год 2024");
    zr->con1()->open();
    // The marker row is still there, so the data and the year were checked before anything was
    // deleted.
    EXPECT_EQ(rows(acts.db(), "select count(*) from SELECTIONS").integer(0, 0), 1);

    // One man of 60 with two stays counts once; a local woman of 57 in day
    // care; an out-of-region case ("2") is not counted.
    year.run("insert into LPU (ID, NAME) values (10, 'Больница');"
             "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
             "insert into SMO (O_COD, SMOCOD) values ('2778', '45001');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (2, 10, 2, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (3, 10, 1, 1, '2', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, POL, VOZRAST) values "
             "(1, 1, 'Иванов', 'Иван', '01.01.1964', '2778', 1, 60);"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, POL, VOZRAST) values "
             "(2, 1, 'Иванов', 'Иван', '01.01.1964', '2778', 1, 60);"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, POL, VOZRAST) values "
             "(3, 2, 'Петрова', 'Анна', '01.01.1967', '2778', 2, 57);"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, POL, VOZRAST) values "
             "(4, 3, 'Сидоров', 'Олег', '01.01.1990', '2778', 1, 34);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 1, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (2, 2, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 3, 2, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (4, 4, 3, 1, 1);");
    // Cases 1 and 2 agree in name, birth date and policy and so make one person. Hospital 10 gets
    // its code '450010' through LPU_MCOD, and policy '2778' gets '45001' through SMO.
    const AnketFillResult filled = FillQuestionnaire(*zr, 2024);
    EXPECT_EQ(filled.outcome, AnketOutcome::Filled);
    EXPECT_EQ(filled.notice.text, "Заполнение таблицы за 2024 успешно завершено");
    // The notice is returned to the caller, which decides how to show it.
    EXPECT_TRUE(dialogs.messages().isEmpty()) << "the fill itself shows nothing";
    const auto written = rows(acts.db(), "select AGE, SEL_COUNT, MOCODE, SEX, SMOCODE, USL_OK "
                                         "from SELECTIONS order by AGE");
    // Two rows also mean that the man of 34 in register 3 is absent, since he would have added a
    // row for group 18.
    ASSERT_EQ(written.rowCount(), 2) << "the old row of the year is replaced";
    EXPECT_EQ(written.integer(0, 0), 55);
    // SEX is coded differently from POL: the woman stored with POL 2 is written as 1.
    EXPECT_EQ(written.integer(0, 3), 1);
    // Day care: her register 2 has TIP_STAC 2, and that value reaches USL_OK.
    EXPECT_EQ(written.integer(0, 5), 2);
    EXPECT_EQ(written.integer(1, 0), 60);
    // One person although two stays were entered; counting cases would give 2.
    EXPECT_EQ(written.integer(1, 1), 1);
    EXPECT_EQ(written.text(1, 2), "450010");
    EXPECT_EQ(written.text(1, 4), "45001");
}

TEST_F(DataFillTest, QuestionnaireDialogTakesOnlyAWholeYear) {
    std::int16_t anketYear = 2024;
    bool confirmed = false;
    // The dialog works on the caller's two variables by reference, so its outcome is read from
    // them and not from a dialog result.
    TfmAnket dialog(anketYear, confirmed);
    EXPECT_EQ(dialog.lbledt1->text(), "2024");
    // A text that is not a whole number leaves confirmed untouched and empties the edit, so that
    // the user has to type the year again.
    dialog.lbledt1->setText("20x4");
    dialog.btn1Click();
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(dialog.lbledt1->text().isEmpty());
    // Blanks around the number are tolerated, and the year goes into the variable only now,
    // together with the confirmation.
    dialog.lbledt1->setText(" 2023 ");
    dialog.btn1Click();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(anketYear, 2023);
}

// Case 1 has a territory code with two classifier rows; case 2 is found in
// the register of insured persons, case 3 only in the archive, case 4
// nowhere.
TEST_F(DataFillTest, AddressCodesComeFromTheTerritoryThenTheRegister) {
    using platform::dbf::DbfWriter;
    // Builds one record by DBF field name. The address codes are the same for everybody, so a test
    // can recognise them as coming from the register.
    const auto person = [](const char* family, const char* name, const char* father,
                           const char* birthday, const char* numrazr) {
        return QVariantMap{{"FAMILY", QString::fromUtf8(family)},
                           {"NAME", QString::fromUtf8(name)},
                           {"FATHER", QString::fromUtf8(father)},
                           {"BIRTHDAY", QString::fromUtf8(birthday)},
                           {"NUMRAZR", QString::fromUtf8(numrazr)},
                           {"CC_F", "45"},
                           {"RRR_F", "001"},
                           {"GGG_F", "002"},
                           {"PPP_F", "003"},
                           {"YYYY_F", "0004"}};
    };
    {
        // The block ends the lives of both writers before the files are opened again for indexing.
        DbfWriter polis(folder.file("polis.dbf"), polisLayout().dbfFields(),
                        polisLayout().codePage);
        polis.appendRecord(person("Петров", "Иван", "Ильич", "02.02.1980", "С"));
        polis.commit();
        DbfWriter archive(folder.file("archive.dbf"), archiveLayout().dbfFields(),
                          archiveLayout().codePage);
        // The archive record goes in without address codes, and the expectations on case 3 rely on
        // that.
        QVariantMap old = person("Орлова", "Ева", "", "03.03.1970", "Г");
        for (const char* f : {"CC_F", "RRR_F", "GGG_F", "PPP_F", "YYYY_F"}) {
            old.remove(f);
        }
        archive.appendRecord(old);
        archive.commit();
    }
    // Both indexes use the same key, a person's full name followed by the birth date. They are
    // built after the commits, because an index covers the records that the table holds when it is
    // created.
    const QString expression = "FAMILY+NAME+FATHER+BIRTHDAY";
    platform::dbf::NtxIndex::create(
        platform::dbf::DbfTable(folder.file("polis.dbf"), polisLayout().codePage),
        folder.file("polisfiob.ntx"), expression);
    platform::dbf::NtxIndex::create(
        platform::dbf::DbfTable(folder.file("archive.dbf"), archiveLayout().codePage),
        folder.file("archive_fio.ntx"), expression);
    zr->POLIS().setFolder(folder.path());
    // The number at the end is what counts: 634 is above the required 469, so the fill is allowed.
    runState().setDbVersion("ZrUpd!_2017.12.26_0000634");
    // Both classifier rows carry territory '37401', and the one with the lower ID has the higher
    // district, 010. Only case 1 has OKATOG, so the other three have to be looked up by person.
    year.run("insert into KLADR (ID, C_REG, C_RAYON, C_GOROD, C_PUNKT, C_STREET, OKATD) values "
             "(1, '45', '010', '000', '000', '0000', '37401');"
             "insert into KLADR (ID, C_REG, C_RAYON, C_GOROD, C_PUNKT, C_STREET, OKATD) values "
             "(2, '45', '002', '000', '000', '0000', '37401');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, OKATOG) values (1, 1, '37401');"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR) values "
             "(2, 1, 'ПЕТРОВ', 'иван', 'ильич', '02.02.1980');"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR) values "
             "(3, 1, 'Орлова', 'Ева', '03.03.1970');"
             "insert into STACION (ID_ILL, REPN, FAMILY, NAME, DR) values "
             "(4, 1, 'Никто', 'Нет', '04.04.1960');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (1, 1, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (2, 2, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (3, 3, 1, 1, 1);"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT) values (4, 4, 1, 1, 1);");
    // Case 2 is stored as 'ПЕТРОВ', 'иван', 'ильич' while the register has 'Петров', 'Иван',
    // 'Ильич', so the lookup must not depend on letter case.
    const AddressFillCounts counts = FillAddressCodes(*zr);
    ASSERT_TRUE(counts.done) << counts.refusal.text.toStdString();
    EXPECT_TRUE(counts.refusal.text.isEmpty());
    // One case for each source. The three counts add up to 3 out of 4 cases, as case 4 is found
    // nowhere and counted nowhere.
    EXPECT_EQ(counts.territories, 1);
    EXPECT_EQ(counts.fromRegister, 1);
    EXPECT_EQ(counts.fromArchive, 1);
    const auto cases = rows(zr->MainSDB(), "select ID_ILL, G_S, KL_REG, KL_RAY, KL_STREET from "
                                           "STACION order by ID_ILL");
    // KL_RAY is 002 although ID 1 has 010, so the choice goes by district and not by ID or order
    // of insertion.
    EXPECT_EQ(cases.text(0, 3), "002") << "the first row by district";
    // NUMRAZR "С" in the register record becomes 2 in G_S.
    EXPECT_EQ(cases.integer(1, 1), 2);
    EXPECT_EQ(cases.text(1, 4), "0004");
    // NUMRAZR "Г" in the archive record becomes 1, so an archive hit still fills G_S.
    EXPECT_EQ(cases.integer(2, 1), 1);
    EXPECT_TRUE(cases.isNull(2, 2)) << "the archive gives no address codes";
    // A person who is not found leaves G_S null instead of getting a default value.
    EXPECT_TRUE(cases.isNull(3, 1));

    // A database older than version 469 is refused before any change.
    runState().setDbVersion("ZrUpd!_2014.01.01_0000400");
    // Only the version in the run state was lowered, to 400, and the database is the same as
    // before; the refusal therefore rests on the run state.
    const AddressFillCounts refused = FillAddressCodes(*zr);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.refusal.text, "Необходимо обновить базу до версии _469 или выше");
}
