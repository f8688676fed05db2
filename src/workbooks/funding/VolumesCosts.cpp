#include "workbooks/funding/VolumesCosts.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace workbooks {

// One row per institution, origin, insurer and МЭК mark: the six sheets
// are sums of these rows, so the year is read once. A case has one origin,
// insurer and mark, so its count adds up across the rows. A case is counted
// on a sheet whose staged services begin at stage 1; a sheet without
// staged services counts as stage 1. A register of an institution the
// book lacks is counted too: its row has no place and no name (null).
const char* const VolCost =
    "select x.npp, x.lpu, x.name, x.local, x.polis, x.mek, "
    "count(distinct iif(x.stage = 1, x.id_ill, null)) as cnt, "
    "sum(x.kdoms) as kd, "
    "cast(sum(x.ter_pr) as numeric(15,2)) as ter_pr, "
    "cast(sum(x.ter_pr - x.onech) as numeric(15,2)) as without_onech, "
    "cast(sum(x.onech) as numeric(15,2)) as onech_cost "
    "from (select l.npp, r.lpu, iif(l.id is null, null, coalesce(l.name, '')) as name, "
    "iif(" SQL_LOCAL_ORIGIN(
        "r.inogor") ", 1, 0) as local, s.polis, "
                    "iif(s.sum_mek is null, 0, 1) as mek, m.id_ill, m.kdoms, "
                    "m.ocncost - coalesce(m.mod_ffoms_cost, 0) - coalesce(m.mod_zizad_cost, 0) "
                    "- coalesce(m.mod_train_cost, 0) as ter_pr, "
                    "coalesce(m.onech_cost, 0) as onech, "
                    "coalesce((select min(sk.stage) from operat o "
                    "join stage_ksg sk on sk.uslug = o.uslug "
                    "join ksg16_group g on g.ksg_id = sk.ksg and g.uslug = o.uslug "
                    "and g.dbeg <= sk.datebeg and (g.dend >= sk.dateend or g.dend is null) "
                    "where o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
                    "and g.dbeg <= s.out_stac and (g.dend >= s.out_stac or g.dend is null)), 1) as "
                    "stage "
                    "from reports r join mtl m on m.repn = r.repn "
                    "left join lpu l on l.id = r.lpu "
                    "join stacion s on s.id_ill = m.id_ill "
                    "where %tip_s and r.date_beg between :pdb and :pde "
                    "and (coalesce(s.dopfond, 0) = :DopFond_OMS or :DopFond_OMS = 2 or r.oplat <> "
                    "1) "
                    "and (coalesce(s.dopfond, 0) = :DopFond_VMP or :DopFond_VMP = 2 or r.oplat <> "
                    "6) "
                    "and r.oplat in (:oplat1, :oplat2, :oplat3) "
                    "and " SQL_ACCEPTED_REGISTER(
                        "r.") " and m.oplat = r.oplat) x "
                              "group by x.npp, x.lpu, x.name, x.local, x.polis, x.mek "
                              "order by x.npp, x.lpu, x.polis";

