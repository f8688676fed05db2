/*
 * Builds five Excel workbooks about one institution's departments and doctors, from templates
 * filled with Firebird query results. Four of them work on the list of accepted registers and give
 * up with a null result after a message when there is none; the level workbook selects its
 * registers inside its own statement. The two doctor workbooks share a block layout:
 * DepartmentQueries reads the figures of all departments at once, startDepartment lays out one
 * department's doctors, later columns find their rows by doctor name, and totalRow closes the
 * block. Derived columns read cells back from the sheet, so they must come after the columns they
 * use.
 */
#include "workbooks/sheets/Departments.h"
#include "core/data/CodeSets.h"

#include "workbooks/guzo/AcceptedRegisters.h"
#include "workbooks/kit/CellRoutines.h"

#include "core/exports/UForExcel.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>

#include <array>
#include <cmath>
#include <optional>

namespace workbooks {

// Result columns are addressed by position: 0 department, 1 name, 2 level, then whatever replaces
// %sum, then kdit. MakeOtdelPlanKD puts two sums there, which makes them columns 3 and 4 and kdit
// column 5. Ordering by department keeps its level lines adjacent, and the row change in
// MakeOtdelPlanKD depends on that.
const char* const PlanOtdel =
    "select m.otdelenie as id_tip, b.br_name, m.urmes, %sum, sum(m.intensiv) as kdit "
    "from mtl m left join branch b on b.id_tip = m.otdelenie "
    "where b.id_lpu = :lpu and m.repn in %rep "
    "group by m.otdelenie, b.br_name, m.urmes order by m.otdelenie";

// The order by name is the order in which the department blocks appear in both doctor workbooks.
const char* const lstOtdel =
    "select b.id_tip, b.br_name from branch b where b.id_lpu = :lpu order by b.br_name";

// Doctor names are compared upper-cased and trimmed: the same doctor typed
// twice differently is one doctor. One statement serves every department
// of the institution and every figure: the sheets, the planned ones, and
// the bed-days of both.
const char* const getFIO = "select m.otdelenie as otd, upper(trim(s.fio)) as fio, count(*) as cnt, "
                           "sum(iif(m.extren = 0, 1, 0)) as planned, sum(m.kd) as kd, "
                           "sum(iif(m.extren = 0, m.kd, 0)) as planned_kd from stacion s "
                           "join mtl m on m.id_ill = s.id_ill "
                           "where s.repn in %repn "
                           "group by m.otdelenie, upper(trim(s.fio)) order by 1, 3 desc, 2";

// An operation belongs to the sheet it was done in (joined by the case alone,
// a case of two sheets would count it twice). An operation without a service
// code is still an operation the surgeon did.
const char* const getOper =
    "select m.otdelenie as otd, upper(trim(o.fio)) as fio, count(*) as cnt, "
    "sum(iif(m.extren = 0, 1, 0)) as planned from mtl m "
    "join operat o on o.id_ill = m.id_ill and o.nom_mtl = m.nom_mtl "
    "where m.repn in %repn "
    "group by m.otdelenie, upper(trim(o.fio))";

// Registers are picked by institution and period here instead of through a %repn list, so
// MakeMesLevels needs no register search. The condition on m.oplat also drops registers that the
// left join found no sheet for.
const char* const AnUrMES =
    "select m.urmes, count(*) as cnt from reports r left join mtl m on m.repn = r.repn "
    "where r.lpu = :lpu and r.date_beg between :pDB and :pDE and r.tip_stac = 1 "
    "and " SQL_ACCEPTED_REGISTER("r.") " and m.oplat = 1 group by m.urmes order by m.urmes";

// The factor 1.0 keeps the average fractional: Firebird divides an integer by an integer without a
// remainder, so 23 days over 3 sheets would give 7 and not 7.67.
const char* const Prof2MES =
    "select m.pr_oms, p.name, m.kod_mes, count(*) as cnt, sum(m.kdoms) as kdoms, "
    "sum(m.kdoms) * 1.0 / count(*) as avgkd "
    "from mtl m left join profil p on p.tip_prof = m.pr_oms "
    "where m.repn in %repn and m.oplat = :opl "
    "group by m.pr_oms, p.name, m.kod_mes order by m.pr_oms, m.kod_mes";

// The figures stand in the order divisor, doctor base, total base. For department 7 a doctor with
// 280 bed-days gets 280 / 28 = 10 in column 12 and 10 * 100 / 15 = 66.67 in column 16; the
// department's total row is measured against 30 instead of 15.
std::optional<DepartmentNorm> Hospital27Norm(int idTip) {
    switch (idTip) {
    case 2:
        return DepartmentNorm{27.67, 15, 29};
    case 7:
        return DepartmentNorm{28, 15, 30};
    case 9:
        return DepartmentNorm{28, 15, 55};
    case 11:
        return DepartmentNorm{27.75, 14, 49};
    case 12:
        return DepartmentNorm{27.75, 14, 49};
    case 13:
        return DepartmentNorm{27.75, 12, 22};
    default:
        return std::nullopt;
    }
}

namespace {

using platform::sheet::Worksheet;

constexpr const char* kTotalCaption = "ИТОГО ОТДЕЛЕНИЕ:";

// The separator goes through fromLatin1, so it has to stay within Latin-1; a long dash would come
// out garbled. The year is written once, after the second month.
QString monthsTitle(const GeneratorRun& run, const char* separator) {
    return run.options.fromText + QString::fromLatin1(separator) + run.options.toText + u' ' +
           QString::number(run.workYear);
}

// The accepted registers of the run, or nothing after telling the user.
std::optional<std::vector<FoundRegister>> registersOrMessage(GeneratorRun& run) {
    // The search is narrowed by the run's payment mode, so registers of another mode alone still
    // lead to the message.
    std::vector<FoundRegister> registers = FindAcceptedRegisters(run, run.payMode);
    if (registers.empty()) {
        run.talk.tell(QString::fromUtf8(kNoRegisters), QStringLiteral("Внимание"));
        return std::nullopt;
    }
    // A returned list has at least one register, which lets MakeOtdelPlanKD take front() without a
    // check.
    return registers;
}

// Writes `value` into a cell only when it is above 0.
void writePositive(Worksheet& sheet, int row, int col, double value) {
    // A cell left unwritten stays empty, and the ratio loops skip empty cells, so a zero share
    // shows as a blank and not as 0.
    if (value > 0) {
        sheet.cell(row, col).setNumber(value);
    }
}

// The doctors' rows of one department, in the department's block.
struct DoctorBlock {
    // The rows first to last are inclusive, and last = first - 1 stands for a block without
    // doctors yet. Keeping that relation is up to the callers, since startDepartment appends at
    // last + 1.
    Worksheet& sheet;
    int first = 0;
    int last = 0;

