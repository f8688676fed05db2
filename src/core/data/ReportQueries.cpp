#include "core/data/ReportQueries.h"

#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"

#include <QDate>

namespace core {

ReportQueries::ReportQueries() {
    qSmert.setMacro(QStringLiteral("vmtl"), QString::fromLatin1(modulesql::qSmertVmtlDefault));
}

ReportQueries::~ReportQueries() = default;

void ReportQueries::PrintCostCertificate(int sheet, const QString& from, const QString& to) {
    if (!ExcelApp) {
        ExcelApp = platform::sheet::Workbook::openTemplate(runState().excelPath(),
                                                           QStringLiteral("CostSpr.xlt"));
    }
    WriteCostCertificate(*ExcelApp, sheet, from, to, dsF1, QDate::currentDate());
}

} // namespace core
