/*
 * Fills a year database and an acts database through Generator::run, then checks the stored rows
 * with SQL, often by counting the rows that break a rule and expecting zero. The GeneratedYear
 * tests share one pair of databases, filled once with seed 7, and tests that need other contents
 * create their own. The shared pair has to stay as generated, because counts and digests are
 * compared against it, so the test that inserts into it works in transactions that it rolls back.
 * The last two tests stand outside the suite: one reads prebuilt databases when they are
 * available, the other generates a demo-scale year.
 */
#include "testdata/Generator.h"
#include "core/data/CodeSets.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/fb/Transaction.h"
#include "register/books/Umid_KD.h"
#include "register/search/CertSearch.h"
#include "register/search/MovePlsRules.h"
#include "support/TemplateDatabase.h"
#include "support/TestData.h"

#include <QCryptographicHash>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using platform::fb::Database;
using platform::fb::Query;
using platform::fb::ResultTable;
using testdata::AlreadyFilled;
using testdata::GenerationReport;
using testdata::Generator;
using testdata::Options;
using testdata::Scale;
using testsupport::ActsDatabase;
using testsupport::YearDatabase;

namespace {

// Sets the scale and the seed and leaves the other options at their defaults, so two calls with
// the same seed describe the same generation.
Options testScale(quint64 seed) {
    Options options;
    options.scale = Scale::Test;
    options.seed = seed;
    return options;
}

// The Query is a temporary that ends with the return, so callers work with the table alone.
ResultTable select(Database& db, const QString& sql) {
    return Query(db, sql).open();
}

// Returns whatever integer stands in the first cell, so the SQL must give at least one row. Tests
// also use it for values that are not counts, such as max(s_code) or the earliest year.
qint64 count(Database& db, const QString& sql) {
    return select(db, sql).integer(0, 0);
}

// Turns a sum into whole kopecks so that sums can be added and compared exactly. Rounding is
// needed because 0.29 * 100.0 comes out slightly below 29 in floating point, and plain truncation
// would give 28.
qint64 kopecks(const ResultTable& table, int row, const QString& column) {
    return std::llround(table.number(row, column) * 100.0);
}

// Reads the first column as text, so numeric codes are compared as strings such as "1", whatever
// the column's type is.
QSet<QString> distinct(Database& db, const QString& sql) {
    const ResultTable table = select(db, sql);
    QSet<QString> values;
    for (int row = 0; row < table.rowCount(); ++row) {
        values.insert(table.text(row, 0));
    }
    return values;
}

// A fingerprint of the generated rows that matter most.
QByteArray digest(Database& year, Database& acts) {
    // Both databases feed one hash, so the order of the add calls below is part of the
    // fingerprint. Two digests can be compared only when the same queries made them.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](Database& db, const QString& sql) {
        const ResultTable table = select(db, sql);
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column) {
                hash.addData(table.text(row, column).toUtf8());
                // The separator keeps cell borders in the hash: without it the cells "1" and "23"
                // would give the same bytes as "12" and "3".
                hash.addData("|");
            }
        }
    };
    // These queries are sorted by key because SQL promises no row order without it, and equal data
    // read in another order would hash differently.
    add(year, "select repn, lpu, tip_stac, oplat, inogor, see1, see2, sum_dbf from reports "
              "order by repn");
    add(year, "select id_ill, repn, family, name, father, dr, number, stac_diags, in_stac, "
              "out_stac, mtlcostmtl, sum_mek, sum_mee, sum_ekmp, expert, vasexp from stacion "
              "order by id_ill");
    add(year,
        "select id, id_ill, nom_mtl, oplat, profile, kd, ocncost, kod_mes from mtl order by id");
    add(year, "select id, lpu, ts, oplat, profile, ry, sy, gy, ky from planindex order by id");
    add(acts, "select s_code, idcase, s_tip, s_sum, s_ist, id_akt from sank order by s_code");
    return hash.result();
}

} // namespace

// One generated year at test scale, read by the tests below.
class GeneratedYear : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the generation is paid for
    // once and not for every test.
    static void SetUpTestSuite() {
        year_ = std::make_unique<YearDatabase>();
        acts_ = std::make_unique<ActsDatabase>();
        report_ = Generator(testScale(7)).run(year_->db(), acts_->db());
    }
    // The pointers are static, so without the resets the databases would live until the program
    // exits instead of ending with the suite.
    static void TearDownTestSuite() {
        acts_.reset();
        year_.reset();
    }
    // Usable between SetUpTestSuite and TearDownTestSuite; outside that span the pointers behind
    // these two accessors are null.
    static Database& year() { return year_->db(); }
    static Database& acts() { return acts_->db(); }

    // Static because GoogleTest makes a new fixture object for each test, while the databases and
    // the report must outlast them all.
    static std::unique_ptr<YearDatabase> year_;
    static std::unique_ptr<ActsDatabase> acts_;
    static GenerationReport report_;
};

