/*
 * Counts the treated residents of each district by care profile, separately for the district's own
 * hospital and all other institutions, and writes them into the plan sheet with rates per 1000
 * people. DistrictListFrom describes the districts and DistrictsOfRun picks those of the run.
 * FillDistrictPlan then reads the rows of all of them with one query and sorts them out per
 * district in memory. Each district gets a block of seven rows from row 12 down. The summary in
 * rows 6 to 10 is added up from the written blocks, so it has to come after them.
 */
#include "workbooks/district/DistrictPlan.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/ReportFormKit.h"

#include "core/data/ReportQueries.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/os/IniFile.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/Workbook.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace workbooks {

namespace {

using platform::fb::ResultTable;

constexpr int kFirstColumn = 2; // B: the total
constexpr int kLastColumn = 32; // AF
// A block holds the district's name, its population, four rows of figures and one empty row. The
// third district therefore starts at 12 + 2 * 7 = 26. FillDistrictPlan and formatRows both rely on
// these offsets.
constexpr int kFirstBlockRow = 12;
constexpr int kBlockRows = 7;

QString columnName(int column) {
    return platform::sheet::columnName(column);
}

// Only the leading "г." counts, in lower case; blanks before it are ignored.
bool isTown(const QString& name) {
    return name.trimmed().startsWith(QStringLiteral("г."));
}

double roundToCents(double value) {
    return std::nearbyint(value * 100.0) / 100.0;
}

} // namespace

// Maps a district to the lowest institution id of group 1 in it. A district without such an
// institution is absent from the map, and DistrictListFrom then falls back to the district's own
// id.
QMap<int, int> DistrictHospitals(core::ReportQueries& zr) {
    platform::fb::Query q(zr.MainSDB(), QStringLiteral("select rayon, min(id) from lpu where "
                                                       "lpu_grps = 1 and rayon is not null "
                                                       "group by rayon"));
    const ResultTable t = q.open();
    QMap<int, int> hospitals;
    for (int r = 0; r < t.rowCount(); ++r) {
        hospitals.insert(static_cast<int>(t.integer(r, 0)), static_cast<int>(t.integer(r, 1)));
    }
    return hospitals;
}

// The settings section "Districts" replaces the table entirely when it exists, even if it has no
// usable keys; the table `rayon` serves only without it. Variants are stored in upper case because
// they are compared with the upper-cased spelling the query returns.
QList<DistrictEntry> DistrictListFrom(const platform::os::IniFile& settings,
                                      const ResultTable& rayon, const QMap<int, int>& hospitals) {
    const QString section = QStringLiteral("Districts");
    const QString hospitalSection = QStringLiteral("DistrictHospitals");
    QList<DistrictEntry> list;
    if (settings.sectionExists(section)) {
        // The highest id that belongs to a run over all districts: with All = 30, district 30 is
        // in and 31 is not. A missing or negative value takes in every district.
        const int all = settings.intValue(section, QStringLiteral("All"), -1);
        for (const QString& key : settings.keys(section)) {
            bool number = false;
            const int id = key.toInt(&number);
            // This also passes over the key "All", which shares the section with the district ids.
            if (!number || id <= 0) {
                continue;
            }
            // "Name;abc;;def" gives the display name "Name" and the variants ABC and DEF. The
            // display name is not a variant itself, so an entry that lists none finds no
            // residents.
            const QStringList parts = settings.value(section, key).split(u';');
            DistrictEntry entry;
            entry.id = id;
            entry.displayName = parts.value(0).trimmed();
            for (int i = 1; i < parts.size(); ++i) {
                if (!parts.at(i).trimmed().isEmpty()) {
                    entry.variants << parts.at(i).trimmed().toUpper();
                }
            }
            // The hospital comes from the settings first, then from the database map, and last
            // from the district id itself.
            entry.hospital = settings.intValue(hospitalSection, key, hospitals.value(id, id));
            entry.inAllDistricts = all < 0 || id <= all;
            list.append(entry);
        }
        // Puts the blocks of the workbook in id order, whatever order the keys come in.
        std::sort(list.begin(), list.end(),
                  [](const DistrictEntry& a, const DistrictEntry& b) { return a.id < b.id; });
        return list;
    }
    for (int r = 0; r < rayon.rowCount(); ++r) {
        DistrictEntry entry;
        entry.id = static_cast<int>(rayon.integer(r, QStringLiteral("ID")));
        const QString name = rayon.text(r, QStringLiteral("NAME")).trimmed();
        // A town is left out of the run over all districts but can still be chosen by itself. It
        // keeps its name as it is, while other districts get " район" after theirs; the variant is
        // the bare name in either case.
        entry.inAllDistricts = !isTown(name);
        entry.displayName = entry.inAllDistricts ? name + QStringLiteral(" район") : name;
        entry.variants << name.toUpper();
        entry.hospital = settings.intValue(hospitalSection, QString::number(entry.id),
                                           hospitals.value(entry.id, entry.id));
        list.append(entry);
    }
    return list;
}

