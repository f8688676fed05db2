/*
 * Gives the grid calculations their common groundwork: the institution list, the choice of
 * institutions by marks and group boxes, the accepted registers of the period, the group total
 * blocks and the titles. A pass builds a RegisterFinder from its options, and
 * ForEachReportingInstitution then calls the pass's own block for the chosen institutions that
 * have registers. The finder keeps one query and changes the institution between runs. A group box
 * can be turned into a stored group code, a block number or a title, and the two numberings
 * differ, so they must not be mixed. Population figures and row headers stand apart from the
 * register search.
 */
#include "analysis/grid/CommonPass.h"

#include "core/data/CodeSets.h"
#include "core/data/CommonU.h"
#include "core/data/ZrDBaseQueries.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"

#include <QStringList>

#include <algorithm>

namespace analysis {

// The select order matters, because find reads the columns by position. %inog must be empty or end
// in "and", while %vid_op closes the conditions and must not be empty. The period is tested on
// date_beg alone, so a register that starts inside it and ends later is still taken. The left join
// keeps registers whose institution has no row in lpu.
const char* const SQLFindReps =
    "select r.repn, l.urov, r.date_beg DB, r.date_end DE from reports r\r\n"
    "left join lpu l on l.id = r.lpu\r\n"
    "where\r\n"
    "r.lpu = :p_LPU and\r\n" SQL_ACCEPTED_REGISTER("r.") " and\r\n"
                                                         "%inog\r\n"
                                                         "r.tip_stac = :p_TS and\r\n"
                                                         "r.date_beg >= :p_DB and\r\n"
                                                         "r.date_beg <= :p_DE and\r\n"
                                                         "%vid_op\r\n"
                                                         "order by r.date_beg, r.repn";

std::vector<Institution> InstitutionsFromTable(const platform::fb::ResultTable& table) {
    const int id = table.requireColumn(QStringLiteral("ID"));
    const int name = table.requireColumn(QStringLiteral("NAME"));
    // These four columns may be absent: a negative index then gives an empty level, group 0 or not
    // rural, whereas ID and NAME are asked for as required.
    const int urov = table.columnIndex(QStringLiteral("UROV"));
    const int group = table.columnIndex(QStringLiteral("LPU_GRPS"));
    const int oldGroup = table.columnIndex(QStringLiteral("OLD_GRPS"));
    const int rural = table.columnIndex(QStringLiteral("LPU_SELO"));
    std::vector<Institution> list;
    list.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        Institution lpu;
        lpu.id = static_cast<int>(table.integer(r, id));
        lpu.name = table.text(r, name).trimmed();
        lpu.urov = urov < 0 ? QString() : table.text(r, urov).trimmed();
        lpu.group = group < 0 ? 0 : static_cast<int>(table.integer(r, group));
        lpu.oldGroup = oldGroup < 0 ? 0 : static_cast<int>(table.integer(r, oldGroup));
        lpu.rural = rural >= 0 && table.integer(r, rural) == 1;
        list.push_back(lpu);
    }
    return list;
}

std::vector<Institution> LoadInstitutions(platform::fb::Database& db) {
    platform::fb::Query query(
        db,
        QStringLiteral("select ID, NAME, UROV, LPU_GRPS, OLD_GRPS, LPU_SELO from LPU order by ID"));
    return InstitutionsFromTable(query.open());
}

namespace {

QString OriginOnRegister(Origin origin) {
    // The cast carries the number over, so Origin and core::OriginChoice must keep the same values
    // for the same choices.
    return core::originCondition(static_cast<core::OriginChoice>(origin),
                                 QStringLiteral("r.inogor"));
}

} // namespace

QString OriginAfter(Origin origin) {
    return core::andOriginCondition(static_cast<core::OriginChoice>(origin),
                                    QStringLiteral("r.inogor"));
}

QString OriginBefore(Origin origin) {
    const QString condition = OriginOnRegister(origin);
    // An empty condition stays empty here; wrapping it would put "() and" into the query.
    return condition.isEmpty() ? QString() : u'(' + condition + QStringLiteral(") and");
}

QString OriginText(Origin origin) {
    switch (origin) {
    case Origin::Local:
        return QStringLiteral("местные");
    case Origin::OutOfRegion:
        return QStringLiteral("иногородние");
    case Origin::Both:
        return QStringLiteral("мест + иног");
    }
    return {};
}

