// Twins of the plans, stays, departments and archive summaries (1-23, 81).
#include "twins/WorkbookTwins.h"

namespace bench {

void addPlanAndStayTwins(WorkbookTwins& twins) {
    (void)twins;
}

} // namespace bench