std::unique_ptr<YearDatabase> GeneratedYear::year_;
std::unique_ptr<ActsDatabase> GeneratedYear::acts_;
GenerationReport GeneratedYear::report_;

// Compares the generator's own report with what the databases really hold. The table names are
// upper-case keys, and at() throws on a missing one, so a table left out of the report fails the
// test too.
TEST_F(GeneratedYear, ReportsWhatItWrote) {
    EXPECT_EQ(report_.rowsByTable.at("STACION"), count(year(), "select count(*) from stacion"));
    EXPECT_EQ(report_.rowsByTable.at("SANK"), count(acts(), "select count(*) from sank"));
    EXPECT_EQ(report_.cases, count(year(), "select count(*) from stacion"));
    EXPECT_EQ(report_.registers, count(year(), "select count(*) from reports"));
    // A few hundred cases.
    EXPECT_GE(report_.cases, 300);
    // The bounds are wide on purpose: they pin the size of the test scale, not an exact number of
    // cases.
    EXPECT_LE(report_.cases, 1500);
}

// Four conditions together prove that a case's sheets are numbered 1 to mtlcnt without gaps or
// repeats. With mtlcnt 3, the numbers 1, 2, 2 fail on the distinct count and 1, 2, 4 fail on the
// maximum. A case with no sheets gives a null minimum and maximum, which match nothing here; the
// query after it catches such a case because it demands a sheet of the register's source.
TEST_F(GeneratedYear, EveryRegisterHasCasesAndEveryCaseItsLinesAndSheetsOneToN) {
    EXPECT_EQ(count(year(), "select count(*) from reports r "
                            "where not exists (select 1 from stacion s where s.repn = r.repn)"),
              0);
    EXPECT_EQ(count(year(),
                    "select count(*) from stacion s "
                    "where s.mtlcnt <> (select count(*) from mtl m where m.id_ill = s.id_ill) "
                    "or s.mtlcnt <> (select count(distinct m.nom_mtl) from mtl m "
                    "                where m.id_ill = s.id_ill) "
                    "or 1 <> (select min(m.nom_mtl) from mtl m where m.id_ill = s.id_ill) "
                    "or s.mtlcnt <> (select max(m.nom_mtl) from mtl m where m.id_ill = s.id_ill)"),
              0);
    // Each case is a line of its register: a sheet of the register's payment
    // source; the sheets belong to the case's register.
    EXPECT_EQ(count(year(), "select count(*) from stacion s join reports r on r.repn = s.repn "
                            "where not exists (select 1 from mtl m "
                            "                  where m.id_ill = s.id_ill and m.oplat = r.oplat)"),
              0);
    EXPECT_EQ(count(year(), "select count(*) from mtl m join stacion s on s.id_ill = m.id_ill "
                            "where m.repn <> s.repn"),
              0);
}

// Each row of the grouped query is a set of institution, month, kind, source and origin with two
// or more accepted registers, so the test wants no rows at all. The last query joins registers on
// the same five columns. Since a is accepted and no group has two accepted ones, its partner b
// must be one that was not accepted.
TEST_F(GeneratedYear, AtMostOneAcceptedRegisterPerInstitutionMonthAndKind) {
    EXPECT_EQ(select(year(), "select lpu, date_beg, tip_stac, oplat, inogor from reports "
                             "where see1 = 1 and see2 = 1 "
                             "group by lpu, date_beg, tip_stac, oplat, inogor having count(*) > 1")
                  .rowCount(),
              0);
    // Registers not accepted are there too, some beside an accepted one.
    EXPECT_GT(count(year(), "select count(*) from reports where not (see1 = 1 and see2 = 1)"), 0);
    EXPECT_GT(count(year(), "select count(*) from reports a join reports b "
                            "on a.lpu = b.lpu and a.date_beg = b.date_beg "
                            "and a.tip_stac = b.tip_stac and a.oplat = b.oplat "
                            "and a.inogor = b.inogor and a.repn <> b.repn "
                            "where a.see1 = 1 and a.see2 = 1"),
              0);
}

