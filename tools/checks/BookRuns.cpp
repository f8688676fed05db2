/*
 * Builds a list of named recipes, each of which makes one workbook for a whole year without a
 * screen. Window analyses are plain records of template, paste position, grid shape and
 * calculation, and MakeWindowBook plays any such record; form generators get a run filled with
 * year options and then presets; report forms carry their own closures. EveryBookOfTheYear joins
 * these sources into one list. It queries the institutions and the busiest institution at once,
 * but a book is calculated only when its recipe is called. The recipes refer to the databases they
 * were given, so those must outlive the list.
 */
#include "checks/BookRuns.h"

#include "analysis/econ/Econ2.h"
#include "analysis/econ/Econ3.h"
#include "analysis/econ/Econ6.h"
#include "analysis/econ/Econ7.h"
#include "analysis/econ/Econ8.h"
#include "analysis/econ/ExtraPayments.h"
#include "analysis/exp/DoctorActions.h"
#include "analysis/exp/Exp1.h"
#include "analysis/exp/Exp2.h"
#include "analysis/exp/OverlappingStays.h"
#include "analysis/grid/TemplateBlocks.h"
#include "analysis/grid/TextGrid.h"
#include "analysis/oms/Oms1.h"
#include "analysis/oms/OmsMonthly.h"
#include "analysis/oms/OmsStructure.h"
#include "analysis/plan/BedDayPlan.h"
#include "analysis/plan/PlanExecution.h"
#include "core/acts/ActsDatabase.h"
#include "core/data/CodeSets.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/sheet/Workbook.h"
#include "workbooks/address/AddressList.h"
#include "workbooks/deaths/DeathsList.h"
#include "workbooks/diag/Morbidity.h"
#include "workbooks/district/DistrictPlan.h"
#include "workbooks/form/AnalysisNumbers.h"
#include "workbooks/form/Generators.h"
#include "workbooks/insurers/PerInsurer.h"
#include "workbooks/kit/ReportFormKit.h"
#include "workbooks/kit/UserTalk.h"
#include "workbooks/oks/OksOnmkReport.h"
#include "workbooks/sheets/SheetCounts.h"
#include "workbooks/summary/RegisterSummary.h"

#include <algorithm>

