// The pages of the plan, the bill structure, the care indicators, the doctor
// actions, the overlapping stays and the extra payments: their options, the
// template of each and the finishing of its workbook.
#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/econ/ExtraPayments.h"
#include "analysis/exp/DoctorActions.h"
#include "analysis/exp/OverlappingStays.h"
#include "analysis/grid/TemplateBlocks.h"
#include "analysis/plan/BedDayPlan.h"
#include "analysis/plan/PlanExecution.h"
#include "analysis/window/MainAnalizFormU.h"
#include "core/data/RunState.h"
#include "core/data/ZrDBaseU.h"
#include "core/main/CareTypeBox.h"
#include "platform/sheet/Range.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <array>

namespace analysis {

namespace {

// These are the pages runOwnPage calculates itself; pages 11, 12, 13 and 15 go through kGridPages.
// The numbers index the window's per-page arrays, so they must stay below kPageCount: 18 is the
// last index of 19.
constexpr int kPlanPage = 0;
constexpr int kDayCarePlanPage = 16;
constexpr int kParentStayPage = 17;
constexpr int kVeteransPage = 18;

// Handed to the passes so the window can repaint during a long run. User input is excluded,
// because a click handled in the middle of a pass could start another calculation on the same
// grid.
void idle() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The pages that fill a grid and paste template blocks at a cursor.
struct GridPage {
    int page;
    const char* startLine;
    const char* sheet;
    // Initial value of both the cursor's startRow and its pasteRow when a workbook is exported.
    int startRow;
    // Template rows left on top of the finished sheet; -1: the sheet is
    // shown as written.
    int keptRows;
};

// Looked up by page number, so the order of entries does not matter. A new entry also needs its
// own branch in runOwnGridPage; without one the page would log its start line and refresh its
// grid, but calculate nothing.
constexpr std::array<GridPage, 4> kGridPages{{
    {11, "Запуск расчета кодов врачебных действий", "t14.xlt", 22, 0},
    {15, "Запуск поиска случаев госпитализации с перекрытием сроков ...", "t19_15.xlt", 7, -1},
    {12, "Запуск расчета структуры предъявленных счетов", "t15.xlt", 17, 1},
    {13, "Запуск расчета показателей медицинской помощи", "t16.xlt", 8, 0},
}};

// Any kind outside the four reads as round-the-clock care.
QString careTypeCaption(int careType) {
    // For example, 3 stays 3, while 0 and 5 both become 1.
    return core::CareKindCaption(careType >= 2 && careType <= 4 ? careType : 1);
}

// runOwnPage fills the same six flags by itself for the plan pages, so a new payment box has to be
// added in both places.
PlanPayments paymentBoxes(const TMainAnalizForm& form) {
    PlanPayments p;
    p.oms = form.cbOpl1->isChecked();
    p.budget = form.cbOpl2->isChecked();
    p.vmp = form.cbOpl3->isChecked();
    p.rehab = form.cbOpl4->isChecked();
    p.nszOms = form.cbNSZ_OMS->isChecked();
    p.nszVmp = form.cbNSZ_VMP->isChecked();
    return p;
}

} // namespace

// The result says whether the page belongs to kGridPages, not whether the calculation succeeded: a
// refused period or missing payment source also returns true, since the user has already been
// told. The grid is filled with or without export; the workbook is an addition made when CBExcel
// is ticked.
bool TMainAnalizForm::runOwnGridPage(int page) {
    const auto def = std::find_if(kGridPages.begin(), kGridPages.end(),
                                  [page](const GridPage& p) { return p.page == page; });
    if (def == kGridPages.end()) {
        return false;
    }
    memo(QString::fromUtf8(def->startLine));
    if (!periodChosen()) {
        return true;
    }
    const PassOptions options = collectOptions();
    const PlanPayments payments = paymentBoxes(*this);
    // Page 12 hands its calculation only the pass options, so the payment list in them must not be
    // empty either. Page 13 passes the flags themselves through Econ8Options, and pages 11 and 15
    // run whatever is ticked.
    const bool paymentsRead = page == 12 || page == 13;
    if (paymentsRead && (!payments.any() || (page == 12 && options.payments.isEmpty()))) {
        platform::ui::information(
            QStringLiteral("Отметьте хотя бы один источник оплаты, по которому требуется "
                           "произвести расчет"),
            QStringLiteral("Информация"), this);
        return true;
    }
    std::unique_ptr<platform::sheet::Workbook> book;
    TemplateCursor cursor;
    if (CBExcel->isChecked()) {
        book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(),
                                                       QString::fromUtf8(def->sheet));
        cursor.startRow = cursor.pasteRow = def->startRow;
        // The same test guards the finishing step below: page 15, with -1, skips both the block
        // preparation and the trimming.
        if (def->keptRows >= 0) {
            PasteEmpty(*book, QStringLiteral("A1:A1"), cursor, 'R');
        }
        if (page == 13) {
            // Taken once before the calculation, so the date and time in the title come from one
            // moment, the start of the run. The hour has no leading zero, as in 9:05:07.
            const QDateTime now = QDateTime::currentDateTime();
            PasteTemplateTitle(
                *book, QStringLiteral("A6:G6"), cursor.pasteCol, cursor.pasteRow, 'R',
                options.fromName() + QStringLiteral(" - ") + options.toName() +
                    QStringLiteral(" ") + QString::number(options.workYear) + QStringLiteral(", ") +
                    careTypeCaption(options.careType) + QStringLiteral(" (") +
                    OriginText(options.origin) + QStringLiteral("), по состоянию базы на ") +
                    now.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") +
                    now.time().toString(QStringLiteral("H:mm:ss")));
        }
    }
    TextGrid& grid = pageGrid(page);
    // The output gets a plain pointer to the workbook, null when nothing is exported, while book
    // keeps ownership and has to outlive the passes. The finishing step reads the position from
    // out.cursor, not from the local cursor.
    PassOutput out{grid, [this](const QString& line) { memo(line); }, book.get(), cursor, idle};
    const std::vector<Institution> lpus = InstitutionsFromTable(zr_.LPUSQL()->table());
    if (page == 11) {
        CalcTS12(zr_.MainSDB(), lpus, options, out);
    } else if (page == 15) {
        // The heading has room for one name: with several marked institutions, the first one in
        // table order is written.
        if (book && !options.marked.isEmpty()) {
            const auto marked = std::find_if(lpus.begin(), lpus.end(), [&](const Institution& l) {
                return options.marked.contains(l.id);
            });
            if (marked != lpus.end()) {
                book->activeSheet().cell(3, 1).setText(marked->name);
            }
        }
        if (CalcTS16(zr_.MainSDB(), options, out) == 0) {
            // The log already says that nothing was found; a book of
            // headings alone would only repeat it.
            book.reset();
        }
    } else if (page == 12) {
        CalcTS13(zr_.MainSDB(), lpus, options, out);
    } else if (page == 13) {
        Econ8Options econ8;
        econ8.pass = options;
        econ8.payments = payments;
        econ8.byProfile = CBPrf->isChecked();
        CalcTS14(zr_.MainSDB(), lpus, econ8, out);
    }
    refreshGrid(page);
    if (book) {
        // With startRow still at its initial value, page 12 passes 17 - 1 = 16 and page 11 passes
        // 22 - 0 = 22.
        if (def->keptRows >= 0) {
            FinishTemplateWorkbook(*book, out.cursor.startCol, out.cursor.startRow - def->keptRows);
        } else {
            book->setAuthor(QString::fromLatin1(kGeneratorMark));
        }
        // The workbook is shown before ownership moves to ExcelApp, which destroys the one from
        // the previous run. A run that ends without a workbook leaves both ExcelApp and
        // lastWorkbookPath as they were.
        lastWorkbookPath = showWorkbook(*book);
        ExcelApp = std::move(book);
    }
    if (pageView(page) != nullptr) {
        pageView(page)->setFocus();
    }
    return true;
}