// The cases and their sanctions live in two databases, so the test joins them in memory. The first
// loop indexes the cases by id, the second checks each sanction against its case and adds up the
// sums by kind, and the third compares those sums with the columns stored on the case.
TEST_F(GeneratedYear, CaseSanctionSumsAndExpertCodesMatchTheActsDatabase) {
    const ResultTable cases =
        select(year(), "select s.id_ill, s.repn, r.date_end, r.tip_stac, r.oplat, r.see1, r.see2, "
                       "s.sum_mek, s.sum_mee, s.sum_ekmp, s.expert, s.mtlcostmtl "
                       "from stacion s join reports r on r.repn = s.repn");
    const ResultTable sanctions = select(
        acts(), "select idcase, id_report, date_report, usl_ok, s_tip, s_sum, id_akt from sank");
    // Without some sanctions the loop over them would check nothing and still pass.
    ASSERT_GT(sanctions.rowCount(), 10);

    // A case's row in the cases table, with what its sanctions add up to in kopecks.
    struct Case {
        int row;
        // A missing key means no sanction of that kind, while a key with 0 means sanctions without
        // money. The case columns keep the same difference as null and 0.
        std::map<int, qint64> sums; // by kind
    };
    std::map<qint64, Case> byId;
    for (int row = 0; row < cases.rowCount(); ++row) {
        byId[cases.integer(row, "ID_ILL")] = {row, {}};
    }
    for (int row = 0; row < sanctions.rowCount(); ++row) {
        const auto found = byId.find(sanctions.integer(row, "IDCASE"));
        // Must stop the test here, since the next line reads through the iterator and end() points
        // at nothing.
        ASSERT_NE(found, byId.end()) << "a sanction of no case";
        const int c = found->second.row;
        EXPECT_EQ(sanctions.integer(row, "ID_REPORT"), cases.integer(c, "REPN"));
        EXPECT_EQ(sanctions.date(row, "DATE_REPORT"), cases.date(c, "DATE_END"));
        const int condition =
            core::careCondition(int(cases.integer(c, "TIP_STAC")), int(cases.integer(c, "OPLAT")));
        // Zero is excluded separately, because a sanction holding 0 would otherwise agree with a
        // register whose condition also came out as 0.
        EXPECT_NE(condition, 0);
        EXPECT_EQ(sanctions.integer(row, "USL_OK"), condition);
        const bool accepted =
            core::isAcceptedRegister(int(cases.integer(c, "SEE1")), int(cases.integer(c, "SEE2")));
        // Under an accepted register a sanction has either no act yet or a positive act number;
        // under one not accepted the column holds -1. Index 6 is id_akt by its place in the select
        // list, so a column added before it would shift the index.
        if (accepted) {
            EXPECT_TRUE(sanctions.isNull(row, 6) || sanctions.integer(row, "ID_AKT") > 0);
        } else {
            EXPECT_EQ(sanctions.integer(row, "ID_AKT"), -1);
        }
        const int kind = int(sanctions.integer(row, "S_TIP"));
        // The [] operator creates the entry at 0 first, so even a sanction of zero leaves its kind
        // in the map.
        found->second.sums[kind] += kopecks(sanctions, row, "S_SUM");
    }

    // In the order of the kinds, so that kind 1 reads columns[0].
    const QString columns[] = {"SUM_MEK", "SUM_MEE", "SUM_EKMP"};
    QSet<int> codes;
    for (const auto& [id, c] : byId) {
        core::SanctionKinds kinds;
        qint64 total = 0;
        // Takes the kinds one by one. A kind without sanctions must have a null column, and a kind
        // with sanctions must have a value equal to their sum, even when that is 0.
        for (int kind = 1; kind <= 3; ++kind) {
            const auto sum = c.sums.find(kind);
            const QString& column = columns[kind - 1];
            if (sum == c.sums.end()) {
                EXPECT_TRUE(cases.isNull(c.row, cases.columnIndex(column))) << id;
                continue;
            }
            // Checked before the amount, so that a null column is reported as such and is not
            // compared as a number.
            ASSERT_FALSE(cases.isNull(c.row, cases.columnIndex(column))) << id;
            EXPECT_EQ(kopecks(cases, c.row, column), sum->second) << id << " " << kind;
            total += sum->second;
        }
        // The expected code is worked out afresh from the sanctions found, not from the case's own
        // columns, so a wrong EXPERT cannot confirm itself.
        kinds.mek = c.sums.contains(1);
        kinds.mee = c.sums.contains(2);
        kinds.ekmp = c.sums.contains(3);
        const int code = core::expertiseCode(kinds);
        codes.insert(code);
        // If a code has no text, the "?" makes the comparison fail with a readable message instead
        // of reading an empty optional.
        EXPECT_EQ(cases.text(c.row, "EXPERT"), core::expertiseCodeText(code).value_or("?")) << id;
        // All kinds together may not withhold more than the case was paid.
        EXPECT_LE(total, kopecks(cases, c.row, "MTLCOSTMTL")) << id;
    }
    // Cases of every single kind and of combined kinds.
    EXPECT_TRUE(codes.contains(1) && codes.contains(2) && codes.contains(4)) << codes.size();
    // Codes 1, 2 and 4 are already required above, so five different codes need at least two more.
    EXPECT_GE(codes.size(), 5);
}