namespace checks {

using namespace analysis;
using platform::fb::Database;

PassOptions WholeYearWindowOptions(int workYear) {
    PassOptions options;
    options.workYear = workYear;
    options.fromMonth = 1;
    options.toMonth = 12;
    options.origin = Origin::Both;
    // The groups are filled by position, so the single false belongs to the last field of the
    // struct. Adding or reordering fields there would move it to another group without an error.
    options.groups = {true, true, true, true, true, true, false};
    return options;
}

// The checks in EconChecks.cpp compare the results of these options with their own query, which
// limits registers to tip_stac = 1, oplat = 1 and inogor = '0'. A change to the care type, payment
// or origin here needs the same change in that query, or the comparisons report differences that
// are not in the tables.
PassOptions LocalCareYearOptions(int workYear) {
    PassOptions options;
    options.workYear = workYear;
    options.careType = 1;
    options.payments = {1};
    options.fromMonth = 1;
    options.toMonth = 12;
    options.origin = Origin::Local;
    options.groups.wholeRegion = true;
    return options;
}

// Each record is filled by position in the order of WindowAnalysis: name, template, start row,
// kind, variant, columns, fixed rows, start column, fixed columns, calculation. ЭКОН2 therefore is
// pasted at row 6, column 1, has kind 2 and variant 0, and starts from a grid of 5 columns with 1
// fixed row and 2 fixed columns. Every record here has a start row above 0, which makes
// MakeWindowBook prepare the cursor and finish the template.
std::vector<WindowAnalysis> GridAnalyses() {
    using Lpus = std::vector<Institution>;
    std::vector<WindowAnalysis> list;
    list.push_back({"ЭКОН2", "t2.xlt", 6, 2, 0, 5, 1, 1, 2,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS2(db, lpus, o, out); }});
    static const char* const names[] = {"ЭКОН3", "ЭКОН4", "ЭКОН5"};
    static const char* const books[] = {"t3.xlt", "t4.xlt", "t5.xlt"};
    // Three books share kind 3, one grid shape and CalcTS3, and differ only in name, template and
    // variant. The lambda captures item by value because it runs long after this loop has ended.
    for (int item = 0; item < 3; ++item) {
        list.push_back({QString::fromUtf8(names[item]), QString::fromLatin1(books[item]), 8, 3,
                        item, 18, 1, 1, 2,
                        [item](Database& db, const Lpus& lpus, const PassOptions& o,
                               PassOutput& out, platform::sheet::Workbook*) {
                            // The options arrive const, so the variant is set on a copy. Setting
                            // it here makes the record calculate its own variant even when its
                            // caller has not put typeCalc into the options.
                            PassOptions variant = o;
                            variant.typeCalc = item;
                            CalcTS3(db, lpus, variant, out);
                        }});
    }
    // Kind 6 is tested in MakeWindowBook, which gives this sheet its own finishing step, so the
    // number is more than a label.
    list.push_back({"ЭКОН6", "t6.xlt", 9, 6, 0, 99, 3, 1, 2,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS4(db, lpus, o, out); }});
    list.push_back({"ЭКСП1", "t7.xlt", 56, 15, 0, 40, 0, 1, 3,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS5(db, lpus, o, out); }});
    list.push_back({"ЭКСП2", "t8.xlt", 56, 16, 0, 60, 0, 1, 3,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS6(db, lpus, o, out); }});
    // The only record in the two lists with start column 2; it is what makes MakeWindowBook choose
    // B1:B1 instead of A1:A1.
    list.push_back({"ОМС1", "t9.xlt", 12, 11, 0, 28, 3, 2, 3,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS7(db, lpus, o, out); }});
    // CalcTS8 takes no list of institutions, so the parameter stays unnamed. The signature must
    // still accept it, because all the calculations are stored in the same function type. CalcTS15
    // below is wrapped the same way.
    list.push_back({"ОМС2", "t10.xlt", 8, 12, 0, 8, 1, 1, 2,
                    [](Database& db, const Lpus&, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS8(db, o, out); }});
    list.push_back({"ОМС3", "t11.xlt", 10, 14, 0, 18, 3, 1, 1,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS9(db, lpus, o, out); }});
    list.push_back({"ОМС4", "t12.xlt", 9, 14, 0, 17, 2, 1, 1,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS10(db, lpus, o, out); }});
    list.push_back({"ОМС5", "t13.xlt", 10, 14, 0, 34, 3, 1, 1,
                    [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS11(db, lpus, o, out); }});
    list.push_back({"ОМС6", "t20.xlt", 10, 13, 0, 10, 1, 1, 2,
                    [](Database& db, const Lpus&, const PassOptions& o, PassOutput& out,
                       platform::sheet::Workbook*) { CalcTS15(db, o, out); }});
    return list;
}

// Start row 0 marks the records whose sheet is not pasted by the cursor; ЭКОН7, ЭКОН8, ЭКСП3 and
// the first one do have a start row. Kind is 0 throughout, so none of them reaches the special
// finishing steps of MakeWindowBook.
std::vector<WindowAnalysis> WholeRegionAnalyses() {
    using Lpus = std::vector<Institution>;
    using Book = platform::sheet::Workbook;
    // Wraps the window's options into those of the plan calculation with the oms payment ticked.
    // The lambdas below capture this helper by value, since it is a local that is gone when the
    // list is returned.
    auto plan = [](const PassOptions& o) {
        PlanExecutionOptions options;
        options.pass = o;
        options.payments.oms = true;
        return options;
    };
    auto extra = [](const PassOptions& o, const Lpus& lpus) {
        ExtraPaymentOptions options;
        options.pass = o;
        options.lpus = lpus;
        return options;
    };
    return {
        {"ЭКОН1<10", "t1.xlt", 7, 0, 0, 18, 2, 1, 2,
         [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out, Book*) {
             BedDayPlanOptions bedDays;
             bedDays.pass = o;
             CalcTS1(db, lpus, bedDays, out, nullptr);
         }},
        {"ЭКОН1", "t42_0315.xlt", 0, 0, 0, 1, 0, 1, 2,
         [plan](Database& db, const Lpus&, const PassOptions& o, PassOutput&, Book* book) {
             // This calculation writes straight into a workbook and leaves PassOutput alone, so
             // without a workbook there is nothing to do and the run ends quietly.
             if (book != nullptr) {
                 CalcPlanExecution(db, plan(o), 1, *book, {});
             }
         }},
        {"ЭКОН11", "t42_0315.xlt", 0, 0, 0, 1, 0, 1, 2,
         [plan](Database& db, const Lpus&, const PassOptions& o, PassOutput&, Book* book) {
             if (book != nullptr) {
                 // ЭКОН11 uses the same template, options and calculation as ЭКОН1; only this
                 // number, 5 instead of 1, tells the two books apart.
                 CalcPlanExecution(db, plan(o), 5, *book, {});
             }
         }},
        {"ЭКОН7", "t15.xlt", 17, 0, 0, 5, 1, 1, 2,
         [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out, Book*) {
             CalcTS13(db, lpus, o, out);
         }},
        {"ЭКОН8", "t16.xlt", 8, 0, 0, 7, 1, 1, 2,
         [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out, Book*) {
             Econ8Options econ8;
             econ8.pass = o;
             econ8.payments.oms = true;
             CalcTS14(db, lpus, econ8, out);
         }},
        {"ЭКСП3", "t14.xlt", 22, 0, 0, 5, 1, 1, 2,
         [](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput& out, Book*) {
             CalcTS12(db, lpus, o, out);
         }},
        {"ЭКСП6", "t19_15.xlt", 0, 0, 0, 12, 1, 1, 2,
         [](Database& db, const Lpus&, const PassOptions& o, PassOutput& out, Book*) {
             CalcTS16(db, o, out);
         }},
        {"ЭКОН14", "t37.xlt", 0, 0, 0, 1, 0, 1, 2,
         [extra](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput&, Book* book) {
             if (book != nullptr) {
                 CalcParentStay(db, extra(o, lpus), *book);
             }
         }},
        {"ЭКОН15", "t40.xlt", 0, 0, 0, 1, 0, 1, 2,
         [extra](Database& db, const Lpus& lpus, const PassOptions& o, PassOutput&, Book* book) {
             if (book != nullptr) {
                 CalcVeteranCheckups(db, extra(o, lpus), *book);
             }
         }},
    };
}

