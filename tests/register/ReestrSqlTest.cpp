/*
 * Checks the pieces the register window is built from: the macros put into its query, the sort
 * order, shortcut keys, calculated texts, row colours, totals and the list of ids. The macro tests
 * start from reportOne() and compare the fragments of ReestrMacros as text. The last test sets the
 * same macros in the real query and counts the rows a small database returns, so its inserted
 * report has to agree with reportOne(). The other tests need no database.
 */
#include "register/kit/ReestrSql.h"
#include "core/data/CommonU.h"
#include "platform/fb/Query.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

using namespace reg;

namespace {

// Report 7 of institution 10, care type 2, starting on 1 March 2024. The conditions keep their
// defaults, which are all on, and the filters keep theirs, which add nothing to the query.
ReestrMacroInput reportOne() {
    ReestrMacroInput in;
    in.report = {7, 10, 2, QDate(2024, 3, 1), "0"};
    in.payMode = 1;
    return in;
}

} // namespace

TEST(ReestrMacros, ConditionsDecideWhichReportsAreRead) {
    struct Case {
        const char* what;
        ReestrConditions conditions;
        int payMode;
        QHash<QString, QString> expected; // only the macros that must differ from empty
    };
    const ReestrConditions all;
    ReestrConditions noReport = all;
    noReport.CondReport = false;
    ReestrConditions none{false, false, false, false, false, false};
    // With CondReport on, the report number alone picks the rows and the care type, institution,
    // period and inogor macros stay empty. With it off, m_repn turns into the acceptance test and
    // those four narrow the choice instead. The last case has payMode 1 and still no payment
    // macro, so payment also depends on a condition.
    const QList<Case> cases{
        {"all six: the report alone, paid from source 1",
         all,
         1,
         {{"m_repn", "and stacion.repn = 7"},
          {"oplat", "and exists (select * from mtl where mtl.id_ill=stacion.id_ill and oplat=1)"}}},
        {"payment mode 2 has no payment macro", all, 2, {{"m_repn", "and stacion.repn = 7"}}},
        {"without the report: accepted reports of the report's kind",
         noReport,
         1,
         {{"m_repn", " and r.see1=1 and r.see2=1"},
          {"m_TS", " and r.tip_stac = 2"},
          {"m_LPU", " and r.lpu = 10"},
          {"m_Period", " and r.date_beg = '01.03.2024'"},
          {"m_inog", " and r.inogor = '0'"},
          {"oplat", "and exists (select * from mtl where mtl.id_ill=stacion.id_ill and oplat=1)"}}},
        {"nothing on: every accepted report", none, 1, {{"m_repn", " and r.see1=1 and r.see2=1"}}},
    };
    for (const Case& c : cases) {
        ReestrMacroInput in = reportOne();
        in.conditions = c.conditions;
        in.payMode = c.payMode;
        const auto macros = ReestrMacros(in);
        for (const char* name : {"m_repn", "m_TS", "m_LPU", "m_Period", "m_inog", "oplat"}) {
            // value() gives an empty string for a missing key, so this passes both for an empty
            // macro and for an absent one. The next test checks presence for the selection macros.
            EXPECT_EQ(macros.value(name), c.expected.value(name)) << c.what << ": " << name;
        }
    }
}

TEST(ReestrMacros, SelectionsAndBoxesBecomeTheirFragments) {
    ReestrMacroInput in = reportOne();
    auto macros = ReestrMacros(in);
    for (const char* name : {"m_INTERRUPT", "m_EXTREN", "m_INTENSIVE", "m_KURACIA", "m_NCZ",
                             "m_Repeat", "m_WEEKDAY", "m_SVMES", "m_ID_ILL", "m_MES"}) {
        // The key has to be there even when its filter is off; comparing values alone would not
        // notice a missing one.
        EXPECT_TRUE(macros.contains(name)) << name;
        EXPECT_EQ(macros.value(name), "") << name;
    }
    in.onlyNCZ = in.onlyRepeat = true;
    in.fltInterrupt = 1;
    // Zero is a real choice here and gives "= 0". The unset state is a different value, as the
    // empty macros above show.
    in.fltExtren = 0;
    in.fltKuracia = 3;
    in.fltIntensive = 0;
    in.fltMES = "and mes.KOD is null";
    in.fltMidKD = " and mk.mid_kd is not null";
    macros = ReestrMacros(in);
    EXPECT_EQ(macros["m_NCZ"], " and stacion.dopfond=1");
    EXPECT_EQ(macros["m_Repeat"], " and stacion.pr_nov=1");
    EXPECT_EQ(macros["m_INTERRUPT"], "and mtl.INTERRUPT = 1");
    EXPECT_EQ(macros["m_EXTREN"], "and mtl.EXTREN = 0");
    EXPECT_EQ(macros["m_KURACIA"], "and mtl.KURACIA = 3");
    EXPECT_EQ(macros["m_INTENSIVE"], "and mtl.INTENSIV = 0");
    EXPECT_EQ(macros["m_MES"], "and mes.KOD is null");
    EXPECT_EQ(macros["m_MIDKD_SPR"], " and mk.mid_kd is not null");
    // INTENSIV is filtered as a yes/no value: 0 gives "= 0" and 5 gives "<> 0", whereas KURACIA
    // above is compared with the exact number chosen.
    in.fltIntensive = 5;
    EXPECT_EQ(ReestrMacros(in)["m_INTENSIVE"], "and mtl.INTENSIV <> 0");
}

