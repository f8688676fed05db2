#pragma once

#include "analysis/grid/TemplateBlocks.h"
#include "analysis/grid/TextGrid.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <array>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform::fb {
class Database;
class Query;
class ResultTable;
} // namespace platform::fb
namespace platform::sheet {
class Workbook;
}

// What the grid calculations of the analysis window share: the choice of
// institutions, their accepted registers of the period, the group of each
// institution and the group total blocks written after the institutions.
namespace analysis {

// One row of the institution list.
struct Institution {
    int id = 0;
    QString name;
    QString urov;     // level letter Р, С, Г, К or empty
    int group = 0;    // LPU_GRPS, 0 when empty
    int oldGroup = 0; // OLD_GRPS
    bool rural = false;
};

// The list as the data module holds it (ID, NAME, UROV, LPU_GRPS and,
// where the database has them, OLD_GRPS and LPU_SELO).
std::vector<Institution> InstitutionsFromTable(const platform::fb::ResultTable& table);
// The same list read straight from the database, ordered by ID.
std::vector<Institution> LoadInstitutions(platform::fb::Database& db);

// The group boxes of the window.
struct GroupBoxes {
    bool crb = false;          // CB1 "ЦРБ": group 1
    bool talmir = false;       // CB2: group 2
    bool zelvinsk = false;     // CB3: group 3
    bool regional = false;     // CB4 "Областные": group 4
    bool wholeRegion = false;  // CB5 "Вся область": every institution
    bool departmental = false; // CB6 "Ведомственные": group 5, no block of its own
    bool crbSelo = false;      // CB7 "ЦРБ Село": rural institutions
};

// One box of the group part, as the blocks after the institutions name it.
enum class GroupBox { Crb, Talmir, Zelvinsk, Regional, WholeRegion, Departmental, CrbSelo };
bool IsTicked(const GroupBoxes& boxes, GroupBox box);
// The ticked boxes of `order`, in that order: the calculations differ in
// which boxes make a block and where the whole region's block stands.
std::vector<GroupBox> TickedGroups(const GroupBoxes& boxes, std::span<const GroupBox> order);
// The four groups and the whole region, as most blocks follow them.
inline constexpr std::array<GroupBox, 5> kGroupBlockOrder{
    GroupBox::Crb, GroupBox::Talmir, GroupBox::Zelvinsk, GroupBox::Regional, GroupBox::WholeRegion};
// The same with the departmental institutions' block last.
inline constexpr std::array<GroupBox, 6> kGroupBlockOrderWithDepartmental{
    GroupBox::Crb,      GroupBox::Talmir,      GroupBox::Zelvinsk,
    GroupBox::Regional, GroupBox::WholeRegion, GroupBox::Departmental};
// The box's group as LPU_GRPS and the group procedures give it: 1..5, the
// whole region 0, "ЦРБ Село" 6.
int GroupCode(GroupBox box);
// The box's place among the window's blocks, 1..6 (CB1..CB6): the
// population tables key a group block by it.
int BlockNumber(GroupBox box);
// Whether an institution belongs to the box's block (the whole region's
// takes every one).
bool InGroup(const Institution& lpu, GroupBox box);
// The group's name in a block title; the calculations write the cities
// apart or close: "г. Тальмир" and "г. Зелвинск", "г.Тальмир" and
// "г. Зелвинск", or "г.Тальмир" and "г.Зелвинск".
enum class GroupWording { CitiesSpaced, TalmirClose, CitiesClose };
QString GroupName(GroupBox box, GroupWording wording);

// Patient origin of the registers (the "rg2" items).
enum class Origin { Local = 0, OutOfRegion = 1, Both = 2 };
QString OriginText(Origin origin);
// The register origin condition on r.inogor as the queries' macros take it:
// "and (...)" after other conditions or "(...) and" before one; empty for
// both origins.
QString OriginAfter(Origin origin);
QString OriginBefore(Origin origin);

// The institutions whose population stands for the city groups and the
// region in the expertise tables (the fund's book; set in the settings).
struct PopulationRows {
    int talmir = 34;
    int zelvinsk = 69;
    int region = 25;
};

// Everything a calculation reads of the window and of the run, so that it
// runs the same without a window.
struct PassOptions {
    int workYear = 0;
    int careType = 1;
    // Payment sources of the registers and sheets (1, 2, 6, 7); at least one.
    QList<int> payments{1};
    int mtlPaySplit = 1;
    int fromMonth = 1;
    int toMonth = 12;
    Origin origin = Origin::Local;
    GroupBoxes groups;
    QSet<int> marked;
    // ЭКОН 3, 4, 5: 0 cost of a bed-day, 1 financial plan, 2 bed-day plan.
    int typeCalc = 0;
    PopulationRows population;

