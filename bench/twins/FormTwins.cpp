// Twins of the analyses 25-29 and 128, morbidity, data entry, ОКС/ОНМК and the report forms.
#include "twins/WorkbookTwins.h"

namespace bench {

void addFormTwins(WorkbookTwins& twins) {
    (void)twins;
}

} // namespace bench
