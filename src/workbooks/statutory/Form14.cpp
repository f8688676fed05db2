/*
 * Fills form 14 in one of several layouts, chosen by the number at the end of the database
 * version. The current layout reads the query once: makeCurrent writes a row per institution into
 * the first workbook and at the same time adds up totals per part, from which writeSecondBook
 * fills the second. The older layouts call fillOldPart for one part after another on a shared
 * OldState. Part 1 must come first there, because it opens the template, decides between the
 * grouped and the single sheet, and sets the start row the next part counts from.
 */
#include "workbooks/statutory/Form14.h"

#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"
#include "core/data/RunState.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/EngineError.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace workbooks {

// The ECO cases of one institution and part in the older layouts: one row
// per sheet service, later stages of one case following its first.
const char* const q14_eco =
    "select s.family, s.name, s.father, s.dr, m.id, u.dokaz, coalesce(u.stage, 0) as stage, "
    "lu.id as id_usl, max(coalesce(lu.stage, 0)) as maxstage, r.inogor, m.ocncost "
    "from reports r join mtl m on m.repn = r.repn join stacion s on s.id_ill = m.id_ill "
    "join mtlusl u on u.id_ill = m.id_ill and u.nom_mtl = m.nom_mtl "
    "join lst_usl lu on lu.kod = u.uslug and coalesce(lu.stage, 0) = coalesce(u.stage, 0) "
    "and (lu.date_beg is null or lu.date_beg <= r.date_beg) "
    "and (lu.date_end is null or lu.date_end >= r.date_end) "
    "where " SQL_ACCEPTED_REGISTER(
        "r.") " and r.oplat = 1 and m.oplat = r.oplat "
              "and r.tip_stac <> 1 and (r.tip_stac = :TS or :TS = 5) and r.lpu = :lpu "
              "and extract(month from r.date_beg) >= :begM and extract(month from r.date_end) <= "
              ":endM "
              "and u.uslug = 'A1120018' "
              "group by s.family, s.name, s.father, s.dr, m.id, u.dokaz, u.stage, lu.id, r.inogor, "
              "m.ocncost "
              "order by s.family, s.name, s.father, s.dr, m.id, u.dokaz, u.stage, lu.id, r.inogor";

// The twelve figures of one part per institution, from the same procedure
// as the current layout; a part is one or more of its part numbers.
const char* const q14_part =
    "select f.lpu_id, max(f.gp_lpu) as gp_lpu, max(f.lpu) as lpu, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kol, 0)) as kol, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kol_child, 0)) as kol_child, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kol_trud, 0)) as kol_trud, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kol_inogr, 0)) as kol_inogr, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kd, 0)) as kd, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kd_child, 0)) as kd_child, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kd_trud, 0)) as kd_trud, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.kd_inogr, 0)) as kd_inogr, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.sum_lech, 0)) as sum_lech, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.sum_lech_child, 0)) as sum_lech_child, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.sum_lech_trud, 0)) as sum_lech_trud, "
    "sum(iif(f.p_tp in (:p1, :p2, :p3), f.sum_lech_inogr, 0)) as sum_lech_inogr "
    "from build_f14(:pDB, :pDE, '') f group by f.lpu_id order by 2, 1";

