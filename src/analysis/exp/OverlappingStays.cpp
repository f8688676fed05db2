#include "analysis/exp/OverlappingStays.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace analysis {

// The sheets of a case are summed first, keyed by the case alone: grouping
// the joined rows by every column shown sorted a region's year of wide rows
// and took most of the time. The names of institutions and kinds of care,
// the dialysis cases and the insurers' names are small lists read on their
// own: looked up on every stay of a year they cost more than the stays, and
// carried through the sort they widened every row it moved.
const char* const qStac =
    "select S.ID_ILL, NOMIB, FAMILY, S.NAME, FATHER, SERIA, NUMBER, DR, IN_STAC, OUT_STAC,\r\n"
    " STAC_DIAGS, POL_OBL, POLIS, R.LPU as LPU_ID, R.TIP_STAC, X.KD, X.KDINT, X.COST\r\n"
    "from (select M.ID_ILL, sum(M.KD) as KD, sum(M.INTENSIV) as KDINT,\r\n"
    "  sum(M.OCNCOST) as COST\r\n"
    "  from REPORTS R\r\n"
    "  inner join STACION S on S.REPN = R.REPN\r\n"
    "  inner join MTL M on M.ID_ILL = S.ID_ILL\r\n"
    "  where " SQL_ACCEPTED_REGISTER("R.") " and\r\n"
                                           "  (R.DATE_BEG >= :PS) and\r\n"
                                           "  (R.DATE_END <= :PP) %INOG %VID_OP\r\n"
                                           "  group by M.ID_ILL) X\r\n"
                                           "inner join STACION S on S.ID_ILL = X.ID_ILL\r\n"
                                           "inner join REPORTS R on S.REPN = R.REPN\r\n"
                                           "order by FAMILY, S.NAME, FATHER, DR, IN_STAC, OUT_STAC";

const char* const qDialysisCases =
    "select O.ID_ILL from OPERAT O join USL_COST UC on UC.USLUG = O.USLUG";

namespace {

constexpr int kFirstSheetRow = 6;

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

QString Stay::key() const {
    QString initials;
    const QString first = name.trimmed();
    const QString middle = father.trimmed();
    if (!first.isEmpty()) {
        initials = QStringLiteral(" ") + first.left(1) + QStringLiteral(".");
        if (!middle.isEmpty()) {
            initials += middle.left(1) + QStringLiteral(".");
        }
    }
    return family.trimmed() + initials;
}

QString Stay::person() const {
    // The policy is no part of the key: a person's policy changes between
    // stays now and then, and a number written on another person's case
    // would pair two people's stays.
    // The birth date by its day number: formatting it for every stay of a
    // year cost more than the rest of the key.
    return key() + QLatin1Char('|') +
           (birth.isValid() ? QString::number(birth.toJulianDay()) : QString());
}

std::vector<std::vector<Stay>> OverlappingPersons(const std::vector<Stay>& stays) {
    // Persons in the order of their first stay in the list.
    QHash<QString, int> personIndex;
    std::vector<std::vector<int>> persons;
    for (int i = 0; i < static_cast<int>(stays.size()); ++i) {
        const QString who = stays[i].person();
        auto it = personIndex.find(who);
        if (it == personIndex.end()) {
            it = personIndex.insert(who, static_cast<int>(persons.size()));
            persons.emplace_back();
        }
        persons[it.value()].push_back(i);
    }
    std::vector<std::vector<Stay>> result;
    for (const std::vector<int>& own : persons) {
        if (own.size() < 2) {
            continue;
        }
        // Positions in the person's own list, by admission.
        std::vector<std::size_t> byAdmission(own.size());
        std::iota(byAdmission.begin(), byAdmission.end(), std::size_t{0});
        std::stable_sort(byAdmission.begin(), byAdmission.end(), [&](std::size_t a, std::size_t b) {
            return stays[own[a]].admitted < stays[own[b]].admitted;
        });
        std::vector<bool> listed(own.size(), false);
        // Every earlier stay still open on a later admission overlaps it,
        // not only the one just before it.
        for (std::size_t j = 1; j < byAdmission.size(); ++j) {
            const Stay& later = stays[own[byAdmission[j]]];
            for (std::size_t i = 0; i < j; ++i) {
                const Stay& earlier = stays[own[byAdmission[i]]];
                if (earlier.discharged > later.admitted && !earlier.dialysis && !later.dialysis) {
                    listed[byAdmission[i]] = true;
                    listed[byAdmission[j]] = true;
                }
            }
        }
        std::vector<Stay> shown;
        for (std::size_t k = 0; k < own.size(); ++k) {
            if (listed[k]) {
                shown.push_back(stays[own[k]]);
            }
        }
        if (!shown.empty()) {
            result.push_back(std::move(shown));
        }
    }
    return result;
}

namespace {

QHash<qint64, QString> namesById(platform::fb::Database& db, const char* sql) {
    const platform::fb::ResultTable t = platform::fb::Query(db, QString::fromLatin1(sql)).open();
    QHash<qint64, QString> names;
    for (int r = 0; r < t.rowCount(); ++r) {
        names.insert(t.integer(r, 0), t.text(r, 1).trimmed());
    }
    return names;
}

QSet<qint64> dialysisCases(platform::fb::Database& db) {
    const platform::fb::ResultTable t =
        platform::fb::Query(db, QString::fromLatin1(qDialysisCases)).open();
    QSet<qint64> cases;
    for (int r = 0; r < t.rowCount(); ++r) {
        cases.insert(t.integer(r, 0));
    }
    return cases;
}

// The name of each regional insurer by its code, as the register's policy
// column holds it.
QHash<QString, QString> regionalInsurerNames(platform::fb::Database& db) {
    QHash<QString, QString> names;
    platform::fb::Query query(
        db, QStringLiteral("select first 1 C.COMP_NAME from COMPANY C where C.COMP_CODE = :CODE"));
    for (const auto insurer : {core::RegionalInsurer::First, core::RegionalInsurer::Second}) {
        const QString code = core::insurerCodeText(insurer);
        query.setParam(QStringLiteral("CODE"), code);
        const platform::fb::ResultTable t = query.open();
        names.insert(code, t.rowCount() > 0 ? t.text(0, 0).trimmed() : QString());
    }
    return names;
}

// A text as the engine compares it: trailing blanks are padding.
QStringView withoutPadding(const QString& text) {
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1) == QLatin1Char(' ')) {
        --length;
    }
    return QStringView(text).left(length);
}