    // The search is limited to the block because the same doctor can also have a row under another
    // department. The callers treat 0 as not found, which cannot clash with a real row as rows
    // count from 1.
    int rowOf(const QString& fio) const { return FindRowByText(sheet, fio, 2, first, last); }
};

struct DoctorFigure {
    QString fio;
    double value = 0;
};
using DoctorFigures = std::vector<DoctorFigure>;

// The figures per department and doctor of the institution's registers,
// each statement run once for all departments and all its figures.
class DepartmentQueries {
public:
    // What a doctor's figure counts: sheets or bed-days, of all sheets or of
    // the planned ones only.
    enum Figure { Sheets, BedDays };

    // Only a reference to the run is kept, so the run must outlive this object. Nothing is read
    // until the first figure is asked for.
    DepartmentQueries(const GeneratorRun& run, const QString& registerList)
        : run_(run), registerList_(registerList) {}

    // The returned reference points into the cached result, which is filled once and not replaced
    // afterwards. It therefore stays valid across further calls, as startDepartment needs, but not
    // beyond the life of this object.
    const DoctorFigures& doctors(int otd, Figure figure, bool plannedOnly) {
        if (!doctors_) {
            doctors_ = read(getFIO);
        }
        return of(*doctors_, otd, figure, plannedOnly);
    }

    // Operation counts sit in the same slot that holds the sheet counts for doctors, hence the
    // fixed Sheets index. The bed-day lists of operations stay empty.
    const DoctorFigures& operations(int otd, bool plannedOnly) {
        if (!operations_) {
            operations_ = read(getOper);
        }
        return of(*operations_, otd, Sheets, plannedOnly);
    }

private:
    // Per department the doctors with their figures: [figure][planned only];
    // a doctor without a planned sheet is missing from the planned lists.
    using Lists = std::array<std::array<DoctorFigures, 2>, 2>;
    using ByDepartment = QHash<int, Lists>;