namespace {

// A box pair of one source: both ticked select every case, the reserve-fund
// box alone the flagged ones, the plain box alone the unflagged ones.
int reserveFilter(bool plain, bool reserve) {
    if (plain && reserve) {
        return 2;
    }
    return reserve ? 1 : 0;
}

struct Figures {
    double kd = 0;
    double cnt = 0;
    double terPr = 0;
    double withoutOnech = 0;
    double onech = 0;
    Figures& operator+=(const Figures& o) {
        kd += o.kd;
        cnt += o.cnt;
        terPr += o.terPr;
        withoutOnech += o.withoutOnech;
        onech += o.onech;
        return *this;
    }
    double at(int group) const {
        const double values[] = {kd, cnt, terPr, withoutOnech, onech};
        return values[group];
    }
};

Figures figuresOf(const platform::fb::ResultTable& rows, int r) {
    Figures f;
    f.kd = rows.number(r, QStringLiteral("KD"));
    f.cnt = rows.number(r, QStringLiteral("CNT"));
    f.terPr = rows.number(r, QStringLiteral("TER_PR"));
    f.withoutOnech = rows.number(r, QStringLiteral("WITHOUT_ONECH"));
    f.onech = rows.number(r, QStringLiteral("ONECH_COST"));
    return f;
}

// The first column of each of the five groups (C, F, I, L, O); the second
// and third follow it.
constexpr std::array<int, 5> kGroupColumn = {3, 6, 9, 12, 15};
constexpr int kLastColumn = 17;
constexpr int kFirstRow = 9;

// One row of the statement.
struct Part {
    qint64 npp; // 0 when the institution has no place
    qint64 lpu;
    QString name;
    bool local;
    QString polis;
    bool mek;
    Figures figures;
};

// The figures of one institution (and insurer) on one sheet and pass.
struct Sum {
    qint64 npp;
    qint64 lpu;
    QString name;
    QString polis;
    Figures figures;
};

struct Entry {
    qint64 lpu;
    int row;
    Figures total;
};

QString insurerName(platform::fb::Database& db, core::RegionalInsurer insurer) {
    const QString code = core::insurerCodeText(insurer);
    platform::fb::Query q(
        db, QStringLiteral("select first 1 comp_name from company "
                           "where comp_code = :code and terr_code = " SQL_HOME_TERRITORY " "
                           "order by id"));
    q.setParam(QStringLiteral("code"), code);
    const platform::fb::ResultTable t = q.open();
    const QString name = t.rowCount() > 0 ? t.text(0, 0).trimmed() : QString();
    return name.isEmpty() ? code : name;
}

void writeGroups(platform::sheet::Worksheet& sheet, int row, int offset, const Figures& f) {
    for (int g = 0; g < 5; ++g) {
        // Sums of many kopeck amounts carry binary noise (292738.99000000005);
        // the cell holds the amount in whole kopecks. Counts stay as they are.
        sheet.cell(row, kGroupColumn[g] + offset).setNumber(std::round(f.at(g) * 100) / 100);
    }
}

} // namespace

VolCostPayment VolCostPaymentOf(const AnalysisOptions& o) {
    // cbOplat: cbOplat1 (ОМС), cbOplat2 (ВМП), cbOplat3 (Реабилитация),
    // cboplat4 (НСЗ ОМС), cboplat5 (НСЗ ВМП)
    VolCostPayment p;
    p.oplat1 = o.cbOplat[0] || o.cbOplat[3] ? 1 : 0;
    p.oplat2 = o.cbOplat[1] || o.cbOplat[4] ? 6 : 0;
    p.oplat3 = o.cbOplat[2] ? 7 : 0;
    p.dopFondOms = reserveFilter(o.cbOplat[0], o.cbOplat[3]);
    p.dopFondVmp = reserveFilter(o.cbOplat[1], o.cbOplat[4]);
    return p;
}

QString VolCostSuffix(const AnalysisOptions& o) {
    QString suffix = QStringLiteral(" (");
    if (o.cbOplat[3]) {
        suffix += QStringLiteral("НСЗ+");
    }
    if (o.cbOplat[0]) {
        suffix += QStringLiteral("СМП+");
    }
    if (o.cbOplat[1]) {
        suffix += QStringLiteral("ВМП+");
    }
    if (o.cbOplat[2]) {
        suffix += QStringLiteral("МР+");
    }
    suffix[suffix.size() - 1] = u')';
    return suffix;
}

QString VolCostCareCaption(int analysis, int careItem, const AnalysisOptions& options) {
    if (analysis == 50) {
        return QStringLiteral("По стационарно-замещающей терапии") + VolCostSuffix(options);
    }
    static const char* const captions[] = {"Тип стационара: круглосуточный стационар",
                                           "Тип стационара: дневной стационар при поликлинике",
                                           "Тип стационара: стационар на дому",
                                           "Тип стационара: стационар при стационаре"};
    const QString caption =
        careItem >= 0 && careItem < 4 ? QString::fromUtf8(captions[careItem]) : QString();
    return caption + VolCostSuffix(options);
}

bool VolCostPatientDays(int analysis, int careItem) {
    // Analysis 50 is day care whatever the care group shows.
    return analysis == 50 || careItem != 0;
}

