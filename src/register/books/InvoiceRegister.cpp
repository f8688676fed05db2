/*
 * Fills the invoice register workbook from database queries, one sheet per kind of care, and
 * reports the registers that found no place in it. ExportInvoiceRegister opens the template, runs
 * FillInvoiceSheet for each entry of kSheets and shows the book only if some row carried a figure.
 * Within a sheet, InvoiceColumnsFor picks the columns and InvoiceRowPlacer the rows. The row
 * constants mirror the template's layout, so the template and this code have to change together.
 */
#include "register/books/InvoiceRegister.h"

#include "platform/fb/EngineError.h"
#include "platform/fb/EngineErrorText.h"

#include "core/data/CommonU.h"
#include "core/data/RunState.h"
#include "core/data/SharedLists.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <exception>

namespace reg {

namespace {

// Each entry gives the sheet's name, the care type and the comparison for the invoice query, and
// the care type for the plan query. СЗП compares with "<>", so it gathers every type except the
// one СП takes with "=", and it looks up its plan under 5. Export fills the sheets in this order.
constexpr std::array<InvoiceSheet, 5> kSheets{{
    {"СЗП", 1, "<>", 5},
    {"Ст.стац.", 4, "=", 4},
    {"Ст.пол.", 2, "=", 2},
    {"Ст.дом", 3, "=", 3},
    {"СП", 1, "=", 1},
}};

// Template rows that hold totals and must not receive data: 35, 45, 53 and 57 close the four
// blocks of kGroupBlocks, and 58 is the grand total. Keep both tables in step.
constexpr std::array<int, 5> kSubtotalRows{35, 45, 53, 57, 58};

// A value as the field gives it as text; the sheet takes it as if typed.
void writeField(platform::sheet::Worksheet& sheet, int row, int column, const QString& text) {
    // A column that is not positive means the sheet has no place for the field. FillInvoiceSheet
    // offers the invoice number and date for СЗП too, although InvoiceColumnsFor assigns them no
    // column there.
    if (column > 0) {
        sheet.cell(row, column).setValue(text);
    }
}

} // namespace

std::span<const InvoiceSheet> InvoiceSheets() {
    return kSheets;
}

// The match is exact. The result points into the static table, so it stays valid and the caller
// must not delete it; an unknown name gives null.
const InvoiceSheet* FindInvoiceSheet(const QString& name) {
    for (const InvoiceSheet& sheet : kSheets) {
        if (name == QString::fromUtf8(sheet.name)) {
            return &sheet;
        }
    }
    return nullptr;
}

// The plan pair and the invoice pair share the same columns, so only one of them is set, depending
// on planned. СП starts them at column 2, while the other sheets start at 3 because column 2 holds
// the institution's code there.
InvoiceColumns InvoiceColumnsFor(const QString& sheetName, bool planned) {
    InvoiceColumns columns;
    if (sheetName == QStringLiteral("СП")) {
        if (planned) {
            columns.planKd = 2;
            columns.planRub = 3;
        } else {
            columns.invoiceNumber = 2;
            columns.invoiceDate = 3;
        }
        columns.kdoms = 4;
        columns.ocncost = 5;
    } else if (sheetName == QStringLiteral("СЗП")) {
        // The day-stay summary has no invoice columns: its figures move left
        // when there is no plan.
        if (planned) {
            columns.planKd = 3;
            columns.planRub = 4;
        }
        columns.kdoms = planned ? 5 : 3;
        columns.ocncost = planned ? 6 : 4;
    } else {
        if (planned) {
            columns.planKd = 3;
            columns.planRub = 4;
        } else {
            columns.invoiceNumber = 3;
            columns.invoiceDate = 4;
        }
        columns.kdoms = 5;
        columns.ocncost = 6;
    }
    return columns;
}

QString MonthCaption(int month) {
    return core::MonthName(month);
}

// Without a plan the text names monthFrom alone and monthTo is ignored; with a plan, months 1 and
// 3 give both names joined by " - ", and equal months give the same name twice.
QString InvoicePeriodText(int monthFrom, int monthTo, bool planned) {
    QString text = MonthCaption(monthFrom);
    if (planned) {
        text += QStringLiteral(" - ") + MonthCaption(monthTo);
    }
    return text;
}

QString InvoiceTitle(const QString& period, int year) {
    return QStringLiteral("Реестр счетов, предъявленных учреждениями здравоохранения за ") +
           period + QStringLiteral(" ") + QString::number(year) + QStringLiteral(" г.");
}

int NextInvoiceRow(int row) {
    ++row;
    // In this order, so that 57 steps on to 58 and 58 on to 59.
    for (int subtotal : kSubtotalRows) {
        if (row == subtotal) {
            ++row;
        }
    }
    return row;
}

namespace {

struct GroupBlock {
    int first;
    int size;
};
// The template's blocks of groups 1 to 4, each followed by its subtotal row,
// and the first row after the grand total.
constexpr std::array<GroupBlock, 4> kGroupBlocks{{{11, 24}, {36, 9}, {46, 7}, {54, 3}}};
constexpr int kBelowGrandTotal = 59;

} // namespace

// Works out the whole layout before anything is written: where each block starts once the sheet
// has grown, and which rows to insert. With 26 rows in group 1 and 10 in group 2, two rows go in
// at 34 and one at 44; group 2 then starts at 38 instead of 36, group 3 at 49 and the area below
// the total at 62.
InvoiceRowPlacer::InvoiceRowPlacer(bool grouped, const std::vector<int>& groups)
    : grouped_(grouped) {
    std::array<int, kBlocks> counts{};
    for (int group : groups) {
        if (group >= 1 && group <= kBlocks) {
            ++counts[std::size_t(group - 1)];
        }
    }
    int grown = 0; // rows inserted above the current block
    for (std::size_t b = 0; b < kGroupBlocks.size(); ++b) {
        const GroupBlock& block = kGroupBlocks[b];
        first_[b] = block.first + grown;
        // Blocks only grow: a group smaller than its block leaves the spare rows in place. Without
        // grouping nothing is inserted, as next() then walks the template's rows in sequence.
        const int extra = grouped ? std::max(0, counts[b] - block.size) : 0;
        if (extra > 0) {
            // Before the block's last row, so that the subtotal's range,
            // which ends on that row, stretches over the new rows and these
            // take the data rows' formats.
            insertions_.insert(insertions_.begin(), {block.first + block.size - 1, extra});
            // Insertions are put at the front of the list, so they run from the bottom of the
            // sheet upwards. Each row number is therefore still the template's own when its turn
            // comes; in the opposite order, the upper insertions would shift the lower targets.
            grown += extra;
        }
    }
    belowTotal_ = kBelowGrandTotal + grown;
}

// Hands out a new row on each call and advances a counter, so call it exactly once per data row,
// with the same groups the constructor counted. Extra calls for a full block would run onto its
// subtotal. In a grouped sheet, a group outside the blocks goes below the grand total.
int InvoiceRowPlacer::next(int group) {
    if (!grouped_) {
        const int row = sequential_;
        sequential_ = NextInvoiceRow(sequential_);
        return row;
    }
    if (group >= 1 && group <= kBlocks) {
        const auto b = std::size_t(group - 1);
        return first_[b] + used_[b]++;
    }
    return belowTotal_ + usedBelow_++;
}

// Returns the number of rows with at least one figure, not the number written. The sheet must
// exist in the book and its name must be in kSheets, otherwise SheetError is thrown.
int FillInvoiceSheet(platform::sheet::Workbook& book, platform::fb::Database& mainSDB,
                     const QString& sheetName, int monthFrom, int monthTo, bool notAttached,
                     bool planned, int workYear) {
    platform::sheet::Worksheet& sheet = book.sheet(sheetName);
    sheet.activate();
    const InvoiceSheet* kind = FindInvoiceSheet(sheetName);
    if (kind == nullptr) {
        throw platform::sheet::SheetError(
            QStringLiteral("Лист \"%1\" не относится к реестру счетов").arg(sheetName));
    }

    platform::fb::Query r_s4et(mainSDB, QString::fromUtf8(invoicesql::r_s4et));
    r_s4et.setParam(QStringLiteral("ts"), kind->ts);
    // A comparison operator cannot be a bound parameter in SQL, so it goes in as a macro, as do
    // the optional fragments below.
    r_s4et.setMacro(QStringLiteral("EQ"), QString::fromLatin1(kind->eq));
    r_s4et.setParam(QStringLiteral("month1"), monthFrom);
    r_s4et.setParam(QStringLiteral("month2"), monthTo);
    r_s4et.setMacro(QStringLiteral("NEPRIK"),
                    notAttached ? QString::fromLatin1(invoicesql::notAttachedOrigin) : QString());
    r_s4et.setMacro(QStringLiteral("STACION"),
                    notAttached ? QString::fromLatin1(invoicesql::notAttachedJoin) : QString());
    const platform::fb::ResultTable rows = r_s4et.open();

    sheet.cell(4, 1).setText(
        InvoiceTitle(InvoicePeriodText(monthFrom, monthTo, planned), workYear));

    platform::fb::Query r_plan(mainSDB, QString::fromUtf8(invoicesql::r_plan));
    const InvoiceColumns columns = InvoiceColumnsFor(sheetName, planned);
    bool grouped = false;
    std::vector<int> groups;
    groups.reserve(std::size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        // One row with a group is enough to switch the whole sheet to block placement.
        grouped = grouped || !rows.isNull(row, rows.requireColumn(QStringLiteral("GRP")));
        groups.push_back(int(rows.integer(row, QStringLiteral("GRP"))));
    }
    InvoiceRowPlacer placer(grouped, groups);
    // This must come before any data row is written, because the placer's line numbers already
    // assume the grown sheet. The title in row 4 lies above every block and does not move.
    for (const InvoiceRowPlacer::Insertion& insertion : placer.insertions()) {
        sheet.insertRows(insertion.row, insertion.count);
    }
    // Round-the-clock care fills column B with invoices; the other sheets
    // keep it for the institution's code.
    const bool codeColumn = sheetName != QStringLiteral("СП");
    int withFigures = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const int line = placer.next(groups[std::size_t(row)]);
        bool hasFigures = false;
        sheet.cell(line, 1).setText(rows.text(row, QStringLiteral("LPU_NAME")).trimmed());
        if (codeColumn) {
            sheet.cell(line, 2).setText(rows.text(row, QStringLiteral("MCOD")).trimmed());
        }
        if (planned) {
            // The plan is fetched separately for each institution; the query object is reused,
            // with its parameters set again each time.
            r_plan.setParam(QStringLiteral("LPU"), rows.value(row, QStringLiteral("ID2")));
            r_plan.setParam(QStringLiteral("TS"), kind->planTs);
            r_plan.setParam(QStringLiteral("M1"), monthFrom);
            r_plan.setParam(QStringLiteral("M2"), monthTo);
            const platform::fb::ResultTable plan = r_plan.open();
            writeField(sheet, line, columns.planKd, plan.text(0, QStringLiteral("KD")));
            writeField(sheet, line, columns.planRub, plan.text(0, QStringLiteral("RUB")));
            // A plan alone is a figure worth a book.
            if (!plan.isNull(0, plan.requireColumn(QStringLiteral("KD"))) ||
                !plan.isNull(0, plan.requireColumn(QStringLiteral("RUB")))) {
                hasFigures = true;
            }
        } else {
            writeField(sheet, line, columns.invoiceNumber,
                       rows.text(row, QStringLiteral("N_ST")).trimmed());
            writeField(sheet, line, columns.invoiceDate, rows.text(row, QStringLiteral("D_ST")));
        }
        writeField(sheet, line, columns.kdoms, rows.text(row, QStringLiteral("KDOMS")));
        writeField(sheet, line, columns.ocncost, rows.text(row, QStringLiteral("OCNCOST")));
        // Only plan figures, KDOMS and OCNCOST count. A row with just a name, code or invoice
        // number is written but does not make the book worth showing.
        if (hasFigures || !rows.isNull(row, rows.requireColumn(QStringLiteral("KDOMS"))) ||
            !rows.isNull(row, rows.requireColumn(QStringLiteral("OCNCOST")))) {
            ++withFigures;
        }
    }
    return withFigures;
}

