#pragma once

#include "core/data/CodeSets.h"
#include "platform/ui/Responder.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace core {
class SharedLists;
}

namespace platform::fb {
class Database;
}

namespace platform::sheet {
class Workbook;
}

// The register of invoices ("Реестр счетов"): the invoices the institutions
// presented for a range of months of the working year, one worksheet per
// kind of care and one row per institution code, written into the template
// "t48.xlt" (or "t48M.xlt" with the plan columns) and shown to the user.
namespace reg {

namespace invoicesql {
// One row per institution code that has any register at all, so that the
// rows stay aligned with the institutions the template lists; the figures
// are those of the accepted compulsory-insurance registers of the care
// kind (%EQ :ts) and months, net of the modernisation, retraining and
// single-channel parts. %STACION and %NEPRIK narrow it to local patients
// attached to another organisation.
inline constexpr const char* r_s4et =
    "select ls.id2, ls.lpu_name, ls.mcod, ls.grp, dt.n_st, dt.d_st, dt.kdoms, dt.ocncost from\n"
    "(select l.id,l.id2,min(r.n_st) n_st,min(r.d_st) d_st,sum(m.kdoms) kdoms,\n"
    "sum(m.ocncost-coalesce(m.mod_ffoms_cost,0)-coalesce(m.mod_zizad_cost,0)-\n"
    "coalesce(m.mod_train_cost,0)-coalesce(m.onech_cost,0)) ocncost from reports r\n"
    "join mtl m on r.repn=m.repn\n"
    "join lpu l on r.lpu=l.id\n"
    // An institution without a federal-code row still presents its invoices;
    // only its code cell stays empty.
    "left join lpu_mcod lm on lm.lpu_id=l.id\n"
    "%STACION\n"
    "where r.tip_stac  %EQ :ts  and r.oplat=1 and\n"
    "(extract(month from r.date_beg)>=:month1) and (extract(month from r.date_end)<=:month2) "
    "and\n" SQL_ACCEPTED_REGISTER(
        "r.") " and m.oplat=1 %NEPRIK\n"
              "group by l.id,l.id2\n"
              "order by l.id2) dt\n"
              "right join (select l.id2 ID2, min(l.name) lpu_name, min(lm.mcod) mcod, "
              "min(l.lpu_grps) "
              "grp from lpu l join reports r on r.lpu=l.id left join lpu_mcod lm on lm.lpu_id=l.id "
              "group by l.id2) ls on ls.id2=dt.id2\n"
              "where ls.id2 is not null\n"
              // The template's rows follow the codes; an order inside the derived
              // table alone does not promise the order of the join.
              "order by ls.id2";

// The compulsory-insurance plan of an institution code for the months, in
// roubles and bed-days; TS 5 stands for every day-stay kind. A level left
// empty in every month counts as nothing, not as an unknown whole plan.
inline constexpr const char* r_plan =
    "select sum(coalesce(p2.sum_r,0)+coalesce(p2.sum_s,0)+coalesce(p2.sum_g,0)+"
    "coalesce(p2.sum_k,0)) rub,\n"
    "sum(coalesce(p2.ry_m,0)+coalesce(p2.sy_m,0)+coalesce(p2.gy_m,0)+coalesce(p2.ky_m,0)) KD "
    "from planindex p\n"
    "join plan2month p2 on p2.plan_idx=p.id\n"
    "join lpu l on l.id=p.lpu\n"
    "where l.id2=:LPU and (p.ts=:TS or (5=:TS and p.ts<>1)) and p.oplat=1 and (p2.n_month "
    "between :M1 and :M2)";

// Local patients only, and cases whose attachment differs from the
// institution's.
inline constexpr const char* notAttachedOrigin = " and " SQL_LOCAL_ORIGIN("r.inogor");
inline constexpr const char* notAttachedJoin =
    // Nobody is attached to an institution without a code row, so every
    // attachment code differs from its; a case without one stays out.
    "join stacion s on s.id_ill=m.id_ill and s.mcod<>coalesce(lm.mcod,'')";

// The accepted compulsory-insurance registers of the months that no row can
// take: their institution is missing from the book or has no code (ID2).
// %NEPRIK and %KINDS narrow them as the not-attached variant narrows the
// figures; ID is empty for an institution the book lacks.
inline constexpr const char* unplaced =
    "select r.repn, r.lpu, l.id from reports r left join lpu l on l.id=r.lpu\n"
    "where (l.id is null or l.id2 is null) and r.oplat=1 and\n"
    "(extract(month from r.date_beg)>=:month1) and (extract(month from r.date_end)<=:month2) "
    "and\n" SQL_ACCEPTED_REGISTER("r.") " %NEPRIK %KINDS\n"
                                        "and exists (select 1 from mtl m where m.repn=r.repn and "
                                        "m.oplat=1)\n"
                                        "order by r.repn";
} // namespace invoicesql

// ---- Plain rules ---------------------------------------------------------------

// A worksheet of the template: the care kind it reports (ts with the
// comparison EQ) and the care kind of its plan.
struct InvoiceSheet {
    const char* name;
    int ts;
    const char* eq;
    int planTs;
};

// "СЗП", "Ст.стац.", "Ст.пол.", "Ст.дом", then "СП": the order of filling.
std::span<const InvoiceSheet> InvoiceSheets();
// nullptr for a name that is no sheet of the template.
const InvoiceSheet* FindInvoiceSheet(const QString& name);

// The columns (from 1 = A) a sheet gets per row; 0 where nothing is written.
struct InvoiceColumns {
    int planKd = 0;
    int planRub = 0;
    int invoiceNumber = 0;
    int invoiceDate = 0;
    int kdoms = 0;
    int ocncost = 0;
};
InvoiceColumns InvoiceColumnsFor(const QString& sheetName, bool planned);

// Nominative month name, "январь" .. "декабрь"; throws std::out_of_range
// outside 1..12.
QString MonthCaption(int month);
// "март", or with the plan columns "март - май".
QString InvoicePeriodText(int monthFrom, int monthTo, bool planned);
// "Реестр счетов, предъявленных учреждениями здравоохранения за март 2024 г."
QString InvoiceTitle(const QString& period, int year);

inline constexpr int kInvoiceFirstRow = 11;
// The row after `row`: the template's subtotal rows 35, 45, 53, 57 and 58
// are stepped over.
int NextInvoiceRow(int row);

// Places institution rows in the template's group blocks: central district
// hospitals (LPU_GRPS 1) in rows 11-34, the regional centre's (2) in 36-44,
// the second city's (3) in 46-52, regional institutions (4) in 54-56, each
// under its block's subtotal. A group with more institutions than its block
// has rows grows its block: rows are inserted inside the block, so that its
// subtotal and the grand total take them in and the blocks below move down.
// Departmental and unknown groups have no block and follow the grand total.
// Without any group the rows run on from row 11 stepping over the subtotal
// rows.
class InvoiceRowPlacer {
public:
    // `groups`: the group of every institution to be placed (0 when unknown).
    InvoiceRowPlacer(bool grouped, const std::vector<int>& groups);