BookPtr MakeWindowBook(Database& db, const std::vector<Institution>& lpus,
                       const PassOptions& options, const WindowAnalysis& analysis,
                       const QString& sheets, const std::function<void(const QString&)>& memo) {
    // The options are copied because one set is shared by all the window analyses of the year;
    // writing the variant into the original would carry it over to the next book.
    PassOptions o = options;
    o.typeCalc = analysis.typeCalc;
    // The grid starts with one row more than the fixed ones, so there is a data row to begin with.
    // For ЭКОН2 this gives 5 columns and 1 + 1 = 2 rows, with 2 fixed columns and 1 fixed row.
    TextGrid grid(analysis.columns, analysis.fixedRows + 1, analysis.fixedCols, analysis.fixedRows);
    auto book = platform::sheet::Workbook::openTemplate(sheets, analysis.sheet);
    PassOutput out{grid, memo, book.get(), {}, {}};
    if (analysis.startRow > 0) {
        // Start and paste positions begin at the same cell. They must be set before PasteEmpty and
        // the calculation, which both receive this cursor.
        out.cursor.startRow = out.cursor.pasteRow = analysis.startRow;
        out.cursor.startCol = out.cursor.pasteCol = analysis.startCol;
        PasteEmpty(*book,
                   analysis.startCol == 2 ? QStringLiteral("B1:B1") : QStringLiteral("A1:A1"),
                   out.cursor, 'R');
    }
    // The workbook is handed over twice, inside the output and as the last argument, because some
    // calculations take only the PassOutput and others take the workbook directly.
    analysis.run(db, lpus, o, out, book.get());
    if (analysis.startRow > 0) {
        // Runs only for pasted analyses, under the same condition as the cursor setup above; the
        // others have no start row to finish from.
        FinishTemplateWorkbook(*book, analysis.startCol, analysis.startRow);
    }
    // As the window finishes them.
    if (analysis.kind == 6) {
        FinishEcon6Sheet(book->sheet(1));
    } else if (analysis.kind == 12 || analysis.kind == 13) {
        // Kinds 12 and 13 are ОМС2 and ОМС6. They share this step, and the flag is true for ОМС6
        // alone.
        FinishStructureSheet(book->sheet(1), analysis.kind == 13, o);
    }
    return book;
}

// The dates, the month numbers and the month names state one period in three forms, and nothing
// here derives one from another. A shorter period has to be changed in all of them, together with
// periodMonths.
workbooks::GeneratorRun WholeYearPeriodRun(Database& db, int number, int workYear,
                                           const QString& sheets) {
    workbooks::GeneratorRun run(db);
    run.context.analysisNumber = number;
    run.context.periodStart = QDate(workYear, 1, 1);
    run.context.periodEnd = QDate(workYear, 12, 31);
    run.context.periodMonths = 12;
    // A starting value only: ApplyFormPresets replaces it when the number's presets force a care
    // type.
    run.context.analysisCareType = 1;
    run.options.fromMonth = 1;
    run.options.toMonth = 12;
    run.options.fromText = QStringLiteral("Январь");
    run.options.toText = QStringLiteral("Декабрь");
    run.workYear = workYear;
    run.payMode = 1;
    run.excelPath = sheets;
    return run;
}