namespace {

using platform::sheet::Workbook;
using platform::sheet::Worksheet;

// A null field marks an unused slot of a layout table, which the writer skips.
struct ColumnOf {
    const char* field;
    int column;
};

// Where each figure of a row goes: table column + part + 1.
constexpr std::array<ColumnOf, 31> kLayout1{{
    {"KOL", 1},           {"KOL_CHILD", 5},      {"KOL_INOGR", 17},     {"KOL_TRUD", 9},
    {"KD", 21},           {"KD_INOGR", 29},      {"KD_TRUD", 25},       {"KD_CHILD", 23},
    {"SUM_LECH", 3},      {"SUM_LECH_TRUD", 11}, {"SUM_LECH_CHILD", 7}, {"SUM_LECH_INOGR", 19},
    {nullptr, 0},         {nullptr, 0},          {nullptr, 0},          {nullptr, 0},
    {"KOL_VMP", 2},       {"KD_VMP", 22},        {"SUM_VMP", 4},        {"KOL_VMP_I", 18},
    {"KD_VMP_I", 30},     {"SUM_VMP_I", 20},     {"KOL_VMP_CHILD", 6},  {"KD_VMP_CHILD", 24},
    {"SUM_VMP_CHILD", 8}, {"KOL_VMP_TRUD", 10},  {"KD_VMP_TRUD", 26},   {"SUM_VMP_TRUD", 12},
    {"KOL_REABIL", 13},   {"KD_REABIL", 27},     {"SUM_REABIL", 15},
}};
// The offsets leave room for a total column before the parts: KOL of parts 2, 3 and 4 goes to
// columns 4, 5 and 6, and column 3 holds their sum. ECO_KOLM of part 3 goes to column 64, beside
// its total in 63. These numbers must agree with kPartGroups.
constexpr std::array<ColumnOf, 19> kLayout2{{
    {"KOL", 1},
    {"KOL_CHILD", 5},
    {"KOL_INOGR", 17},
    {"KOL_TRUD", 9},
    {"KOL_REABIL", 13},
    {"KD", 21},
    {"KD_INOGR", 37},
    {"KD_TRUD", 29},
    {"KD_CHILD", 25},
    {"KD_REABIL", 33},
    {"SUM_LECH", 41},
    {"SUM_LECH_TRUD", 49},
    {"SUM_LECH_CHILD", 45},
    {"SUM_REABIL", 53},
    {"SUM_LECH_INOGR", 57},
    {"ECO_KOLM", 60},
    {"ECO_KOLI", 63},
    {"ECO_SUMM", 66},
    {"ECO_SUMI", 69},
}};

// The part groups of sheet 2: a total column and the part columns after it.
// Each measure has a total and its three day-care parts (polyclinic,
// hospital, home); the four ECO columns have their one part, the hospital.
constexpr std::array<std::pair<int, int>, 19> kPartGroups{{{3, 3},
                                                           {7, 3},
                                                           {11, 3},
                                                           {15, 3},
                                                           {19, 3},
                                                           {23, 3},
                                                           {27, 3},
                                                           {31, 3},
                                                           {35, 3},
                                                           {39, 3},
                                                           {43, 3},
                                                           {47, 3},
                                                           {51, 3},
                                                           {55, 3},
                                                           {59, 3},
                                                           {63, 1},
                                                           {66, 1},
                                                           {69, 1},
                                                           {72, 1}}};

// Indexed by the sheet number, which starts at 1, so slot 0 is a filler.
constexpr int kLastColumn[3] = {0, 32, 74};

// These columns are added up as whole numbers, those of kSums as fractions. The lower-case
// spelling is also the key in PartTotals, so writeSecondBook must ask for the names exactly as
// they are written here.
constexpr const char* kCounts[] = {"kol",       "kol_child",    "kol_trud",      "kol_reabil",
                                   "kol_inogr", "kd",           "kd_child",      "kd_trud",
                                   "kd_reabil", "kd_inogr",     "eco_kolm",      "eco_koli",
                                   "kol_vmp",   "kol_vmp_trud", "kol_vmp_child", "kol_vmp_i",
                                   "kd_vmp",    "kd_vmp_trud",  "kd_vmp_child",  "kd_vmp_i"};
constexpr const char* kSums[] = {"sum_lech",       "sum_lech_child", "sum_lech_trud", "sum_reabil",
                                 "sum_lech_inogr", "eco_summ",       "eco_sumi",      "sum_vmp",
                                 "sum_vmp_trud",   "sum_vmp_child",  "sum_vmp_i"};

// Rounds to two decimals, halves away from zero.
double cents(double value) {
    return std::round(value * 100) / 100;
}

// The totals of one part number over every row read.
struct PartTotals {
    int part = 0;
    std::map<QString, double> values;
    // A name that was not added up reads as 0 and is not inserted, so a column absent from the
    // query result simply yields no figure.
    double operator[](const char* name) const {
        const auto it = values.find(QString::fromLatin1(name));
        return it == values.end() ? 0 : it->second;
    }
};

QString periodOf(const GeneratorRun& run, const QString& lead) {
    return lead + run.options.fromText + QStringLiteral(" - ") + run.options.toText + u' ' +
           QString::number(run.workYear);
}

// The sum formulas of the day-care row: a group's total column adds its
// part columns.
void completeDayCareRow(Worksheet& sheet, int row) {
    // Run this once all parts of an institution are written, because it decides by the cells
    // already filled. A group without any figure keeps an empty total instead of a formula showing
    // 0.
    for (const auto& [c, n] : kPartGroups) {
        bool any = false;
        for (int k = 1; k <= n; ++k) {
            any = any || !sheet.cell(row, c + k).text().isEmpty();
        }
        if (!any) {
            continue;
        }
        // The formula is relative to its own cell: with three parts the total in column 3 sums
        // columns 4 to 6, with one part it just repeats the next column.
        sheet.cell(row, c).setFormula(n == 1 ? QStringLiteral("=RC[1]")
                                             : QStringLiteral("=SUM(RC[1]:RC[%1])").arg(n));
    }
}

void greyBoldRow(Worksheet& sheet, int row, int lastColumn) {
    const auto line = sheet.range(row, 1, row, lastColumn);
    line.setBold(true);
    line.setFillColorIndex(15);
}

// Sums the rows from groupStart to the one above: a subtotal in row 10 for a group starting at 7
// takes R[-1] to R[-3], rows 9 to 7. The row must lie below groupStart, or the range would reach
// the subtotal itself.
void writeSubtotal(Worksheet& sheet, int row, int groupStart, int group) {
    const int last = kLastColumn[sheet.index() == 1 ? 1 : 2];
    sheet.cell(row, 2).setText(GroupCaption(group));
    greyBoldRow(sheet, row, last);
    for (int c = 3; c <= last; ++c) {
        sheet.cell(row, c).setFormula(QStringLiteral("=SUM(R[-1]C:R[-%1]C)").arg(row - groupStart));
    }
}

// The current layout's first workbook (when `first`) and the part totals.
struct CurrentState {
    // The row last written. It is raised before use, so the first institution lands in row 7, the
    // same row groupStart begins with.
    int row = 6;
    int currentLpu = 0;
    // -1 stands for no group yet, so that the first institution does not close a group that was
    // never opened.
    int currentGroup = -1;
    int groupStart = 7;
    int lpuNumber = 0;
    // Sheet rows of the subtotals closed while reading. The last group's subtotal is not among
    // them; the grand total adds it separately.
    std::vector<int> subtotalRows;
};

// Part 1 fills sheet 1, the other parts fill sheet 2. The figures come from the totals over every
// row read, not from the first workbook, which may not have been made.
void writeSecondBook(Workbook& book, const std::vector<PartTotals>& parts, const QString& lpuText,
                     const GeneratorRun& run) {
    const QString period = QStringLiteral("за период с ") + MonthGenitive(run.options.fromMonth) +
                           QStringLiteral(" по ") + run.options.toText.trimmed().toLower() + u' ' +
                           QString::number(run.workYear) + QStringLiteral("г.");
    for (int s = 1; s <= 2; ++s) {
        book.sheet(s).range(QStringLiteral("A2")).setText(lpuText);
        book.sheet(s).range(QStringLiteral("A3")).setText(period);
    }
    // Zero and negative figures are not written, so such cells keep what the template has there.
    auto put = [](Worksheet& sheet, int row, int col, double value) {
        if (value > 0) {
            sheet.cell(row, col).setNumber(value);
        }
    };
    static const char* const counts[] = {"kol", "kol_child", "kol_trud", "kol_reabil", "kol_inogr"};
    // The lists run in parallel: entry g names the same group of patients in each of them and
    // selects the same row. The null keeps the place of the rehabilitation group, which has no
    // such figure, so the entries after it stay aligned.
    static const char* const vmpCounts[] = {"kol_vmp", "kol_vmp_child", "kol_vmp_trud", nullptr,
                                            "kol_vmp_i"};
    static const char* const sums[] = {"sum_lech", "sum_lech_child", "sum_lech_trud", "sum_reabil",
                                       "sum_lech_inogr"};
    static const char* const vmpSums[] = {"sum_vmp", "sum_vmp_child", "sum_vmp_trud", nullptr,
                                          "sum_vmp_i"};
    static const char* const days[] = {"kd", "kd_child", "kd_trud", "kd_reabil", "kd_inogr"};
    static const char* const vmpDays[] = {"kd_vmp", "kd_vmp_child", "kd_vmp_trud", nullptr,
                                          "kd_vmp_i"};
    static const char* const dayCare[] = {
        "kol",      "kol_child",      "kol_trud",      "kol_reabil", "kol_inogr",
        "kd",       "kd_child",       "kd_trud",       "kd_reabil",  "kd_inogr",
        "sum_lech", "sum_lech_child", "sum_lech_trud", "sum_reabil", "sum_lech_inogr"};
    for (const PartTotals& p : parts) {
        if (p.part == 1) {
            Worksheet& sheet = book.sheet(1);
            for (int g = 0; g < 5; ++g) {
                put(sheet, 16 + g, 5, p[counts[g]]);
                put(sheet, 16 + g, 4, p[counts[g]]);
                if (vmpCounts[g] != nullptr) {
                    put(sheet, 16 + g, 6, p[vmpCounts[g]]);
                }
                put(sheet, 16 + g, 8, p[sums[g]]);
                put(sheet, 16 + g, 7, p[sums[g]]);
                if (vmpSums[g] != nullptr) {
                    put(sheet, 16 + g, 9, p[vmpSums[g]]);
                }
                put(sheet, 21 + g, 5, p[days[g]]);
                if (vmpDays[g] != nullptr) {
                    put(sheet, 21 + g, 6, p[vmpDays[g]]);
                }
            }
        } else if (p.part == 5) {
            Worksheet& sheet = book.sheet(2);
            // Rows 16 to 20 take the counts, 21 to 25 the days and 26 to 30 the costs, following
            // the order of dayCare. The index therefore also tells the number format: below 10 a
            // whole number, from 10 on two decimals.
            for (int i = 0; i < 15; ++i) {
                const double value = p[dayCare[i]];
                if (value > 0) {
                    const QString text = i < 10 ? QString::number(static_cast<qint64>(value))
                                                : QString::number(cents(value), 'f', 2);
                    // Column 5 becomes a formula adding columns 6 and 7 to this part's own figure,
                    // for example "=RC[1]+RC[2]+120". QString::number writes a decimal point, as
                    // the formula text requires.
                    sheet.cell(16 + i, 5).setFormula(QStringLiteral("=RC[1]+RC[2]+") + text);
                }
            }
        } else {
            Worksheet& sheet = book.sheet(2);
            for (int i = 0; i < 15; ++i) {
                // The part number selects the column: part 2 goes to 6, part 3 to 7 and part 4 to
                // 8.
                put(sheet, 16 + i, p.part + 4, p[dayCare[i]]);
            }
            // Every day-care part adds its ECO figures into one column.
            auto add = [&](int row, double value, bool whole) {
                if (value <= 0) {
                    return;
                }
                // The cell itself holds the running sum, so a second part adds to what the first
                // one left; a blank cell reads as 0.
                const double held = CellTextToFloat(sheet.cell(row, 7).text());
                if (whole) {
                    sheet.cell(row, 7).setNumber(std::trunc(held) + std::trunc(value));
                } else {
                    sheet.cell(row, 7).setNumber(held + value);
                }
            };
            add(31, p["eco_kolm"], true);
            add(32, p["eco_koli"], true);
            add(33, p["eco_summ"], false);
            add(34, p["eco_sumi"], false);
        }
    }
}

std::unique_ptr<Workbook> openCurrentTemplate(GeneratorRun& run, const QString& name) {
    const QString path = QDir::toNativeSeparators(QDir(run.excelPath).filePath(name + u'x'));
    try {
        // A missing template is turned into a notice and a null result for the caller to test. The
        // path with the added "x" is used for the message, not for opening.
        return OpenAnalysisTemplate(run, u'\\' + name);
    } catch (const TemplateMissing&) {
        run.talk.tell(QStringLiteral("Не найден шаблон ") + name, path, NoticeKind::Error);
        return nullptr;
    }
}

// Returns empty books when the query fails or the first template is missing; the user has been
// told by then. The second workbook depends on the totals collected while the rows are read, so it
// comes last.
Form14Books makeCurrent(GeneratorRun& run) {
    Form14Books books;
    const int year = run.workYear;
    const int selected = static_cast<int>(run.selectedLpus.size());
    // The first workbook is left out for a single selected institution from 2015 on. With nothing
    // selected the count is 0, and it is made.
    const bool first = !(selected == 1 && year >= 2015);

    // Ids 12 and 7 give ",12,7,", with a comma on both sides of each number. Text that is not a
    // number is dropped, and if nothing remains a null text is bound instead of a lone comma.
    QString list = QStringLiteral(",");
    for (const QString& id : run.selectedLpus) {
        bool ok = false;
        const int value = id.trimmed().toInt(&ok);
        if (ok) {
            list += QString::number(value) + u',';
        }
    }
    platform::fb::ResultTable rows;
    try {
        platform::fb::Query query(run.db, QString::fromLatin1(q14));
        query.setParam(QStringLiteral("p_DB"), run.context.periodStart);
        query.setParam(QStringLiteral("p_DE"), run.context.periodEnd);
        query.setParam(QStringLiteral("lpu_list"), list == QStringLiteral(",") ? QString() : list);
        rows = query.open();
    } catch (const platform::fb::EngineError&) {
        run.talk.tell(QStringLiteral("При выполнении запроса q14 возникла ошибка"),
                      QStringLiteral("Обратитесь к специалистам"), NoticeKind::Error);
        return books;
    }

    if (first) {
        books.first = openCurrentTemplate(run, QStringLiteral("t41_14.xlt"));
        // Returning here also gives up the second workbook.
        if (!books.first) {
            return books;
        }
        for (int s = 1; s <= 2; ++s) {
            // The period is appended to the heading the template already has in A2.
            const auto a2 = books.first->sheet(s).range(QStringLiteral("A2"));
            a2.setText(periodOf(run, a2.text() + QStringLiteral("  за ")));
        }
    }

    const int lpuId = rows.requireColumn(QStringLiteral("LPU_ID"));
    const int lpuName = rows.requireColumn(QStringLiteral("LPU"));
    const int group = rows.requireColumn(QStringLiteral("GP_LPU"));
    const int part = rows.requireColumn(QStringLiteral("P_TP"));
    CurrentState st;
    std::vector<PartTotals> totals;
    QString lpuText;
    int lastSheet = 1;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // With one institution selected its name is taken from the data; otherwise the text
        // depends on nothing but the number selected.
        lpuText = selected == 1   ? rows.text(r, lpuName).trimmed()
                  : selected == 0 ? QStringLiteral("Все ЛПУ")
                                  : QStringLiteral("Несколько ЛПУ");
        const int pTp = static_cast<int>(rows.integer(r, part));
        // A new institution is recognised by a change of id, so the rows of all its parts must
        // follow one another; scattered rows would open it again with a new number.
        if (first && rows.integer(r, lpuId) != st.currentLpu) {
            const int gp = static_cast<int>(rows.integer(r, group));
            // Set when an earlier group has to be closed before this institution is written. The
            // very first group is just noted.
            bool pending = false;
            if (gp != st.currentGroup) {
                if (st.currentGroup == -1) {
                    st.currentGroup = gp;
                } else {
                    pending = true;
                }
            }
            // The previous institution now has all its parts, and st.row still points at it, so
            // its totals have to be completed before the row moves on.
            if (st.lpuNumber > 0) {
                completeDayCareRow(books.first->sheet(2), st.row);
            }
            st.currentLpu = static_cast<int>(rows.integer(r, lpuId));
            ++st.lpuNumber;
            ++st.row;
            // Both sheets get the same rows even if an institution has figures on one of them,
            // which lets a single row counter serve both.
            for (int s = 1; s <= 2; ++s) {
                Worksheet& sheet = books.first->sheet(s);
                int at = st.row;
                // The subtotal takes the row intended for the institution, which moves one down.
                if (pending) {
                    writeSubtotal(sheet, at, st.groupStart, st.currentGroup);
                    ++at;
                }
                sheet.cell(at, 1).setNumber(st.lpuNumber);
                sheet.cell(at, 2).setText(rows.isNull(r, lpuName)
                                              ? core::MissingLpuCaption(rows.integer(r, lpuId))
                                              : rows.text(r, lpuName).trimmed());
            }
            // The state changes after both sheets are done, since the subtotals above need the old
            // group and its start. If row 9 was the last of a group, the subtotal is in 10, and
            // both the institution and the new groupStart are 11.
            if (pending) {
                ++st.row;
                st.currentGroup = gp;
                st.subtotalRows.push_back(st.row - 1);
                st.groupStart = st.row;
            }
        }
        if (first) {
            lastSheet = pTp == 1 ? 1 : 2;
            Worksheet& sheet = books.first->sheet(lastSheet);
            auto write = [&](const ColumnOf& c) {
                if (c.field == nullptr) {
                    return;
                }
                // A column the query does not deliver is skipped, not treated as an error.
                const int column = rows.columnIndex(QString::fromLatin1(c.field));
                if (column < 0) {
                    return;
                }
                const double value = cents(rows.number(r, column));
                // Zeros stay blank, which completeDayCareRow relies on when it looks for groups
                // without figures.
                if (value != 0) {
                    sheet.cell(st.row, c.column + pTp + 1).setNumber(value);
                }
            };
            if (pTp == 1) {
                for (const ColumnOf& c : kLayout1) {
                    write(c);
                }
            } else {
                for (const ColumnOf& c : kLayout2) {
                    write(c);
                }
            }
        }
        // Totals are kept per part number in the order the parts first appear.
        auto it = std::find_if(totals.begin(), totals.end(),
                               [pTp](const PartTotals& t) { return t.part == pTp; });
        if (it == totals.end()) {
            if (totals.size() < 255) {
                totals.push_back({pTp, {}});
            }
            it = totals.end() - 1;
        }
        for (const char* name : kCounts) {
            const int column = rows.columnIndex(QString::fromLatin1(name));
            if (column >= 0) {
                it->values[QString::fromLatin1(name)] +=
                    static_cast<double>(rows.integer(r, column));
            }
        }
        for (const char* name : kSums) {
            const int column = rows.columnIndex(QString::fromLatin1(name));
            if (column >= 0) {
                const double value = rows.number(r, column);
                // The treatment cost is rounded row by row before adding, so its total matches the
                // rounded figures of the first workbook: twice 10.004 gives 20.00, not 20.01. The
                // other sums are added unrounded.
                it->values[QString::fromLatin1(name)] +=
                    QLatin1String(name) == QLatin1String("sum_lech") ? cents(value) : value;
            }
        }
        run.yield();
    }

