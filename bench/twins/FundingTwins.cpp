// Twins of the funding summaries and volumes (24, 30-41, 50-52, 58) and the plan workbooks (53-57,
// 78-80).
#include "twins/WorkbookTwins.h"

namespace bench {

void addFundingTwins(WorkbookTwins& twins) {
    (void)twins;
}

} // namespace bench
