#pragma once

#include "workbooks/kit/RunContext.h"
#include "workbooks/kit/UserTalk.h"

#include "core/data/CodeSets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;
namespace platform::fb {
class Database;
}
namespace platform::sheet {
class Workbook;
}

// What a generator reads and where it writes: the run context, the option
// controls of the form as plain values, the current institution, and the
// calls through which it shows progress and lets the window repaint. A
// generator runs the same without the form (tests, benchmarks).
namespace workbooks {

struct AnalysisOptions {
    int fromMonth = 2; // 0: no month chosen
    int toMonth = 2;
    QString fromText; // the month names as the combo boxes show them
    QString toText;
    int rgTS = 0;  // chosen care-type item, -1 when none
    int rgIng = 0; // "мест.+иног.", "местные", "иногородние"
    int rgTip = -1;
    bool cbTS[4] = {false, false, false, false};
    bool cbMest = false;
    bool cbInog = false;
    bool cbAllLpu = false;
    bool cbOplat[5] = {false, false, false, false, false}; // cbOplat1..3, cboplat4, 5
    bool cbSMOsort = false;
    bool cbEXPfiltr = false;
    bool cbMEE = false;
    bool cbEKMP = false;
};

// The population of an origin choice (rgIng) as the summaries title it.
QString PopulationText(int rgIng);
// The origin the "rgIng" group chooses.
core::OriginChoice OriginOfRadio(int rgIng);
// The registers the "Местные" and "Иногор." boxes choose, as a condition on
// the origin column `column` to follow other conditions.
QString OriginFilter(const AnalysisOptions& o, const QString& column);

struct GeneratorRun {
    explicit GeneratorRun(platform::fb::Database& database, RunContext runContext = {},
                          AnalysisOptions runOptions = {})
        : db(database), context(std::move(runContext)), options(std::move(runOptions)) {}

    platform::fb::Database& db;
    RunContext context;
    AnalysisOptions options;
    int workYear = 0;
    int payMode = 1;
    QString excelPath; // the templates folder
    int lpuId = 0;     // the current institution
    QString lpuName;
    QStringList selectedLpus;
    QWidget* parent = nullptr;
    // What the generator tells the user and asks them (see UserTalk).
    UserTalk talk;
    // Progress of long generators: position and maximum; a maximum of 0
    // hides the bar.
    std::function<void(int, int)> progress;
    // Lets the window repaint between steps.
    std::function<void()> idle;
    // The register of invoices of the given months with plan columns.
    std::function<void(int, int)> exportInvoiceRegister;
    // The insured-persons register: its folder, whether it opened at the
    // start, and the user's level of detail (WhoDetail).
    QString insuredFolder;
    bool insuredOpened = false;
    int whoDetail = 1;

    void step(int position, int maximum) const {
        if (progress) {
            progress(position, maximum);
        }
    }
    void yield() const {
        if (idle) {
            idle();
        }
    }
};

// A template that is not there: the user is told its full name and no
// workbook is begun.
class TemplateMissing : public std::runtime_error {
public:
    explicit TemplateMissing(const QString& path);
    QString text() const { return text_; }

private:
    QString text_;
};

// Opens `name` ("\GUZO\G1.xlt", "\t31.xlt") from the templates folder; the
// new workbook's first sheet is active. Throws TemplateMissing.
std::unique_ptr<platform::sheet::Workbook> OpenAnalysisTemplate(const GeneratorRun& run,
                                                                const QString& name);

// A generator fills and returns the workbook to show; nothing when it
// stopped with a message of its own or made no workbook.
using Generator = std::function<std::unique_ptr<platform::sheet::Workbook>(GeneratorRun&)>;

// The message analyses show when an institution has no accepted register.
inline constexpr const char* kNoRegisters =
    "Не найден не один принятый отчет за указанный период. Измените параметры запроса!";

// The message of a run with no payment source ticked.
inline constexpr const char* kNoPaymentSource =
    "Отметьте хотя бы один источник оплаты, по которому требуется произвести расчет";
// Whether a payment box is ticked; when none is, tells the user so: every
// figure of the book would be zero.
bool PaymentSourceChosen(GeneratorRun& run);

} // namespace workbooks