    // A department without lines gives the shared empty list none_, so callers get a valid
    // reference and simply loop over nothing.
    const DoctorFigures& of(const ByDepartment& byDepartment, int otd, Figure figure,
                            bool plannedOnly) const {
        const auto it = byDepartment.constFind(otd);
        return it == byDepartment.constEnd() ? none_ : it.value()[figure][plannedOnly ? 1 : 0];
    }

    // The statement's columns from the third on: the sheets, the planned
    // ones and, for doctors, the bed-days of both.
    ByDepartment read(const char* sql) const {
        platform::fb::Query query(run_.db, QString::fromLatin1(sql));
        query.setMacro(QStringLiteral("repn"), registerList_);
        const platform::fb::ResultTable rows = query.open();
        // The column count tells the statements apart: getFIO returns six columns, getOper four. A
        // column added to or removed from either one has to be matched here.
        const bool bedDays = rows.columnCount() >= 6;
        ByDepartment byDepartment;
        for (int r = 0; r < rows.rowCount(); ++r) {
            // A line without a department belongs to no block and is left out, so its figures
            // appear in no total.
            if (rows.isNull(r, 0)) {
                continue;
            }
            Lists& lists = byDepartment[static_cast<int>(rows.integer(r, 0))];
            const QString fio = rows.text(r, 1).trimmed();
            // The number of planned sheets decides for both planned lists. A doctor with planned
            // sheets of 0 bed-days is thus still listed, with the figure 0. The push order keeps
            // the statement's order, so for getFIO the doctors with more sheets come first within
            // a department.
            const bool planned = rows.number(r, 3) > 0;
            lists[0][0].push_back({fio, rows.number(r, 2)});
            if (planned) {
                lists[0][1].push_back({fio, rows.number(r, 3)});
            }
            if (bedDays) {
                lists[1][0].push_back({fio, rows.number(r, 4)});
                if (planned) {
                    lists[1][1].push_back({fio, rows.number(r, 5)});
                }
            }
        }
        return byDepartment;
    }