std::vector<Stay> readStays(platform::fb::Database& db, const PassOptions& options) {
    const QHash<qint64, QString> lpuNames = namesById(db, "select ID, NAME from LPU");
    const QHash<qint64, QString> careNames = namesById(db, "select ID, NAME from STACIONAR");
    const QSet<qint64> dialysis = dialysisCases(db);
    const QHash<QString, QString> insurers = regionalInsurerNames(db);

    platform::fb::Query query(db, QString::fromUtf8(qStac));
    query.setParam(QStringLiteral("PS"), options.periodStart());
    query.setParam(QStringLiteral("PP"), options.periodEnd());
    query.setMacro(QStringLiteral("INOG"), OriginAfter(options.origin));
    const int payment = options.payments.isEmpty() ? 1 : options.payments.front();
    query.setMacro(QStringLiteral("VID_OP"), QStringLiteral("and (r.oplat = %1)").arg(payment));
    const platform::fb::ResultTable t = query.open();
    // Each column found once, not once a row: the year has many thousand.
    const auto col = [&t](const char* name) { return t.requireColumn(QString::fromLatin1(name)); };
    const int id = col("ID_ILL"), nomib = col("NOMIB"), family = col("FAMILY"), name = col("NAME"),
              father = col("FATHER"), dr = col("DR"), seria = col("SERIA"), number = col("NUMBER"),
              in = col("IN_STAC"), outOf = col("OUT_STAC"), diags = col("STAC_DIAGS"),
              region = col("POL_OBL"), polis = col("POLIS"), lpu = col("LPU_ID"),
              careType = col("TIP_STAC"), kd = col("KD"), kdint = col("KDINT"), cost = col("COST");
    std::vector<Stay> stays;
    stays.reserve(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        // A stay of a kind of care missing from its book is no stay of the
        // list, as when the names were joined in. An institution the book
        // lacks is named by its code: its stays count as any other's.
        if (t.isNull(r, lpu) || t.isNull(r, careType)) {
            continue;
        }
        const auto lpuName = lpuNames.constFind(t.integer(r, lpu));
        const auto careName = careNames.constFind(t.integer(r, careType));
        if (careName == careNames.constEnd()) {
            continue;
        }
        Stay& s = stays.emplace_back();
        s.caseId = t.integer(r, id);
        s.historyNumber = t.text(r, nomib).trimmed();
        s.family = t.text(r, family).trimmed();
        s.name = t.text(r, name).trimmed();
        s.father = t.text(r, father).trimmed();
        s.birth = t.date(r, dr);
        s.policySeries = t.text(r, seria).trimmed();
        s.policyNumber = t.text(r, number).trimmed();
        s.admitted = t.date(r, in);
        s.discharged = t.date(r, outOf);
        s.diagnosis = t.text(r, diags).trimmed();
        s.lpu = static_cast<int>(t.integer(r, lpu));
        s.lpuName =
            lpuName != lpuNames.constEnd() ? lpuName.value() : core::MissingLpuCaption(s.lpu);
        s.careTypeName = careName.value();
        s.region = t.text(r, region).trimmed().left(4);
        const QString policy = t.text(r, polis);
        s.insurer = policy.trimmed().left(4);
        const auto insurer = insurers.constFind(withoutPadding(policy).toString());
        if (insurer != insurers.constEnd()) {
            s.insurerName = insurer.value();
        }
        s.bedDays = t.integer(r, kd);
        s.intensiveDays = t.integer(r, kdint);
        s.cost = t.number(r, cost);
        s.dialysis = dialysis.contains(s.caseId);
    }
    return stays;
}

} // namespace