// The tolerance of 0.005 is half a kopeck: it forgives floating-point noise but still catches a
// difference of 0.01. For the bed-days, kdmtl takes the sheets of the register's source and kdf
// takes all sheets, so a case with 5 days from that source and 3 from another has kdmtl 5 and kdf
// 8.
TEST_F(GeneratedYear, RegisterAndCaseSumsAreSumsOverTheLines) {
    // The paid sum and the bed-days of a case are over its lines (the
    // sheets of its register's source), and the register's calculated sum
    // is its cases'.
    EXPECT_EQ(count(year(),
                    "select count(*) from stacion s join reports r on r.repn = s.repn "
                    "where abs(s.mtlcostmtl - (select sum(m.ocncost + m.dopcost) from mtl m "
                    "  where m.id_ill = s.id_ill and m.oplat = r.oplat)) > 0.005"),
              0);
    EXPECT_EQ(count(year(), "select count(*) from reports r "
                            "where abs(r.sum_dbf - (select sum(s.mtlcostmtl) from stacion s "
                            "  where s.repn = r.repn)) > 0.005"),
              0);
    EXPECT_EQ(count(year(), "select count(*) from stacion s join reports r on r.repn = s.repn "
                            "where s.kdmtl <> (select sum(m.kd) from mtl m "
                            "  where m.id_ill = s.id_ill and m.oplat = r.oplat) "
                            "or s.kdf <> (select sum(m.kd) from mtl m where m.id_ill = s.id_ill)"),
              0);
}

// The discharge must fall within the register's period, but the admission need only lie in the
// working year. A stay from 28 January to 3 February therefore belongs to a February register.
TEST_F(GeneratedYear, StaysLieInTheWorkingYearAndTheRegisterMonth) {
    EXPECT_EQ(count(year(), "select count(*) from stacion s join reports r on r.repn = s.repn "
                            "where s.in_stac < '01.01.2025' or s.in_stac > s.out_stac "
                            "or s.out_stac < r.date_beg or s.out_stac > r.date_end "
                            "or extract(year from r.date_beg) <> 2025"),
              0);
    // The sheets follow one another from admission to discharge.
    EXPECT_EQ(count(year(), "select count(*) from mtl m join stacion s on s.id_ill = m.id_ill "
                            "where m.startd > m.finish or m.startd < s.in_stac "
                            "or m.finish > s.out_stac "
                            "or (m.nom_mtl = 1 and m.startd <> s.in_stac) "
                            "or (m.nom_mtl = s.mtlcnt and m.finish <> s.out_stac)"),
              0);
    // Pairs each sheet with the next by number. Equal dates are allowed, so a sheet ending on 10
    // March may be followed by one starting the same day.
    EXPECT_EQ(count(year(), "select count(*) from mtl a join mtl b "
                            "on b.id_ill = a.id_ill and b.nom_mtl = a.nom_mtl + 1 "
                            "where b.startd < a.finish"),
              0);
}

