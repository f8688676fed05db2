/*
 * Builds a workbook of drug records from accepted registers: sheet 1 counts cases per institution
 * and kind of care, sheet 2 lists the drug records. MakeLekSvod checks the months, opens the
 * template and runs two statements built from the same macros, so both sheets cover the same
 * selection. The counts are grouped and ordered by the database, while the detail rows arrive
 * unordered and pass through DistinctDetailOrder before they are written. The detail statement,
 * that function and the Column list depend on one column order and must change together.
 */
#include "workbooks/drugs/DrugSummary.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>

namespace workbooks {

namespace {

// Spelt once because the summary needs the identical expression in its select list and its group
// by. A register with tip_stac 3 and oplat 7 gives "ДС,Реабил.".
#define LEK_KIND                                                                                   \
    "(case when r.tip_stac = 1 then 'КС' else 'ДС' end) || ',' || "                            \
    "(case r.oplat when 1 then 'ОМС' when 6 then 'ВМП' else 'Реабил.' end)"

// The inner join to lekar leaves out sheets without drug records and repeats a sheet once per
// record, so counts over it must be distinct.
#define LEK_FROM                                                                                   \
    " from stacion s join mtl m on m.id_ill = s.id_ill "                                           \
    "join reports r on r.repn = s.repn "                                                           \
    "join lekar k on k.mtl_id = m.id "                                                             \
    "join lpu l on l.id = r.lpu "

// Both date bounds are inclusive, and a sheet counts only when its oplat equals that of its
// register. The closing space lets "group by" follow directly.
#define LEK_WHERE                                                                                  \
    " where r.see1 = 1 and r.see2 = 1 and r.oplat in (1, 6, 7) "                                   \
    "and r.date_beg between :dbeg and :dend and r.oplat = m.oplat "                                \
    "and r.inogor in (:inog1, :inog2) and r.tip_stac in (:TS1, :TS2, :TS3, :TS4) "

// An invalid date becomes an empty string, so an open end shows as blank.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Serves both statements, which share LEK_WHERE and therefore take the same parameter names.
void setParams(platform::fb::Query& query, const GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    // Both bounds are first days of months: March to May 2025 binds 01.03.2025 and 01.05.2025.
    query.setParam(QStringLiteral("dbeg"), QDate(run.workYear, o.fromMonth, 1));
    query.setParam(QStringLiteral("dend"), QDate(run.workYear, o.toMonth, 1));
    // "2" is no origin of any register: an unticked box selects nothing.
    query.setParam(QStringLiteral("inog1"), o.cbMest ? QStringLiteral("0") : QStringLiteral("2"));
    query.setParam(QStringLiteral("inog2"), o.cbInog ? QStringLiteral("1") : QStringLiteral("2"));
    // An unticked kind binds 0 instead of its own number: with the first and third boxes ticked,
    // TS1 to TS4 get 1, 0, 3, 0.
    for (int k = 0; k < 4; ++k) {
        query.setParam(QStringLiteral("TS%1").arg(k + 1), o.cbTS[k] ? k + 1 : 0);
    }
}

} // namespace

// A case with three drug records comes through the joins at least three times, hence the distinct
// count. The ordering goes by position: institution, then kind.
const char* const LekSvodSummary =
    "select r.lpu, l.name, " LEK_KIND " as tp, count(distinct s.id_ill) as cnt" LEK_FROM LEK_WHERE
    "group by r.lpu, l.name, " LEK_KIND " order by 1, 3";

// The left joins keep a drug record whose dictionary entry is absent; only its name stays null. A
// form name longer than 50 characters, or a null one, gives way to the short name. New columns
// belong at the end, since the readers address columns by number.
const char* const LekSvodDetail =
    "select r.lpu, l.name as lpu_name, s.id_ill, m.nom_mtl, s.in_stac, m.startd, "
    "m.finish, s.nomib, "
    "(case when s.polis in ('2778', '2779') then coalesce(c.comp_name, s.polis) "
    "else 'Иногор.' end) as smo_name, " LEK_KIND " as tp, "
    "s.family, s.name, s.father, s.dr, p.name as prof_name, trn.name_rus as tnn, "
    "(case when char_length(trim(f.name_full)) <= 50 then f.name_full else f.name_short end) "
    "as form_name, mnn.name_rus as mnn, "
    "k.doz_val, me1.name as doz_name, k.kol_val, me2.name as kol_name, k.dbeg, k.dend" LEK_FROM
    "left join profil p on p.tip_prof = m.pr_oms "
    "left join spr_lekar_trn trn on trn.id = k.tnn "
    "left join spr_lekar_form f on f.id = k.forma "
    "left join spr_lekar_mnn mnn on mnn.id = k.mnn "
    "left join spr_lekar_measure me1 on me1.id = k.doz_ed "
    "left join spr_lekar_measure me2 on me2.id = k.kol_ed "
    "left join company c on c.comp_code = s.polis and c.terr_code = 1137" LEK_WHERE;

// Returns row numbers, not copies: the keys are read once, an index list is sorted by them, and a
// row equal to the last one kept is dropped.
std::vector<int> DistinctDetailOrder(const platform::fb::ResultTable& rows) {
    // institution, kind, admission, case, sheet, first day of the drug;
    // nulls first, as the engine orders them
    struct Key {
        qint64 lpu;
        QString kind;
        qint64 admission;
        qint64 idIll;
        qint64 sheet;
        qint64 firstDay;
        auto tie() const { return std::tie(lpu, kind, admission, idIll, sheet, firstDay); }
    };
    // The smallest qint64 sorts before real values, which puts nulls first without a separate flag
    // in the key.
    constexpr qint64 kNull = std::numeric_limits<qint64>::min();
    auto integer = [&rows, kNull](int r, int c) {
        return rows.isNull(r, c) ? kNull : rows.integer(r, c);
    };
    // Julian day numbers let dates share the integer comparison and the null marker.
    auto day = [&rows, kNull](int r, int c) {
        return rows.isNull(r, c) ? kNull : rows.date(r, c).toJulianDay();
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The numbers are places in LekSvodDetail: 0 lpu, 9 tp, 4 in_stac, 2 id_ill, 3 nom_mtl, 22
        // dbeg.
        keys.push_back(
            {integer(r, 0), rows.text(r, 9), day(r, 4), integer(r, 2), integer(r, 3), day(r, 22)});
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so rows with equal keys stay in the order they were fetched.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[a].tie() < keys[b].tie(); });
    // Rows can repeat only within one key: the rest is compared there alone.
    auto sameRow = [&rows](int a, int b) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            // Null flags are compared as well as values, so a null does not pass for an empty text
            // or a zero.
            if (rows.isNull(a, c) != rows.isNull(b, c) || rows.value(a, c) != rows.value(b, c)) {
                return false;
            }
        }
        return true;
    };
    std::vector<int> distinct;
    distinct.reserve(order.size());
    for (int r : order) {
        if (distinct.empty() || keys[distinct.back()].tie() != keys[r].tie() ||
            !sameRow(distinct.back(), r)) {
            distinct.push_back(r);
        }
    }
    return distinct;
}