    const GeneratorRun& run_;
    QString registerList_;
    std::optional<ByDepartment> doctors_;
    std::optional<ByDepartment> operations_;
    const DoctorFigures none_;
};

// Puts a figure per doctor into `col` of the doctor's row.
void fillByDoctor(DoctorBlock& block, const DoctorFigures& figures, int col) {
    for (const DoctorFigure& figure : figures) {
        const int at = block.rowOf(figure.fio);
        // A surgeon may have operated in a department without having a sheet there as the doctor.
        // Such a name has no row in the block, and its operations are counted neither in a row nor
        // in the total.
        if (at != 0) {
            block.sheet.cell(at, col).setNumber(figure.value);
        }
    }
}

// The emergency share: all less the planned part, an empty planned part
// being none.
void emergencyColumn(DoctorBlock& block, int plannedCol, int emergencyCol, int allCol) {
    // With 12 in all and 5 planned the cell gets 7; with 12 and 12 it stays empty. Both source
    // columns must be filled before this runs.
    for (int row = block.first; row <= block.last; ++row) {
        if (CellEmpty(block.sheet, row, allCol)) {
            continue;
        }
        writePositive(block.sheet, row, emergencyCol,
                      CellValue(block.sheet, row, allCol) -
                          CellValue(block.sheet, row, plannedCol));
    }
}

// The department's total row: whole-number sums of the doctor rows, 0 too.
void totalRow(DoctorBlock& block, const std::vector<int>& cols, const QString& boldTo) {
    // The total goes directly under the last doctor, but last is not moved, so the later loops
    // reach the total row with last + 1.
    const int total = block.last + 1;
    block.sheet.cell(total, 1).setText(QString::fromUtf8(kTotalCaption));
    block.sheet.range(QStringLiteral("A%1").arg(total), boldTo + QString::number(total))
        .setBold(true);
    for (int col : cols) {
        double sum = 0;
        for (int row = block.first; row <= block.last; ++row) {
            sum += CellValue(block.sheet, row, col);
        }
        // A sum is written even when it is 0, unlike the doctors' cells. A total cell is therefore
        // not empty, and a later division has to test it for 0 separately.
        block.sheet.cell(total, col).setNumber(std::round(sum));
    }
}

// Writes the doctors of a department from `first`; false when it has none.
bool startDepartment(DoctorBlock& block, DepartmentQueries& queries, int otd, const QString& name) {
    // This list defines the rows of the block: later columns are only filled for doctors found
    // here. Nothing is written before the empty test, so a department without doctors leaves the
    // block in place for the next one.
    const DoctorFigures& all = queries.doctors(otd, DepartmentQueries::Sheets, false);
    if (all.empty()) {
        return false;
    }
    block.sheet.cell(block.first, 1).setText(name);
    block.sheet.cell(block.first, 1).setBold(true);
    for (const DoctorFigure& doctor : all) {
        ++block.last;
        block.sheet.cell(block.last, 2).setText(doctor.fio);
        block.sheet.cell(block.last, 5).setNumber(doctor.value);
    }
    // Columns 3, 4 and 5 are the planned, emergency and all sheets. The emergency column is the
    // difference of the other two, so it comes last.
    fillByDoctor(block, queries.doctors(otd, DepartmentQueries::Sheets, true), 3);
    emergencyColumn(block, 3, 4, 5);
    return true;
}

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeOtdelPlanKD(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GVV\\GVV1.xlt"));
    const auto registers = registersOrMessage(run);
    if (!registers) {
        return nullptr;
    }
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A3"))
        .setText(run.lpuName.trimmed() + QStringLiteral(" за ") + monthsTitle(run, " - "));
    const QString urov = registers->front().urov;
    platform::fb::Query query(run.db, QString::fromLatin1(PlanOtdel));
    // The register list is put into the statement's text as a macro because one bound parameter
    // stands for a single value, not for an in list.
    query.setMacro(QStringLiteral("rep"), RegisterList(*registers));
    query.setParam(QStringLiteral("lpu"), run.lpuId);

    // Both kinds of bed-days in one read; one pass over the rows per kind:
    // the days of two lines that fall into one level column add up.
    query.setMacro(QStringLiteral("sum"), QStringLiteral("sum(m.kd) as KD, sum(m.kdoms) as KDOMS"));
    const platform::fb::ResultTable rows = query.open();
    const int intensive = 5;
    auto pass = [&](int days, int levelCol, int intensiveCol) {
        int row = 5;
        int number = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (r == 0 || rows.integer(r, 0) != rows.integer(r - 1, 0) ||
                rows.isNull(r, 0) != rows.isNull(r - 1, 0)) {
                ++row;
                ++number;
                sheet.cell(row, 1).setNumber(number);
                sheet.cell(row, 2).setText(rows.text(r, 1).trimmed());
            }
            // The slot is the offset from levelCol, chosen from the line's level and the level of
            // the first register. A negative slot means that the days have no level column, while
            // the intensive days below are added regardless.
            const int slot = LevelSlot(static_cast<int>(rows.integer(r, 2)), urov);
            if (slot >= 0 && !rows.isNull(r, days)) {
                AddToCell(sheet, row, levelCol + slot, rows.number(r, days));
            }
            if (rows.number(r, intensive) != 0) {
                AddToCell(sheet, row, intensiveCol, rows.number(r, intensive));
            }
        }
        return row;
    };
    // Fills KD into columns 3 to 5 and the intensive days into 7; columns 6 and 8 are derived from
    // them in the loop, the row sum before the percentage that needs it.
    const int last = pass(3, 3, 7);
    for (int row = 6; row <= last; ++row) {
        SumRowCells(sheet, row, 6, {3, 4, 5});
        if (!CellEmpty(sheet, row, 7)) {
            PercentOfCells(sheet, row, 7, row, 6, row, 8);
        }
    }
    run.yield();
    // The same lines give the same department rows, so `last` holds for this pass too and only the
    // columns differ: KDOMS in 9 to 11, intensive days in 13, derived figures in 12 and 14.
    pass(4, 9, 13);
    for (int row = 6; row <= last; ++row) {
        SumRowCells(sheet, row, 12, {9, 10, 11});
        if (!CellEmpty(sheet, row, 13)) {
            PercentOfCells(sheet, row, 13, row, 12, row, 14);
        }
    }
    if (last >= 6) {
        core::FrameRange(*book, QStringLiteral("A6"), QStringLiteral("N%1").arg(last));
    }
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeOperCount(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GVV\\GVV4.xlt"));
    const auto registers = registersOrMessage(run);
    if (!registers) {
        return nullptr;
    }
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2"))
        .setText(run.lpuName.trimmed() + QStringLiteral(" за ") + monthsTitle(run, " - "));
    platform::fb::Query departments(run.db, QString::fromLatin1(lstOtdel));
    departments.setParam(QStringLiteral("lpu"), run.lpuId);
    const platform::fb::ResultTable list = departments.open();
    DepartmentQueries queries(run, RegisterList(*registers));
    // The first block starts at row 5, and last = 4 marks it as empty.
    DoctorBlock block{sheet, 5, 4};
    for (int d = 0; d < list.rowCount(); ++d) {
        const int otd = static_cast<int>(list.integer(d, 0));
        if (!startDepartment(block, queries, otd, list.text(d, 1).trimmed())) {
            continue;
        }
        // Operations repeat the layout of the sheets six columns further right: 9 planned, 10
        // emergency, 11 all.
        fillByDoctor(block, queries.operations(otd, false), 11);
        fillByDoctor(block, queries.operations(otd, true), 9);
        emergencyColumn(block, 9, 10, 11);
        totalRow(block, {3, 4, 5, 9, 10, 11}, QStringLiteral("N"));
        // Operations per 100 sheets: columns 12 to 14 divide 9 to 11 by 3 to 5. With 4 planned
        // operations on 10 planned sheets, column 12 gets 40. The loop includes the total row,
        // whose sums may be 0, hence the extra test of the divisor.
        for (int row = block.first; row <= block.last + 1; ++row) {
            for (int c = 12; c <= 14; ++c) {
                if (!CellEmpty(sheet, row, c - 9) && !CellEmpty(sheet, row, c - 3) &&
                    CellValue(sheet, row, c - 9) != 0) {
                    sheet.cell(row, c).setNumber(CellValue(sheet, row, c - 3) * 100 /
                                                 CellValue(sheet, row, c - 9));
                }
            }
        }
        core::FrameRange(*book, QStringLiteral("A%1").arg(block.first),
                         QStringLiteral("N%1").arg(block.last + 1));
        // Leaves one blank row after the total and restores last = first - 1. With doctors in rows
        // 5 to 7 the total is in 8, the next block starts at 10 and last becomes 9. The new first
        // must be computed before last changes.
        block.first = block.last + 3;
        block.last = block.last + 2;
        run.yield();
    }
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeOtdelIndicators(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GVV\\GVV3.xlt"));
    const auto registers = registersOrMessage(run);
    if (!registers) {
        return nullptr;
    }
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A1"))
        .setText(sheet.range(QStringLiteral("A1")).text() + u' ' + run.lpuName.trimmed() +
                 QStringLiteral(" за ") + monthsTitle(run, "-") + QStringLiteral("г."));
    platform::fb::Query departments(run.db, QString::fromLatin1(lstOtdel));
    departments.setParam(QStringLiteral("lpu"), run.lpuId);
    const platform::fb::ResultTable list = departments.open();
    // Unlike MakeOperCount, an institution without departments is reported here and ends in no
    // workbook.
    if (list.rowCount() == 0) {
        run.talk.tell(
            QStringLiteral("Справочник отделений по выбранноиу ЛПУ пуст! Продолжение невозможно."),
            QStringLiteral("Ошибка"), NoticeKind::Warning);
        return nullptr;
    }
    DepartmentQueries queries(run, RegisterList(*registers));
    DoctorBlock block{sheet, 4, 3};
    for (int d = 0; d < list.rowCount(); ++d) {
        const int otd = static_cast<int>(list.integer(d, 0));
        if (!startDepartment(block, queries, otd, list.text(d, 1).trimmed())) {
            continue;
        }
        // Bed-days of the doctors already placed: all in 8, planned in 6, and their difference in
        // 7.
        fillByDoctor(block, queries.doctors(otd, DepartmentQueries::BedDays, false), 8);
        fillByDoctor(block, queries.doctors(otd, DepartmentQueries::BedDays, true), 6);
        emergencyColumn(block, 6, 7, 8);
        totalRow(block, {3, 4, 5, 6, 7, 8}, QStringLiteral("T"));
        // Department ids only mean these norms within institution 27. Elsewhere, and for unlisted
        // departments, columns 9 to 16 keep what the template has.
        const std::optional<DepartmentNorm> norm =
            run.lpuId == 27 ? Hospital27Norm(otd) : std::nullopt;
        if (norm) {
            for (int row = block.first; row <= block.last + 1; ++row) {
                sheet.cell(row, 9).setNumber(norm->divisor);
                // Columns 10 to 12 are the bed-days of 6 to 8 over the divisor. They must be
                // written before the loop below, which turns them into percentages of the base in
                // 14 to 16.
                for (int c = 10; c <= 12; ++c) {
                    if (!CellEmpty(sheet, row, c - 4)) {
                        sheet.cell(row, c).setNumber(CellValue(sheet, row, c - 4) / norm->divisor);
                    }
                }
                const double base = row == block.last + 1 ? norm->totalBase : norm->doctorBase;
                sheet.cell(row, 13).setNumber(base);
                for (int c = 14; c <= 16; ++c) {
                    if (!CellEmpty(sheet, row, c - 4)) {
                        sheet.cell(row, c).setNumber(CellValue(sheet, row, c - 4) * 100 / base);
                    }
                }
            }
        }
        core::FrameRange(*book, QStringLiteral("A%1").arg(block.first),
                         QStringLiteral("T%1").arg(block.last + 1));
        block.first = block.last + 3;
        block.last = block.last + 2;
        run.yield();
    }
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeMesLevels(GeneratorRun& run) {
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GVV\\GVV5.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2"))
        .setText(run.lpuName.trimmed() + QStringLiteral(" за период: ") + monthsTitle(run, "-") +
                 QStringLiteral("г."));
    platform::fb::Query query(run.db, QString::fromLatin1(AnUrMES));
    query.setParam(QStringLiteral("lpu"), run.lpuId);
    query.setParam(QStringLiteral("pDB"), run.context.periodStart);
    query.setParam(QStringLiteral("pDE"), run.context.periodEnd);
    const platform::fb::ResultTable rows = query.open();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 level = rows.integer(r, 0);
        // Levels 3, 4 and 5 go to rows 6, 7 and 8 of column C, so level 4 is written to C7. Other
        // levels and sheets without a level are not shown.
        if (!rows.isNull(r, 0) && level >= 3 && level <= 5) {
            sheet.cell(static_cast<int>(level) + 3, 3).setNumber(rows.number(r, 1));
        }
    }
    sheet.range(QStringLiteral("C10")).setDate(QDate::currentDate());
    return book;
}

std::unique_ptr<platform::sheet::Workbook> MakeProfMes(GeneratorRun& run) {
    const auto registers = registersOrMessage(run);
    if (!registers) {
        return nullptr;
    }
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\GVV\\GVV6.xlt"));
    Worksheet& sheet = book->activeSheet();
    sheet.range(QStringLiteral("A2"))
        .setText(run.lpuName.trimmed() + QStringLiteral(" за период: ") + monthsTitle(run, "-") +
                 QStringLiteral("г."));
    // The option counts from 0 and the care kind from 1. Outside 0 to 3 the template's A3 is left
    // alone.
    if (run.options.rgTS >= 0 && run.options.rgTS < 4) {
        sheet.range(QStringLiteral("A3"))
            .setText(QStringLiteral("Тип стационара: ") +
                     core::careKindTitleWords(run.options.rgTS + 1));
    }
    platform::fb::Query query(run.db, QString::fromLatin1(Prof2MES));
    query.setMacro(QStringLiteral("repn"), RegisterList(*registers));
    query.setParam(QStringLiteral("opl"), run.payMode);
    const platform::fb::ResultTable rows = query.open();
    QString previous;
    int row = 6;
    for (int r = 0; r < rows.rowCount(); ++r, ++row) {
        const QString name = rows.text(r, 1).trimmed();
        // The profile name is written only where it changes. This works because the statement
        // sorts by profile, so lines of one profile are adjacent.
        if (r == 0 || name != previous) {
            sheet.cell(row, 1).setText(name);
        }
        previous = name;
        sheet.cell(row, 2).setText(rows.text(r, 2).trimmed());
        sheet.cell(row, 3).setNumber(rows.number(r, 3));
        sheet.cell(row, 4).setNumber(rows.number(r, 4));
        // Rounds the average to two decimals: 7.6667 becomes 766.67, then 767, then 7.67.
        sheet.cell(row, 5).setNumber(std::round(rows.number(r, 5) * 100) / 100);
    }
    // After the loop `row` is the first free row, so the frame ends one above it; 6 means that
    // nothing was written.
    if (row > 6) {
        core::FrameRange(*book, QStringLiteral("A6"), QStringLiteral("E%1").arg(row - 1));
    }
    return book;
}

} // namespace workbooks