QDate PassOptions::periodStart() const {
    // Both ends of the period take workYear, so a period cannot run across a year boundary.
    return QDate(workYear, fromMonth, 1);
}

QDate PassOptions::periodEnd() const {
    return core::LastDayOfMonth(toMonth, workYear);
}

QString PassOptions::fromName() const {
    return core::MonthName(fromMonth);
}

QString PassOptions::toName() const {
    return core::MonthName(toMonth);
}

bool TakesInstitution(const Institution& lpu, const PassOptions& options, bool readsSelo) {
    const GroupBoxes& g = options.groups;
    // The rural box is tested by the institution's flag, apart from the list of boxes, because
    // InGroup would compare the stored group with code 6 instead. With nothing marked and no box
    // ticked, no institution is taken.
    return options.marked.contains(lpu.id) || (readsSelo && g.crbSelo && lpu.rural) ||
           std::any_of(kGroupBlockOrderWithDepartmental.begin(),
                       kGroupBlockOrderWithDepartmental.end(),
                       [&](GroupBox box) { return IsTicked(g, box) && InGroup(lpu, box); });
}

bool IsTicked(const GroupBoxes& boxes, GroupBox box) {
    switch (box) {
    case GroupBox::Crb:
        return boxes.crb;
    case GroupBox::Talmir:
        return boxes.talmir;
    case GroupBox::Zelvinsk:
        return boxes.zelvinsk;
    case GroupBox::Regional:
        return boxes.regional;
    case GroupBox::WholeRegion:
        return boxes.wholeRegion;
    case GroupBox::Departmental:
        return boxes.departmental;
    case GroupBox::CrbSelo:
        return boxes.crbSelo;
    }
    return false;
}

std::vector<GroupBox> TickedGroups(const GroupBoxes& boxes, std::span<const GroupBox> order) {
    std::vector<GroupBox> ticked;
    for (GroupBox box : order) {
        if (IsTicked(boxes, box)) {
            ticked.push_back(box);
        }
    }
    return ticked;
}

int GroupCode(GroupBox box) {
    switch (box) {
    case GroupBox::Crb:
        return 1;
    case GroupBox::Talmir:
        return 2;
    case GroupBox::Zelvinsk:
        return 3;
    case GroupBox::Regional:
        return 4;
    case GroupBox::Departmental:
        return 5;
    case GroupBox::CrbSelo:
        return 6;
    case GroupBox::WholeRegion:
        // The whole region has no stored group, and 0 is also what an institution without a group
        // carries. InGroup therefore tests for the whole region before it compares codes.
        break;
    }
    return 0;
}

// Differs from GroupCode in three places: the whole region is 5 here and 0 there, the departmental
// box 6 and 5, and the rural box 1 and 6, since it shares the block of the first box.
int BlockNumber(GroupBox box) {
    switch (box) {
    case GroupBox::WholeRegion:
        return 5;
    case GroupBox::Departmental:
        return 6;
    case GroupBox::CrbSelo:
        return 1;
    default:
        return GroupCode(box);
    }
}

bool InGroup(const Institution& lpu, GroupBox box) {
    return box == GroupBox::WholeRegion || lpu.group == GroupCode(box);
}

QString GroupName(GroupBox box, GroupWording wording) {
    switch (box) {
    case GroupBox::Crb:
        return QStringLiteral("ЦРБ");
    case GroupBox::Talmir:
        return wording == GroupWording::CitiesSpaced ? QStringLiteral("г. Тальмир")
                                                     : QStringLiteral("г.Тальмир");
    case GroupBox::Zelvinsk:
        return wording == GroupWording::CitiesClose ? QStringLiteral("г.Зелвинск")
                                                    : QStringLiteral("г. Зелвинск");
    case GroupBox::Regional:
        return QStringLiteral("Областные");
    case GroupBox::WholeRegion:
        return QStringLiteral("Вся область");
    case GroupBox::Departmental:
        return QStringLiteral("Ведомственные");
    case GroupBox::CrbSelo:
        return QStringLiteral("ЦРБ Село");
    }
    return {};
}

int AccumulatorGroup(const Institution& lpu, int workYear) {
    // With stored group 5 and former group 2, institution 48 adds to group 5 in 2008 and to group
    // 2 from 2009.
    if (workYear > 2008 && lpu.id == 48 && lpu.group == 5) {
        return lpu.oldGroup;
    }
    return lpu.group;
}

