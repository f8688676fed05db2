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

    platform::fb::Query qUp1{MainSDB, QString::fromLatin1(modulesql::qUp1)};
    platform::fb::Query GetPlsCountSQL{MainSDB, QString::fromLatin1(modulesql::GetPlsCountSQL)};
    platform::fb::Query rep_gosp{MainSDB, QString::fromLatin1(modulesql::rep_gosp)};
    platform::fb::Query rg_det{MainSDB, QString::fromLatin1(modulesql::rg_det)};
    platform::fb::Query qSmert{MainSDB, QString::fromLatin1(modulesql::qSmert)};
    platform::fb::Query qAdrReg{MainSDB, QString::fromLatin1(modulesql::qAdrReg)};
    // The mark-clearing dialog's and the institution pruning's statements.
    platform::fb::Query RxQClearMet{MainSDB, QString::fromLatin1(modulesql::RxQClearMet)};
    platform::fb::Query delLpu{MainSDB, QString::fromLatin1(modulesql::delLpu)};
    // Their text is the district plan-fulfilment form's, set before each use.
    FieldedQuery For_Ralo{MainSDB, RaloFields()};
    FieldedQuery For_Ralo1{MainSDB, RaloFields()};

    // The rows of the treatment-cost certificate, filled by its callers.
    QList<CostCertificateRow> dsF1;
    // The workbook the certificate and the analyses write into.
    std::unique_ptr<platform::sheet::Workbook> ExcelApp;
    // Writes the certificate of the ticked dsF1 rows into ExcelApp (opening
    // the template "CostSpr.xlt" in the templates folder when no workbook is open).
    void PrintCostCertificate(int sheet, const QString& from, const QString& to);
};

} // namespace core