    if (first && st.lpuNumber > 0) {
        // In the loop a row is completed when the next institution begins. The last one has no
        // successor, so it is completed here if the final row read belonged to sheet 2.
        if (lastSheet == 2) {
            completeDayCareRow(books.first->sheet(2), st.row);
        }
        ++st.row;
        for (int s = 1; s <= 2; ++s) {
            Worksheet& sheet = books.first->sheet(s);
            const int last = kLastColumn[s];
            int at = st.row;
            // The last group is still open after the loop, so its subtotal is written here, with
            // the grand total in the row below.
            writeSubtotal(sheet, at, st.groupStart, st.currentGroup);
            ++at;
            sheet.cell(at, 2).setText(QStringLiteral("Итого:"));
            greyBoldRow(sheet, at, last);
            QString formula = QStringLiteral("=");
            // The grand total adds the subtotals, because a sum over the whole column would count
            // every institution twice. With subtotals in rows 10, 15 and 19 and the total in 20 it
            // reads "=R[-10]C+R[-5]C+R[-1]C".
            for (int s0 : st.subtotalRows) {
                formula += QStringLiteral("R[-%1]C+").arg(at - s0);
            }
            formula += QStringLiteral("R[-1]C");
            for (int c = 3; c <= last; ++c) {
                sheet.cell(at, c).setFormula(formula);
            }
            sheet.range(7, 1, at, last).frame();
        }
        ++st.row;
    }
    // The user gets a notice, but the workbook with its heading is still returned.
    if (first && st.lpuNumber == 0) {
        run.talk.tell(QStringLiteral("За выбранный период нет данных ни по одному ЛПУ"),
                      QStringLiteral("Информация"));
    }