QString InstitutionFilterAnd(const QString& column, const std::vector<int>& ids, bool every) {
    if (every) {
        return {};
    }
    QStringList list;
    for (int id : ids) {
        list << QString::number(id);
    }
    // The trailing "and " lets the text stand directly before another condition, as in "r.lpu in
    // (3,7) and ". The list must hold at least one id unless every is set, since "in ()" is not
    // valid SQL.
    return column + QStringLiteral(" in (") + list.join(u',') + QStringLiteral(") and ");
}

QString PaymentList(const QList<int>& payments) {
    QStringList codes;
    for (int code : payments) {
        codes << QString::number(code);
    }
    return QStringLiteral("(") + codes.join(QLatin1Char(',')) + QStringLiteral(")");
}

QString PaymentCondition(const QString& column, const QList<int>& payments) {
    // One source gives an equality, several give a list. An empty list would end up as "in ()", so
    // callers need at least one source.
    if (payments.size() == 1) {
        return column + QStringLiteral("=") + QString::number(payments.front());
    }
    return column + QStringLiteral(" in ") + PaymentList(payments);
}

RegisterFinder::RegisterFinder(platform::fb::Database& db, const PassOptions& options)
    : query_(std::make_unique<platform::fb::Query>(db, QString::fromUtf8(SQLFindReps))) {
    // All but p_LPU is set here once, and find adds that before each run. The options themselves
    // are not kept, so other options need a new finder. Code that changes this query through
    // query() also affects later searches.
    query_->setMacro(QStringLiteral("inog"), OriginBefore(options.origin));
    query_->setMacro(QStringLiteral("vid_op"),
                     PaymentCondition(QStringLiteral("r.oplat"), options.payments));
    query_->setParam(QStringLiteral("p_TS"), options.careType);
    query_->setParam(QStringLiteral("p_DB"), options.periodStart());
    query_->setParam(QStringLiteral("p_DE"), options.periodEnd());
}

// Defined here because the header only forward-declares Query, and unique_ptr needs the complete
// type to delete it.
RegisterFinder::~RegisterFinder() = default;

int ForEachReportingInstitution(
    const std::vector<Institution>& lpus, const PassOptions& options, RegisterFinder& finder,
    PassOutput& out, bool saysNone,
    const std::function<void(const Institution&, const std::vector<AcceptedRegister>&)>& block) {
    int reporting = 0;
    for (const Institution& lpu : lpus) {
        if (!TakesInstitution(lpu, options, true)) {
            continue;
        }
        out.line(QStringLiteral("Поиск отчетов по ЛПУ (%1) ...").arg(lpu.id));
        const std::vector<AcceptedRegister> registers = finder.find(lpu.id);
        // The block is not called for an empty list, so it can rely on at least one register, and
        // RegisterNumberList then gives it a usable "in" list. Such institutions are also left out
        // of the returned count.
        if (registers.empty()) {
            if (saysNone) {
                out.line(QStringLiteral("- по ЛПУ (%1) не найден ни один отчет").arg(lpu.id));
            }
            continue;
        }
        ++reporting;
        block(lpu, registers);
        out.yield();
    }
    return reporting;
}

QString RegisterNumberList(const std::vector<AcceptedRegister>& registers) {
    QStringList numbers;
    for (const AcceptedRegister& reg : registers) {
        numbers << QString::number(reg.repn);
    }
    return QLatin1Char('(') + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::vector<AcceptedRegister> RegisterFinder::find(int lpu) {
    query_->setParam(QStringLiteral("p_LPU"), lpu);
    const platform::fb::ResultTable table = query_->open();
    std::vector<AcceptedRegister> registers;
    registers.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        registers.push_back(
            {table.integer(r, 0), table.text(r, 1).trimmed(), table.date(r, 2), table.date(r, 3)});
    }
    return registers;
}