    QDate periodStart() const;
    QDate periodEnd() const;
    QString fromName() const;
    QString toName() const;
};

// Where a calculation writes: its grid, the progress lines, the workbook
// (null without export) with its cursor, and a call that lets the window
// repaint between institutions.
struct PassOutput {
    TextGrid& grid;
    std::function<void(const QString&)> memo;
    platform::sheet::Workbook* book = nullptr;
    TemplateCursor cursor;
    std::function<void()> idle;

    void line(const QString& text) const {
        if (memo) {
            memo(text);
        }
    }
    void yield() const {
        if (idle) {
            idle();
        }
    }
};

// Whether the pass takes an institution: it is marked, or its group box is
// ticked, or "Вся область" is. `readsSelo`: the calculation also takes the
// rural institutions when "ЦРБ Село" is ticked.
bool TakesInstitution(const Institution& lpu, const PassOptions& options, bool readsSelo);
// The group whose totals an institution adds to. From 2009 institution 48,
// when departmental, counts in its former group.
int AccumulatorGroup(const Institution& lpu, int workYear);

// "column in (ids) and ", or nothing when the pass takes every institution:
// the engine tests a long list on every sheet the join gives, and the rows
// are taken by institution in memory anyway.
QString InstitutionFilterAnd(const QString& column, const std::vector<int>& ids, bool every);

// The payment condition of a column: "r.oplat=1", "r.oplat in (1,6)".
QString PaymentCondition(const QString& column, const QList<int>& payments);
// The list form: "(1)", "(1,6)".
QString PaymentList(const QList<int>& payments);

// One accepted register of an institution.
struct AcceptedRegister {
    qint64 repn = 0;
    QString urov; // the institution's level letter
    QDate dateBeg;
    QDate dateEnd;
};

// The numbers of the registers as a list for "in": "(12,15)".
QString RegisterNumberList(const std::vector<AcceptedRegister>& registers);

// The accepted registers of one institution whose first day lies in the
// period, for the run's care kind, origin and payment sources.
class RegisterFinder {
public:
    RegisterFinder(platform::fb::Database& db, const PassOptions& options);
    ~RegisterFinder();
    std::vector<AcceptedRegister> find(int lpu);
    platform::fb::Query& query() { return *query_; }

private:
    std::unique_ptr<platform::fb::Query> query_;
};

// Runs block for each institution the options take (Selo groups read)
// that has accepted registers in the period, telling the output which one
// it searches; saysNone also tells it which one has none. The output yields
// after each block so the window stays alive. Returns how many institutions
// had registers.
int ForEachReportingInstitution(
    const std::vector<Institution>& lpus, const PassOptions& options, RegisterFinder& finder,
    PassOutput& out, bool saysNone,
    const std::function<void(const Institution&, const std::vector<AcceptedRegister>&)>& block);

// The register query, with the macros %inog and %vid_op.
extern const char* const SQLFindReps;

// Key of the whole region's accumulators: every institution taken, each
// once, whatever its group.
inline constexpr int kRegionGroup = -1;

// A group total block: its box is ticked, its title prefix and the group
// whose accumulators it prints, in the order they are written.
struct GroupBlock {
    QString prefix; // without the separator after the comma
    int group = 0;  // 1..4, or kRegionGroup
};
std::vector<GroupBlock> GroupBlocks(const PassOptions& options, bool readsSelo);
// The blocks of the bill tables (ЭКОН7, ЭКОН8), titled otherwise: no comma,
// "г.Тальмир" written close, and "ЦРБ" when both ЦРБ boxes are ticked.
std::vector<GroupBlock> BillGroupBlocks(const PassOptions& options);

// The institution's title as most calculations write it: name, ", ", the
// period, " ", the year, ", " and the origin.
QString PeriodTitle(const QString& name, const PassOptions& options);
// The part after the name: "январь - март 2025, местные".
QString PeriodSuffix(const PassOptions& options);

// Month of a date to the index of its column in a month table with
// quarter columns: 1, 2, 3, 5, 6, 7, 9, ... (cumulative at 4, 8, 12, 16).
int PeriodIndexOfMonth(int month);

// Population served, in thousands, as the indicator tables show it: an
// institution (code > 0) or group block 1..5 (code -1..-5). Groups 2 to 5
// read the row of their institution in `rows`; where that row carries no
// population, the sum over the group's institutions (the whole region for
// block 5). "0" when there is none.
QString GetPeopleCount(platform::fb::Database& db, int code, const PopulationRows& rows = {});
// The indicator row headers of the expertise tables, title row at `row`.
void OutHeader5(TextGrid& grid, int row);

} // namespace analysis
