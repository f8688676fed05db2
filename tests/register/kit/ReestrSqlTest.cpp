/*
 * Tests the register query, its detail query and the small rules of the register window. The row
 * tests fill a year database, turn a ReestrMacroInput into macros with ReestrMacros, set them
 * together with a sort and a date on the query, and compare the case numbers that come back.
 * Macros and parameters have to be set before the query is opened. The remaining tests call the
 * helpers for sorting, keys, texts, colours, totals and ID lists, mostly without a database.
 * Expected lists follow from the rows inserted, so a change to those rows changes the expectations
 * too.
 */
#include "register/kit/ReestrSql.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace reg;

namespace {

// The common starting point: register 7 of hospital 10, care type 2, March 2024, local origin,
// payment mode 1. The conditions keep their defaults, which are all on, and no selection is set,
// so a test changes just what it is about.
ReestrMacroInput reportOne() {
    ReestrMacroInput in;
    in.report = {7, 10, 2, QDate(2024, 3, 1), "0"};
    in.payMode = 1;
    return in;
}

} // namespace

// Reports of one hospital and their cases, each case with one sheet unless
// said otherwise. Report 7 is the one the register shows:
//   7  lpu 10, day stay (2), March, local, accepted: case 107 (sheet paid
//      from source 1, every selection mark set) and case 117 (no mark set,
//      intensive care 5)
//   8  the same kind of report, accepted: case 108; case 118 with a sheet of
//      source 1 and one of source 6
//   9  another hospital (11); 10 round-the-clock care (1); 11 April;
//   12 out-of-region (code 1); 13 like 8 but not accepted by the
//      economists; 14 out-of-region of code 2; 15 with no origin code:
//      cases 109, 110, 111, 112, 113, 114, 115
class ReestrSqlRows : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so rows written by one test are not
    // seen by the next.
    testsupport::YearDatabase year;

    void SetUp() override {
        QString script = "insert into LPU (ID, NAME) values (10, 'Больница');"
                         "insert into LPU (ID, NAME) values (11, 'Поликлиника');"
                         "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
                         "insert into LPU_MCOD (LPU_ID, MCOD) values (11, '450011');";
        const struct {
            int repn, lpu, ts;
            const char* inogor;
            const char* start;
            int see2;
        } reports[] = {{7, 10, 2, "0", "01.03.2024", 1},     {8, 10, 2, "0", "01.03.2024", 1},
                       {9, 11, 2, "0", "01.03.2024", 1},     {10, 10, 1, "0", "01.03.2024", 1},
                       {11, 10, 2, "0", "01.04.2024", 1},    {12, 10, 2, "1", "01.03.2024", 1},
                       {13, 10, 2, "0", "01.03.2024", 0},    {14, 10, 2, "2", "01.03.2024", 1},
                       {15, 10, 2, nullptr, "01.03.2024", 1}};
        // Counts up over both the loop and the later calls, so that the sheets get distinct MTL.ID
        // values.
        int sheet = 0;
        // The register joins a case to its last sheet: NOM_MTL = MTLCNT.
        const auto addSheet = [&script, &sheet](int id, int repn, int nom, int oplat,
                                                const char* marks) {
            ++sheet;
            // marks fills four columns with one placeholder: "1, 0, 3, 0" is INTERRUPT 1, EXTREN
            // 0, KURACIA 3, INTENSIV 0. It must therefore hold exactly four values in that order.
            script += QString("insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, INTERRUPT, "
                              "EXTREN, KURACIA, INTENSIV, KD, KDSVMES) values (%1, %2, %3, %4, "
                              "%5, %6, 3, 1);")
                          .arg(sheet)
                          .arg(id)
                          .arg(repn)
                          .arg(nom)
                          .arg(oplat)
                          .arg(marks);
        };
        for (const auto& r : reports) {
            // The origin code is quoted here and not in the script text, because a null pointer
            // has to become SQL null, which is a different case from an empty string.
            script += QString("insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, "
                              "DATE_END, SEE1, SEE2) values (%1, %2, %3, 1, %4, '%5', '%5', 1, "
                              "%6);")
                          .arg(r.repn)
                          .arg(r.lpu)
                          .arg(r.ts)
                          .arg(r.inogor ? QString("'%1'").arg(r.inogor) : QString("null"))
                          .arg(r.start)
                          .arg(r.see2);
            // The case number gives away its report: 112 in an expected list is the case of report
            // 12.
            const int id = 100 + r.repn;
            script += QString("insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL, DOPFOND, "
                              "PR_NOV, OUT_STAC) values (%1, %2, 'Иванов', 1, 3, 1, 1, '%3');")
                          .arg(id)
                          .arg(r.repn)
                          .arg(r.start);
            addSheet(id, r.repn, 1, 1, "1, 0, 3, 0");
        }
        // Case 118 has MTLCNT 2, so the register joins it to its second sheet, the one of source
        // 6, while its report has source 1. Both extra cases have DOPFOND and PR_NOV at 0, unlike
        // the cases of the loop.
        script += "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL, DOPFOND, PR_NOV, "
                  "OUT_STAC) values (117, 7, 'Петров', 1, 3, 0, 0, '01.03.2024');"
                  "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL, DOPFOND, PR_NOV, "
                  "OUT_STAC) values (118, 8, 'Сидоров', 2, 6, 0, 0, '01.03.2024');";
        addSheet(117, 7, 1, 1, "0, 1, 2, 5");
        addSheet(118, 8, 1, 1, "0, 1, 2, 5");
        addSheet(118, 8, 2, 6, "0, 1, 2, 5");
        year.run(script);
    }

    // The cases the register query gives for the macros, by number.
    QList<qint64> cases(const QHash<QString, QString>& macros) {
        // Runs the real register query with the given macros. Macros not in the hash are left as
        // the query text has them.
        platform::fb::Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
            q.setMacro(it.key(), it.value());
        }
        // Set after the loop so that it wins over a sort in the hash. The fixed order by case
        // number lets the tests compare whole lists.
        q.setMacro("m_SORT", "ORDER BY STACION.ID_ILL");
        q.setParam("p_date", QDate(2024, 3, 31));
        const auto table = q.open();
        QList<qint64> ids;
        for (int r = 0; r < table.rowCount(); ++r) {
            ids << table.integer(r, QStringLiteral("ID_ILL"));
        }
        return ids;
    }
};