std::unique_ptr<platform::sheet::Workbook> MakeVolCost(GeneratorRun& run) {
    const int analysis = run.context.analysisNumber;
    const int careItem = run.context.analysisCareType - 1;
    const VolCostPayment pay = VolCostPaymentOf(run.options);
    if (pay.oplat1 == 0 && pay.oplat2 == 0 && pay.oplat3 == 0) {
        // Without a source every figure would be zero.
        run.talk.tell(QString::fromUtf8(kNoPaymentSource), QStringLiteral("Информация"));
        return nullptr;
    }

    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\t39_0315.xlt"));
    for (int p = 1; p <= 5; ++p) {
        book->copySheetAfter(1, p);
    }
    static const char* const names[] = {"Все",          "Местные",           "Все(МЭК)",
                                        "Местные(МЭК)", "Предъявлено (Все)", "Предъявлено (Мест.)"};
    for (int k = 0; k < 6; ++k) {
        book->sheet(k + 1).setName(QString::fromUtf8(names[k]));
    }
    while (book->sheetCount() > 6) {
        book->deleteSheet(7);
    }
    const QString first = insurerName(run.db, core::RegionalInsurer::First);
    const QString second = insurerName(run.db, core::RegionalInsurer::Second);
    for (int k : {2, 4, 6}) {
        platform::sheet::Worksheet& s = book->sheet(k);
        for (int column : kGroupColumn) {
            s.cell(8, column).setText(first);
            s.cell(8, column + 1).setText(second);
        }
    }

    platform::fb::Query query(run.db, QString::fromLatin1(VolCost));
    query.setMacro(QStringLiteral("tip_s"),
                   analysis == 50
                       ? QStringLiteral("(r.tip_stac<>1)")
                       : QStringLiteral("r.tip_stac=%1").arg(run.context.analysisCareType));
    query.setParam(QStringLiteral("pdb"), run.context.periodStart);
    query.setParam(QStringLiteral("pde"), run.context.periodEnd);
    query.setParam(QStringLiteral("oplat1"), pay.oplat1);
    query.setParam(QStringLiteral("oplat2"), pay.oplat2);
    query.setParam(QStringLiteral("oplat3"), pay.oplat3);
    query.setParam(QStringLiteral("DopFond_OMS"), pay.dopFondOms);
    query.setParam(QStringLiteral("DopFond_VMP"), pay.dopFondVmp);
    const platform::fb::ResultTable rows = query.open();
    std::vector<Part> parts;
    parts.reserve(static_cast<size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        parts.push_back({rows.isNull(r, 0) ? 0 : std::max<qint64>(rows.integer(r, 0), 0),
                         rows.integer(r, 1),
                         rows.isNull(r, 2) ? core::MissingLpuCaption(rows.integer(r, 1))
                                           : rows.text(r, 2).trimmed(),
                         rows.integer(r, 3) == 1, rows.text(r, 4).trimmed(),
                         rows.integer(r, 5) == 1, figuresOf(rows, r)});
    }
    run.yield();
    // Sheets 1, 2 without МЭК, 3, 4 with, 5, 6 everything; the rows summed
    // per institution (and insurer), in the order of the list.
    auto open = [&parts](int sheet, bool local, bool byInsurer) {
        std::vector<Sum> sums;
        QHash<QPair<qint64, QString>, size_t> at;
        for (const Part& p : parts) {
            if ((sheet <= 2 && p.mek) || (sheet >= 3 && sheet <= 4 && !p.mek) ||
                (local && !p.local)) {
                continue;
            }
            const QString polis = byInsurer ? p.polis : QString();
            const auto key = qMakePair(p.lpu, polis);
            auto found = at.constFind(key);
            if (found == at.constEnd()) {
                found = at.insert(key, sums.size());
                sums.push_back({p.npp, p.lpu, p.name, polis, {}});
            }
            sums[found.value()].figures += p.figures;
        }
        return sums;
    };

    const QString period = QStringLiteral("Период: ") + run.options.fromText +
                           QStringLiteral(" - ") + run.options.toText + u' ' +
                           QString::number(run.workYear);
    const QString care = VolCostCareCaption(analysis, careItem, run.options);

    for (int k = 1; k <= 6; ++k) {
        platform::sheet::Worksheet& sheet = book->sheet(k);
        const bool split = k % 2 == 1; // local and out-of-region, else by insurer
        sheet.range(QStringLiteral("A4")).setText(period);
        sheet.range(QStringLiteral("A5")).setText(care);
        if (VolCostPatientDays(analysis, careItem)) {
            sheet.range(QStringLiteral("C7")).setText(QStringLiteral("Пациенто-дней к оплате"));
        }

        // Pass 1: the totals of every institution.
        std::vector<Entry> entries;
        int lastRow = kFirstRow - 1;
        const std::vector<Sum> all = open(k, !split, false);
        // An institution without a place in the list goes below the
        // numbered ones rather than over the headings or another's row.
        int unnumbered = kFirstRow - 1;
        for (const Sum& a : all) {
            if (a.npp > 0) {
                unnumbered = std::max(unnumbered, static_cast<int>(a.npp) + 8);
            }
        }
        for (const Sum& a : all) {
            const int row = a.npp > 0 ? static_cast<int>(a.npp) + 8 : ++unnumbered;
            Entry e{a.lpu, row, a.figures};
            sheet.cell(row, 1).setNumber(static_cast<double>(a.npp));
            sheet.cell(row, 2).setText(a.name);
            writeGroups(sheet, row, 2, e.total);
            lastRow = std::max(lastRow, row);
            entries.push_back(e);
        }

        // Pass 2: local patients, or local patients by insurer. The figures
        // are matched to the institutions of pass 1 by id, so an institution
        // missing from pass 2 still gets its zeros.
        QHash<qint64, Figures> local;
        QHash<qint64, Figures> firstInsurer;
        QHash<qint64, Figures> secondInsurer;
        for (const Sum& p : open(k, true, !split)) {
            const std::optional<core::RegionalInsurer> insurer = core::regionalInsurerOf(p.polis);
            if (split) {
                local.insert(p.lpu, p.figures);
            } else if (insurer == core::RegionalInsurer::First) {
                firstInsurer.insert(p.lpu, p.figures);
            } else if (insurer == core::RegionalInsurer::Second) {
                secondInsurer.insert(p.lpu, p.figures);
            }
            // Other insurers' patients have no columns of their own.
        }
        for (const Entry& e : entries) {
            if (split) {
                const Figures home = local.value(e.lpu);
                Figures away;
                away.kd = e.total.kd - home.kd;
                away.cnt = e.total.cnt - home.cnt;
                away.terPr = e.total.terPr - home.terPr;
                away.withoutOnech = e.total.withoutOnech - home.withoutOnech;
                away.onech = e.total.onech - home.onech;
                writeGroups(sheet, e.row, 0, home);
                writeGroups(sheet, e.row, 1, away);
            } else {
                writeGroups(sheet, e.row, 0, firstInsurer.value(e.lpu));
                writeGroups(sheet, e.row, 1, secondInsurer.value(e.lpu));
            }
        }
        run.yield();

        // Institutions without data keep their place but stay out of view.
        for (int row = kFirstRow; row <= lastRow; ++row) {
            if (sheet.cell(row, 1).text().isEmpty()) {
                sheet.setRowsHidden(row, row, true);
            }
        }
        const int total = lastRow + 1;
        sheet.cell(total, 2).setText(QStringLiteral("Всего:"));
        for (int column = 3; column <= kLastColumn; ++column) {
            if (total > kFirstRow) {
                sheet.cell(total, column)
                    .setFormulaR1C1(QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(total - kFirstRow));
            } else {
                sheet.cell(total, column).setNumber(0);
            }
        }
        sheet.range(total, 1, total, kLastColumn).setBold(true);
        sheet.range(kFirstRow, 9, total, kLastColumn).setNumberFormat(QStringLiteral("#,##0.00"));
        sheet.range(8, 1, total, kLastColumn).frame();
    }
    book->activate(book->sheet(1));
    return book;
}

} // namespace workbooks