TEST_F(GeneratedYear, NamesAreInCapitalsAndTheSearchesFindAPersonTypedInMixedCase) {
    EXPECT_EQ(count(year(), "select count(*) from stacion where family <> upper(family) "
                            "or name <> upper(name) or father <> upper(father)"),
              0);
    // The order by makes "first 1" pick the same person on every run. The patronymic must not be
    // empty because both searches below use it as a criterion.
    const ResultTable person =
        select(year(), "select first 1 s.family, s.name, s.father, s.dr, s.pol, r.oplat, "
                       "s.id_ill from stacion s join reports r on r.repn = s.repn "
                       "where r.see1 = 1 and r.see2 = 1 and r.oplat = 1 and s.sum_mek is null "
                       "and s.father <> '' order by s.id_ill");
    ASSERT_EQ(person.rowCount(), 1);
    // As a user types it: "Петрова", "Анна".
    const auto typed = [](const QString& text) { return text.left(1) + text.mid(1).toLower(); };
    const QString family = typed(person.text(0, 0));
    const QString name = typed(person.text(0, 1));
    const QDate birth = person.date(0, 3);
    const qint64 id = person.integer(0, 6);
    // Lowering the letters must have changed the surname, otherwise the searches would be given
    // the stored spelling and prove nothing about mixed case.
    ASSERT_NE(family, person.text(0, 0));

    // The search of stays by period.
    core::runState().setWorkYear(2025);
    reg::MoveCriteria criteria;
    criteria.fio = family + " " + name.left(1).toLower(); // a surname and an initial
    criteria.byYear = true;
    criteria.birthYear = birth.year();
    criteria.male = person.integer(0, 4) == 1;
    criteria.byFather = true;
    criteria.father = person.text(0, 2).toLower();
    // All four kinds of care are switched on, so the test need not know which kind the chosen stay
    // has.
    criteria.careKinds = {true, true, true, true};
    const auto move = reg::BuildMoveSearch(criteria);
    // The result is dereferenced below, so a refused search has to end the test here.
    ASSERT_TRUE(move);
    Query moves(year(), reg::movesql::SearchSQL);
    // The builder returns macros and parameters separately, and both sets have to be handed over
    // before the query is opened.
    for (auto it = move->macros.cbegin(); it != move->macros.cend(); ++it) {
        moves.setMacro(it.key(), it.value());
    }
    for (auto it = move->params.cbegin(); it != move->params.cend(); ++it) {
        moves.setParam(it.key(), it.value());
    }
    const ResultTable found = moves.open();
    // Other people may share the surname, initial and birth year, so the stay is looked for among
    // the rows instead of being expected alone.
    bool movedFound = false;
    for (int row = 0; row < found.rowCount(); ++row) {
        movedFound = movedFound || found.integer(row, "ID_ILL") == id;
    }
    EXPECT_TRUE(movedFound) << found.rowCount();

    // The certificate search.
    reg::CertSearchInput input;
    input.family = family;
    input.name = name;
    input.father = person.text(0, 2).toLower();
    input.day = QString::number(birth.day());
    input.month = birth.month();
    input.year = QString::number(birth.year());
    const reg::CertSearchCriteria certificate = reg::ReadCertSearchCriteria(input);
    // Confirms that these fields are enough for a search before its conditions are used.
    ASSERT_TRUE(reg::CertSearchHasEnoughData(certificate));
    // The id limits the count to the chosen stay, so 1 means that the conditions accept it and 0
    // that one of them rejects it. Their text is appended right after :id and has to continue the
    // where clause by itself.
    Query stays(year(), "select count(*) from stacion s where s.id_ill = :id" +
                            reg::CertSearchConditions(certificate));
    stays.setParam("id", id);
    for (const reg::CertSearchParam& param : reg::CertSearchParams(certificate)) {
        stays.setParam(param.name, param.value);
    }
    EXPECT_EQ(stays.open().integer(0, 0), 1);
}

// For each month the number recorded in the book and the number counted from the sheets go to
// MidKdStatusOf, which must answer Computed. The closing query uses "is distinct from", because a
// null in last would slip past a plain <> comparison.
TEST_F(GeneratedYear, AverageStayBookIsComputedForEveryMonth) {
    int months = 0;
    for (int month = 1; month <= 12; ++month) {
        const reg::MidKdMonth bounds = reg::MidKdMonthBounds(month, 2025);
        Query book(year(), reg::midkdsql::qMidStat);
        book.setParam("dbeg", bounds.first);
        book.setParam("dend", bounds.last);
        const qint64 booked = book.open().integer(0, 0);
        Query sheets(year(), reg::midkdsql::qmid);
        sheets.setParam("dbeg", bounds.first);
        sheets.setParam("dend", bounds.last);
        const ResultTable current = sheets.open();
        qint64 counted = 0;
        for (int row = 0; row < current.rowCount(); ++row) {
            counted += current.integer(row, "KOLVO");
        }
        // A month without counted sheets has nothing to compare and is passed over.
        if (counted > 0) {
            ++months;
            EXPECT_EQ(reg::MidKdStatusOf(booked, counted), reg::MidKdStatus::Computed) << month;
        }
    }
    // Stops the loop from passing on skipped months alone: at least ten must have had sheets to
    // check.
    EXPECT_GE(months, 10);
    // Each diagnosis's average is its sheets' paid bed-days over their count.
    EXPECT_EQ(count(year(), "select count(*) from mid_kd_for_mkb mk where mk.last is distinct "
                            "from 1 or mk.kolvo <= 0 or mk.mid_kd < 0"),
              0);
}