TEST_F(ReestrSqlRows, ConditionsDecideWhichReportsAreRead) {
    struct Case {
        const char* what;
        ReestrConditions conditions;
        int payMode;
        QList<qint64> expected;
    };
    // A default-constructed set has the six conditions switched on; the tests below switch them
    // off from there.
    const ReestrConditions all;
    ReestrConditions noReport = all;
    noReport.CondReport = false;
    ReestrConditions none{false, false, false, false, false, false};
    // With the report condition off, the other conditions drop 109 (hospital), 110 (care type),
    // 111 (month) and 112, 114, 115 (origin). Case 118 stays in payment mode 1 although its joined
    // sheet is of source 6. With nothing on, 113 alone is missing, because acceptance is required
    // regardless of the conditions.
    const QList<Case> table{
        {"all six: the report alone", all, 1, {107, 117}},
        {"payment mode 2 has no payment condition", all, 2, {107, 117}},
        {"without the report: accepted reports of the report's kind",
         noReport,
         1,
         {107, 108, 117, 118}},
        {"nothing on: every accepted report",
         none,
         1,
         {107, 108, 109, 110, 111, 112, 114, 115, 117, 118}},
    };
    for (const Case& c : table) {
        ReestrMacroInput in = reportOne();
        in.conditions = c.conditions;
        in.payMode = c.payMode;
        EXPECT_EQ(cases(ReestrMacros(in)), c.expected) << c.what;
    }
}

