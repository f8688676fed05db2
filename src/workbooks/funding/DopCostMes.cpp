/*
 * Builds a book of the cases that earn a payment under the rule lists: one sheet of patients, one
 * of totals. MarkedOrAcceptedLpus supplies the institutions, one statement reads the rows for the
 * whole list, and a hash splits the row numbers by institution so that the loop can follow the
 * order of the list. groupIn sums an institution's rows by group, writeTotals prints the sums, and
 * they are then merged into a list for all institutions. Two row counters, one for each sheet,
 * move down separately; the closing totals and the number formats depend on where they stop.
 */
#include "workbooks/funding/DopCostMes.h"
#include "core/data/CodeSets.h"
#include "core/data/LpuSql.h"

#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>
#include <QStringList>

namespace workbooks {

// The rule lists (institutions, diagnoses, operations, completeness codes)
// are compared item by item: the value and the list are both framed with
// commas and blanks are dropped, so "1" never matches inside "11".
#define MES_IN_LIST(value, list)                                                                   \
    "position(',' || " value " || ',' in ',' || replace(" list ", ' ', '') || ',') > 0"

// Every institution of the run in one statement: a statement per
// institution reads the rules and their lists again for each. The order is
// complete, so that two patients of one name keep their places from run to
// run. An institution missing from the book has no name (null) and keeps
// its code.
// clang-format off
const char* const SvodDCost_MES =
    "select iif(l.id is null, null, coalesce(l.name, '')) as lpu_name, r.lpu as id, "
    "st.name as ts, s.nomib, s.family, s.name, s.father, "
    "m.startd, dc.dc_id, dl.cost, coalesce(dl.name, '') as usname, m.stac_diag, "
    "count(distinct m.id) as cnt "
    "from dopcost_mes dc "
    "join mtl m on m.kod_mes = dc.kod_mess "
    "join stacion s on s.id_ill = m.id_ill "
    "join reports r on r.repn = m.repn "
    "join stacionar st on st.id = r.tip_stac "
    "left join lpu l on l.id = r.lpu "
    "join dcmes_list dl on dl.dc_id = dc.dc_id "
    "left join operat o on o.id_ill = s.id_ill and o.date_oper between m.startd and m.finish "
    "where r.date_beg >= :DePS and r.date_end <= :DePP and " SQL_ACCEPTED_REGISTER("r.") " "
    "and ((:oplat <> 3 and r.oplat = :oplat and m.oplat = :oplat) "
    "or (:oplat = 3 and r.oplat < 3 and m.oplat < 3)) "
    "and dc.datefrom <= r.date_beg and (dc.dateto >= r.date_end or dc.dateto is null) "
    "and (trim(dc.lpu) = '*' or " MES_IN_LIST("r.lpu", "dc.lpu") ") "
    "and (trim(dc.diag) = '*' or " MES_IN_LIST("trim(m.stac_diag)", "dc.diag") " or "
    MES_IN_LIST("substring(m.stac_diag from 1 for 3)", "dc.diag") ") "
    "and r.lpu in %lpus "
    "%ing "
    "and (coalesce(trim(dc.oper_cod), '') = '' or " MES_IN_LIST("trim(o.uslug)", "dc.oper_cod") ") "
    "and (coalesce(trim(dc.stan_ksg), '') = '' or (" MES_IN_LIST("m.stan_obsl", "dc.stan_ksg")
    " and " MES_IN_LIST("m.stan_lecen", "dc.stan_ksg") ")) "
    "group by l.id, l.name, r.lpu, st.name, s.nomib, s.family, s.name, s.father, m.startd, "
    "dc.dc_id, dl.cost, dl.name, m.stac_diag "
    "order by r.lpu, dc.dc_id, st.name, s.family, s.name, s.nomib, s.father, m.startd, "
    "m.stac_diag";
// clang-format on

namespace {

// One extra-financing group of a list: found again by its id.
struct GroupSum {
    // DC_ID of the statement, the key by which groupIn finds the entry.
    qint64 id;
    qint64 count;
    // Price of one case, taken from the first row met for this id; the money is count times this.
    double cost;
    QString name;
};

// Searches the list from the front and appends an entry with count 0 when the id is new, so groups
// keep the order in which they first appear. The reference points into the vector and a later
// push_back can invalidate it, so callers use it at once.
GroupSum& groupIn(std::vector<GroupSum>& list, qint64 id, double cost, const QString& name) {
    for (GroupSum& g : list) {
        if (g.id == id) {
            return g;
        }
    }
    list.push_back({id, 0, cost, name});
    return list.back();
}

// Rows of group name, cost, count and money from `row` on, then "Итого:";
// returns the row of "Итого:".
int writeTotals(platform::sheet::Worksheet& sheet, int row, const std::vector<GroupSum>& list) {
    double sum = 0;
    // The row is advanced before writing, so the row passed in is the line above the first group.
    // With a caption in row 5 and two groups, the groups take rows 6 and 7 and "Итого:" takes row
    // 8, which is returned.
    for (const GroupSum& g : list) {
        ++row;
        const double money = static_cast<double>(g.count) * g.cost;
        sheet.cell(row, 1).setText(g.name);
        sheet.cell(row, 2).setNumber(g.cost);
        sheet.cell(row, 3).setNumber(static_cast<double>(g.count));
        sheet.cell(row, 4).setNumber(money);
        sum += money;
    }
    ++row;
    sheet.cell(row, 1).setText(QStringLiteral("Итого:"));
    sheet.cell(row, 4).setNumber(sum);
    sheet.cell(row, 1).setBold(true);
    sheet.cell(row, 4).setBold(true);
    return row;
}

} // namespace

std::vector<int> MarkedOrAcceptedLpus(GeneratorRun& run) {
    std::vector<int> ids;
    if (run.selectedLpus.isEmpty()) {
        // The codes of the registers, not of the book: an institution the
        // book lacks still has its registers counted.
        platform::fb::Query q(
            run.db,
            QStringLiteral(
                "select r.lpu from reports r where r.lpu is not null and " SQL_ACCEPTED_REGISTER(
                    "r.") " group by r.lpu order by r.lpu"));
        const platform::fb::ResultTable t = q.open();
        for (int r = 0; r < t.rowCount(); ++r) {
            ids.push_back(static_cast<int>(t.integer(r, 0)));
        }
        return ids;
    }
    // A marked text is trimmed and parsed as an int. If none of the marked texts parses, the list
    // comes back empty; it does not fall back to the accepted registers.
    for (const QString& text : run.selectedLpus) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (ok) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::unique_ptr<platform::sheet::Workbook> MakeDopCostMes(GeneratorRun& run) {
    const std::vector<int> lpus = MarkedOrAcceptedLpus(run);
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\T61.xlt"));
    platform::sheet::Worksheet& totals = book->sheet(2);
    platform::sheet::Worksheet& patients = book->sheet(1);
    totals.setName(QStringLiteral("Итоги"));
    patients.setName(QStringLiteral("Пациенты"));
    if (book->sheetCount() >= 3) {
        book->deleteSheet(3);
    }
    const QString period = QStringLiteral("За период: ") + run.options.fromText +
                           QStringLiteral(" - ") + run.options.toText + u' ' +
                           QString::number(run.workYear) + QStringLiteral("г.");
    for (platform::sheet::Worksheet* s : {&patients, &totals}) {
        s->freezePanes(5, 1);
        s->range(QStringLiteral("A1"))
            .setText(QStringLiteral("Свод по дополнительному финансированию за соответствие МЭС"));
        s->range(QStringLiteral("A2")).setText(period);
    }

    // rgTS: "ОМС", "Бюджет", "ОМС+Бюджет"; rgIng: both, local, out-of-region
    const int oplat = run.options.rgTS + 1;
    platform::fb::ResultTable rows;
    // The rows of each institution, in the statement's order.
    QHash<qint64, std::vector<int>> rowsOf;
    // An empty list would paste "in ()" into the statement, which is not valid SQL, so the query
    // is skipped and rows stays empty.
    if (!lpus.empty()) {
        QStringList ids;
        for (int lpu : lpus) {
            ids << QString::number(lpu);
        }
        platform::fb::Query query(run.db, QString::fromLatin1(SvodDCost_MES));
        // A list of values cannot be bound as one parameter, so it is pasted as text such as
        // (3,7); it is built from ints, which keeps it to numbers and commas.
        query.setMacro(QStringLiteral("lpus"), u'(' + ids.join(u',') + u')');
        query.setParam(QStringLiteral("DePS"), run.context.periodStart);
        query.setParam(QStringLiteral("DePP"), run.context.periodEnd);
        // The third position of rgTS gives 3, which the statement does not compare directly: it
        // then takes register and sheet values below 3.
        query.setParam(QStringLiteral("oplat"), oplat);
        query.setMacro(
            QStringLiteral("ing"),
            core::andOriginCondition(OriginOfRadio(run.options.rgIng), QStringLiteral("r.inogor")));
        rows = query.open();
        const int id = rows.requireColumn(QStringLiteral("ID"));
        for (int r = 0; r < rows.rowCount(); ++r) {
            rowsOf[rows.integer(r, id)].push_back(r);
        }
    }
    // Both counters stand on the row where the next institution's caption goes, starting with row
    // 5.
    int patientRow = 5;
    int totalRow = 5;
    bool found = false;
    std::vector<GroupSum> everyone;
    const int count = static_cast<int>(lpus.size());
    for (int k = 0; k < count; ++k) {
        run.step(k, count);
        run.yield();
        // value() gives an empty vector for an institution without rows; it gets no caption,
        // though its progress step was already reported.
        const std::vector<int> mine = rowsOf.value(lpus[static_cast<size_t>(k)]);
        if (mine.empty()) {
            continue;
        }
        found = true;
        std::vector<GroupSum> groups;
        const int nameColumn = rows.requireColumn(QStringLiteral("LPU_NAME"));
        // Null means the book has no such institution and the caption is made from the code; a
        // name that is merely empty stays empty.
        const QString name = rows.isNull(mine.front(), nameColumn)
                                 ? core::MissingLpuCaption(lpus[static_cast<size_t>(k)])
                                 : rows.text(mine.front(), nameColumn).trimmed();
        for (platform::sheet::Worksheet* s : {&patients, &totals}) {
            const int row = s == &patients ? patientRow : totalRow;
            s->cell(row, 1).setText(name);
            s->cell(row, 1).setBold(true);
        }
        for (size_t i = 0; i < mine.size(); ++i) {
            const int r = mine[i];
            // Advancing first puts patient 1 directly under the caption; the number in column 1
            // restarts with each institution.
            ++patientRow;
            const double cost = rows.number(r, QStringLiteral("COST"));
            // Counts distinct sheets, so a sheet joined to several operations adds one.
            const qint64 cnt = rows.integer(r, QStringLiteral("CNT"));
            patients.cell(patientRow, 1).setNumber(static_cast<double>(i + 1));
            patients.cell(patientRow, 2).setText(rows.text(r, QStringLiteral("FAMILY")).trimmed());
            // Column 5, counted from zero, is s.name in the select list; adding a column before it
            // would shift this index.
            patients.cell(patientRow, 3).setText(rows.text(r, 5).trimmed());
            patients.cell(patientRow, 4).setText(rows.text(r, QStringLiteral("FATHER")).trimmed());
            const QDate start = rows.date(r, QStringLiteral("STARTD"));
            patients.cell(patientRow, 5).setDate(start);
            patients.cell(patientRow, 6).setNumber(static_cast<double>(cnt));
            patients.cell(patientRow, 7).setText(rows.text(r, QStringLiteral("NOMIB")).trimmed());
            patients.cell(patientRow, 8).setText(rows.text(r, QStringLiteral("TS")).trimmed());
            patients.cell(patientRow, 9).setNumber(cost);
            groupIn(groups, rows.integer(r, QStringLiteral("DC_ID")), cost,
                    rows.text(r, QStringLiteral("USNAME")).trimmed())
                .count += cnt;
        }
        ++patientRow;
        patients.cell(patientRow, 1).setText(QStringLiteral("ВСЕГО по данному ЛПУ:"));
        patients.cell(patientRow, 1).setBold(true);
        // The first group shares the row of the caption. With the caption in row 9 and two groups,
        // rows 9 and 10 are filled; patientRow then grows by 2 - 1 + 3 to 13, leaving rows 11 and
        // 12 empty.
        for (size_t i = 0; i < groups.size(); ++i) {
            const GroupSum& g = groups[i];
            const int row = patientRow + static_cast<int>(i);
            patients.cell(row, 2).setText(g.name);
            patients.cell(row, 5).setNumber(g.cost);
            patients.cell(row, 5).setNumberFormat(QStringLiteral("#,##0.00"));
            patients.cell(row, 6).setNumber(static_cast<double>(g.count));
            patients.cell(row, 9).setNumber(static_cast<double>(g.count) * g.cost);
        }
        // two empty rows before the next institution
        patientRow += static_cast<int>(groups.size()) - 1 + 3;

        // writeTotals returns the "Итого:" row, so adding 2 leaves one empty row before the next
        // caption.
        totalRow = writeTotals(totals, totalRow, groups) + 2;
        for (const GroupSum& g : groups) {
            groupIn(everyone, g.id, g.cost, g.name).count += g.count;
        }
    }
    run.step(0, 0);
    if (!found) {
        run.talk.tell(QStringLiteral("За выбранный период не найдено ни одного случая"),
                      QStringLiteral("Информация"));
        return nullptr;
    }
    totals.cell(totalRow, 1).setText(QStringLiteral("Итоги по всем ЛПУ:"));
    totals.cell(totalRow, 1).setBold(true);
    writeTotals(totals, totalRow, everyone);
    const QString money = QStringLiteral("#,##0.00");
    // patientRow has moved beyond the last group line by now, so the range takes in the group
    // money as well as the patients' prices.
    patients.range(6, 9, patientRow, 9).setNumberFormat(money);
    // Read after the overall totals are written, or their rows would miss the money format.
    const int lastTotal = totals.lastRow();
    totals.range(6, 2, lastTotal, 2).setNumberFormat(money);
    totals.range(6, 4, lastTotal, 4).setNumberFormat(money);
    book->activate(patients);
    return book;
}

} // namespace workbooks
