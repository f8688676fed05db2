// Repeated hospitalisations in April to July 2025 on hand-made stays added
// to WorkbookFixture (whose registers lie in January to March):
//
//   Смирнов О.И., I20.0, round the clock: A 01.04-10.04 (3, insurer 2779,
//     two sheets 1000 + 500), B 08.05-20.05 (27, 2989, already marked 40),
//     C 19.06-25.06 (3, 2779): gaps 28 and 30 days
//   Ткачёв, J18.0: 01.04-05.04 and 06.05-...: 31 days, no repeat
//   Уткин, K29.0 (2778): 01.04-05.04 and 04.05-...: 29 days, the later case
//     already marked 30
//   Федоров, K35.8: 01.04-20.04 and 15.04-25.04 overlap: no repeat
//   Хомяков, O80: two stays ten days apart; obstetrics is never listed
//   Цветков, J45 (9999), day care at the polyclinic: 01.04-10.04 and
//     20.04-30.04: 10 days
#include "../WorkbookFixture.h"

#include "workbooks/patients/RepeatGosp.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedResponder.h"

#include <gtest/gtest.h>

using namespace workbooks;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;
using platform::ui::Button;

namespace {

// The tens digit of ID_ILL groups the stays of one patient: 11001 to 11003 are Смирнов, 11021 and
// 11022 Уткин. A sheet in MTL takes the id of its stay, except 11101, the second sheet of 11001.
// REPN stands in both STACION and MTL, so a stay that moves to another register has to be changed
// in both. NOMIB, SERIA and NUMBER are null on many stays, and the tests expect empty cells there.
const char* const kStays = R"(
INSERT INTO COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) VALUES (4, '2989', 'Третья СМО', 1137);
INSERT INTO NOZOLOG (ID, CODE, NAIM) VALUES (1, 'I20.0', 'Нестабильная стенокардия');
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1100, 3, 1, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1101, 27, 1, 1, '0', '01.05.2025', '31.05.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1102, 3, 1, 1, '0', '01.06.2025', '30.06.2025', 1, 1);
INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, SEE2) VALUES (1103, 9, 2, 1, '0', '01.04.2025', '30.04.2025', 1, 1);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, SERIA, NUMBER, NOMIB, IN_STAC, OUT_STAC, EXPERT) VALUES (11001, 1100, 'Смирнов', 'Олег', 'Ильич', '01.01.1950', '2779', 'АБ', '123456', '77', '01.04.2025', '10.04.2025', '4');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, NOMIB, IN_STAC, OUT_STAC, VASEXP) VALUES (11002, 1101, 'Смирнов', 'Олег', 'Ильич', '01.01.1950', '2989', '78', '08.05.2025', '20.05.2025', 40);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, NOMIB, IN_STAC, OUT_STAC) VALUES (11003, 1102, 'Смирнов', 'Олег', 'Ильич', '01.01.1950', '2779', '79', '19.06.2025', '25.06.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11011, 1100, 'Ткачёв', 'Ян', 'Ильич', '01.01.1960', '2778', '01.04.2025', '05.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11012, 1101, 'Ткачёв', 'Ян', 'Ильич', '01.01.1960', '2778', '06.05.2025', '16.05.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11021, 1100, 'Уткин', 'Лев', '01.01.1970', '2778', '01.04.2025', '05.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, DR, POLIS, IN_STAC, OUT_STAC, VASEXP) VALUES (11022, 1101, 'Уткин', 'Лев', '01.01.1970', '2778', '04.05.2025', '14.05.2025', 30);
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11031, 1100, 'Федоров', 'Ким', 'Ильич', '01.01.1980', '2778', '01.04.2025', '20.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11032, 1100, 'Федоров', 'Ким', 'Ильич', '01.01.1980', '2778', '15.04.2025', '25.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11041, 1100, 'Хомякова', 'Ася', 'Ильинична', '01.01.1990', '2778', '01.04.2025', '05.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11042, 1100, 'Хомякова', 'Ася', 'Ильинична', '01.01.1990', '2778', '15.04.2025', '20.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11051, 1103, 'Цветков', 'Юрий', 'Ильич', '01.01.1985', '9999', '01.04.2025', '10.04.2025');
INSERT INTO STACION (ID_ILL, REPN, FAMILY, NAME, FATHER, DR, POLIS, IN_STAC, OUT_STAC) VALUES (11052, 1103, 'Цветков', 'Юрий', 'Ильич', '01.01.1985', '9999', '20.04.2025', '30.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, OCNCOST, STARTD, FINISH) VALUES (11001, 11001, 1100, 1, 1, 5, 'I20.0', 1000, '01.04.2025', '05.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, OCNCOST, STARTD, FINISH) VALUES (11101, 11001, 1100, 2, 1, 5, 'I20.0', 500, '06.04.2025', '10.04.2025');
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, OCNCOST) VALUES (11002, 11002, 1101, 1, 1, 30, 'I20.0', 2000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, PR_OMS, STAC_DIAG, OCNCOST) VALUES (11003, 11003, 1102, 1, 1, 5, 'I20.0', 3000);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11011, 11011, 1100, 1, 1, 'J18.0', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11012, 11012, 1101, 1, 1, 'J18.0', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11021, 11021, 1100, 1, 1, 'K29.0', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11022, 11022, 1101, 1, 1, 'K29.0', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11031, 11031, 1100, 1, 1, 'K35.8', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11032, 11032, 1100, 1, 1, 'K35.8', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11041, 11041, 1100, 1, 1, 'O80', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11042, 11042, 1100, 1, 1, 'O80', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11051, 11051, 1103, 1, 1, 'J45', 100);
INSERT INTO MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, STAC_DIAG, OCNCOST) VALUES (11052, 11052, 1103, 1, 1, 'J45', 100);
)";