QStringList UnplacedInvoiceRegisters(platform::fb::Database& mainSDB, int monthFrom, int monthTo,
                                     bool notAttached) {
    platform::fb::Query query(mainSDB, QString::fromUtf8(invoicesql::unplaced));
    query.setParam(QStringLiteral("month1"), monthFrom);
    query.setParam(QStringLiteral("month2"), monthTo);
    query.setMacro(QStringLiteral("NEPRIK"),
                   notAttached ? QString::fromLatin1(invoicesql::notAttachedOrigin) : QString());
    // The not-attached variant has no round-the-clock sheet.
    query.setMacro(QStringLiteral("KINDS"),
                   notAttached ? QStringLiteral(" and r.tip_stac<>1") : QString());
    const platform::fb::ResultTable rows = query.open();
    QStringList lines;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Columns are read by position, so the order of the query's select list matters: register,
        // institution, then the value whose null means the institution is absent from the
        // directory.
        lines << QStringLiteral("Реестр %1 (ЛПУ %2) не учтён: %3")
                     .arg(rows.integer(r, 0))
                     .arg(rows.integer(r, 1))
                     .arg(rows.isNull(r, 2) ? QStringLiteral("ЛПУ нет в справочнике ЛПУ")
                                            : QStringLiteral("у ЛПУ нет кода учреждения"));
    }
    return lines;
}