TEST(ReestrMacros, ReportValuesAreQuotedInOnePlace) {
    ReestrMacroInput in = reportOne();
    // m_inog is filled only when the report condition is off, so it must be switched off to see
    // the quoting. The quote inside the value is doubled, which keeps the whole text within one
    // SQL literal.
    in.conditions.CondReport = false;
    in.report.inogor = "x'; drop table reports; --";
    EXPECT_EQ(ReestrMacros(in)["m_inog"], " and r.inogor = 'x''; drop table reports; --'");
    EXPECT_EQ(SqlText("О'Брайен"), "'О''Брайен'");
}

TEST(ReestrMacros, DetailLineAndInListChunks) {
    EXPECT_EQ(DetailWhereLine(1), "where rOPLAT=1");
    EXPECT_EQ(DetailWhereLine(2), "");
    EXPECT_EQ(DetailWhereLine(6), "");

    // One id more than two full chunks: 1 to 1500, 1501 to 3000, and 3001 alone. Items are counted
    // as commas plus one.
    QList<qint64> ids;
    for (qint64 id = 1; id <= 3001; ++id) {
        ids << id;
    }
    const QStringList chunks = InListChunks(ids);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].count(',') + 1, kMaxInListItems);
    EXPECT_TRUE(chunks[1].startsWith("1501,"));
    EXPECT_EQ(chunks[2], "3001");
    EXPECT_TRUE(InListChunks({}).isEmpty());
}

TEST(ReestrSort, SameItemTurnsTheDirectionAndCancelEmpties) {
    const QString order = "ORDER BY STACION.FAMILY";
    QString macro;
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // The previous result is fed back in, as repeated choices of one sort item would do: empty
        // gives ASC, ASC gives DESC, and DESC gives ASC again.
        macro = NextSortMacro(macro, order);
        seen << macro;
    }
    EXPECT_EQ(seen, (QStringList{order + " ASC", order + " DESC", order + " ASC"}));
    // Another item after a descending one starts ascending.
    EXPECT_EQ(NextSortMacro(order + " DESC", "ORDER BY STACION.DR"), "ORDER BY STACION.DR ASC");
    EXPECT_EQ(NextSortMacro(order + " ASC", ""), "");
    // The company order turns its last column only.
    const SortItem* company = SortItemOfDigit(7);
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->name, "N11");
    // The item's own text already holds ASC for its first three columns and leaves the last one
    // open, so the direction is added at the end. Replacing every ASC in the string would break
    // this order.
    EXPECT_EQ(NextSortMacro(company->order + " ASC", company->order),
              "ORDER BY STACION.POLIS ASC, STACION.FAMILY ASC, STACION.NAME ASC, STACION.FATHER "
              "DESC");
    EXPECT_EQ(SortItemOfDigit(1)->name, "N4");
    EXPECT_EQ(SortItemOfDigit(8)->name, "N13");
    EXPECT_EQ(SortItemOfDigit(9), nullptr);
}

TEST(ReestrKeys, ShiftDigitsInEitherLayoutAndTheZKey) {
    // With Shift held, a key can arrive as its digit or as the character printed above it, which
    // depends on the layout: Shift+2 is "@" in the English one and a double quote in the Russian
    // one, and 0x2116 is the Russian "№" on 3. A result of 0 means no sort digit, as for 9, for a
    // digit without Shift and for the keypad.
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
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
    EXPECT_TRUE(IsZKey(Qt::Key_Z));
    // 0x042F is "Я", which sits on the Z key in the Russian layout.
    EXPECT_TRUE(IsZKey(0x042F));
    EXPECT_FALSE(IsZKey(Qt::Key_X));
}

