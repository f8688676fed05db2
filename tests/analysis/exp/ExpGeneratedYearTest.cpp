// ЭКСП1 and ЭКСП2 on the generated test-scale year, every institution and
// profile, against the sheets counted here one by one: the tables read the
// period in a few grouped queries, and a figure that lands in the wrong
// institution, profile or row shows here.
#include "analysis/exp/Exp1.h"
#include "analysis/exp/Exp2.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "support/TestData.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace analysis;

namespace {

// Indicator row -> count (or bed-days), per institution and profile.
using Figures = std::map<int, qint64>;
using Key = std::pair<int, int>; // institution, profile (0 for all sheets)

// A code and its stay in days; countSheets measures a sheet's bed-days against fractions of
// `days`.
struct Standard {
    QString code;
    int days = 0;
};

// Codes from mes and from mtl both pass through here before they are compared, so trailing padding
// cannot keep equal codes apart. Leading blanks stay significant.
QString trimmedRight(const QString& text) {
    QString t = text;
    while (t.endsWith(u' ')) {
        t.chop(1);
    }
    return t;
}

class ExpGeneratedYearTest : public ::testing::Test {
protected:
    // The order matters: db() dereferences data_, so the databases must be open before the
    // institutions are loaded and the sheets counted.
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is then not run, so nothing reaches db()
        // while data_ is still null.
        if (!testsupport::TestDataDatabases::available()) {
            GTEST_SKIP() << "the build has not made the test-scale data";
        }
        data_ = std::make_unique<testsupport::TestDataDatabases>();
        options_.workYear = testsupport::TestDataDatabases::kYear;
        options_.origin = Origin::Both;
        // countSheets filters by neither origin nor institution, so the options must not narrow
        // the tables either.
        options_.groups.wholeRegion = true;
        lpus_ = LoadInstitutions(db());
        countSheets();
    }

    platform::fb::Database& db() { return data_->year(); }

    // The standards valid on the period's last day, by code.
    std::vector<Standard> standards() {
        // A standard that ends on 31.12.2025 itself still counts, and one without a term is left
        // out because no band can be worked out from it. The year is written out here and in
        // countSheets but comes from kYear in options_, so all three have to agree.
        const platform::fb::ResultTable t =
            platform::fb::Query(db(), QStringLiteral("select kod, srok from mes where datefrom <= "
                                                     "'31.12.2025' and (dateto >= '31.12.2025' "
                                                     "or dateto is null) and srok is not null"))
                .open();
        std::vector<Standard> all;
        for (int r = 0; r < t.rowCount(); ++r) {
            all.push_back({trimmedRight(t.text(r, 0)), static_cast<int>(t.integer(r, 0 + 1))});
        }
        return all;
    }