    // Rows to insert into the template before any row is placed: `count`
    // rows before `row`. Applied in the order given, each row number holds
    // as it stands (the lowest block comes first).
    struct Insertion {
        int row;
        int count;
        bool operator==(const Insertion&) const = default;
    };
    const std::vector<Insertion>& insertions() const { return insertions_; }

    // The row for the next institution, of the group (0 when unknown).
    int next(int group);

private:
    static constexpr int kBlocks = 4;
    bool grouped_;
    int sequential_ = kInvoiceFirstRow;
    std::array<int, kBlocks> first_{}; // first row of each grown block
    std::array<int, kBlocks> used_{};  // rows taken per block
    int belowTotal_ = 0;               // first row after the grand total
    int usedBelow_ = 0;
    std::vector<Insertion> insertions_;
};

// ---- Output --------------------------------------------------------------------

// Fills one worksheet of an open invoice workbook from the main database:
// the title into A4 and, from row 11, one row per institution code.
// Returns the number of rows with bed-days, sums or plan figures.
int FillInvoiceSheet(platform::sheet::Workbook& book, platform::fb::Database& mainSDB,
                     const QString& sheetName, int monthFrom, int monthTo, bool notAttached,
                     bool planned, int workYear);

// How an export ended: the workbook shown, or the message box that tells
// why there is none; and the registers it had no row for, one line each.
struct InvoiceExport {
    bool shown = false;
    platform::ui::Message refusal; // empty text when the workbook was shown
    QStringList leftOut;
};

// The registers of the months that no row of the register of invoices can
// take, each as "Реестр N (ЛПУ M) не учтён: ..." with the reason.
QStringList UnplacedInvoiceRegisters(platform::fb::Database& mainSDB, int monthFrom, int monthTo,
                                     bool notAttached);

// Builds the register of invoices for the months (1..12 of the run's year) from
// the template in the templates folder and shows the workbook. A missing
// template throws platform::sheet::SheetError to the caller. When no accepted
// invoice has figures for the months no workbook is shown, and neither is one
// when filling fails (a sheet the template lacks, a database error): the
// refusal says which. Shows no message itself.
InvoiceExport ExportInvoiceRegister(core::SharedLists& zrDBase, int monthFrom, int monthTo,
                                    bool notAttached, bool planned);

} // namespace reg