workbooks::GeneratorRun WholeYearRun(Database& db, int number, int workYear, const QString& sheets,
                                     int lpuId, const QString& lpuName) {
    workbooks::GeneratorRun run = WholeYearPeriodRun(db, number, workYear, sheets);
    // These ticks come on top of the bare period run. The payment boxes are left as they were, so
    // that the presets, and after them the fallback in EveryBookOfTheYear, decide on them.
    run.options.cbMest = run.options.cbInog = run.options.cbAllLpu = true;
    for (bool& box : run.options.cbTS) {
        box = true;
    }
    run.lpuId = lpuId;
    run.lpuName = lpuName;
    return run;
}

// Call this after the year options are set, because it overwrites the institution, care type and
// payment boxes they may hold. A number without an entry leaves the run unchanged, and so does
// each preset whose value is outside its valid range.
void ApplyFormPresets(workbooks::GeneratorRun& run) {
    const workbooks::AnalysisNumber* number =
        workbooks::FindAnalysisNumber(run.context.analysisNumber);
    if (number == nullptr) {
        return;
    }
    const workbooks::AnalysisPresets& presets = number->presets;
    if (presets.currentLpu > 0) {
        platform::fb::Query name(run.db, QStringLiteral("select name from lpu where id = :id"));
        name.setParam(QStringLiteral("id"), presets.currentLpu);
        const platform::fb::ResultTable rows = name.open();
        run.lpuId = presets.currentLpu;
        // The preset id is kept even when the book has no such institution; the name is then empty
        // instead of remaining that of the previous institution.
        run.lpuName = rows.rowCount() > 0 ? rows.text(0, 0).trimmed() : QString();
    }
    // The preset is a zero-based item and a negative value means that nothing is forced. The care
    // type counts from one, so item 0 becomes type 1 and item 2 becomes type 3; the two fields
    // must be set together.
    if (presets.forcedCareItem >= 0) {
        run.options.rgTS = presets.forcedCareItem;
        run.context.analysisCareType = presets.forcedCareItem + 1;
    }
    if (presets.rgTipItem >= 0) {
        run.options.rgTip = presets.rgTipItem;
    }
    // The position in this array is the index into cbOplat, so cbOplat1 sets element 0 and
    // cboplat5 element 4. The comparison is case-sensitive, which is why the last two spellings
    // must stay as they are.
    static const char* const paymentBoxes[] = {"cbOplat1", "cbOplat2", "cbOplat3", "cboplat4",
                                               "cboplat5"};
    for (const workbooks::ControlPreset& control : presets.controls) {
        for (int i = 0; i < 5; ++i) {
            if (control.control == QLatin1String(paymentBoxes[i])) {
                // The edits are bit flags. Tick wins if both bits are present, and a control with
                // neither bit keeps the state the box already had.
                if (control.edits & workbooks::Tick) {
                    run.options.cbOplat[i] = true;
                } else if (control.edits & workbooks::Untick) {
                    run.options.cbOplat[i] = false;
                }
            }
        }
    }
}

// Lives on the heap behind a pointer because the closures in forms_ refer to it. Its address stays
// the same for the life of the ReportForms, which is also why that class cannot be copied.
struct ReportForms::Options {
    workbooks::DeathsOptions deaths;
    workbooks::DistrictPlanOptions district;
    workbooks::AddressListOptions address;
    workbooks::SheetCountOptions counts;
    workbooks::PerInsurerOptions insurers;
    workbooks::RegisterSummaryOptions summary;
};

