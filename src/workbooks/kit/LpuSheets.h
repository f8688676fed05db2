#pragma once

// Lpu: ЛПУ, a medical institution; one sheet per institution.

#include "workbooks/kit/GeneratorRun.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::sheet {
class Workbook;
class Worksheet;
} // namespace platform::sheet

// What the plan workbooks share: a template checked before it is opened,
// the option texts of their titles and filters, and one copied sheet per
// institution of the run.
namespace workbooks {

// The template from the templates folder. A missing file and a file that
// does not open are told in a message of their own ("Не найден шаблон",
// "Не удалось открыть файл Excel"); nothing is returned then.
std::unique_ptr<platform::sheet::Workbook> OpenCheckedTemplate(GeneratorRun& run,
                                                               const QString& name);
// The template opened without a test of its own: a failure is the error's
// text titled "Ошибка открытия файла"; nothing is returned then.
std::unique_ptr<platform::sheet::Workbook> OpenTemplateOrTell(GeneratorRun& run,
                                                              const QString& name);

// "Март 2025" or "Март - Май 2025".
QString PlanPeriodText(const AnalysisOptions& options, int workYear);
// "Круглосуточный стационар, Стац.на дому", "Дневные стационары", ...
QString PlanCareTypeText(const AnalysisOptions& options);

// First day of the from-month; the last day of the to-month.
QDate PlanPeriodStart(const GeneratorRun& run);
QDate PlanPeriodEnd(const GeneratorRun& run);

// " and r.lpu in (3,27)" of the chosen institutions, empty for none. Only
// numbers reach the statement: anything else in the list is dropped.
QString LpuInFilter(const QStringList& selected,
                    const QString& head = QStringLiteral(" and r.lpu in ("));
// The patients' origin by their policy's region: empty for both boxes.
QString PolicyOriginFilter(const AnalysisOptions& options);
// The case filter of "Тип выборки": МЭК-free cases or cases not repeated.
QString SampleFilter(int rgTip);
// 2 for all cases, 1 for the reserve fund's alone, 0 for the others.
int ReserveFundMode(bool outsideFund, bool insideFund);

// `wanted` as a sheet name the workbook takes: characters sheet names cannot
// hold removed, cut to 31 characters, and made different from every other
// sheet's name by a number in parentheses.
QString UsableSheetName(platform::sheet::Workbook& book, const QString& wanted);

// The institutions of a run, each with the sheet copied for it.
struct LpuSheet {
    int id = 0;
    QString name;  // trimmed
    int sheet = 0; // the workbook's sheet index (from 2)
};

class LpuSheets {
public:
    // Copies sheet 1 after the last institution's sheet and names the copy
    // "(id) name"; returns the new sheet.
    platform::sheet::Worksheet& add(platform::sheet::Workbook& book, int id, const QString& name);
    const LpuSheet* find(int id) const;
    const std::vector<LpuSheet>& all() const { return list_; }

private:
    std::vector<LpuSheet> list_;
};

} // namespace workbooks