namespace {

// A block per ticked group: "ЦРБ Село" stands in the ЦРБ block when the
// calculation reads it, the whole region's block sums every institution.
std::vector<GroupBlock> Blocks(const GroupBoxes& g, bool crbSelo, GroupWording wording,
                               const QString& separator) {
    GroupBoxes ticked = g;
    // Either of the two ЦРБ boxes opens the group 1 block. As that box comes first in
    // kGroupBlockOrder, the block is then at the front, which the callers rely on when they rename
    // it.
    ticked.crb = g.crb || crbSelo;
    std::vector<GroupBlock> blocks;
    for (GroupBox box : TickedGroups(ticked, kGroupBlockOrder)) {
        const QString name = GroupName(box, wording);
        // The region gets its own key, -1, because GroupCode would give 0, the value of
        // institutions without a group.
        blocks.push_back(
            {name + separator, box == GroupBox::WholeRegion ? kRegionGroup : GroupCode(box)});
    }
    return blocks;
}

} // namespace

std::vector<GroupBlock> GroupBlocks(const PassOptions& options, bool readsSelo) {
    const bool rural = readsSelo && options.groups.crbSelo;
    std::vector<GroupBlock> blocks =
        Blocks(options.groups, rural, GroupWording::CitiesSpaced, QStringLiteral(","));
    // Reading front() needs no check, as rural has already forced the group 1 block in. The rural
    // title wins here even when both ЦРБ boxes are ticked.
    if (rural) {
        blocks.front().prefix = GroupName(GroupBox::CrbSelo, GroupWording::CitiesSpaced) + u',';
    }
    return blocks;
}

std::vector<GroupBlock> BillGroupBlocks(const PassOptions& options) {
    const GroupBoxes& g = options.groups;
    std::vector<GroupBlock> blocks = Blocks(g, g.crbSelo, GroupWording::TalmirClose, QString());
    // Unlike GroupBlocks, the rural title is used only when the plain ЦРБ box is off.
    if (!g.crb && g.crbSelo) {
        blocks.front().prefix = GroupName(GroupBox::CrbSelo, GroupWording::TalmirClose);
    }
    return blocks;
}

QString PeriodSuffix(const PassOptions& options) {
    return options.fromName() + QStringLiteral(" - ") + options.toName() + QStringLiteral(" ") +
           QString::number(options.workYear) + QStringLiteral(", ") + OriginText(options.origin);
}

QString PeriodTitle(const QString& name, const PassOptions& options) {
    return name + QStringLiteral(", ") + PeriodSuffix(options);
}

int PeriodIndexOfMonth(int month) {
    // Adds one column for each quarter already finished: month 3 stays at 3, month 4 gives 4 + 3 /
    // 3 = 5, and month 12 gives 12 + 11 / 3 = 15.
    return month + (month - 1) / 3;
}

namespace {

QString populationText(double count) {
    // Anything under a hundredth becomes a bare "0", which GetPeopleCount compares against to
    // detect a missing population. 0.009 * 100 truncates to 0, so it shows as "0" and not as
    // "0.01".
    if (static_cast<qint64>(count * 100) == 0) {
        return QStringLiteral("0");
    }
    return QString::number(count, 'f', 2);
}

// Callers give either an institution or a group and pass -1 for the other. No row counts as zero
// population.
double populationOf(platform::fb::Database& db, int lpu, int group) {
    platform::fb::Query query(db, QString::fromUtf8(core::modulesql::GetPlsCountSQL));
    query.setParam(QStringLiteral("p_LPU"), lpu);
    query.setParam(QStringLiteral("p_LPU_GRPS"), group);
    const platform::fb::ResultTable table = query.open();
    return table.rowCount() > 0 ? table.number(0, 0) : 0.0;
}

} // namespace

QString GetPeopleCount(platform::fb::Database& db, int code, const PopulationRows& rows) {
    if (code > 0) {
        return populationText(populationOf(db, code, -1));
    }
    if (code == -1) {
        return populationText(populationOf(db, -1, 1));
    }
    // Block 6, the departmental one, arrives as -6 and ends here, as no population is kept for it
    // in PopulationRows.
    if (code < -5) {
        return QStringLiteral("0");
    }
    // Codes -4 and -5 both read the region's row; they part only in the fallback, where -4 sums
    // group 4 and -5 sums the whole table.
    const int lpu = code == -2 ? rows.talmir : code == -3 ? rows.zelvinsk : rows.region;
    const QString text = populationText(populationOf(db, lpu, -1));
    if (text != QStringLiteral("0")) {
        return text;
    }
    // A book without that institution, or without its population: the
    // group's own institutions, so that the figures per thousand still show.
    if (code == -5) {
        // Without coalesce, one null part would make an institution's whole sum null and drop its
        // other parts from the total.
        platform::fb::Query all(db, QStringLiteral("select sum(coalesce(PPLWORK, 0) + "
                                                   "coalesce(PPLALL, 0) + coalesce(PPLNWORK, 0)) "
                                                   "from lpu"));
        const platform::fb::ResultTable table = all.open();
        return populationText(table.rowCount() > 0 ? table.number(0, 0) : 0.0);
    }
    return populationText(populationOf(db, -1, -code));
}