// Comparing whole sets proves two things at once: every listed code occurs and no other code does.
// Where the generator has more freedom, the checks ask only for a few required codes or for at
// least one row.
TEST_F(GeneratedYear, CoversTheCodesTheWindowsSelectBy) {
    EXPECT_EQ(distinct(year(), "select distinct lpu_grps from lpu"),
              (QSet<QString>{"1", "2", "3", "4", "5"}));
    // The rural level is a district-level institution with LPU_SELO set.
    EXPECT_EQ(distinct(year(), "select distinct urov from lpu"), (QSet<QString>{"Р", "Г", "К"}));
    EXPECT_EQ(distinct(year(), "select distinct urov from lpu where lpu_selo = 1"),
              (QSet<QString>{"Р"}));
    EXPECT_EQ(distinct(year(), "select distinct gs from lpu"), (QSet<QString>{"g", "s"}));
    EXPECT_EQ(distinct(year(), "select distinct tip_stac from reports"),
              (QSet<QString>{"1", "2", "3", "4"}));
    EXPECT_EQ(distinct(year(), "select distinct oplat from reports"),
              (QSet<QString>{"1", "2", "6", "7"}));
    const QSet<QString> origins = distinct(year(), "select distinct inogor from reports");
    // Code 0 has to be there with at least one other, whichever it is.
    EXPECT_TRUE(origins.contains("0"));
    EXPECT_GE(origins.size(), 2);
    // Sheets paid from another source than their register.
    EXPECT_GT(count(year(), "select count(*) from mtl m join reports r on r.repn = m.repn "
                            "where m.oplat <> r.oplat"),
              0);
    QSet<QString> marks = distinct(year(), "select distinct vasexp from stacion "
                                           "where vasexp is not null");
    // Has to come before the next check, because subtract() removes the known marks from this very
    // set. Whatever is left after that is an unknown mark.
    EXPECT_GE(marks.size(), 3);
    EXPECT_TRUE(marks.subtract({"10", "20", "21", "30", "40"}).isEmpty());
    // The region's three insurers, local and out-of-region policies.
    EXPECT_EQ(distinct(year(), "select comp_code from company where terr_code = 1137"),
              (QSet<QString>{"2778", "2779", "2989"}));
    const QSet<QString> insurers = distinct(year(), "select distinct polis from stacion");
    // Checks for presence only, since stays may carry other insurers' codes as well.
    EXPECT_TRUE(insurers.contains("2778") && insurers.contains("2779") &&
                insurers.contains("2989"));
    EXPECT_GT(count(year(), "select count(*) from stacion where pol_obl <> '1137'"), 0);
    // Deaths, operations (some without a service), leaves, representatives.
    EXPECT_GT(
        count(year(), "select count(*) from stacion where sres_lechen = 6 or sishod_lece = 9"), 0);
    EXPECT_GT(count(year(), "select count(*) from operat where trim(uslug) <> ''"), 0);
    // Null is tested separately: trim of a null is null, and comparing it with '' would not count
    // the row.
    EXPECT_GT(count(year(), "select count(*) from operat where uslug is null or trim(uslug) = ''"),
              0);
    EXPECT_GT(count(year(), "select count(*) from otpusk"), 0);
    EXPECT_GT(count(year(), "select count(*) from parents"), 0);
    // A parent's stay has its daily price, so the parents' extra payment
    // (ЭКОН 14) has money.
    EXPECT_GT(count(year(), "select count(*) from get_mother(0, 0, '01.01.1900', '31.12.2100') "
                            "where rysum > 0 or gysum > 0 or kysum > 0"),
              0);
    EXPECT_GT(count(year(), "select count(*) from diags where status = 22"), 0);
    // Standards with lettered codes, and periods closed and open-ended.
    EXPECT_GT(count(year(), "select count(*) from mes where char_length(kod) = 16"), 0);
    EXPECT_GT(count(year(), "select count(*) from mes where dateto is null"), 0);
    EXPECT_GT(count(year(), "select count(*) from mes where dateto is not null"), 0);
    EXPECT_GT(count(year(), "select count(*) from koiki where dateto is null"), 0);
    EXPECT_GT(count(year(), "select count(*) from plan2month"), 0);
}

