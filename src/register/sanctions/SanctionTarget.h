#pragma once

#include "register/sanctions/SanktRules.h"

#include <QList>

namespace reg {

// What the add dialog needs of the sanctions window: the case (or the marked
// cases of a batch) sanctions go to, and a reload of the case's list. The
// sanctions window is one; tests may stand in for it.
class SanctionTarget : public SanctionCase {
public:
    // The marked cases of a batch; ZapCount is 0 for a single case.
    QList<rZapList> ZapItems;
    int ZapCount = 0;
    int DefaultSource = 2;
    // The sums of the listed entries, penalties not included.
    double SanctionTotal = 0;

    // The source the add dialog sends for a single case.
    virtual int chosenSource() const = 0;
    // Reads the case's sanctions anew. Throws on a database error.
    virtual void LoadSanctions() = 0;

protected:
    ~SanctionTarget() = default;
};

} // namespace reg