    if (year >= 2015) {
        books.second = openCurrentTemplate(run, QStringLiteral("t41_1506.xlt"));
        if (books.second) {
            writeSecondBook(*books.second, totals, lpuText, run);
        }
    }
    return books;
}

// ---- the older layouts ----

struct OldOffsets {
    // One offset for each name in kOldFields, in the same order, counted from the part's first
    // column. The gaps leave sheet columns that these twelve fields do not fill.
    int offsets[12];
    // Where the total row starts and how many columns it covers. In the single sheet that is four
    // parts of twelve columns, 48 from column 2.
    int firstColumn;
    int width;
};
// KOL, KOL_CHILD, KOL_TRUD, KOL_INOGR, KD, KD_CHILD, KD_TRUD, KD_INOGR,
// SUM_LECH, SUM_LECH_CHILD, SUM_LECH_TRUD, SUM_LECH_INOGR
constexpr OldOffsets kOld[3] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2, 48},
    {{0, 1, 2, 4, 5, 7, 9, 13, 6, 8, 10, 14}, 3, 15},
    {{0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 14}, 3, 19},
};
constexpr const char* kOldFields[12] = {
    "KOL",      "KOL_CHILD",      "KOL_TRUD",      "KOL_INOGR",
    "KD",       "KD_CHILD",       "KD_TRUD",       "KD_INOGR",
    "SUM_LECH", "SUM_LECH_CHILD", "SUM_LECH_TRUD", "SUM_LECH_INOGR"};