// Each query counts rows whose reference finds no match in its book. A null reference counts as an
// orphan too, because not exists is true for it; kod_mes is the exception, where null is allowed
// and filtered out first.
TEST_F(GeneratedYear, SheetsReferToTheBooks) {
    const QString orphans[] = {
        "select count(*) from reports r where not exists (select 1 from lpu l where l.id = r.lpu) "
        "or not exists (select 1 from lpu_mcod m where m.lpu_id = r.lpu)",
        "select count(*) from mtl m where not exists (select 1 from profil p where p.tip_prof = "
        "m.pr_oms) or not exists (select 1 from lst_koiki k where k.tip = m.profile)",
        "select count(*) from mtl m where not exists (select 1 from nozolog n where n.code = "
        "m.stac_diag)",
        "select count(*) from mtl m where m.kod_mes is not null "
        "and not exists (select 1 from mes s where s.kod = m.kod_mes)",
        "select count(*) from mtl m where not exists (select 1 from vrachi v where v.emp_id = "
        "m.iddokt)",
        "select count(*) from stacion s where not exists (select 1 from company c where "
        "c.comp_code = s.polis)",
    };
    for (const QString& sql : orphans) {
        // The SQL is printed on failure to show which reference is broken, and EXPECT lets the
        // remaining queries run.
        EXPECT_EQ(count(year(), sql), 0) << sql.toStdString();
    }
}

TEST_F(GeneratedYear, LeavesTheKeyGeneratorsPastItsRows) {
    // The acts database's own procedure and the year database's book
    // triggers take the next keys without colliding with the loaded rows.
    platform::fb::Transaction actsWork(acts());
    const qint64 lastSanction = count(acts(), "select max(s_code) from sank");
    Query add(acts(), "execute procedure sp_set_sank(1, 1, '31.01.2025', 1, '450101', 45001, "
                      "100, 0, 1, 101, 'test', 1, 100, 0, null)");
    // Runs inside actsWork, so the new sanction can be undone. The first column of the result is
    // taken as its key, which has to lie above the highest loaded one.
    const ResultTable added = add.open(&actsWork);
    EXPECT_GT(added.integer(0, 0), lastSanction);
    actsWork.rollback();

    platform::fb::Transaction yearWork(year());
    // The inserts pass a null id, leaving it to the table to supply the key. Table names cannot be
    // bound as parameters, so they are put into the SQL text from this fixed list.
    for (const char* table : {"NOZOLOG", "MES", "KOIKI", "COMPANY", "BRANCH", "PLANINDEX"}) {
        const qint64 last = count(year(), QStringLiteral("select max(id) from %1").arg(table));
        Query(year(), QStringLiteral("insert into %1 (id) values (null)").arg(table))
            .exec(&yearWork);
        // Opened in the same transaction as the insert, because the uncommitted row is not visible
        // to others.
        Query max(year(), QStringLiteral("select max(id) from %1").arg(table));
        EXPECT_EQ(max.open(&yearWork).integer(0, 0), last + 1) << table;
    }
    // Takes the rows back out of the shared database. Firebird does not roll generators back,
    // though, so a later insert into these tables would get a key further on than max(id) + 1.
    yearWork.rollback();
}

// Tries three ways of being already filled: both databases full, only the acts database full, and
// only a reference book filled. After each refusal a count shows that nothing was written, so the
// check must come before the first insert.
TEST_F(GeneratedYear, RefusesToAddToFilledDatabases) {
    const qint64 before = count(year(), "select count(*) from stacion");
    EXPECT_THROW(Generator(testScale(7)).run(year(), acts()), AlreadyFilled);
    EXPECT_EQ(count(year(), "select count(*) from stacion"), before);

    // An empty year database beside an acts database with sanctions, and
    // reference books without registers, are refused as well.
    YearDatabase emptyYear;
    // Has to run while emptyYear is still empty, so that the sanctions in the acts database are
    // the sole reason to refuse.
    EXPECT_THROW(Generator(testScale(7)).run(emptyYear.db(), acts()), AlreadyFilled);
    EXPECT_EQ(count(emptyYear.db(), "select count(*) from lpu"), 0);
    ActsDatabase emptyActs;
    // One institution without registers is enough to make the year database count as filled.
    emptyYear.run("insert into lpu (id, name) values (1, 'ЦРБ');");
    EXPECT_THROW(Generator(testScale(7)).run(emptyYear.db(), emptyActs.db()), AlreadyFilled);
    EXPECT_EQ(count(emptyActs.db(), "select count(*) from paramgroups"), 0);
}