TEST_F(ReestrSqlRows, SelectionsAndBoxesKeepTheirCases) {
    // Payment mode 2: both cases of report 7 are there to be told apart.
    const auto only = [this](const std::function<void(ReestrMacroInput&)>& choose) {
        // A new input for each call keeps one selection from leaking into the next, so a result
        // depends on a single choice.
        ReestrMacroInput in = reportOne();
        in.payMode = 2;
        choose(in);
        return cases(ReestrMacros(in));
    };
    // The baseline shows that both cases pass with no selection; without it, a list of one case
    // below would not prove that the selection removed the other.
    EXPECT_EQ(only([](ReestrMacroInput&) {}), (QList<qint64>{107, 117}));
    // Case 107 satisfies each of these selections and case 117 fails each of them. A value of 0 is
    // a real choice for EXTREN and INTENSIV and must not be taken for "not set". The two fragments
    // differ in their leading space, so the query has to keep them apart from the text before
    // them.
    const QList<std::pair<const char*, std::function<void(ReestrMacroInput&)>>> marked{
        {"НСЗ", [](ReestrMacroInput& in) { in.onlyNCZ = true; }},
        {"repeated", [](ReestrMacroInput& in) { in.onlyRepeat = true; }},
        {"interrupted", [](ReestrMacroInput& in) { in.fltInterrupt = 1; }},
        {"planned", [](ReestrMacroInput& in) { in.fltExtren = 0; }},
        {"curation 3", [](ReestrMacroInput& in) { in.fltKuracia = 3; }},
        {"no intensive care", [](ReestrMacroInput& in) { in.fltIntensive = 0; }},
        {"the MES fragment as the filter gives it",
         [](ReestrMacroInput& in) { in.fltMES = "and mtl.KURACIA = 3"; }},
        {"the average-stay fragment as the filter gives it",
         [](ReestrMacroInput& in) { in.fltMidKD = " and mtl.INTENSIV = 0"; }},
    };
    for (const auto& [what, choose] : marked) {
        EXPECT_EQ(only(choose), QList<qint64>{107}) << what;
    }
    // Any intensive-care code but 0 is "with intensive care".
    EXPECT_EQ(only([](ReestrMacroInput& in) { in.fltIntensive = 5; }), QList<qint64>{117});
    // Curation is compared by its exact code, unlike intensive care: 2 finds case 117 and leaves
    // out 107, which has 3.
    EXPECT_EQ(only([](ReestrMacroInput& in) { in.fltKuracia = 2; }), QList<qint64>{117});
}

// "Мест./Иног." keeps the registers of the chosen register's origin: from a
// register of code 1 those of code 2 and of no code are out-of-region too.
TEST_F(ReestrSqlRows, OriginConditionKeepsTheOriginNotTheCode) {
    const struct {
        const char* inogor;
        QList<qint64> expected;
    } table[] = {{"0", {107, 108, 117, 118}},
                 {"1", {112, 114, 115}},
                 {"2", {112, 114, 115}},
                 {"", {112, 114, 115}}};
    for (const auto& c : table) {
        ReestrMacroInput in = reportOne();
        // With the report condition on, the result would be limited to report 7 and the origin
        // could not be seen at work.
        in.conditions.CondReport = false;
        in.report.inogor = c.inogor;
        EXPECT_EQ(cases(ReestrMacros(in)), c.expected) << '"' << c.inogor << '"';
    }
}

TEST_F(ReestrSqlRows, ReportValuesAreQuotedInOnePlace) {
    ReestrMacroInput in = reportOne();
    in.conditions.CondReport = false;
    // An odd origin code is an out-of-region one; it never reaches the text.
    in.report.inogor = "x'; drop table reports; --";
    // The same three cases as for codes 1 and 2: the odd code is sorted into an origin and not
    // copied into the condition.
    EXPECT_EQ(cases(ReestrMacros(in)), (QList<qint64>{112, 114, 115}));
    platform::fb::Query reports(year.db(), "select count(*) from REPORTS");
    // SetUp inserts nine reports, so the table still exists with its rows intact.
    EXPECT_EQ(reports.open().integer(0, 0), 9);
    // SqlText has to deliver the surrounding quotes as well as a usable apostrophe inside, since
    // its result is placed straight into the cast. rdb$database has one row, which makes it a
    // handy source for a single value.
    platform::fb::Query quoted(year.db(), "select cast(" + SqlText("О'Брайен") +
                                              " as varchar(20)) from "
                                              "rdb$database");
    EXPECT_EQ(quoted.open().text(0, 0), "О'Брайен");
}