// Carried from one fillOldPart call to the next; the book opened for part 1 receives the later
// parts as well.
struct OldState {
    std::unique_ptr<Workbook> book;
    bool grouped = false; // "t41_new.xlt"
    // First row of institutions. In the grouped form part 1 raises it from 6 to 13 and part 5 then
    // lowers it to 12, so the calls must keep this order; the single sheet stays at 6.
    int startRow = 6;
    int layout = 0;
    // The group whose subtotal is written next. 0 is set for the closing total, and GroupCaption
    // has the matching caption for it.
    int closedGroup = 0;
    // Rows of the subtotals of the current part, cleared when the next part starts.
    std::vector<int> groupRows;
};

// Serves for group subtotals as well as for the final total. A subtotal passes the start of its
// group, the final total the start of the table, and the frame is drawn from that row down.
void writeTotalRow(OldState& st, Worksheet& sheet, int startRow, int row, int firstColumn,
                   int width) {
    sheet.cell(row, firstColumn - 1)
        .setText(st.grouped ? GroupCaption(st.closedGroup) : QStringLiteral("Итого:"));
    for (int c = firstColumn; c < firstColumn + width; ++c) {
        // The final total of the grouped form adds the subtotal rows, since a range over the
        // column would include institutions and subtotals alike. Subtotals in 15 and 18 with the
        // total in 19 give "=R[-4]C+R[-1]C".
        if (st.grouped && st.closedGroup == 0 && !st.groupRows.empty()) {
            QStringList parts;
            for (int g : st.groupRows) {
                parts << QStringLiteral("R[-%1]C").arg(row - g);
            }
            sheet.cell(row, c).setFormula(u'=' + parts.join(u'+'));
        } else if (row > startRow) {
            sheet.cell(row, c).setFormula(
                QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(row - startRow));
        } else {
            // Nothing above: the total is 0, not a sum that takes in itself.
            sheet.cell(row, c).setNumber(0);
        }
    }
    sheet.range(startRow, 1, row, firstColumn + width - 1).frame();
    greyBoldRow(sheet, row, firstColumn + width - 1);
}

