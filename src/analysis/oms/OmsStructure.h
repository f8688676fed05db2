#pragma once

// Oms: ОМС, the insurance-volume analyses of the analysis window.

#include "analysis/grid/CommonPass.h"

#include <QStringList>

namespace platform::sheet {
class Worksheet;
}

namespace analysis {

// Where one profile block of the ОМС2 workbook landed, in rows of the sheet
// as it is being filled (before the template rows are removed).
struct PlanBlockRows {
    int titleRow = 0;
    int totalRow = 0; // institution rows lie between the two
    QString profile;
    QStringList names; // the institutions, one a row
};

// Structure and volumes of inpatient care: beds, treated patients and
// bed-days with occupancy, average stay and turnover,
// ОМС2 one block per bed profile (grid SGOMS2, "t10.xlt"); `blocks`, when
// given, receives where each profile block went in the workbook;
void CalcTS8(platform::fb::Database& db, const PassOptions& options, PassOutput& out,
             std::vector<PlanBlockRows>* blocks = nullptr);
// ОМС6 one block per institution with the norms of occupancy and stay
// (SGOMS6, "t20.xlt").
void CalcTS15(platform::fb::Database& db, const PassOptions& options, PassOutput& out);

// The finished workbook's subtitle row 2 merged and framed over the table's
// width; for ОМС6 without any group part it names the period.
void FinishStructureSheet(platform::sheet::Worksheet& sheet, bool byInstitution,
                          const PassOptions& options);

// The planned bed-days of the period and the percentage of execution as two
// columns F and G of the finished ОМС2 sheet; `removedRows` is how many
// template rows were removed above the output, `headerRow` the row of the
// column heads on the finished sheet.
void AddOMS2PlanColumns(platform::fb::Database& db, platform::sheet::Worksheet& sheet,
                        const std::vector<PlanBlockRows>& blocks, int removedRows, int headerRow,
                        const PassOptions& options);

// Every register's sheets by institution, profile and payment source, and
// the plan of each institution's profiles.
extern const char* const OMSSQL;
extern const char* const OMSPlanSQL;
// The bed-day plan of the institutions of one profile for some months.
extern const char* const add_oms2;

} // namespace analysis