void OutHeader5(TextGrid& grid, int row) {
    struct Line {
        const char* group; // nullptr: a further variant of the group above
        const char* variant;
    };
    // A line's place in this list fixes both its number and its grid row, so inserting one shifts
    // all that follow. "с МЭС" is fourth, so it is number 4 at row + 4, and code that fills the
    // figures has to use the same offsets.
    static const Line kLines[] = {
        {"Пролечено больных (абс.)", ""},
        {"Количество к\\д (абс.)", ""},
        {"Средняя дл. госп. (абс.)", ""},
        {"Показатели по МЭС (МТЛ, %)", "с МЭС"},
        {nullptr, "без МЭС"},
        {"Структура МЭС по срокам", "<МЭС 90%"},
        {nullptr, "90<МЭС<100%"},
        {nullptr, "МЭС=100%"},
        {nullptr, "100<МЭС<150%"},
        {nullptr, "МЭС>150%"},
        {"Кол-во сопут. заб. (МТЛ, %)", "без соп."},
        {nullptr, "1 соп."},
        {nullptr, "2 соп."},
        {nullptr, "3 соп."},
        {"Степень курации (МТЛ, %)", "легкая"},
        {nullptr, "средняя"},
        {nullptr, "тяжелая"},
        {"Интенсивность (к\\д, абс.) *(c 01.08.04)", ""},
        {"К\\д интенсивной терапии (от количества к\\д,%)", ""},
        {"Интенсивность (МТЛ, %)", "интенс."},
        {nullptr, "не интенс."},
        {"Закончен. случая (МТЛ, %)", "законч."},
        {nullptr, "не законч."},
        {"Результат госпитализации (МТЛ, %)", "выздоровл."},
        {nullptr, "улучшение"},
        {nullptr, "без перемен"},
        {nullptr, "ухудшение"},
        {nullptr, "здоров"},
        {nullptr, "смерть"},
        {"Исход госпитализации (МТЛ, %)", "выписан"},
        {nullptr, "в дн. стац."},
        {nullptr, "в круг. стац."},
        {nullptr, "в друг. стац."},
        {nullptr, "уход"},
        {nullptr, "пер. на амб. леч."},
        {nullptr, "пер. в др. отд."},
        {"Стандарт обследования (МТЛ, %)", "весь объем"},
        {nullptr, "частичный объем"},
        {nullptr, "обслед. не проведено"},
        {nullptr, "перевыполнен"},
        {"Стандарт лечения (МТЛ, %)", "весь объем"},
        {nullptr, "частичный объем"},
        {nullptr, "лечение не проведено"},
        {nullptr, "перевыполнен"},
        {"Критерии качества МЭС (МТЛ, %)", "достигнуты"},
        {nullptr, "не достигнуты"},
        {"Госпитализация (МТЛ, %)", "плановая"},
        {nullptr, "экстренная"},
        {"Население (тыс. чел.)", ""},
        {"Пролечено больных на тыс. населения", ""},
        {"Койко-дней на тыс. населения", ""},
    };
    grid.setCell(0, row, QStringLiteral("№ п/п"));
    grid.setCell(1, row, QStringLiteral("Показатель\\Профиль койки"));
    grid.setCell(2, row, QString());
    grid.setCell(3, row, QStringLiteral("Итого МТЛ(%)"));
    grid.setCell(4, row, QStringLiteral("Итого МТЛ,(абс.)"));
    int number = 1;
    for (const Line& line : kLines) {
        // Numbering starts at 1, which leaves the title row itself free; the 51 lines take row + 1
        // to row + 51.
        const int r = row + number;
        grid.setCell(0, r, QString::number(number));
        grid.setCell(1, r, line.group != nullptr ? QString::fromUtf8(line.group) : QString());
        grid.setCell(2, r, QString::fromUtf8(line.variant));
        ++number;
    }
}

} // namespace analysis