// The "out" figures, for patients from outside the region, are contained in count and sum, not
// additional to them.
struct EcoFigures {
    int count = 0;
    int countOut = 0;
    double sum = 0;
    double sumOut = 0;
};

// Counts cases and adds costs in one pass by comparing each row with the one before, which depends
// on the order of q14_eco. Part 5 takes all day care; for part 1 the query has no rows, as it
// excludes tip_stac 1.
EcoFigures ecoOf(const GeneratorRun& run, int part, int lpu) {
    platform::fb::Query query(run.db, QString::fromLatin1(q14_eco));
    query.setParam(QStringLiteral("TS"), part);
    query.setParam(QStringLiteral("begM"), run.options.fromMonth);
    query.setParam(QStringLiteral("endM"), run.options.toMonth);
    query.setParam(QStringLiteral("lpu"), lpu);
    const platform::fb::ResultTable rows = query.open();
    EcoFigures eco;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const bool out = core::patientOriginOf(rows.text(r, QStringLiteral("INOGOR")).trimmed()) ==
                         core::PatientOrigin::OutOfRegion;
        bool laterStage = false;
        // Rows of the same person with a rising stage are one case: stages 1, 2, 3 count once,
        // while 1 and again 1 count twice. Stage 0 starts a new case every time.
        if (r > 0) {
            bool same = true;
            for (const char* f : {"FAMILY", "NAME", "FATHER", "DR"}) {
                same = same && rows.text(r, QString::fromLatin1(f)) ==
                                   rows.text(r - 1, QString::fromLatin1(f));
            }
            const qint64 stage = rows.integer(r, QStringLiteral("STAGE"));
            laterStage = same && rows.integer(r - 1, QStringLiteral("STAGE")) < stage && stage != 0;
        }
        if (!laterStage) {
            ++eco.count;
            if (out) {
                ++eco.countOut;
            }
        }
        // A sheet with several services appears in several rows that repeat its cost, so the cost
        // is added at the first row of each sheet id.
        if (r == 0 ||
            rows.integer(r, QStringLiteral("ID")) != rows.integer(r - 1, QStringLiteral("ID"))) {
            const double cost = rows.number(r, QStringLiteral("OCNCOST"));
            eco.sum += cost;
            if (out) {
                eco.sumOut += cost;
            }
        }
    }
    return eco;
}

