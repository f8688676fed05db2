// Doctor actions on concomitant diseases by institution (ЭКСП3) on the
// fixture, and the overlapping stays (ЭКСП6) as a table of stay pairs.
#include "analysis/AnalysisFixture.h"

#include "analysis/exp/DoctorActions.h"
#include "analysis/exp/OverlappingStays.h"
#include "platform/fb/Query.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace analysis;

namespace {

// Covers two reports: the table of concomitant diseases with institutions as columns (CalcTS12),
// and the search for stays of one person that overlap in time. The overlap rule is first tested
// without a database, on Stay values built by stay() and passed to OverlappingPersons. CalcTS16 is
// then run on fixture cases rewritten to belong to one person, which checks the printed rows, the
// returned count and the memo. Tests with a database build their own fixture and collect memo
// lines through a PassOutput that writes to local variables.
TEST(DoctorActionsTest, SharesOfTheGroupsInstitutions) {
    AnalysisFixture fixture;
    auto exec = [&](const char* sql) { platform::fb::Query(fixture.db(), sql).exec(); };
    exec("update MTL set ACCOMP1 = 'I10', ACCOMP_L1 = 3 where ID = 1");
    // This sheet gets two diseases, one of them with level 0, and sheet 1 gets one: three diseases
    // on two sheets, the figures the shares below are taken from.
    exec("update MTL set ACCOMP1 = 'E11', ACCOMP_L1 = 0, ACCOMP2 = 'J45', ACCOMP_L2 = 4 "
         "where ID = 5");
    PassOptions options = AnalysisFixture::quarter();
    options.groups.crb = true;
    options.marked = {2}; // plays no part
    TextGrid grid(5, 1, 2, 1);
    QStringList memo;
    PassOutput out{grid, [&](const QString& line) { memo << line; }, nullptr, {}, {}};
    CalcTS12(fixture.db(), fixture.lpus(), options, out);

    EXPECT_EQ(grid.cell(0, 0),
              QStringLiteral("ЦРБ, стационар круглосуточный, январь - март, 2025"));
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("Показатель\\Наименование ЛПУ"));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("ЦРБ Первая"));
    // One institution fits into the five columns the grid was built with, so none are added.
    EXPECT_EQ(grid.colCount(), 5);
    // Four sheets of source 1 (both origins count here), three concomitant
    // diseases on two of them.
    const std::pair<int, const char*> expected[] = {
        {2, "4"},      {3, "3"},      {4, "50.00"},  {5, "50.00"},  {6, "25.00"}, {7, "25.00"},
        {8, ""},       {9, "33.33"},  {10, "33.33"}, {11, "33.33"}, {12, ""},     {13, ""},
        {14, "33.33"}, {15, "33.33"}, {16, ""},      {18, ""},      {19, "1"}};
    // Shares have two bases: 2 of 4 sheets is 50.00 and 1 of 4 is 25.00, while 1 of 3 diseases is
    // 33.33. A row with nothing to show is blank, not 0.00.
    for (const auto& [row, text] : expected) {
        EXPECT_EQ(grid.cell(2, row), QString::fromUtf8(text)) << row;
    }
    // A single search line, for institution 1, shows that the marked institution 2 was not even
    // looked up.
    EXPECT_EQ(memo, QStringList{QStringLiteral("Поиск отчетов по ЛПУ (1) ...")});
}

// Name, patronymic and birth date are the same for every stay built here, so the surname alone
// tells two people apart.
Stay stay(const char* family, const char* policy, const char* in, const char* out,
          bool dialysis = false) {
    Stay s;
    s.family = QString::fromUtf8(family);
    s.name = QStringLiteral("Иван");
    s.father = QStringLiteral("Петрович");
    s.birth = QDate(1950, 1, 1);
    s.policyNumber = QString::fromLatin1(policy);
    // A date read without a year falls in 1900, and 125 years more make it 2025. Since 1900 has no
    // 29 February, that day cannot be passed in.
    s.admitted = QDate::fromString(QString::fromLatin1(in), QStringLiteral("dd.MM")).addYears(125);
    s.discharged =
        QDate::fromString(QString::fromLatin1(out), QStringLiteral("dd.MM")).addYears(125);
    s.dialysis = dialysis;
    return s;
}