int CalcTS16(platform::fb::Database& db, const PassOptions& options, PassOutput& out) {
    TextGrid& grid = out.grid;
    for (int r = 1; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.colCount(); ++c) {
            grid.setCell(c, r, QString());
        }
    }
    grid.setRowCount(2);
    const QString period = QStringLiteral("Отчетный период: с ") + dateText(options.periodStart()) +
                           QStringLiteral(" по ") + dateText(options.periodEnd());
    out.line(period);
    platform::sheet::Worksheet* sheet = out.book != nullptr ? &out.book->activeSheet() : nullptr;
    if (sheet != nullptr) {
        sheet->cell(2, 1).setText(period);
    }
    const std::vector<std::vector<Stay>> persons = OverlappingPersons(readStays(db, options));
    if (persons.empty()) {
        out.line(QStringLiteral("За выбранный период в базе не обнаружены случаи госпитализации "
                                "с перекрытием сроков"));
        return 0;
    }
    int gridRow = 1;
    int sheetRow = kFirstSheetRow;
    int number = 0;
    bool found = false;
    for (const std::vector<Stay>& stays : persons) {
        if (!options.marked.isEmpty()) {
            const bool atMarked = std::any_of(stays.begin(), stays.end(), [&](const Stay& s) {
                return options.marked.contains(s.lpu);
            });
            if (!atMarked) {
                continue;
            }
            found = true;
        }
        ++number;
        for (std::size_t i = 0; i < stays.size(); ++i) {
            const Stay& s = stays[i];
            const bool first = i == 0;
            const QString origin = s.region.toInt() == core::homeTerritory() ? QStringLiteral("м")
                                                                             : QStringLiteral("и");
            if (grid.rowCount() <= gridRow) {
                grid.setRowCount(gridRow + 1);
            }
            const QStringList cells{first ? QString::number(number) : QString(),
                                    s.historyNumber,
                                    first ? s.key() : QString(),
                                    first ? dateText(s.birth) : QString(),
                                    s.policySeries,
                                    s.policyNumber,
                                    dateText(s.admitted),
                                    dateText(s.discharged),
                                    s.diagnosis,
                                    s.lpuName,
                                    s.careTypeName,
                                    first ? origin : QString()};
            for (int c = 0; c < cells.size(); ++c) {
                grid.setCell(c, gridRow, cells[c]);
            }
            ++gridRow;
            if (sheet != nullptr) {
                for (int c = 0; c < cells.size(); ++c) {
                    if (!cells[c].isEmpty()) {
                        sheet->cell(sheetRow, c + 1).setText(cells[c]);
                    }
                }
                // The running number and the days as a reader sorts and
                // filters them; the policy and history numbers stay codes.
                if (first) {
                    sheet->cell(sheetRow, 1).setNumber(number);
                    sheet->cell(sheetRow, 4).setDate(s.birth);
                }
                sheet->cell(sheetRow, 7).setDate(s.admitted);
                sheet->cell(sheetRow, 8).setDate(s.discharged);
                sheet->cell(sheetRow, 13).setNumber(static_cast<double>(s.bedDays));
                if (s.intensiveDays > 0) {
                    sheet->cell(sheetRow, 14).setNumber(static_cast<double>(s.intensiveDays));
                }
                sheet->cell(sheetRow, 15).setNumber(s.cost);
                if (!s.insurerName.isEmpty()) {
                    sheet->cell(sheetRow, 12).setText(s.insurerName);
                } else if (s.region.toInt() != core::homeTerritory()) {
                    sheet->cell(sheetRow, 12).setText(QStringLiteral("иног."));
                }
                ++sheetRow;
            }
        }
    }
    if (found) {
        out.line(QStringLiteral("В базе обнаружены случаи госпитализации с перекрытием сроков по "
                                "выбранному ЛПУ..."));
    } else if (!options.marked.isEmpty()) {
        out.line(QStringLiteral("В базе не обнаружены случаи госпитализации с перекрытием сроков "
                                "по выбранному ЛПУ..."));
    }
    if (sheet != nullptr && sheetRow > kFirstSheetRow) {
        core::FrameCells(*out.book, kFirstSheetRow, 1, sheetRow - 1, 15);
    }
    return number;
}

} // namespace analysis