// Writes one part of an older layout into the shared book and returns whether the form is grouped,
// which tells the caller which parts remain. The query is the same for all parts; the bound part
// numbers make the difference.
bool fillOldPart(OldState& st, GeneratorRun& run, int part, int version) {
    platform::fb::Query query(run.db, QString::fromLatin1(q14_part));
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    // Part numbers of the procedure: 2 polyclinic, 3 hospital, 4 home.
    static const int parts[6][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2},
                                    {4, 4, 4}, {3, 3, 3}, {2, 3, 4}};
    // The query has three places for part numbers, so a single number is bound three times. Parts
    // 3 and 4 change places here: part 3 reads the procedure's 4, and part 4 its 3. Part 5 adds up
    // 2, 3 and 4.
    query.setParam(QStringLiteral("p1"), parts[part][0]);
    query.setParam(QStringLiteral("p2"), parts[part][1]);
    query.setParam(QStringLiteral("p3"), parts[part][2]);
    // Later parts write into the book opened here, so part 1 has to be the first call.
    if (part == 1) {
        st.grouped = version >= kForm14GroupedLayout;
        st.book = OpenAnalysisTemplate(run, st.grouped ? QStringLiteral("\\t41_new.xlt")
                                                       : QStringLiteral("\\t41.xlt"));
        if (!st.grouped) {
            st.book->sheet(1)
                .range(QStringLiteral("A2"))
                .setText(periodOf(run, QStringLiteral("За ")));
        }
    }
    const platform::fb::ResultTable all = query.open();
    // The grouped form lists the institutions that have figures of the
    // part; the single sheet keeps every institution on its own row in all
    // four parts, so that the parts stand side by side.
    std::vector<int> rows;
    for (int r = 0; r < all.rowCount(); ++r) {
        bool any = !st.grouped;
        for (const char* f : kOldFields) {
            // A figure counts when it rounds to at least 1, the same test as for writing it below,
            // so a listed institution has something to show.
            any = any || std::round(all.number(r, QString::fromLatin1(f))) > 0;
        }
        if (any) {
            rows.push_back(r);
        }
    }
    int firstColumn = 0;
    Worksheet* sheet = nullptr;
    if (st.grouped) {
        // Column 1 of q14_part is the group, by which the rows are sorted. The first listed row
        // opens the first group.
        st.closedGroup = rows.empty() ? 0 : static_cast<int>(all.integer(rows.front(), 1));
        firstColumn = 3;
        st.groupRows.clear();
        if (part == 5) {
            sheet = &st.book->sheet(2);
            st.layout = 2;
            st.startRow -= 1;
        } else {
            sheet = &st.book->sheet(1);
            st.layout = 1;
            st.startRow += 7;
        }
        sheet->range(QStringLiteral("A5")).setText(periodOf(run, QStringLiteral("За ")));
    } else {
        sheet = &st.book->sheet(1);
        st.layout = 0;
        // Each part takes twelve columns: part 1 starts at column 2, part 2 at 14 and part 4 at
        // 38.
        firstColumn = part * 12 - 10;
    }
    const OldOffsets& layout = kOld[st.layout];
    int row = st.startRow;
    int groupStart = row;
    int currentGroup = st.closedGroup;
    int lpuNumber = 1;
    qint64 lastLpu = -1;
    for (size_t i = 0; i < rows.size(); ++i, ++lpuNumber) {
        const int r = rows[i];
        if (st.grouped) {
            // The ECO figures need a query of their own for each institution, so it runs when the
            // id changes.
            if (all.integer(r, 0) != lastLpu) {
                lastLpu = all.integer(r, 0);
                const EcoFigures eco = ecoOf(run, part, static_cast<int>(lastLpu));
                // Columns 18 to 21 follow the last of the twelve fields, which ends at 17, and are
                // covered by the width of 19 in this layout.
                if (part == 5 && eco.count > 0) {
                    sheet->cell(row, 18).setNumber(eco.count);
                    sheet->cell(row, 20).setNumber(eco.sum);
                }
                if (eco.countOut > 0) {
                    sheet->cell(row, 19).setNumber(eco.countOut);
                    sheet->cell(row, 21).setNumber(eco.sumOut);
                }
            }
            sheet->cell(row, 1).setNumber(lpuNumber);
        }
        // In the single sheet the names are written with part 1, and the later parts fill the same
        // rows further right. Part 5 has a sheet of its own and needs them again.
        if (part == 1 || part == 5) {
            sheet->cell(row, st.grouped ? 2 : 1)
                .setText(all.isNull(r, 2) ? core::MissingLpuCaption(all.integer(r, 0))
                                          : all.text(r, 2).trimmed());
        }
        for (int f = 0; f < 12; ++f) {
            const double value = all.number(r, QString::fromLatin1(kOldFields[f]));
            if (std::round(value) > 0) {
                sheet->cell(row, firstColumn + layout.offsets[f]).setNumber(cents(value));
            }
        }
        ++row;
        if (st.grouped) {
            // The next row is looked at in advance, so that the subtotal can be placed directly
            // under the last institution of its group.
            const bool last = i + 1 == rows.size();
            if (!last) {
                currentGroup = static_cast<int>(all.integer(rows[i + 1], 1));
            }
            if (currentGroup != st.closedGroup || last) {
                // closedGroup must still hold the old group here, as it supplies the caption. It
                // moves on after the subtotal row has been recorded.
                writeTotalRow(st, *sheet, groupStart, row, 3, layout.width);
                st.groupRows.push_back(row);
                ++row;
                groupStart = row;
                st.closedGroup = currentGroup;
            }
        }
        run.yield();
    }
    // 0 switches writeTotalRow from a group subtotal to the final total.
    st.closedGroup = 0;
    // The single sheet gets its total once, after part 4, when all 48 columns are filled; the
    // grouped form gets one for each part.
    if (st.grouped || part == 4) {
        writeTotalRow(st, *sheet, st.startRow, row, layout.firstColumn, layout.width);
    }
    return st.grouped;
}

} // namespace