TEST(OverlappingStaysTest, PairsOfStays) {
    struct Case {
        const char* what;
        std::vector<Stay> stays;
        // One entry per person found, holding the number of stays listed for them; an empty list
        // means that nobody overlaps.
        std::vector<int> listedPerPerson;
    };
    // Sharing just the day of discharge and admission is no overlap. A stay from 1 to 30 March
    // lists both later ones, although 5 to 8 and 10 to 12 do not meet each other. A dialysis stay
    // neither makes an overlap nor joins one: beside two stays that do overlap, two are listed,
    // not three.
    const Case cases[] = {
        {"overlap",
         {stay("Иванов", "1", "01.03", "10.03"), stay("Иванов", "1", "05.03", "15.03")},
         {2}},
        {"discharge on the admission day",
         {stay("Иванов", "1", "01.03", "10.03"), stay("Иванов", "1", "10.03", "20.03")},
         {}},
        {"three-way",
         {stay("Иванов", "1", "01.03", "10.03"), stay("Иванов", "1", "02.03", "12.03"),
          stay("Иванов", "1", "03.03", "04.03")},
         {3}},
        {"long stay over two later ones that do not meet",
         {stay("Иванов", "1", "01.03", "30.03"), stay("Иванов", "1", "05.03", "08.03"),
          stay("Иванов", "1", "10.03", "12.03")},
         {3}},
        {"a policy changed between the stays",
         {stay("Иванов", "1", "01.03", "10.03"), stay("Иванов", "2", "05.03", "15.03")},
         {2}},
        {"one policy, two people",
         {stay("Александров", "1", "01.03", "10.03"), stay("Миронова", "1", "05.03", "15.03")},
         {}},
        {"a dialysis stay inside another",
         {stay("Иванов", "1", "01.03", "20.03"), stay("Иванов", "1", "05.03", "05.03", true)},
         {}},
        {"dialysis beside a real overlap",
         {stay("Иванов", "1", "01.03", "20.03"), stay("Иванов", "1", "05.03", "06.03", true),
          stay("Иванов", "1", "10.03", "25.03")},
         {2}},
        {"two persons",
         {stay("Иванов", "1", "01.03", "10.03"), stay("Иванов", "1", "09.03", "12.03"),
          stay("Петров", "3", "01.03", "10.03"), stay("Петров", "3", "02.03", "03.03")},
         {2, 2}},
    };
    for (const Case& c : cases) {
        const auto persons = OverlappingPersons(c.stays);
        std::vector<int> listed;
        for (const auto& person : persons) {
            listed.push_back(static_cast<int>(person.size()));
        }
        EXPECT_EQ(listed, c.listedPerPerson) << c.what;
    }
}

TEST(OverlappingStaysTest, KeysAndPersons) {
    Stay s = stay("Иванов", "", "01.03", "02.03");
    // The key shortens the name and patronymic to initials and leaves out whichever is empty, so
    // it shrinks step by step to the surname.
    EXPECT_EQ(s.key(), QStringLiteral("Иванов И.П."));
    s.father.clear();
    EXPECT_EQ(s.key(), QStringLiteral("Иванов И."));
    s.name.clear();
    EXPECT_EQ(s.key(), QStringLiteral("Иванов"));
    // The names and the birth date tell persons apart.
    Stay other = stay("Иванов", "", "01.03", "02.03");
    other.name.clear();
    other.father.clear();
    EXPECT_EQ(s.person(), other.person());
    other.birth = QDate(1951, 1, 1);
    EXPECT_NE(s.person(), other.person());
    // Surname, initials and birth date alone make the person: the same
    // initials are one person, and so is another policy; one number written
    // on two people's cases is not one person.
    s = stay("Иванов", "77", "01.03", "02.03");
    // Илья and Иван share the initial И, so the person stays the same. The plus sign turns each
    // lambda into a plain function pointer; without it the three would have different types and
    // could not form one list.
    for (auto change : {+[](Stay& t) { t.name = QStringLiteral("Илья"); },
                        +[](Stay& t) { t.policySeries = QStringLiteral("АБ"); },
                        +[](Stay& t) { t.policyNumber = QStringLiteral("78"); }}) {
        other = s;
        change(other);
        EXPECT_EQ(s.person(), other.person());
    }
    // Олегович changes the second initial from П to О, so a patronymic matters through its first
    // letter.
    for (auto change : {+[](Stay& t) { t.family = QStringLiteral("Петров"); },
                        +[](Stay& t) { t.father = QStringLiteral("Олегович"); },
                        +[](Stay& t) { t.birth = QDate(1957, 5, 5); }}) {
        // Starting again from s keeps the changes apart, so each one is tested by itself.
        other = s;
        change(other);
        EXPECT_NE(s.person(), other.person());
    }
}