// Case 118 has a sheet of source 1 and one of source 6; the detail gives
// each sheet and a total row per source.
TEST_F(ReestrSqlRows, DetailShowsTheSheetsOfThePaymentMode) {
    const auto sources = [this](int payMode) {
        // The where line is appended as a line of its own; the line break before it keeps it from
        // running into the end of the query text.
        platform::fb::Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQLMTL) + "\r\n" +
                                             DetailWhereLine(payMode) + "\r\n");
        q.setParam("p_ID_ILL", 118);
        q.setParam("p_ONDATE", QDate(2024, 3, 31));
        const auto table = q.open();
        QList<qint64> found;
        for (int r = 0; r < table.rowCount(); ++r) {
            found << table.integer(r, QStringLiteral("ROPLAT"));
        }
        // Sheets and totals may come in any order; the test is about which sources appear and how
        // often.
        std::sort(found.begin(), found.end());
        return found;
    };
    // One sheet and one total row make two entries per source. Mode 1 leaves out the sheet of
    // source 6, while modes 2 and 6 show both sources, giving four entries.
    EXPECT_EQ(sources(1), (QList<qint64>{1, 1}));
    EXPECT_EQ(sources(2), (QList<qint64>{1, 1, 6, 6}));
    EXPECT_EQ(sources(6), (QList<qint64>{1, 1, 6, 6}));
}

TEST(ReestrMacros, InListChunks) {
    QList<qint64> ids;
    // 3001 is two full chunks of 1500 and one left over, which tests the boundary and the short
    // last chunk together.
    for (qint64 id = 1; id <= 3001; ++id) {
        ids << id;
    }
    const QStringList chunks = InListChunks(ids);
    ASSERT_EQ(chunks.size(), 3);
    // Commas stand between items, so a chunk holds one item more than it has commas.
    EXPECT_EQ(chunks[0].count(',') + 1, kMaxInListItems);
    EXPECT_TRUE(chunks[1].startsWith("1501,"));
    EXPECT_EQ(chunks[2], "3001");
    // No numbers give no chunk at all, not one empty chunk: "in ()" is not valid SQL, so a caller
    // has to handle the empty list itself.
    EXPECT_TRUE(InListChunks({}).isEmpty());
}

// Cases 1-4 of register 7. By birth date: 4, 2, 1, 3; by history number:
// 4, 3, 2, 1; cases 1 and 2 share insurer, surname and name and differ in
// the patronymic.
TEST(ReestrSort, SameItemTurnsTheDirectionAndCancelEmpties) {
    testsupport::YearDatabase year;
    QString script = "insert into LPU (ID, NAME) values (10, 'Больница');"
                     "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
                     "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
                     "SEE1, SEE2) values (7, 10, 2, 1, '0', '01.03.2024', '31.03.2024', 1, 1);";
    const struct {
        int id;
        const char *nomib, *polis, *family, *name, *father, *dr;
    } cases[] = {
        {1, "4", "2778", "Борисов", "Иван", "Андреевич", "01.01.1950"},
        {2, "3", "2778", "Борисов", "Иван", "Яковлевич", "01.01.1940"},
        {3, "2", "2779", "Алексеев", "Петр", "Ильич", "01.01.1960"},
        {4, "1", "2778", "Волков", "Олег", "Ильич", "01.01.1930"},
    };
    for (const auto& c : cases) {
        // The case number is filled in first, for every %1, and also serves as the sheet's ID. The
        // call with six strings then replaces %2 to %7 in one pass, so a percent sign in a value
        // could not be taken for a placeholder.
        script += QStringLiteral("insert into STACION (ID_ILL, REPN, NOMIB, POLIS, FAMILY, NAME, "
                                 "FATHER, DR, MTLCNT, OUT_STAC) values (%1, 7, '%2', '%3', '%4', "
                                 "'%5', '%6', '%7', 1, '10.03.2024');"
                                 "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, KD) values "
                                 "(%1, %1, 7, 1, 1, 3);")
                      .arg(c.id)
                      .arg(QString::fromUtf8(c.nomib), QString::fromUtf8(c.polis),
                           QString::fromUtf8(c.family), QString::fromUtf8(c.name),
                           QString::fromUtf8(c.father), QString::fromUtf8(c.dr));
    }
    year.run(script);
    const auto shown = [&year](const QString& sort) {
        platform::fb::Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        const auto macros = ReestrMacros(reportOne());
        for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
            q.setMacro(it.key(), it.value());
        }
        // NextSortMacro gives the whole sort clause, so it goes into the macro as it is; an empty
        // one leaves the query unsorted.
        q.setMacro("m_SORT", sort);
        q.setParam("p_date", QDate(2024, 3, 31));
        const auto rows = q.open();
        QList<qint64> ids;
        for (int row = 0; row < rows.rowCount(); ++row) {
            ids << rows.integer(row, "ID_ILL");
        }
        return ids;
    };

    const QString byBirth = SortItemOfDigit(3)->order;
    QString macro;
    QList<QList<qint64>> seen;
    // The previous macro is the only memory of the direction: empty gives ascending, the same item
    // again gives descending, and a third time gives ascending. After the loop the macro is
    // therefore ascending.
    for (int i = 0; i < 3; ++i) {
        macro = NextSortMacro(macro, byBirth);
        seen << shown(macro);
    }
    EXPECT_EQ(seen, (QList<QList<qint64>>{{4, 2, 1, 3}, {3, 1, 2, 4}, {4, 2, 1, 3}}));
    // Another item after a descending one starts ascending.
    const QString descending = NextSortMacro(macro, byBirth);
    // History numbers run against the case numbers, so ascending gives 4, 3, 2, 1. Had the
    // descending direction carried over, the list would be 1, 2, 3, 4.
    EXPECT_EQ(shown(NextSortMacro(descending, SortItemOfDigit(1)->order)),
              (QList<qint64>{4, 3, 2, 1}));
    EXPECT_TRUE(NextSortMacro(macro, "").isEmpty());
    // The company order turns its last column only.
    const SortItem* company = SortItemOfDigit(7);
    // SortItemOfDigit returns a null pointer for a digit without an item, so the pointer is
    // checked before it is used.
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->name, "N11");
    const QString byCompany = NextSortMacro({}, company->order);
    // Insurer 2778 comes first with Борисов (1, 2) and Волков (4), then 2779 with 3. Turning the
    // order swaps just 1 and 2, which differ in the patronymic; a full reversal would give 3, 4,
    // 2, 1.
    EXPECT_EQ(shown(byCompany), (QList<qint64>{1, 2, 4, 3}));
    EXPECT_EQ(shown(NextSortMacro(byCompany, company->order)), (QList<qint64>{2, 1, 4, 3}));
    // The digit is a position in the list of items and does not match the number in the name: 1 is
    // N4 and 8 is N13.
    EXPECT_EQ(SortItemOfDigit(1)->name, "N4");
    EXPECT_EQ(SortItemOfDigit(8)->name, "N13");
    EXPECT_EQ(SortItemOfDigit(9), nullptr);
}

