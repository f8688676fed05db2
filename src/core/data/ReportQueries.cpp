/*
 * Holds the rows of the cost certificate and the workbook it is written into. The workbook opens
 * on the first print and is reused by later ones until it is released, so several sheets can go
 * into one workbook.
 */
#include "core/data/ReportQueries.h"

#include "core/data/RunState.h"
#include "platform/sheet/Workbook.h"

#include <QDate>

namespace core {

ReportQueries::ReportQueries() {
    qSmert_.setMacro(QStringLiteral("vmtl"), QString::fromLatin1(modulesql::qSmertVmtlDefault));
}

// Defined here because unique_ptr needs the complete Workbook type to delete it.
ReportQueries::~ReportQueries() = default;

void ReportQueries::setCostCertificateRows(QList<CostCertificateRow> rows) {
    dsF1_ = std::move(rows);
}

const CostCertificateRow& ReportQueries::toggleCostCertificateRow(int row) {
    // The row must be a valid index; the returned reference lasts only until the rows are
    // replaced.
    CostCertificateRow& stay = dsF1_[row];
    stay.check = !stay.check;
    return stay;
}

void ReportQueries::openCostCertificateWorkbook() {
    excelApp_ = platform::sheet::Workbook::openTemplate(runState().excelPath(),
                                                        QStringLiteral("CostSpr.xlt"));
}

void ReportQueries::releaseWorkbook() {
    excelApp_.reset();
}

void ReportQueries::PrintCostCertificate(int sheet, const QString& from, const QString& to) {
    if (!excelApp_) {
        openCostCertificateWorkbook();
    }
    WriteCostCertificate(*excelApp_, sheet, from, to, dsF1_, QDate::currentDate());
}

} // namespace core