    // Every sheet of the year's accepted round-the-clock registers paid by
    // the fund, into the figures of its institution and profile (ordinary
    // sheets only) and of its institution (all sheets).
    void countSheets() {
        const std::vector<Standard> mes = standards();
        const platform::fb::ResultTable t =
            platform::fb::Query(
                db(),
                QStringLiteral("select r.lpu, m.pr_oms, m.vidmtl, m.kd, m.kod_mes, m.accomp1, "
                               "m.accomp2, m.accomp3, m.kuracia, m.intensiv, m.interrupt, "
                               "m.res_lechen, m.ishod_lece, m.stan_obsl, m.stan_lecen, m.kash_mes, "
                               "m.extren from reports r join mtl m on m.repn = r.repn "
                               "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 and r.oplat = 1 "
                               "and m.oplat = 1 and r.date_beg >= '01.01.2025' and "
                               "r.date_end <= '31.12.2025'"))
                .open();
        for (int r = 0; r < t.rowCount(); ++r) {
            Figures f;
            f[1] = 1;
            const qint64 days = t.integer(r, 3);
            f[2] = days;
            const QString code = trimmedRight(t.text(r, 4));
            // Row 4 needs only a code that is not blank. A code with no valid standard counts here
            // and in none of the bands 6 to 10.
            if (!t.isNull(r, 4) && !code.isEmpty()) {
                f[4] = 1;
            }
            // The loop does not stop at the first match: a code with two valid standards puts the
            // sheet into a band for each of them. A sheet without a code or without days gets no
            // band.
            for (const Standard& s : mes) {
                if (s.code != code || t.isNull(r, 4) || t.isNull(r, 3)) {
                    continue;
                }
                const double d = static_cast<double>(days);
                // The first true condition wins, so the limits must stay in rising order. Against
                // a standard of 10 days, 7 days give row 6, 9 days row 7, 10 days row 8, 15 days
                // row 9 and 16 days row 10.
                const int band = d < s.days * 0.9    ? 6
                                 : d < s.days        ? 7
                                 : d == s.days       ? 8
                                 : d <= s.days * 1.5 ? 9
                                                     : 10;
                ++f[band];
            }
            // Rows 11 to 14 stand for none, the first, the first two, and all three accompanying
            // fields filled. A sheet with a gap, such as the second without the first or the third
            // without the second, counts in none of them.
            const bool a1 = !t.isNull(r, 5), a2 = !t.isNull(r, 6), a3 = !t.isNull(r, 7);
            if (!a2 && !a3) {
                ++f[a1 ? 12 : 11];
            } else if (a1 && a2) {
                ++f[a3 ? 14 : 13];
            }
            // The registers of the year all begin after August 2004: the
            // intensive-care figure is days.
            f[18] = t.integer(r, 9);
            // Only a recorded 0 counts in row 21; an empty field is not taken for zero.
            if (!t.isNull(r, 9) && t.integer(r, 9) == 0) {
                f[21] = 1;
            }
            // One coded field: a value within lowest..highest counts in row row0 + value. Curation
            // 2 gives 14 + 2 = row 16. An inverted field is turned first, so interrupt 1 becomes 0
            // and lands in row 22, and interrupt 0 in row 23.
            struct Coded {
                int column;
                int lowest, highest;
                int row0; // the row of value 0
                const char* problem;
                bool inverted; // the value is 1 less the field
            };
            static const Coded coded[] = {
                {8, 1, 3, 14, "- обнаружена не существующая степень курации (", false},
                {10, 0, 1, 22, "- обнаружено не установленное значение законченности случая (",
                 true},
                {11, 1, 6, 23, "- обнаружено не установленное значение результата лечения (",
                 false},
                {12, 1, 7, 29, "- обнаружено не установленное значение исхода лечения (", false},
                {13, 1, 4, 36, "- обнаружен не существующий стандарт обследования (", false},
                {14, 1, 4, 40, "- обнаружен не существующий стандарт лечения (", false},
                {15, 1, 2, 44, "- обнаружен не существующий критерий качества МЭС (", false},
                {16, 0, 1, 47, nullptr, false}};
            for (const Coded& c : coded) {
                const bool empty = t.isNull(r, c.column);
                const int v = static_cast<int>(c.inverted ? 1 - t.integer(r, c.column)
                                                          : t.integer(r, c.column));
                // An empty field never counts, even where the range includes 0. For an inverted
                // field the check and the message both use the turned value.
                if (!empty && v >= c.lowest && v <= c.highest) {
                    ++f[c.row0 + v];
                } else if (c.problem != nullptr && t.integer(r, 2) == 0) {
                    // Only ordinary sheets report, since the messages are compared with the memo
                    // of ЭКСП1, which counts by profile. An empty field gives empty brackets,
                    // "()".
                    problems_ << QString::fromUtf8(c.problem) +
                                     (empty ? QString() : QString::number(v)) + QStringLiteral(")");
                }
            }
            const int lpu = static_cast<int>(t.integer(r, 0));
            // This has to come before row 48 is erased from `f` below, or the institution's
            // figures would lose their emergencies.
            add(byInstitution_[{lpu, 0}], f);
            if (t.integer(r, 2) == 0) {
                f.erase(48); // the table by profile has no row of emergencies
                add(byProfile_[{lpu, static_cast<int>(t.integer(r, 1))}], f);
            }
        }
    }

    static void add(Figures& target, const Figures& f) {
        for (const auto& [row, n] : f) {
            target[row] += n;
        }
    }

    std::unique_ptr<testsupport::TestDataDatabases> data_;
    PassOptions options_;
    std::vector<Institution> lpus_;
    std::map<Key, Figures> byProfile_;
    std::map<Key, Figures> byInstitution_;
    // A set, because the same bad code on many sheets is one expected line.
    QSet<QString> problems_;
};