// The result holds a success flag, a message for the user and the list of registers left out. The
// list is also returned when no figures were found, but is empty after an error.
InvoiceExport ExportInvoiceRegister(core::SharedLists& zrDBase, int monthFrom, int monthTo,
                                    bool notAttached, bool planned) {
    // A missing template goes to the caller, as the spreadsheet program's
    // own open error would.
    std::unique_ptr<platform::sheet::Workbook> book = platform::sheet::Workbook::openTemplate(
        core::runState().excelPath(),
        planned ? QStringLiteral("t48M.xlt") : QStringLiteral("t48.xlt"));
    try {
        int withFigures = 0;
        for (const InvoiceSheet& sheet : kSheets) {
            const QString name = QString::fromUtf8(sheet.name);
            if (notAttached && name == QStringLiteral("СП")) {
                continue;
            }
            // Figures are summed over all sheets, so one filled sheet is enough for the book to be
            // shown, even if the rest are empty.
            withFigures += FillInvoiceSheet(*book, zrDBase.MainSDB(), name, monthFrom, monthTo,
                                            notAttached, planned, core::runState().workYear());
        }
        const QStringList leftOut =
            UnplacedInvoiceRegisters(zrDBase.MainSDB(), monthFrom, monthTo, notAttached);
        if (withFigures == 0) {
            return {false,
                    platform::ui::Message{
                        QStringLiteral("За %1 %2 г. не найдено ни одного принятого счета. "
                                       "Реестр счетов не сформирован.")
                            .arg(InvoicePeriodText(monthFrom, monthTo, planned))
                            .arg(core::runState().workYear()),
                        QStringLiteral("Информация"), platform::ui::Icon::Information},
                    leftOut};
        }
        // Shown last, after every query has succeeded, so the user never sees a partly filled
        // book.
        book->show();
        return {true, {}, leftOut};
    } catch (const std::exception& error) {
        // The half-filled workbook is dropped; the user is told why there is none.
        const auto* engine = dynamic_cast<const platform::fb::EngineError*>(&error);
        // An engine error gets its text from engineErrorText; for other exceptions what() is read
        // as UTF-8.
        return {
            false,
            platform::ui::Message{QStringLiteral("Реестр счетов не сформирован: ") +
                                      (engine != nullptr ? platform::fb::engineErrorText(*engine)
                                                         : QString::fromUtf8(error.what())),
                                  QStringLiteral("Ошибка"), platform::ui::Icon::Error},
            {}};
    }
}

} // namespace reg