// Google Test builds a new object of this class for each test, so the stays are handed to the base
// again each time and the expected marks start from the two in the script, 40 on 11002 and 30 on
// 11022. The members fixture and dialogs are inherited from GeneratorTest.
class RepeatGospTest : public GeneratorTest {
protected:
    RepeatGospTest() : GeneratorTest({kStays}) {}

    // The last two numbers are the months, April to July. They take in register 1102 of June,
    // without which Смирнов's third stay and his second pair would be gone.
    GeneratorRun run() { return fixture.run(28, 3, 4, 7); }
    // Builds the book and hands back what readBack makes of it, so the tests look at that copy and
    // not at the object the generator returned. A null book fails the test here and is passed on
    // as null.
    std::unique_ptr<Workbook> generate(GeneratorRun r) {
        std::unique_ptr<Workbook> book = MakeRepeatGosp(r);
        EXPECT_TRUE(book);
        return book ? fixture.readBack(*book) : nullptr;
    }
    // The marks of the cases, "id=mark" for those that have one.
    QString marks() {
        // The id range covers exactly the stays of kStays and keeps those of the shared fixture
        // out. The order by id makes the joined text comparable as one string.
        platform::fb::Query q(fixture.db(),
                              QStringLiteral("select id_ill, vasexp from stacion where id_ill "
                                             "between 11001 and 11052 and vasexp is not null "
                                             "order by id_ill"));
        const platform::fb::ResultTable t = q.open();
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            out << QStringLiteral("%1=%2").arg(t.integer(r, 0)).arg(t.integer(r, 1));
        }
        // Without a single mark the list is empty and so is the text.
        return out.join(u' ');
    }
};

