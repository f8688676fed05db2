#pragma once

#include "core/data/CostCertificate.h"
#include "core/data/SharedLists.h"
#include "core/data/ZrDBaseQueries.h"

#include <memory>

namespace platform::sheet {
class Workbook;
}

namespace core {

// The statements of the analyses and report forms on MainSDB
// (ZrDBaseQueries.h), and the treatment-cost certificate; the report forms
// choose their institutions and months from the shared lists. The callers
// set parameters and macros and may change a text for one run.
class ReportQueries : public virtual SharedLists {
public:
    ReportQueries();
    ~ReportQueries() override;

    platform::fb::Query& qUp1() { return qUp1_; }
    platform::fb::Query& GetPlsCountSQL() { return getPlsCountSQL_; }
    platform::fb::Query& rep_gosp() { return rep_gosp_; }
    platform::fb::Query& rg_det() { return rg_det_; }
    platform::fb::Query& qSmert() { return qSmert_; }
    platform::fb::Query& qAdrReg() { return qAdrReg_; }
    // The mark-clearing dialog's and the institution pruning's statements.
    platform::fb::Query& RxQClearMet() { return rxQClearMet_; }
    platform::fb::Query& delLpu() { return delLpu_; }
    // Their text is the district plan-fulfilment form's, set before each use.
    FieldedQuery& For_Ralo() { return for_Ralo_; }
    FieldedQuery& For_Ralo1() { return for_Ralo1_; }

    // The rows of the treatment-cost certificate, filled by its callers.
    const QList<CostCertificateRow>& dsF1() const { return dsF1_; }
    void setCostCertificateRows(QList<CostCertificateRow> rows);
    // Ticks an unticked row and unticks a ticked one.
    const CostCertificateRow& toggleCostCertificateRow(int row);

    // The workbook the certificate and the analyses write into; null when
    // none is open.
    platform::sheet::Workbook* ExcelApp() const { return excelApp_.get(); }
    // Opens the template "CostSpr.xlt" of the templates folder as ExcelApp.
    void openCostCertificateWorkbook();
    // Lets ExcelApp go (after it was shown).
    void releaseWorkbook();
    // Writes the certificate of the ticked dsF1 rows into ExcelApp (opening
    // the certificate template when no workbook is open).
    void PrintCostCertificate(int sheet, const QString& from, const QString& to);

private:
    platform::fb::Query qUp1_{MainSDB(), QString::fromLatin1(modulesql::qUp1)};
    platform::fb::Query getPlsCountSQL_{MainSDB(), QString::fromLatin1(modulesql::GetPlsCountSQL)};
    platform::fb::Query rep_gosp_{MainSDB(), QString::fromLatin1(modulesql::rep_gosp)};
    platform::fb::Query rg_det_{MainSDB(), QString::fromLatin1(modulesql::rg_det)};
    platform::fb::Query qSmert_{MainSDB(), QString::fromLatin1(modulesql::qSmert)};
    platform::fb::Query qAdrReg_{MainSDB(), QString::fromLatin1(modulesql::qAdrReg)};
    platform::fb::Query rxQClearMet_{MainSDB(), QString::fromLatin1(modulesql::RxQClearMet)};
    platform::fb::Query delLpu_{MainSDB(), QString::fromLatin1(modulesql::delLpu)};
    FieldedQuery for_Ralo_{MainSDB(), RaloFields()};
    FieldedQuery for_Ralo1_{MainSDB(), RaloFields()};
    QList<CostCertificateRow> dsF1_;
    std::unique_ptr<platform::sheet::Workbook> excelApp_;
};

} // namespace core