TEST(OverlappingStaysTest, FromTheDatabaseWithMarkedInstitutions) {
    AnalysisFixture fixture;
    auto exec = [&](const char* sql) { platform::fb::Query(fixture.db(), sql).exec(); };
    // There is no where clause, so all cases become one person and the dates alone decide what
    // overlaps. NOMIB is built from the case number and tells the rows apart.
    exec("update STACION set FAMILY = 'Сидоров', NAME = 'Олег', DR = '01.01.1960', SERIA = 'А', "
         "NUMBER = '77', POL_OBL = '1137', NOMIB = 'И' || ID_ILL");
    // Case 1000 lasts until 20 January and case 1020 starts on the 10th, so these two overlap;
    // case 2000 in February meets neither.
    exec("update STACION set IN_STAC = '01.01.2025', OUT_STAC = '20.01.2025' where ID_ILL = 1000");
    exec("update STACION set IN_STAC = '10.01.2025', OUT_STAC = '25.01.2025' where ID_ILL = 1020");
    exec("update STACION set IN_STAC = '01.02.2025', OUT_STAC = '05.02.2025' where ID_ILL = 2000");
    PassOptions options = AnalysisFixture::quarter();
    TextGrid grid(12, 2, 1, 1);
    QStringList memo;
    PassOutput out{grid, [&](const QString& line) { memo << line; }, nullptr, {}, {}};
    // The result counts persons, not stays: two rows are written, but 1 is returned.
    EXPECT_EQ(CalcTS16(fixture.db(), options, out), 1);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("Сидоров О."));
    EXPECT_EQ(grid.cell(6, 1), QStringLiteral("01.01.2025"));
    EXPECT_EQ(grid.cell(11, 1), QStringLiteral("м"));
    // The number stands on the first row of a person; further stays of the same person leave it
    // blank.
    EXPECT_EQ(grid.cell(0, 2), QString());
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("И1020"));
    EXPECT_EQ(grid.rowCount(), 3);

    options.marked = {2};
    memo.clear();
    // Nothing at the marked institution: the caller writes no book.
    EXPECT_EQ(CalcTS16(fixture.db(), options, out), 0);
    // The grid is the one from the first run, so an empty cell here means that the run has cleared
    // the old rows.
    EXPECT_EQ(grid.cell(0, 1), QString());
    EXPECT_TRUE(memo.contains(QStringLiteral(
        "В базе не обнаружены случаи госпитализации с перекрытием сроков по выбранному ЛПУ...")));

    // A register of an institution the book lacks: its stay still overlaps,
    // named by the institution's code.
    exec("update REPORTS set LPU = 99 where REPN = 102");
    // Clearing the marks brings back the search over all institutions, so case 1020, now under
    // code 99, is paired with case 1000 again.
    options.marked.clear();
    EXPECT_EQ(CalcTS16(fixture.db(), options, out), 1);
    EXPECT_EQ(grid.cell(9, 2), QStringLiteral("ЛПУ 99 (нет в справочнике ЛПУ)"));
}

} // namespace
