#pragma once

#include <QString>

namespace reg {

class FormDataset;

// What the sheet views and their prints read of the case card they were
// opened from, so that they need not know the card window.
class CaseCard {
public:
    // The card's case, on its one row.
    virtual const FormDataset& caseRecord() const = 0;
    // The institution the register shows; empty when it has none.
    virtual QString institutionName() const = 0;
    // The hospital named on the card.
    virtual QString hospitalName() const = 0;

protected:
    ~CaseCard() = default;
};

} // namespace reg