TEST(ReestrCalculated, DoctorKindPaymentAndExpertTexts) {
    // For 2015 the name is built from the trimmed surname and two initials, and a blank surname
    // falls back to the ready text in the last argument. For 2014 that text is used even when the
    // parts are filled.
    EXPECT_EQ(VrFio(2015, " Петров ", "Иван", "Сергеевич", "Сидоров С.С."), "Петров И.С.");
    EXPECT_EQ(VrFio(2015, "  ", "Иван", "Сергеевич", "Сидоров С.С."), "Сидоров С.С.");
    EXPECT_EQ(VrFio(2014, "Петров", "Иван", "Сергеевич", "Сидоров С.С."), "Сидоров С.С.");

    EXPECT_EQ(TSShortName(1), "Круглосут.");
    EXPECT_EQ(TSShortName(4), "Дн.при Стац.");
    EXPECT_EQ(TSShortName(5), "");
    EXPECT_EQ(OplatName(3), "ДМС");
    EXPECT_EQ(OplatName(4), "");
    EXPECT_EQ(OplatName(7), "Реабил.");
    EXPECT_EQ(OplatName(0), "");

    EXPECT_EQ(ExpertText("1-2-3-"), "");
    // Each digit is followed by its own sign. Only those with a plus contribute a name, so here
    // the first and third are joined.
    EXPECT_EQ(ExpertText("1+2-3+"), "МЭК+ЭКМП");
    EXPECT_EQ(ExpertText("1+2+3+"), "МЭК+МЭЭ+ЭКМП");
    EXPECT_EQ(ExpertText("1-2+3-"), "МЭЭ");
}

TEST(ReestrColours, LaterRulesWin) {
    // The facts are, in order, representative, veteran, joint stay and marked. A default QColor in
    // the table means that no rule has set that colour. The veteran rule sets the background
    // alone, which is why white text from the representative rule survives it; joint stay and
    // marked replace both colours.
    const QColor teal(0, 128, 128), veteran(254, 64, 77), joint(7, 211, 11), grey(128, 128, 128);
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
    totals.add("2778", 10, 9, 1000);
    // The trailing space must not split the insurer: this row counts for 2779.
    totals.add("2779 ", 5, 5, 500.5);
    totals.add("2778", 1, 0, 10);
    totals.add("1234", 2, 2, 20);
    EXPECT_EQ(totals.cases, 4);
    EXPECT_EQ(totals.kdClaimed, 18);
    EXPECT_EQ(totals.kdPaid, 16);
    EXPECT_DOUBLE_EQ(totals.cost, 1530.5);
    EXPECT_EQ(totals.insurer(2778).cases, 2);
    // An insurer's days are the claimed ones, 10 + 1 = 11; the paid ones would be 9. Code 1234
    // goes into the overall totals, cost 1000 + 500.5 + 10 + 20, but into none of the insurers
    // read here.
    EXPECT_EQ(totals.insurer(2778).kd, 11);
    EXPECT_DOUBLE_EQ(totals.insurer(2778).cost, 1010);
    EXPECT_EQ(totals.insurer(2779).cases, 1);
    EXPECT_EQ(totals.insurer(2989).cases, 0);
    // The thousands are separated by no-break spaces, so ordinary spaces in the expected text
    // would fail.
    EXPECT_EQ(CurrencyText(1234567.891), QString("1\u00a0234\u00a0567.89 р."));
}

TEST(ReestrIdList, SortedWithoutRepeats) {
    IdList list;
    EXPECT_TRUE(list.insert(30));
    EXPECT_TRUE(list.insert(10));
    EXPECT_FALSE(list.insert(30));
    // Toggling adds 20, which is missing, and removes 10, which is present.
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
    // One stay with one sheet that meets every filter set below, so a run returns 1 row, or 0 as
    // soon as one condition does not match. Changing a value here means changing the filters too.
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
        // A new query for each run keeps macros and parameters of an earlier run from leaking into
        // the next.
        platform::fb::Query q(year.db(), QString::fromUtf8(reestrsql::ReestrSQL));
        for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
            q.setMacro(it.key(), it.value());
        }
        q.setMacro("m_SORT", sort);
        q.setParam("p_date", QDate(2024, 3, 31));
        BindNamedParams(q, extra);
        return q.open().rowCount();
    };
    // Both ways of choosing reports are run with every sort item, since they fill different
    // macros.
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
    // The id macro brings its own parameters, bound from the extra map. "unused" has no place in
    // the statement and must be tolerated. The next run moves the discharge date by one day and
    // finds nothing.
    EXPECT_EQ(run(macros, {}, {{"repn", 7}, {"out_stac", QDate(2024, 3, 10)}, {"unused", 1}}), 1);
    EXPECT_EQ(run(macros, {}, {{"repn", 7}, {"out_stac", QDate(2024, 3, 11)}}), 0);
    // The sheet holds KURACIA 3, so no row is left; this shows that the filter takes effect and
    // does not merely parse.
    in.fltKuracia = 2;
    EXPECT_EQ(run(ReestrMacros(in), {}), 0);
}