ReportForms::ReportForms(core::TZrDBase& zr, int workYear, int lpuId, const QString& sheets)
    : options_(std::make_unique<Options>()) {
    using namespace workbooks;
    // The time is taken once, so all the forms built from this object carry the same moment
    // however late they run.
    const QDateTime now = QDateTime::currentDateTime();
    // Accepts any options that are a MonthPeriod, so the shared fields are set the same way for
    // each form and only the differences are written out below.
    const auto wholeYear = [&](MonthPeriod& period) {
        period.fromMonth = 1;
        period.toMonth = 12;
        period.workYear = workYear;
        period.now = now;
    };
    // The closures capture the Options object itself through this reference, not the local name,
    // so they remain valid after the constructor returns, as long as the ReportForms exists.
    Options& o = *options_;
    wholeYear(o.deaths);
    o.deaths.fromTitle = QStringLiteral("Январь");
    o.deaths.toTitle = QStringLiteral("Декабрь");
    o.deaths.allLpu = true;
    o.deaths.excelPath = sheets;
    wholeYear(o.district);
    o.district.allDistricts = true;
    wholeYear(o.address);
    o.address.lpuId = lpuId;
    wholeYear(o.counts);
    o.counts.careKinds = {true, true, true, true};
    o.counts.payment = SheetPayment::OmsAndBudget;
    wholeYear(o.insurers);
    // The summary takes a single month, not a range. The value 1 goes with the month name passed
    // to WriteRegisterSummary below; change both together.
    o.summary.month = 1;
    o.summary.workYear = workYear;
    core::TZrDBase* base = &zr;
    // Each entry is name, reading, whole run. An empty reading, as for district and address, must
    // be tested before it is called, since calling an empty std::function throws. Where a reading
    // exists its result is dropped and the run reads again, so either can be timed without the
    // other having gone first.
    forms_ = {
        {"deaths", [base, &o] { ReadDeathCases(*base, o.deaths); },
         [base, &o] {
             workbooks::UserTalk talk;
             return BuildDeathsList(*base, o.deaths, {}, talk);
         }},
        {"district",
         {},
         [base, &o, sheets] {
             auto book = OpenReportTemplate(sheets, QStringLiteral("t27.xlt"));
             // The argument is built from the inside out: the hospitals of the districts, then the
             // list made from them with the ini file and the RAYON table, then the choice by the
             // options. This happens when the form runs, so RAYON must still be open at that time.
             FillDistrictPlan(
                 *base, *book,
                 DistrictsOfRun(DistrictListFrom(base->IniFile(), base->RAYON()->table(),
                                                 DistrictHospitals(*base)),
                                o.district),
                 o.district);
             return book;
         }},
        {"address",
         {},
         [base, &o, sheets] {
             auto book = OpenReportTemplate(sheets, QStringLiteral("t26.xlt"));
             FillAddressList(*base, *book, o.address);
             return book;
         }},
        {"sheets", [base, &o] { CountCasesBySheets(base->MainSDB(), o.counts); },
         [base, &o, sheets] {
             auto book = OpenReportTemplateOrNew(sheets, QStringLiteral("t28.xlt"));
             WriteSheetCountWorkbook(
                 *book, SheetCountGrid(CountCasesBySheets(base->MainSDB(), o.counts)), o.counts);
             return book;
         }},
        {"insurers", [base, &o] { ReadPerInsurer(base->MainSDB(), o.insurers); },
         [base, &o, sheets] {
             auto book = OpenReportTemplateOrNew(sheets, QStringLiteral("t23.xlt"));
             WritePerInsurerWorkbook(*book, ReadPerInsurer(base->MainSDB(), o.insurers),
                                     o.insurers);
             return book;
         }},
        {"summary", [base, &o] { ReadRegisterSummary(base->MainSDB(), o.summary); },
         [base, &o, sheets, workYear, now] {
             auto book = OpenReportTemplateOrNew(sheets, QStringLiteral("t17.xlt"));
             WriteRegisterSummary(*book, ReadRegisterSummary(base->MainSDB(), o.summary).rows, 0,
                                  QStringLiteral("январь"), workYear, {}, now);
             return book;
         }},
    };
}

// Defined here because destroying the unique_ptr needs the complete Options type, which the header
// only declares.
ReportForms::~ReportForms() = default;

BookPtr MakeMorbidityBook(Database& db, int workYear, const QString& sheets) {
    using namespace workbooks;
    MorbidityRequest morbidity;
    morbidity.from = QDate(workYear, 1, 1);
    morbidity.to = QDate(workYear, 12, 1);
    // The groups come from the book itself and have to be in the request before ComputeMorbidity
    // receives it.
    morbidity.groups = ReadDiagGroups(db);
    return MakeMorbidityWorkbook(
        ComputeMorbidity(db, morbidity), sheets,
        MorbidityTitle(QStringLiteral("январь"), QStringLiteral("декабрь"), workYear));
}