TEST(ReestrKeys, ShiftDigitsInEitherLayoutAndTheZKey) {
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // With Shift held, the key may arrive as the digit or as the character that the layout puts on
    // it, so 2 is reached from Key_2's characters @ and the double quote alike. The result 0 means
    // "no sort item": for 9, for a digit without Shift, and for the numeric keypad even with
    // Shift.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int digit;
    } cases[] = {
        {Qt::Key_1, shift, 1},
        {Qt::Key_Exclam, shift, 1},
        {Qt::Key_At, shift, 2},
        {Qt::Key_QuoteDbl, shift, 2},
        {0x2116, shift, 3},
        {Qt::Key_Semicolon, shift, 4},
        {Qt::Key_AsciiCircum, shift, 6},
        {Qt::Key_Question, shift, 7},
        {Qt::Key_Asterisk, shift, 8},
        {Qt::Key_9, shift, 0},
        {Qt::Key_1, Qt::NoModifier, 0},
        {Qt::Key_1, shift | Qt::KeypadModifier, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftDigitOfKey(c.key, c.modifiers), c.digit) << std::hex << c.key;
    }
    // Two key codes count as the Z key, so the shortcut does not depend on the layout in use.
    EXPECT_TRUE(IsZKey(Qt::Key_Z));
    EXPECT_TRUE(IsZKey(0x042F));
    EXPECT_FALSE(IsZKey(Qt::Key_X));
}