// Profiles 11, 20, 22 and 23 have no column, so the shift shrinks after each gap: 10 goes to
// column 12, 12 to 13, 21 to 21 and 24 to 22. The result 0 means no column, which writeFigures
// tests. RunQueryText leaves out the same four profiles, so a change here concerns the query too.
int ProfileColumn(int profile) {
    if (profile >= 1 && profile <= 10) {
        return profile + 2; // C..L
    }
    if (profile >= 12 && profile <= 19) {
        return profile + 1; // M..T
    }
    if (profile == 21) {
        return 21; // U
    }
    if (profile >= 24 && profile <= 34) {
        return profile - 2; // V..AF
    }
    return 0;
}

namespace {

// The figures of the rows `counted` takes; `rows` holds one row per profile
// and case (PR, ID_ILL, K_MTL sheets of the case with that profile, K_KD the
// case's bed-days).
template <class Counted> ProfileFigures figuresOf(const ResultTable& rows, Counted counted) {
    ProfileFigures f;
    QSet<qint64> cases;
    const int pr = rows.requireColumn(QStringLiteral("PR"));
    const int kMtl = rows.requireColumn(QStringLiteral("K_MTL"));
    const int kKd = rows.requireColumn(QStringLiteral("K_KD"));
    const int idIll = rows.requireColumn(QStringLiteral("ID_ILL"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!counted(r)) {
            continue;
        }
        const int profile = static_cast<int>(rows.integer(r, pr));
        const qint64 sheets = rows.integer(r, kMtl);
        const qint64 bedDays = rows.integer(r, kKd);
        // A case of 10 bed-days with two sheets of profile 3 and one of profile 5 adds 2 and 1 to
        // the sheets and 10 to the bed-days of each profile. The totals grow by 3 sheets and 10
        // bed-days, so the bed-day total may be less than the sum of the profiles.
        f.sheets[profile] += sheets;
        f.bedDays[profile] += bedDays;
        f.totalSheets += sheets;
        // A case with sheets of two profiles shows its bed-days under each,
        // but the total counts them once.
        const qint64 id = rows.integer(r, idIll);
        if (!cases.contains(id)) {
            cases.insert(id);
            f.totalBedDays += bedDays;
        }
    }
    return f;
}

} // namespace

// The population is in thousands, the count in single units: 125 treated among 31.4 thousand give
// 125000 / 31400, shown as 3.98. The negated comparison turns away NaN as well as zero and
// negative values.
std::optional<double> RatePer1000(qint64 count, double population) {
    if (!(population > 0)) {
        return std::nullopt;
    }
    return roundToCents(static_cast<double>(count) * 1000.0 / (population * 1000.0));
}

