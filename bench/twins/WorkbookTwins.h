#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace platform::fb {
class Database;
}

namespace bench {

// What a workbook's figures are computed for in the benchmark: the year,
// the period the run reads, and the institution of the one-institution
// workbooks.
struct TwinScope {
    int workYear = 0;
    QDate periodStart;
    QDate periodEnd;
    int lpuId = 0;
};

// A workbook's plain-SQL twin: statements written apart from the program's
// own that compute the same figures in as few grouped statements as the
// figures allow, with their values written into the text. Each statement's
// rows are fetched whole.
using WorkbookTwin = std::function<QStringList(const TwinScope&)>;

// By the number, or the name, the workbook's row shows.
using WorkbookTwins = std::map<QString, WorkbookTwin>;

// Each family's twins live in a file of their own.
void addPlanAndStayTwins(WorkbookTwins& twins);
void addFundingTwins(WorkbookTwins& twins);
void addFormTwins(WorkbookTwins& twins);

// Every twin, or null for a workbook without one.
const WorkbookTwin* findWorkbookTwin(const QString& row);

// Seconds the twin's statements take on `db`, the fastest of `runs` runs
// after one that warms the page cache; negative when one failed (said on
// stderr), so a comparison with failed statements is never reported as met.
double timeWorkbookTwin(platform::fb::Database& db, const WorkbookTwin& twin,
                        const TwinScope& scope, int runs);

} // namespace bench