BookPtr MakeOksBook(Database& db, core::acts::ActsDatabase& acts, int workYear,
                    const QString& sheets) {
    return workbooks::MakeOksOnmkWorkbook(db, acts, sheets, 1, 12, workYear);
}

std::vector<BookRun> EveryBookOfTheYear(core::TZrDBase& zr, core::acts::ActsDatabase& acts,
                                        int workYear, const QString& sheets,
                                        const QString& insuredFolder,
                                        const std::vector<int>& skipped) {
    platform::fb::Database& db = zr.MainSDB();
    std::vector<BookRun> runs;

    // The recipes share one list of institutions through this pointer, so it is loaded once and
    // lives until the last recipe is gone.
    const auto lpus =
        std::make_shared<std::vector<analysis::Institution>>(analysis::LoadInstitutions(db));
    const analysis::PassOptions window = WholeYearWindowOptions(workYear);
    for (const auto& list : {GridAnalyses(), WholeRegionAnalyses()}) {
        for (const WindowAnalysis& a : list) {
            // The record is captured by value because the lists are temporaries that end with the
            // loop. Only these recipes pass the memo on; the others below accept it and ignore it.
            runs.push_back({a.name, [&db, lpus, window, a, sheets](const auto& memo) {
                                return MakeWindowBook(db, *lpus, window, a, sheets, memo);
                            }});
        }
    }

    // Counts the sheets of the registers with care type 1 and payment 1 for each institution and
    // keeps the largest count. There is no date limit, so whatever the book holds is counted, and
    // a tie is settled by the database's row order.
    const platform::fb::ResultTable biggest =
        platform::fb::Query(db, "select first 1 r.lpu, l.name from reports r "
                                "join lpu l on l.id = r.lpu join mtl m on m.repn = r.repn "
                                "where r.see1 = 1 and r.see2 = 1 and r.tip_stac = 1 "
                                "and r.oplat = 1 group by r.lpu, l.name order by count(*) desc")
            .open();
    // With no matching register the id is 0 and the name empty, and the recipes are still listed.
    const int lpuId = biggest.rowCount() > 0 ? static_cast<int>(biggest.integer(0, 0)) : 0;
    const QString lpuName = biggest.rowCount() > 0 ? biggest.text(0, 1) : QString();
    for (const workbooks::AnalysisNumber& number : workbooks::AnalysisNumbers()) {
        const workbooks::Generator* generator = workbooks::FindGenerator(number.number);
        // A number is left out when it has no generator or when the caller asked to skip it;
        // neither case is reported.
        if (generator == nullptr ||
            std::find(skipped.begin(), skipped.end(), number.number) != skipped.end()) {
            continue;
        }
        const int n = number.number;
        runs.push_back(
            {QStringLiteral("a%1").arg(n),
             [&db, generator, n, workYear, sheets, lpuId, lpuName, insuredFolder](const auto&) {
                 // The run is built inside the closure, so calling a recipe twice starts each time
                 // from fresh options, untouched by what the presets or the generator changed
                 // before.
                 workbooks::GeneratorRun run =
                     WholeYearRun(db, n, workYear, sheets, lpuId, lpuName);
                 ApplyFormPresets(run);
                 // As the analysis window does: what the generator
                 // tells reaches the user as a message box.
                 run.talk = workbooks::TalkThroughDialogs(nullptr);
                 // A user ticks a payment source where the form ticks none.
                 if (std::none_of(std::begin(run.options.cbOplat), std::end(run.options.cbOplat),
                                  [](bool ticked) { return ticked; })) {
                     run.options.cbOplat[0] = true;
                 }
                 run.insuredFolder = insuredFolder;
                 run.insuredOpened = true;
                 return (*generator)(run);
             }});
    }

    const auto reports = std::make_shared<ReportForms>(zr, workYear, lpuId, sheets);
    for (const ReportForm& form : reports->forms()) {
        const auto make = form.run;
        // The closure holds reports although it never names it in the call: make refers to the
        // Options inside that object, and this shared pointer is what keeps them alive once this
        // function has returned.
        runs.push_back({form.name, [reports, make](const auto&) { return make(); }});
    }
    runs.push_back({QStringLiteral("t30"), [&db, workYear, sheets](const auto&) {
                        return MakeMorbidityBook(db, workYear, sheets);
                    }});
    runs.push_back({QStringLiteral("oks_onmk"), [&db, &acts, workYear, sheets](const auto&) {
                        return MakeOksBook(db, acts, workYear, sheets);
                    }});
    return runs;
}

} // namespace checks