// Finds each institution's block by its title and each profile by its column heading, then
// compares the cells with byProfile_.
TEST_F(ExpGeneratedYearTest, Exp1FiguresOfEveryInstitutionAndProfileAreItsSheets) {
    TextGrid grid(5, 1, 3, 0);
    QStringList memo;
    PassOutput out{grid, [&memo](const QString& line) { memo << line; }, nullptr, {}, {}};
    CalcTS5(db(), lpus_, options_, out);

    // Leads from a column heading back to the profile's number. The lookup below uses at(), so a
    // heading that matches no profile throws and fails the test.
    std::map<QString, int> profileOf;
    const platform::fb::ResultTable profiles =
        platform::fb::Query(db(), QStringLiteral("select tip_prof, name from profil")).open();
    for (int r = 0; r < profiles.rowCount(); ++r) {
        profileOf[profiles.text(r, 1).trimmed() + QStringLiteral(" (абс.)")] =
            static_cast<int>(profiles.integer(r, 0));
    }
    // The rows the table shows as counted, not worked out from others.
    const std::vector<int> counted{1,  2,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                   18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                   35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    std::set<Key> seen;
    for (const Institution& lpu : lpus_) {
        int h = -1;
        for (int r = 0; r < grid.rowCount(); ++r) {
            // The period after the name keeps an institution from matching the title of another
            // whose name merely begins the same way. The heading row follows the title, and
            // indicator k stands at h + k.
            if (grid.cell(0, r).startsWith(lpu.name + QStringLiteral(", январь - декабрь"))) {
                h = r + 1;
                break;
            }
        }
        // No block is not an error yet: if the institution has sheets, the comparison of `seen`
        // with `sheets` fails.
        if (h < 0) {
            continue;
        }
        for (int c = 5; c < grid.colCount() && !grid.cell(c, h).isEmpty(); ++c) {
            const Key key{lpu.id, profileOf.at(grid.cell(c, h))};
            seen.insert(key);
            // A column without any sheets gets an empty entry here, so its counted cells must all
            // be blank.
            Figures& expected = byProfile_[key];
            for (int k : counted) {
                EXPECT_EQ(grid.cell(c, h + k),
                          expected[k] == 0 ? QString() : QString::number(expected[k]))
                    << lpu.name.toStdString() << ", " << grid.cell(c, h).toStdString() << ", row "
                    << k;
            }
        }
    }
    // Catches what the loop over the grid cannot: a profile with sheets whose column, or whole
    // block, was not printed.
    std::set<Key> sheets;
    for (const auto& [key, f] : byProfile_) {
        sheets.insert(key);
    }
    EXPECT_EQ(seen, sheets);
    for (const QString& problem : problems_) {
        EXPECT_TRUE(memo.contains(problem)) << problem.toStdString();
    }
    // The year gives the bands of the standard and the coded fields
    // something to count.
    qint64 bands = 0;
    // Without these checks the test could pass on data where the bands and the messages have
    // nothing to compare.
    for (auto& [key, f] : byProfile_) {
        bands += f[6] + f[7] + f[8] + f[9] + f[10];
    }
    EXPECT_GT(bands, 0);
    EXPECT_FALSE(problems_.isEmpty());
}

// Here the institutions are the columns of a single table, and service sheets count too, hence
// byInstitution_.
TEST_F(ExpGeneratedYearTest, Exp2TreatedAndBedDaysOfEveryInstitutionAreItsSheets) {
    TextGrid grid(5, 1, 3, 0);
    PassOutput out{grid, {}, nullptr, {}, {}};
    CalcTS6(db(), lpus_, options_, out);

    const int h = 2; // "Вся область" is the only table
    ASSERT_TRUE(grid.cell(0, h - 1).startsWith(QStringLiteral("Вся область, ")));
    int shown = 0;
    for (int c = 3; c < grid.colCount() && grid.cell(c, h) != QStringLiteral("Итого"); ++c) {
        const auto lpu = std::find_if(lpus_.begin(), lpus_.end(), [&](const Institution& i) {
            return i.name == grid.cell(c, h);
        });
        // Must be an ASSERT, because the lines below dereference `lpu`.
        ASSERT_NE(lpu, lpus_.end()) << grid.cell(c, h).toStdString();
        Figures& expected = byInstitution_[{lpu->id, 0}];
        // Unlike in ЭКСП1 above, a zero is expected as "0" and not as a blank cell.
        EXPECT_EQ(grid.cell(c, h + 1), QString::number(expected[1])) << lpu->name.toStdString();
        EXPECT_EQ(grid.cell(c, h + 2), QString::number(expected[2])) << lpu->name.toStdString();
        ++shown;
    }
    // An institution that has sheets but no column leaves `shown` short of the map's size.
    EXPECT_EQ(shown, static_cast<int>(byInstitution_.size()));
}

} // namespace