TEST_F(RepeatGospTest, PairsOfStaysAndTheirMarks) {
    // The answer has to be waiting before the generator starts, because the question about the
    // marks is put while the book is being made.
    dialogs.answer(Button::Yes);
    auto book = generate(run());
    Worksheet& s = book->sheet(1);
    EXPECT_EQ(s.range(QStringLiteral("A3")).text(),
              QStringLiteral("За период: Апрель - Июль 2025"));
    // Only the beginning is compared; the state of the database that follows is left open.
    EXPECT_TRUE(
        s.range(QStringLiteral("A4")).text().startsWith(QStringLiteral("По состоянию базы на: ")));
    // A with B (28 days), B with C (30 days): one row per case, each case
    // with its own insurer by its short name.
    EXPECT_EQ(sheetRow(s, 8, 1, 14),
              QStringLiteral("1|Смирнов О.И.|01.01.1950|I20.0|Нестабильная стенокардия|"
                             "Терапевтические|ЦРБ Третья|01.04.2025 - 10.04.2025|77|Вторая СМО|"
                             "АБ|123456|1500|МЭК"));
    // The row starts at column 6 because it shares its number with row 8. Columns 11 and 12, the
    // policy series and number, are empty since stay 11002 has neither, which gives the three bars
    // before the cost.
    EXPECT_EQ(sheetRow(s, 9, 6, 13),
              QStringLiteral("Хирургические|Госпиталь ветеранов|08.05.2025 - 20.05.2025|78|"
                             "Третья СМО|||2000"));
    EXPECT_TRUE(s.cell(8, 1).isMerged());
    // A pair takes two rows and one number, so pair n begins at row 2n + 6: the first at 8, the
    // second at 10, the third at 12.
    EXPECT_EQ(s.cell(8, 1).mergeArea().address(), QStringLiteral("A8:A9"));
    // B is listed twice, as the later stay of the first pair and as the earlier stay of the
    // second. Pairs are made of neighbouring stays; A and C, 70 days apart, form none.
    EXPECT_EQ(sheetRow(s, 10, 1, 2), QStringLiteral("2|Смирнов О.И."));
    EXPECT_EQ(sheetRow(s, 10, 8, 10), QStringLiteral("08.05.2025 - 20.05.2025|78|Третья СМО"));
    EXPECT_EQ(sheetRow(s, 11, 8, 10), QStringLiteral("19.06.2025 - 25.06.2025|79|Вторая СМО"));
    // Уткин: 29 days. Ткачёв (31 days), Федоров (overlap) and the
    // obstetric stays make no pair.
    EXPECT_EQ(sheetRow(s, 12, 1, 2), QStringLiteral("3|Уткин Л."));
    // Row 14 is where a fourth pair would begin.
    EXPECT_EQ(s.cell(14, 1).text(), QString());
    // The last row of the table, the second of pair 3, is closed by a bottom border as far as
    // column 14.
    EXPECT_NE(s.cell(13, 14).format().bottom, platform::sheet::LineStyle::None);
    // Day care on the second sheet: another region's insurer.
    Worksheet& d = book->sheet(2);
    // The numbering starts again at 1 on the second sheet.
    EXPECT_EQ(sheetRow(d, 8, 1, 2), QStringLiteral("1|Цветков Ю.И."));
    EXPECT_EQ(sheetRow(d, 9, 8, 10), QStringLiteral("20.04.2025 - 30.04.2025||Иногор."));
    EXPECT_EQ(d.cell(10, 1).text(), QString());

    // Asked first; the marks only rise: 40 and 30 stay.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    // Both figures cover the two sheets together: three pairs round the clock and one in day care.
    // The cases to be marked are the later stays of the pairs, 11002, 11003, 11022 and 11052.
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Найдено повторных госпитализаций: 4.\nОтметить для экспертизы "
                             "случаев: 4?"));
    // By its gap of 28 days 11002 would get 21 and by 29 days 11022 would get 20, both below what
    // they carry. That leaves 11003 (30 days, mark 20) and 11052 (10 days, mark 21).
    EXPECT_EQ(dialogs.messages()[1].text, QStringLiteral("Отмечено случаев: 2"));
    EXPECT_EQ(marks(), QStringLiteral("11002=40 11003=20 11022=30 11052=21"));

    // A second run finds the same pairs and changes nothing.
    dialogs.clear();
    // The second run asks again and needs an answer of its own.
    dialogs.answer(Button::Yes);
    auto again = generate(run());
    EXPECT_EQ(sheetRow(again->sheet(1), 12, 1, 2), QStringLiteral("3|Уткин Л."));
    // With 11003 at 20 and 11052 at 21 each later stay already has at least the mark its gap
    // gives, so a repeated Yes raises nothing.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Отмечено случаев: 0"));
    EXPECT_EQ(marks(), QStringLiteral("11002=40 11003=20 11022=30 11052=21"));
}