// The second half, with seed 8, guards the first: if the seed were ignored or the digest missed
// the data, equal digests would mean nothing.
TEST_F(GeneratedYear, TheSameSeedMakesTheSameData) {
    YearDatabase sameYear;
    ActsDatabase sameActs;
    Generator(testScale(7)).run(sameYear.db(), sameActs.db());
    EXPECT_EQ(digest(sameYear.db(), sameActs.db()), digest(year(), acts()));

    YearDatabase otherYear;
    ActsDatabase otherActs;
    Generator(testScale(8)).run(otherYear.db(), otherActs.db());
    EXPECT_NE(digest(otherYear.db(), otherActs.db()), digest(year(), acts()));
}

TEST(TestDataDatabases, HoldTheTestScaleYear) {
    // Checked before the databases are opened, so a build without them skips the test instead of
    // failing it.
    if (!testsupport::TestDataDatabases::available()) {
        GTEST_SKIP() << "the build has not made the test data databases (db_testdata)";
    }
    testsupport::TestDataDatabases data;
    EXPECT_GT(count(data.year(), "select count(*) from stacion"), 300);
    // One distinct year here and the right minimum in the next check together prove that all
    // registers begin in kYear.
    EXPECT_EQ(count(data.year(), "select count(distinct extract(year from date_beg)) from reports"),
              1);
    EXPECT_EQ(count(data.year(), "select min(extract(year from date_beg)) from reports"),
              testsupport::TestDataDatabases::kYear);
    EXPECT_GT(count(data.acts(), "select count(*) from sank"), 0);
}

// The keys of the demo year identify what they name: a policy number one
// person, a registration number one institution (a licence file names its
// institution by it). The oddities real data has are still there.
TEST(DemoScaleYear, KeysIdentifyOnePersonAndOneInstitution) {
    // Uses its own databases, as the shared suite is at test scale, and keeps the default seed.
    YearDatabase year;
    ActsDatabase acts;
    Options options;
    options.scale = Scale::Demo;
    Generator(options).run(year.db(), acts.db());

    // Groups the stays by policy and describes a holder by surname, two initials and birth date. A
    // policy with two different holders gives a row, and min and max then name two of them for the
    // message.
    const ResultTable sharedPolicies = select(
        year.db(), "select number, min(family || ' ' || substring(name from 1 for 1) || "
                   "substring(father from 1 for 1) || ' ' || dr), "
                   "max(family || ' ' || substring(name from 1 for 1) || "
                   "substring(father from 1 for 1) || ' ' || dr) from stacion "
                   "group by number having count(distinct family || ' ' || "
                   "substring(name from 1 for 1) || substring(father from 1 for 1) || ' ' || dr) "
                   "> 1");
    // The streamed text is evaluated only on failure, so row 0 is read only when there is one.
    EXPECT_EQ(sharedPolicies.rowCount(), 0)
        << "policy " << sharedPolicies.text(0, 0).toStdString() << " is held by "
        << sharedPolicies.text(0, 1).toStdString() << " and "
        << sharedPolicies.text(0, 2).toStdString();

    // count(distinct) skips nulls, so equal counts exclude both repeated and missing numbers; the
    // check after it tells the two apart.
    EXPECT_EQ(count(year.db(), "select count(distinct ogph) from lpu"),
              count(year.db(), "select count(*) from lpu"));
    EXPECT_EQ(count(year.db(), "select count(*) from lpu where ogph is null"), 0);
    EXPECT_EQ(count(year.db(), "select count(distinct inn) from lpu"),
              count(year.db(), "select count(*) from lpu"));

    // The opposite direction is allowed and wanted: the same person may hold several policies,
    // though no policy has several holders.
    EXPECT_GT(count(year.db(), "select count(*) from (select family, name, father, dr from "
                               "stacion group by family, name, father, dr "
                               "having count(distinct number) > 1)"),
              0)
        << "nobody has two policies over the years";
    EXPECT_GT(count(year.db(), "select count(*) from mtl where dopcost is null"), 0);
}