// Pages outside its own four are passed on to runOwnGridPage, whose answer is returned unchanged.
// As there, true means the page was recognised, even if the run was refused.
bool TMainAnalizForm::runOwnPage(int page) {
    // The year matters for the plan page alone: 2009 takes the grid calculation with CalcTS1, 2010
    // the workbook calculation with CalcPlanExecution.
    const bool before2010 = page == kPlanPage && core::runState().workYear() < 2010;
    // The keys also decide which pages are handled here, so a page without a start line never
    // reaches the branches below.
    static const QHash<int, QString> startLines{
        {kPlanPage, QStringLiteral("Запуск расчета исполнения плана койко-дней по уровням "
                                   "оказания мед. помощи ...")},
        {kDayCarePlanPage,
         QStringLiteral("Запуск расчета анализа по исполнению плана койко-дней по СЗП ...")},
        {kParentStayPage,
         QStringLiteral("Запуск расчета анализа по дополнительной оплаты при нахождении "
                        "родителей в стационаре...")},
        {kVeteransPage,
         QStringLiteral("Запуск расчета анализа по дополнительной оплате медицинской помощи при "
                        "проведении УДО ветеранов ВОВ...")},
    };
    if (!startLines.contains(page)) {
        return runOwnGridPage(page);
    }
    memo(startLines.value(page));
    if (!periodChosen()) {
        return true;
    }
    const PassOptions options = collectOptions();
    const std::vector<Institution> lpus = InstitutionsFromTable(zr_.LPUSQL()->table());
    const auto memoLine = [this](const QString& line) { memo(line); };
    std::unique_ptr<platform::sheet::Workbook> book;

    if (before2010) {
        BedDayPlanOptions plan;
        plan.pass = options;
        plan.monthlyPlan = CBMonth->isChecked();
        TemplateCursor cursor;
        constexpr int kStartRow = 7;
        if (CBExcel->isChecked()) {
            book = platform::sheet::Workbook::openTemplate(core::runState().excelPath(),
                                                           QStringLiteral("t1.xlt"));
            cursor.startRow = cursor.pasteRow = kStartRow;
            PasteEmpty(*book, QStringLiteral("A1:A1"), cursor, 'R');
        }
        TextGrid& grid = pageGrid(page);
        PassOutput out{grid, memoLine, book.get(), cursor, idle};
        // Both passes receive the same rows, which become the bed count column once the passes are
        // over.
        BedCountRows beds;
        plan.byStandard = CBProf->isChecked();
        plan.sourceOne = true;
        CalcTS1(zr_.MainSDB(), lpus, plan, out, &beds);
        // The pass with the run's payment source differs only where the
        // licence's basic level stands in for a missing one; after the pass
        // by the standards' profiles it adds the table by bed profile.
        if (options.careType != 1 || plan.byStandard) {
            plan.byStandard = false;
            plan.sourceOne = false;
            CalcTS1(zr_.MainSDB(), lpus, plan, out, &beds);
        }
        refreshGrid(page);
        if (book) {
            platform::sheet::Worksheet& sheet = book->activeSheet();
            // The top rows go only after the last pass, because the passes work from a cursor set
            // to kStartRow on the untrimmed sheet.
            sheet.deleteRows(2, kStartRow - 1);
            AddBedCountColumn(*book, beds, kStartRow - 1);
            book->setAuthor(QString::fromLatin1(kGeneratorMark));
        }
    } else if (page == kPlanPage || page == kDayCarePlanPage) {
        PlanExecutionOptions plan;
        plan.pass = options;
        plan.payments.oms = cbOpl1->isChecked();
        plan.payments.budget = cbOpl2->isChecked();
        plan.payments.vmp = cbOpl3->isChecked();
        plan.payments.rehab = cbOpl4->isChecked();
        plan.payments.nszOms = cbNSZ_OMS->isChecked();
        plan.payments.nszVmp = cbNSZ_VMP->isChecked();
        plan.selection = rgTipItems[1]->isChecked() ? 1 : 0;
        plan.withMee = chk_MEE->isChecked();
        plan.withEkmp = chk_EKMP->isChecked();
        const bool dayCare = page == kDayCarePlanPage;
        // Day care does not count the budget box: with only cbOpl2 ticked, page 16 stops here with
        // the message.
        const bool payable = dayCare
                                 ? (plan.payments.oms || plan.payments.vmp || plan.payments.rehab ||
                                    plan.payments.nszOms || plan.payments.nszVmp)
                                 : plan.payments.any();
        if (!payable) {
            platform::ui::information(
                QStringLiteral("Отметьте хотя бы один источник оплаты, по которому требуется "
                               "произвести расчет"),
                QStringLiteral("Информация"), this);
            return true;
        }
        // Opened whatever CBExcel says, since this calculation writes to the workbook and fills no
        // grid. The day care template follows the database version, the other one the working
        // year.
        book = platform::sheet::Workbook::openTemplate(
            core::runState().excelPath(), dayCare
                                              ? PlanTemplateForVersion(core::runState().dbVersion())
                                              : PlanTemplateForYear(core::runState().workYear()));
        // Day care always runs as care type 5, whatever type the run has. On false the unfinished
        // workbook is dropped and the one from the previous run stays in ExcelApp.
        if (!CalcPlanExecution(zr_.MainSDB(), plan, dayCare ? 5 : core::runState().careType(),
                               *book, memoLine)) {
            platform::ui::information(QStringLiteral("Не выбрано ни одного ЛПУ"),
                                      QStringLiteral("Информация"), this);
            return true;
        }
        book->setAuthor(QString::fromLatin1(kGeneratorMark));
    } else {
        ExtraPaymentOptions extra;
        extra.pass = options;
        extra.lpus = lpus;
        // These two pages have no grid output either, so the template is opened regardless of
        // CBExcel.
        book = platform::sheet::Workbook::openTemplate(
            core::runState().excelPath(),
            page == kParentStayPage ? QStringLiteral("t37.xlt") : QStringLiteral("t40.xlt"));
        if (page == kParentStayPage) {
            // The lines come back as a result, so they reach the log only after the calculation
            // has finished.
            for (const QString& line : CalcParentStay(zr_.MainSDB(), extra, *book)) {
                memoLine(line);
            }
        } else {
            CalcVeteranCheckups(zr_.MainSDB(), extra, *book);
        }
        book->setAuthor(QString::fromLatin1(kGeneratorMark));
    }
    // Empty here only for the plan page before 2010 without export; the other branches have opened
    // a template or already returned.
    if (book) {
        lastWorkbookPath = showWorkbook(*book);
        ExcelApp = std::move(book);
    }
    return true;
}

} // namespace analysis