TEST_F(RepeatGospTest, AStayOfAnInstitutionMissingFromTheBookIsPaired) {
    // Уткин's second stay moves to register 1199 of institution code 99,
    // which the institution book lacks: still his pair, named by the code.
    for (const char* sql :
         {"INSERT INTO REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
          "SEE2) VALUES (1199, 99, 1, 1, '0', '01.05.2025', '31.05.2025', 1, 1)",
          "UPDATE STACION SET REPN = 1199 WHERE ID_ILL = 11022",
          "UPDATE MTL SET REPN = 1199 WHERE ID = 11022"}) {
        // Each statement is executed by a Query of its own, in the order of the list, so register
        // 1199 exists before the stay and its sheet point to it.
        platform::fb::Query(fixture.db(), QString::fromUtf8(sql)).exec();
    }
    dialogs.answer(Button::No);
    auto book = generate(run());
    Worksheet& s = book->sheet(1);
    // The pair keeps its place as number 3; the unknown institution neither drops nor moves it.
    EXPECT_EQ(sheetRow(s, 12, 1, 2), QStringLiteral("3|Уткин Л."));
    EXPECT_EQ(sheetRow(s, 13, 7, 8),
              QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)|04.05.2025 - 14.05.2025"));
}

TEST_F(RepeatGospTest, NoMarksWithoutConsent) {
    dialogs.answer(Button::No);
    auto book = generate(run());
    // Refusing the marks does not stop the report: the third pair is still listed.
    EXPECT_EQ(book->sheet(1).cell(12, 1).text(), QStringLiteral("3"));
    // The question is the only message. The count of marked cases is told after a Yes alone.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    // What remains are the two marks that the script itself sets.
    EXPECT_EQ(marks(), QStringLiteral("11002=40 11022=30"));
}

TEST_F(RepeatGospTest, SortingByInsurerOnlyReorders) {
    // Two books are made in this test and each run puts its question, so a standing answer is set
    // instead of a single one.
    dialogs.setFallbackAnswer(Button::No);
    GeneratorRun sorted = run();
    sorted.options.cbSMOsort = true;
    auto book = generate(sorted);
    Worksheet& s = book->sheet(1);
    // Уткин's insurer 2778 comes before Смирнов's 2779; the same three pairs.
    EXPECT_EQ(sheetRow(s, 8, 1, 2), QStringLiteral("1|Уткин Л."));
    EXPECT_EQ(sheetRow(s, 10, 1, 2), QStringLiteral("2|Смирнов О.И."));
    EXPECT_EQ(sheetRow(s, 12, 1, 2), QStringLiteral("3|Смирнов О.И."));
    EXPECT_EQ(s.cell(14, 1).text(), QString());
    // The next run without the box lists in the ordinary order.
    auto plain = generate(run());
    EXPECT_EQ(sheetRow(plain->sheet(1), 8, 1, 2), QStringLiteral("1|Смирнов О.И."));
}

TEST_F(RepeatGospTest, ExpertiseFilterLeavesOutMarkedCases) {
    dialogs.setFallbackAnswer(Button::No);
    GeneratorRun filtered = run();
    // The filter takes marked stays away before pairs are formed, not finished pairs from the
    // list. Otherwise A and C could not become neighbours, and their gap would not matter.
    filtered.options.cbEXPfiltr = true;
    auto book = generate(filtered);
    // B (40) and Уткин's later case (30) are left out: A and C lie 70 days
    // apart, Уткин has one stay left.
    EXPECT_EQ(book->sheet(1).cell(8, 1).text(), QString());
    // Neither stay of Цветков carries a mark, so his pair passes the filter.
    EXPECT_EQ(book->sheet(2).cell(8, 1).text(), QStringLiteral("1"));
}

TEST(RepeatRulesTest, MarkByGap) {
    // The values stand on both sides of each limit: 0 to 28 days give 21, 29 and 30 give 20, and a
    // negative gap or one above 30 gives 0, no repeat. The gap runs from the end of one stay to
    // the start of the next, so -5 is Федоров, discharged on 20.04 after the next stay began on
    // 15.04.
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 21}, {28, 21}, {29, 20}, {30, 20}, {31, 0}};
    for (const auto& [gap, mark] : cases) {
        EXPECT_EQ(RepeatMark(gap), mark) << gap;
    }
    // Spaces around the surname are trimmed, and an empty patronymic leaves out its initial
    // together with the full stop.
    EXPECT_EQ(PatientShortName(QStringLiteral(" Орлов "), QStringLiteral("Иван"), QString()),
              QStringLiteral("Орлов И."));
}

} // namespace