// Takes the digits at the very end: "2.105" gives 105, and a text ending in a letter gives
// nothing. A number too large for int gives nothing either.
std::optional<int> VersionNumber(const QString& dbVersion) {
    const QString text = dbVersion.trimmed();
    qsizetype start = text.size();
    while (start > 0 && text.at(start - 1).isDigit()) {
        --start;
    }
    const QString digits = text.mid(start);
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// Letters are worked out from the right in a count without a zero, hence the c - 1: 28 gives B,
// then 1 gives A, together "AB". With a row of 0 or less the letters are returned alone.
QString ColumnName(int row, int column) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) {
        letters.prepend(QChar(static_cast<char16_t>(u'A' + (c - 1) % 26)));
    }
    return row > 0 ? letters + QString::number(row) : letters;
}

// Text that is not a number counts as 0. The conversion expects a decimal point, so "12,5" also
// reads as 0.
double CellTextToFloat(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// Months run from 1 to 12; any other number gives an empty text.
QString MonthGenitive(int month) {
    static const char* const names[] = {"января",   "февраля", "марта",  "апреля",
                                        "мая",      "июня",    "июля",   "августа",
                                        "сентября", "октября", "ноября", "декабря"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString GroupCaption(int group) {
    static const char* const captions[] = {"Всего",
                                           "Итого по ЦРБ",
                                           "Итого по г.Тальмиру",
                                           "Итого по г.Зелвинску",
                                           "Итого по областным ЛПУ",
                                           "Итого по ведомственным ЛПУ",
                                           "Итого по иногородним ЛПУ"};
    return group >= 0 && group <= 6 ? QString::fromUtf8(captions[group])
                                    : QStringLiteral("Неизвестная группа");
}

Form14Books MakeForm14Books(GeneratorRun& run, const QString& dbVersion) {
    // A text that ends in no number is taken for a current database.
    const int version = VersionNumber(dbVersion).value_or(kForm14CurrentLayout);
    if (version >= kForm14CurrentLayout) {
        return makeCurrent(run);
    }
    OldState st;
    // Part 1 decides the rest: the grouped form needs one more call with all day care together,
    // the single sheet three calls with one kind each. The second book stays empty in both cases.
    if (fillOldPart(st, run, 1, version)) {
        fillOldPart(st, run, 5, version);
    } else {
        for (int part = 2; part <= 4; ++part) {
            fillOldPart(st, run, part, version);
        }
    }
    Form14Books books;
    books.first = std::move(st.book);
    return books;
}

// The caller can receive one workbook. If there are two, the first is shown here and the second is
// returned; if there is one, that one is returned, and null if there is none.
std::unique_ptr<platform::sheet::Workbook> MakeForm14(GeneratorRun& run) {
    Form14Books books = MakeForm14Books(run, core::runState().dbVersion());
    if (books.first && books.second) {
        books.first->show();
        // The explicit move is needed because a member of a local object is not moved on return by
        // itself, and a unique_ptr cannot be copied.
        return std::move(books.second);
    }
    return books.first ? std::move(books.first) : std::move(books.second);
}

} // namespace workbooks