QString DrugSummaryTitle(const AnalysisOptions& o, int workYear) {
    QString origin;
    if (o.cbMest) {
        origin += QStringLiteral("Мест.+");
    }
    if (o.cbInog) {
        origin += QStringLiteral("Иног.");
    }
    // Only "Мест.+" without "Иног." leaves a trailing plus; with neither box ticked the brackets
    // stay empty.
    if (origin.endsWith(u'+')) {
        origin.chop(1);
    }
    static const char* const kinds[] = {"КС", "Дн.ПриПол.", "Дн.НаДому", "Дн.ПриСтац."};
    QStringList care;
    for (int k = 0; k < 4; ++k) {
        if (o.cbTS[k]) {
            care << QString::fromUtf8(kinds[k]);
        }
    }
    return QStringLiteral("Период: ") + o.fromText + QStringLiteral(" - ") + o.toText + u' ' +
           QString::number(workYear) + QStringLiteral(" (") + origin + QStringLiteral("); ") +
           QStringLiteral("Типы стац: ") + care.join(QStringLiteral(", "));
}

// Returns null after telling the user when the months do not form a period; otherwise the caller
// owns the returned book.
std::unique_ptr<platform::sheet::Workbook> MakeLekSvod(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    // Month 0 means nothing was chosen in the combo box. The test comes before the template is
    // opened, so a refused period leaves no book behind.
    if (o.fromMonth < 1 || o.toMonth < 1 || o.fromMonth > 12 || o.toMonth > 12 ||
        o.toMonth < o.fromMonth) {
        platform::ui::information(QString::fromUtf8(kPeriodMessage), QStringLiteral("Внимание"),
                                  run.parent);
        return nullptr;
    }
    const QString title = DrugSummaryTitle(o, run.workYear);
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\tLekSvod_.xlt"));
    platform::sheet::Worksheet& summary = book->sheet(1);
    summary.range(QStringLiteral("A1")).setText(title);

    platform::fb::Query query(run.db, QString::fromUtf8(LekSvodSummary));
    setParams(query, run);
    const platform::fb::ResultTable counts = query.open();
    for (int r = 0; r < counts.rowCount(); ++r) {
        // Row 1 carries the title; data starts at row 3 on both sheets.
        const int row = 3 + r;
        summary.cell(row, 1).setNumber(counts.number(r, 0));
        summary.cell(row, 2).setText(counts.text(r, 1).trimmed());
        summary.cell(row, 3).setText(counts.text(r, 2));
        summary.cell(row, 4).setNumber(counts.number(r, 3));
    }
    run.yield();

    // The query object is reused with new text, so the parameters are bound again for the second
    // statement.
    query.setSql(QString::fromUtf8(LekSvodDetail));
    setParams(query, run);
    const platform::fb::ResultTable rows = query.open();
    platform::sheet::Worksheet& detail = book->sheet(2);
    detail.range(QStringLiteral("A1")).setText(title);
    // The detail's columns by their place in the statement.
    enum Column {
        Lpu,
        LpuName,
        IdIll,
        NomMtl,
        InStac,
        StartD,
        Finish,
        NomIb,
        SmoName,
        Tp,
        Family,
        Name,
        Father,
        Dr,
        ProfName,
        Tnn,
        FormName,
        Mnn,
        DozVal,
        DozName,
        KolVal,
        KolName,
        DBeg,
        DEnd
    };
    auto text = [&rows](int r, Column c) { return rows.text(r, c).trimmed(); };
    auto date = [&rows](int r, Column c) { return dateText(rows.date(r, c)); };
    auto span = [&date](int r, Column from, Column to) {
        return date(r, from) + QStringLiteral(" - ") + date(r, to);
    };
    // A dose or quantity as "2.5 мг": the number without trailing zeros.
    auto amount = [&rows, &text](int r, Column value, Column unit) {
        // A null value leaves just the unit, and trimming removes the joining space.
        const QString number =
            rows.isNull(r, value) ? QString() : QString::number(rows.number(r, value), 'g', 12);
        return (number + u' ' + text(r, unit)).trimmed();
    };
    // Ordered and made distinct here: the engine would sort the wide rows
    // with every name padded to its full width, which on a year of the
    // region costs more than the rest of the work together.
    const std::vector<int> order = DistinctDetailOrder(rows);
    int row = 2;
    for (int r : order) {
        ++row;
        detail.cell(row, 1).setNumber(rows.number(r, Lpu));
        // The array order is the sheet order: entry 0 goes to column 2 and entry 15 to column 17.
        // Adding an entry means raising the loop bound below too.
        const QString cells[] = {text(r, LpuName),
                                 text(r, ProfName),
                                 text(r, NomIb),
                                 span(r, StartD, Finish),
                                 text(r, Tp),
                                 text(r, SmoName),
                                 text(r, Family),
                                 text(r, Name),
                                 text(r, Father),
                                 date(r, Dr),
                                 text(r, Mnn),
                                 text(r, Tnn),
                                 text(r, FormName),
                                 span(r, DBeg, DEnd),
                                 amount(r, DozVal, DozName),
                                 amount(r, KolVal, KolName)};
        for (int c = 0; c < 16; ++c) {
            detail.cell(row, 2 + c).setText(cells[c]);
        }
        // Lets the window repaint at sheet rows 500, 1000 and so on, without the cost of doing it
        // per row.
        if (row % 500 == 0) {
            run.yield();
        }
    }
    book->activate(summary);
    return book;
}

} // namespace workbooks
