#pragma once

#include "analysis/grid/CommonPass.h"
#include "workbooks/kit/GeneratorRun.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace core {
class TZrDBase;
}
namespace core::acts {
class ActsDatabase;
}
namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// How each book of the analysis window and of the analysis form is made
// without a screen, for the benchmarks that time them and the test that
// runs them all on the demo year.
namespace checks {

using BookPtr = std::unique_ptr<platform::sheet::Workbook>;

// An analysis of the analysis window: its template, where its grid is
// pasted (startRow 0: the calculation writes the sheet itself) and the
// calculation.
struct WindowAnalysis {
    QString name; // "ЭКОН2"
    QString sheet;
    int startRow;
    int kind;     // the window's analysis kind (2 ЭКОН2 ... 16 ЭКСП2)
    int typeCalc; // ЭКОН 3/4/5: the variant
    int columns;
    int fixedRows;
    int startCol = 1;
    int fixedCols = 2;
    std::function<void(platform::fb::Database&, const std::vector<analysis::Institution>&,
                       const analysis::PassOptions&, analysis::PassOutput&,
                       platform::sheet::Workbook*)>
        run;
};

// The window's year options the benchmarks and the test share: January to
// December, both origins, every group but the rural one.
analysis::PassOptions WholeYearWindowOptions(int workYear);

// The year's compulsory insurance in round-the-clock care of the local
// patients, the whole region, as the checks of the window's grids take it.
analysis::PassOptions LocalCareYearOptions(int workYear);

// ЭКОН2, ЭКОН 3/4/5, ЭКОН6, ЭКСП1, ЭКСП2, ОМС1 to ОМС6: a grid pasted into
// the template.
std::vector<WindowAnalysis> GridAnalyses();
// ЭКОН1 (both eras), ЭКОН 7, 8, 11, 14, 15, ЭКСП3 and ЭКСП6: the analyses
// that run for the whole region at once or write their workbook themselves.
std::vector<WindowAnalysis> WholeRegionAnalyses();

// The analysis's book from the templates folder `sheets`; a calculation
// line (the window's memo) goes to `memo`.
BookPtr MakeWindowBook(platform::fb::Database& db, const std::vector<analysis::Institution>& lpus,
                       const analysis::PassOptions& options, const WindowAnalysis& analysis,
                       const QString& sheets, const std::function<void(const QString&)>& memo = {});

// A run of analysis `number` over the whole of `workYear`, payment source 1,
// with no box ticked.
workbooks::GeneratorRun WholeYearPeriodRun(platform::fb::Database& db, int number, int workYear,
                                           const QString& sheets);
// A run of the analysis form's generator `number` for the whole year
// `workYear`, every care type, origin and institution, the current
// institution `lpuId`.
workbooks::GeneratorRun WholeYearRun(platform::fb::Database& db, int number, int workYear,
                                     const QString& sheets, int lpuId, const QString& lpuName);
// What the form's presets of the run's number do to its options, as the
// form applies them when it opens for that number: the preset institution
// (named from the year's book), the forced care type, the ticked payment
// boxes and patients.
void ApplyFormPresets(workbooks::GeneratorRun& run);

// The statistical report forms of the analysis form for the whole year:
// each with its reading alone (empty when the form has none to time apart)
// and its whole run.
struct ReportForm {
    QString name;
    std::function<void()> reading;
    std::function<BookPtr()> run;
};

class ReportForms {
public:
    // `zr` must have its main database attached and RAYON open; `lpuId` is
    // the institution of the address list.
    ReportForms(core::TZrDBase& zr, int workYear, int lpuId, const QString& sheets);
    ~ReportForms();
    ReportForms(const ReportForms&) = delete;
    ReportForms& operator=(const ReportForms&) = delete;

    const std::vector<ReportForm>& forms() const { return forms_; }

private:
    struct Options;
    std::unique_ptr<Options> options_;
    std::vector<ReportForm> forms_;
};

// The morbidity of the whole region by the book's diagnosis groups, the
// year's January to December.
BookPtr MakeMorbidityBook(platform::fb::Database& db, int workYear, const QString& sheets);
// The ОКС/ОНМК report of the year, with the acts database of its sanctions.
BookPtr MakeOksBook(platform::fb::Database& db, core::acts::ActsDatabase& acts, int workYear,
                    const QString& sheets);

// One book of the year and how to make it; a calculation line goes to `memo`.
struct BookRun {
    QString name; // "ЭКОН2", "a21", a report form's name
    std::function<BookPtr(const std::function<void(const QString&)>& memo)> make;
};

// Every book of the analysis window (every institution, the window's year
// options), of the analysis form (each generator but those in `skipped`,
// the form's presets, the current institution the one with the most
// round-the-clock sheets), its report forms, and the morbidity and ОКС
// books, for the whole `workYear`. `zr` must have its main database
// attached and RAYON open; the runs use it, `acts` and the insured-persons
// folder while they last. What a generator tells goes out as message boxes.
std::vector<BookRun> EveryBookOfTheYear(core::TZrDBase& zr, core::acts::ActsDatabase& acts,
                                        int workYear, const QString& sheets,
                                        const QString& insuredFolder,
                                        const std::vector<int>& skipped = {});

} // namespace checks