// Without the option for all districts this gives the entry with the chosen id, or an empty list
// when the settings do not have it.
QList<DistrictEntry> DistrictsOfRun(const QList<DistrictEntry>& list,
                                    const DistrictPlanOptions& options) {
    QList<DistrictEntry> chosen;
    for (const DistrictEntry& entry : list) {
        if (options.allDistricts ? entry.inAllDistricts : entry.id == options.rayonId) {
            chosen.append(entry);
        }
    }
    return chosen;
}

namespace {

// The rows of every district of a run at once (one more column, RAION, the
// case's spelling as the districts compare it), so that the period's sheets
// are read once rather than twice per district.
QString RunQueryText(int spellings) {
    // Two spellings give ":d1, :d2". At least one name is always made, since an empty "in ()" is
    // not valid SQL.
    QStringList names;
    for (int i = 1; i <= std::max(spellings, 1); ++i) {
        names << QStringLiteral(":d%1").arg(i);
    }
    // The bed-days belong to the case and repeat on every joined sheet, so max takes them once
    // where sum would multiply them by the number of sheets. A register must lie wholly within the
    // period, and :oplat applies to both the register and the sheet. The inner join drops sheets
    // whose profile is not in profil.
    return QStringLiteral("select upper(trim(s.raion)) raion, r.lpu, mtl.pr_oms pr, s.id_ill, "
                          "count(*) k_mtl, max(coalesce(s.kdmtl, 0)) k_kd\r\n"
                          "from stacion s\r\n"
                          "join mtl on mtl.id_ill = s.id_ill\r\n"
                          "join profil p on p.tip_prof = mtl.pr_oms\r\n"
                          "join reports r on r.repn = s.repn\r\n"
                          "where " SQL_LOCAL_ORIGIN("r.inogor") " and " SQL_ACCEPTED_REGISTER(
                              "r.") " and r.oplat = :oplat\r\n"
                                    "and mtl.oplat = :oplat and mtl.pr_oms not in (11, 20, "
                                    "22, 23) and r.tip_stac = "
                                    "1\r\n"
                                    "and r.date_beg >= :p_b and r.date_end <= :p_e\r\n"
                                    "and upper(trim(s.raion)) in (%1)\r\n"
                                    "group by 1, 2, 3, 4")
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

namespace {

// The rows of the districts' residents: one per spelling, institution,
// profile and case.
ResultTable readDistrictRows(core::ReportQueries& zr, const QList<DistrictEntry>& districts,
                             const DistrictPlanOptions& options) {
    // A spelling shared by two districts is bound once; its rows are still found for both, because
    // districtFigures filters the whole result for each district.
    QStringList spellings;
    for (const DistrictEntry& entry : districts) {
        for (const QString& variant : entry.variants) {
            if (!spellings.contains(variant)) {
                spellings << variant;
            }
        }
    }
    if (spellings.isEmpty()) {
        return {}; // no district with a spelling has residents to find
    }
    const MonthRange period = MonthRangeOf(options.fromMonth, options.toMonth, options.workYear);
    platform::fb::Query query(zr.MainSDB(), RunQueryText(static_cast<int>(spellings.size())));
    query.setParam(QStringLiteral("oplat"), options.payMode);
    query.setParam(QStringLiteral("p_b"), period.first);
    query.setParam(QStringLiteral("p_e"), period.last);
    for (int i = 0; i < spellings.size(); ++i) {
        // Parameter names count from 1 as in RunQueryText, the list from 0.
        query.setParam(QStringLiteral("d%1").arg(i + 1), spellings.at(i));
    }
    return query.open();
}

// The rows read once, with each row's spelling decoded once for every
// district that looks for it.
struct DistrictRows {
    // Both vectors run parallel to the table: element r belongs to row r. They are filled together
    // in districtRows and must not be reordered apart from it.
    ResultTable table;
    std::vector<QString> spelling;
    std::vector<qint64> lpu; // -1 for a register without an institution
};

DistrictRows districtRows(ResultTable table) {
    DistrictRows rows;
    rows.table = std::move(table);
    // A run without spellings yields a default table with no columns to look up, so this return
    // has to come before requireColumn.
    if (rows.table.rowCount() == 0) {
        return rows;
    }
    const int raion = rows.table.requireColumn(QStringLiteral("RAION"));
    const int lpu = rows.table.requireColumn(QStringLiteral("LPU"));
    for (int r = 0; r < rows.table.rowCount(); ++r) {
        rows.spelling.push_back(rows.table.text(r, raion));
        rows.lpu.push_back(rows.table.isNull(r, lpu) ? -1 : rows.table.integer(r, lpu));
    }
    return rows;
}

// The district's figures in its hospital (`own`) or in every other
// institution; an institution the register lacks is neither.
ProfileFigures districtFigures(const DistrictRows& rows, const DistrictEntry& entry, bool own) {
    if (rows.table.rowCount() == 0) {
        return {};
    }
    return figuresOf(rows.table, [&](int r) {
        const size_t at = static_cast<size_t>(r);
        // With hospital 40, a row of institution 40 counts when `own` is true and a row of 41 when
        // it is false. The two calls thus divide the district's rows without overlap, and the test
        // for -1 keeps rows without an institution out of both.
        return rows.lpu[at] >= 0 && (rows.lpu[at] == entry.hospital) == own &&
               entry.variants.contains(rows.spelling[at]);
    });
}

// Gives 0 when the query has no row or a null, which the caller treats as an unknown population
// and leaves out of the sheet.
double populationOf(core::ReportQueries& zr, int hospital) {
    zr.GetPlsCountSQL().setParam(QStringLiteral("p_LPU"), hospital);
    zr.GetPlsCountSQL().setParam(QStringLiteral("p_LPU_GRPS"), -1);
    const ResultTable t = zr.GetPlsCountSQL().open();
    return t.rowCount() > 0 && !t.isNull(0, 0) ? t.number(0, 0) : 0.0;
}

// Writes the total into column B and each profile into its own column; profiles with no rows leave
// their cells untouched. The total is passed in because bed-days cannot be summed from the
// profiles.
void writeFigures(platform::sheet::Worksheet& sheet, int row, const QMap<int, qint64>& byProfile,
                  qint64 total) {
    sheet.cell(row, kFirstColumn).setNumber(static_cast<double>(total));
    for (auto it = byProfile.cbegin(); it != byProfile.cend(); ++it) {
        if (const int column = ProfileColumn(it.key())) {
            sheet.cell(row, column).setNumber(static_cast<double>(it.value()));
        }
    }
}

// Each row is one measure: people in thousands to the person, sheets and
// bed-days whole, rates with two decimals. Left to the columns, the rates'
// fractions would give every count of column B two decimals.
void formatRows(platform::sheet::Worksheet& sheet, int endRow) {
    const auto format = [&](int first, int last, const char* code) {
        sheet.range(first, kFirstColumn, last, kLastColumn)
            .setNumberFormat(QString::fromLatin1(code));
    };
    format(6, 6, "#,##0.000");
    format(7, 8, "#,##0");
    format(9, 10, "0.00");
    // `endRow` is the first row after the last block and is not formatted itself. For the block at
    // row 12 this formats the population in row 13 and the figures in rows 14 to 17.
    for (int s = kFirstBlockRow; s < endRow; s += kBlockRows) {
        format(s + 1, s + 1, "#,##0.000");
        format(s + 2, s + 5, "#,##0");
    }
}

} // namespace

void FillDistrictPlan(core::ReportQueries& zr, platform::sheet::Workbook& book,
                      const QList<DistrictEntry>& districts, const DistrictPlanOptions& options) {
    platform::sheet::Worksheet& sheet = book.sheet(1);
    const QString period = options.title() + QStringLiteral(", по состоянию базы на ") +
                           options.now.date().toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
                           RunTimeText(options.now.time());
    // The test for an empty list also protects first(), which needs at least one entry.
    const QString where = options.allDistricts || districts.isEmpty()
                              ? QStringLiteral("Вся область")
                              : districts.first().displayName;
    sheet.cell(4, 1).setText(where + QStringLiteral(", стационар круглосуточный ") + period);

    const DistrictRows rows = districtRows(readDistrictRows(zr, districts, options));
    double population = 0;
    int s = kFirstBlockRow;
    for (const DistrictEntry& entry : districts) {
        const double own = populationOf(zr, entry.hospital);
        population += own;
        sheet.cell(s, 1).setText(entry.displayName);
        sheet.cell(s, 1).setBold(true);
        sheet.cell(s + 1, 1).setText(QStringLiteral("Население района"));
        // An unknown population leaves its cell empty and adds nothing to the summary, yet the
        // district's treated residents still count there.
        if (own > 0) {
            sheet.cell(s + 1, kFirstColumn).setNumber(own);
        }
        sheet.cell(s + 2, 1).setText(QStringLiteral("Пролечено населения района в ЛПУ района"));
        sheet.cell(s + 3, 1).setText(QStringLiteral("Пролечено населения района в других ЛПУ"));
        sheet.cell(s + 4, 1).setText(QStringLiteral("Количество к\\д по ЛПУ района"));
        sheet.cell(s + 5, 1).setText(QStringLiteral("Количество к\\д по другим ЛПУ области"));
        const ProfileFigures inOwn = districtFigures(rows, entry, true);
        const ProfileFigures elsewhere = districtFigures(rows, entry, false);
        writeFigures(sheet, s + 2, inOwn.sheets, inOwn.totalSheets);
        writeFigures(sheet, s + 3, elsewhere.sheets, elsewhere.totalSheets);
        writeFigures(sheet, s + 4, inOwn.bedDays, inOwn.totalBedDays);
        writeFigures(sheet, s + 5, elsewhere.bedDays, elsewhere.totalBedDays);
        s += kBlockRows;
    }

    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
        // The same population stands in every column, so the rate of a profile is per 1000 of all
        // the residents, not of a part of them.
        if (population > 0) {
            sheet.cell(6, column).setNumber(population);
        }
        qint64 treated = 0;
        qint64 bedDays = 0;
        for (int block = kFirstBlockRow; block < s; block += kBlockRows) {
            // Reads back the cells written above: rows 14 and 15 of the first block are the
            // treated in the own and other institutions, rows 16 and 17 their bed-days. In column
            // B this adds the totals that figuresOf made, which keeps a case's bed-days counted
            // once.
            treated += static_cast<qint64>(sheet.cell(block + 2, column).number() +
                                           sheet.cell(block + 3, column).number());
            bedDays += static_cast<qint64>(sheet.cell(block + 4, column).number() +
                                           sheet.cell(block + 5, column).number());
        }
        if (treated > 0) {
            sheet.cell(7, column).setNumber(static_cast<double>(treated));
        }
        if (bedDays > 0) {
            sheet.cell(8, column).setNumber(static_cast<double>(bedDays));
        }
        // A column without treated residents keeps rows 7, 9 and 10 as the template has them.
        // RatePer1000 gives nothing without a population, so the rates are then left out while the
        // counts stay.
        if (treated > 0) {
            if (const auto rate = RatePer1000(treated, population)) {
                sheet.cell(9, column).setNumber(*rate);
            }
            if (const auto rate = RatePer1000(bedDays, population)) {
                sheet.cell(10, column).setNumber(*rate);
            }
        }
    }
    core::FrameRange(sheet, QStringLiteral("A%1").arg(kFirstBlockRow),
                     columnName(kLastColumn) + QString::number(s));
    formatRows(sheet, s);
}

} // namespace workbooks