TEST(ReestrCalculated, DoctorKindPaymentAndExpertTexts) {
    // From 2015 the name is built from its parts, trimmed, with initials. A blank surname falls
    // back to the ready-made last argument, and 2014 uses that argument even when the parts are
    // filled.
    EXPECT_EQ(VrFio(2015, " Петров ", "Иван", "Сергеевич", "Сидоров С.С."), "Петров И.С.");
    EXPECT_EQ(VrFio(2015, "  ", "Иван", "Сергеевич", "Сидоров С.С."), "Сидоров С.С.");
    EXPECT_EQ(VrFio(2014, "Петров", "Иван", "Сергеевич", "Сидоров С.С."), "Сидоров С.С.");

    // The code lists have gaps: payment 4 has no name though 3 and 7 do. An unknown code gives an
    // empty text and not an error.
    EXPECT_EQ(TSShortName(1), "Круглосут.");
    EXPECT_EQ(TSShortName(4), "Дн.при Стац.");
    EXPECT_EQ(TSShortName(5), "");
    EXPECT_EQ(OplatName(3), "ДМС");
    EXPECT_EQ(OplatName(4), "");
    EXPECT_EQ(OplatName(7), "Реабил.");
    EXPECT_EQ(OplatName(0), "");

    // A plus or minus after each digit says whether that expertise took place. In "1+2-3+" the
    // first and third did, and their names are joined with a plus sign of their own.
    EXPECT_EQ(ExpertText("1-2-3-"), "");
    EXPECT_EQ(ExpertText("1+2-3+"), "МЭК+ЭКМП");
    EXPECT_EQ(ExpertText("1+2+3+"), "МЭК+МЭЭ+ЭКМП");
    EXPECT_EQ(ExpertText("1-2+3-"), "МЭЭ");
}

TEST(ReestrColours, LaterRulesWin) {
    const QColor teal(0, 128, 128), veteran(254, 64, 77), joint(7, 211, 11), grey(128, 128, 128);
    // The four facts are, in order, representative, veteran, joint stay and marked. An empty
    // QColor means that the rule sets nothing, so a background rule can leave an earlier text
    // colour standing: the veteran rule changes the background and keeps the representative's
    // white.
    struct Case {
        const char* what;
        int year;
        int careType;
        RowFacts facts;
        QColor background;
        QColor foreground;
    } cases[] = {
        {"plain", 2024, 1, {}, {}, {}},
        {"representative", 2024, 1, {true, false, false, false}, teal, Qt::white},
        {"representative before 2009", 2008, 1, {true, false, false, false}, {}, {}},
        {"veteran on a representative's policy keeps white text",
         2024,
         1,
         {true, true, false, false},
         veteran,
         Qt::white},
        {"veteran", 2024, 1, {false, true, false, false}, veteran, {}},
        {"joint stay", 2024, 1, {false, true, true, false}, joint, Qt::white},
        {"joint stay only round the clock", 2024, 2, {false, false, true, false}, {}, {}},
        {"marked veteran", 2024, 1, {false, true, false, true}, grey, Qt::white},
    };
    for (const Case& c : cases) {
        const auto style = ReestrRowStyle(c.year, c.careType, c.facts);
        EXPECT_EQ(style.background, c.background) << c.what;
        EXPECT_EQ(style.foreground, c.foreground) << c.what;
    }
}

TEST(ReestrTotals, CountsTheThreeInsurersApart) {
    RegisterTotals totals;
    // add takes the insurer code, days claimed, days paid and cost. The trailing blank in "2779 "
    // must not hide the insurer, and "1234" counts in the overall sums without being one of the
    // three.
    totals.add("2778", 10, 9, 1000);
    totals.add("2779 ", 5, 5, 500.5);
    totals.add("2778", 1, 0, 10);
    totals.add("1234", 2, 2, 20);
    EXPECT_EQ(totals.cases, 4);
    // Claimed days are 10 + 5 + 1 + 2 = 18, paid days 9 + 5 + 0 + 2 = 16, and cost 1000 + 500.5 +
    // 10 + 20 = 1530.5.
    EXPECT_EQ(totals.kdClaimed, 18);
    EXPECT_EQ(totals.kdPaid, 16);
    EXPECT_DOUBLE_EQ(totals.cost, 1530.5);
    EXPECT_EQ(totals.insurer(2778).cases, 2);
    // The insurer's days are the claimed ones, 10 + 1; the paid ones would give 9.
    EXPECT_EQ(totals.insurer(2778).kd, 11);
    EXPECT_DOUBLE_EQ(totals.insurer(2778).cost, 1010);
    EXPECT_EQ(totals.insurer(2779).cases, 1);
    // An insurer with no cases can still be asked for and reports zero.
    EXPECT_EQ(totals.insurer(2989).cases, 0);
    // Thousands are grouped with no-break spaces and the amount is rounded to two places; the
    // space before the currency sign is an ordinary one.
    EXPECT_EQ(CurrencyText(1234567.891), QString("1\u00a0234\u00a0567.89 р."));
}

TEST(ReestrIdList, SortedWithoutRepeats) {
    IdList list;
    // insert tells whether the number was new. toggle adds 20, which is absent, and removes 10,
    // which is present, so 30 and 20 remain and are joined in ascending order.
    EXPECT_TRUE(list.insert(30));
    EXPECT_TRUE(list.insert(10));
    EXPECT_FALSE(list.insert(30));
    list.toggle(20);
    list.toggle(10);
    EXPECT_EQ(list.joined(), "20,30");
    EXPECT_TRUE(list.contains(20));
    EXPECT_FALSE(list.contains(10));
    EXPECT_EQ(list.count(), 2);
}

// The query with every macro the window can give it, run on a real
// database: a dialect slip in any fragment fails here.
TEST(ReestrSqlOnDatabase, EveryMacroRunsInTheRegisterQuery) {
    testsupport::YearDatabase year;
    // The single case meets every selection set below, so a count of 1 shows that the query both
    // parsed and kept the row.
    year.run("insert into LPU (ID, NAME) values (10, 'Больница');"
             "insert into LPU_MCOD (LPU_ID, MCOD) values (10, '450010');"
             "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, SEE1, "
             "SEE2) values (7, 10, 2, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
             "insert into STACION (ID_ILL, REPN, FAMILY, MTLCNT, KDMTL, DOPFOND, PR_NOV, OUT_STAC)"
             " values (1, 7, 'Иванов', 1, 3, 1, 1, '10.03.2024');"
             "insert into MTL (ID, ID_ILL, REPN, NOM_MTL, OPLAT, INTERRUPT, EXTREN, KURACIA, "
             "INTENSIV, KD, KDSVMES) values (1, 1, 7, 1, 1, 1, 0, 3, 0, 3, 1)");
    ReestrMacroInput in = reportOne();
    in.onlyNCZ = in.onlyRepeat = true;
    in.fltInterrupt = 1;
    in.fltExtren = 0;
    in.fltKuracia = 3;
    in.fltIntensive = 0;
    in.fltMidKD = "";
    const auto run = [&year](const QHash<QString, QString>& macros, const QString& sort,
                             const QVariantMap& extra = {}) {
        platform::fb::Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
            q.setMacro(it.key(), it.value());
        }
        q.setMacro("m_SORT", sort);
        q.setParam("p_date", QDate(2024, 3, 31));
        // Parameters named inside a macro exist only once that macro is set, so they are bound
        // after the macros and before the query opens.
        BindNamedParams(q, extra);
        return q.open().rowCount();
    };
    // The report condition changes the macros, so each sort item is run with both forms. The loop
    // ends with the condition off, and the checks after it use that state.
    for (bool condReport : {true, false}) {
        in.conditions.CondReport = condReport;
        for (const SortItem& item : SortItems()) {
            EXPECT_EQ(run(ReestrMacros(in), NextSortMacro({}, item.order)), 1) << item.name;
        }
    }
    auto macros = ReestrMacros(in);
    macros["m_WEEKDAY"] = "and WEEK_DAY=0";
    EXPECT_EQ(run(macros, {}), 1); // 10.03.2024 was a Sunday
    macros["m_SVMES"] = " and mtl.kdsvmes>0";
    macros["m_ID_ILL"] = " and STACION.ID_ILL in (select s.id_ill from stacion s where "
                         "s.repn=:repn and s.out_stac=:out_stac) ";
    // The weekday, standard-days and case-number macros are set together here. The "unused" entry
    // has no parameter in the query and must be passed over without an error.
    EXPECT_EQ(run(macros, {}, {{"repn", 7}, {"out_stac", QDate(2024, 3, 10)}, {"unused", 1}}), 1);
    EXPECT_EQ(run(macros, {}, {{"repn", 7}, {"out_stac", QDate(2024, 3, 11)}}), 0);
    // A selection that the case does not meet gives no row, which proves that the counts of 1
    // above are not simply an ignored filter.
    in.fltKuracia = 2;
    EXPECT_EQ(run(ReestrMacros(in), {}), 0);
}
